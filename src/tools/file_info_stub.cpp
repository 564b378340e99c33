// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/file_info.h"

namespace qv {

void CTLD65200(const std::string&, const std::string&) {
  reportNotAvailable();
}

}  // namespace qv
