// Stand-in until the Parser Mapping Tool lands in this build.
#include "maps/mapping_tool.h"
#include "base/not_available.h"

namespace qv {

void CTLD61300(const std::string&, const std::string&, const std::string&, const std::string&) {
  reportNotAvailable();
}

}  // namespace qv
