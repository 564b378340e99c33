// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/file_info.h"

namespace qv {

void openFileInformation(const std::filesystem::path&) {
  reportNotAvailable();
}

}  // namespace qv
