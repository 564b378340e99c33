// Whether a file the program is about to replace was made read-only.
#pragma once

#include <filesystem>

namespace qv {

// True when path is a regular file (not a link) that no one may write by its
// mode bits (0444, 0400), or that this process may not write. The mode bits
// decide also for the superuser, whom the system lets write any file.
bool isReadOnlyFile(const std::filesystem::path& path);

}  // namespace qv
