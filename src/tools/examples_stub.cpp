// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/examples.h"

namespace qv {

void CTLD63300(const std::string&, const std::string&, const std::string&, const std::string&, void*, int) {
  reportNotAvailable();
}

}  // namespace qv
