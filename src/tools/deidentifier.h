// The X12 de-identifier: writes a masked copy of an X12 file.
#pragma once

#include <string>

namespace qv {

// Asks for the X12 file (starting in initialFolder) and de-identifies it.
void CTLD65600(const std::string& ignored, const std::string& initialFolder);

}  // namespace qv
