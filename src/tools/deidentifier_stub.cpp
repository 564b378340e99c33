// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/deidentifier.h"

namespace qv {

void openDeidentifier(const std::filesystem::path&) {
  reportNotAvailable();
}

}  // namespace qv
