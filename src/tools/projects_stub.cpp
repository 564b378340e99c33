// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/projects.h"

namespace qv {

void CTLD63600(const std::string&, const std::string&, const std::string&, const std::string&, void*, int) {
  reportNotAvailable();
}

}  // namespace qv
