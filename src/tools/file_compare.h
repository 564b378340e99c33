// X12 file compare.
#pragma once

#include <string>

namespace qv {

// Opens the X12 file compare window and returns at once.
void CTLD63400(const std::string& ignored, const std::string& initialFolder);

}  // namespace qv
