// The X12 de-identifier: writes a masked copy of an X12 file.
#pragma once

#include <filesystem>

namespace qv {

// Asks for the X12 file (starting in initialFolder) and de-identifies it.
void openDeidentifier(const std::filesystem::path& initialFolder);

}  // namespace qv
