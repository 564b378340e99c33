// X12 file information.
#pragma once

#include <string>

namespace qv {

// Opens the X12 file information window and returns at once.
void CTLD65200(const std::string& ignored, const std::string& initialFolder);

}  // namespace qv
