// X12 file information.
#pragma once

#include <filesystem>

namespace qv {

// Opens the X12 file information window, its picker starting in
// initialFolder, and returns at once.
void openFileInformation(const std::filesystem::path& initialFolder);

}  // namespace qv
