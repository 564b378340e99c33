// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/deidentifier.h"

namespace qv {

void CTLD65600(const std::string&, const std::string&) {
  reportNotAvailable();
}

}  // namespace qv
