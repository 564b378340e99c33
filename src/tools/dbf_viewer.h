// The DBF viewer.
#pragma once

#include <filesystem>

namespace qv {

// Shows the DBF file; when it does not exist the user picks one starting
// in that folder.
void openDbfViewer(const std::filesystem::path& file);

}  // namespace qv
