// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/file_compare.h"

namespace qv {

void openFileCompare(const std::filesystem::path&) {
  reportNotAvailable();
}

}  // namespace qv
