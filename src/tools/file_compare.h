// X12 file compare.
#pragma once

#include <filesystem>

namespace qv {

// Opens the X12 file compare window, its pickers starting in initialFolder,
// and returns at once.
void openFileCompare(const std::filesystem::path& initialFolder);

}  // namespace qv
