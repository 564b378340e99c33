// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/log_viewer.h"

namespace qv {

void showLog(LogKind) {
  reportNotAvailable();
}

}  // namespace qv
