// Stand-in until the Parser Mapping Tool lands in this build.
#include "maps/mapping_tool.h"
#include "base/not_available.h"

namespace qv {

void openMappingTool(const std::string&, const std::string&, const std::filesystem::path&,
                     const std::filesystem::path&) {
  reportNotAvailable();
}

}  // namespace qv
