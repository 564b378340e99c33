// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/file_compare.h"

namespace qv {

void CTLD63400(const std::string&, const std::string&) {
  reportNotAvailable();
}

}  // namespace qv
