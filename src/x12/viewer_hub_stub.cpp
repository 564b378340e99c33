// Stand-in until the viewer hub lands in this build.
#include "shell/not_available.h"
#include "x12/viewer_hub.h"

namespace qv {

std::string CTLD70200(const std::string&, double, const std::string&, const std::string&, const std::string&,
                      int, int, int, const std::string&, const std::string&, const ParseRequest*) {
  reportNotAvailable();
  return {};
}

}  // namespace qv
