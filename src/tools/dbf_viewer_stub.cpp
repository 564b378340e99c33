// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/dbf_viewer.h"

namespace qv {

void openDbfViewer(const std::filesystem::path&) {
  reportNotAvailable();
}

}  // namespace qv
