#include "maps/entry_points.h"

#include "maps/data_dictionary.h"
#include "maps/mapping_tool.h"
#include "maps/parser_map.h"

namespace qv {

bool CTL61100V(std::string_view element, std::string_view qualifierColumn) {
  return qualifierAccepts(element, qualifierColumn);
}
std::vector<std::string> CTL61100AB(const ParserFieldTable& table, FieldTableList list) {
  return fieldTableList(table, list);
}

std::string CTLD61300Q(const std::string& mapName, DefaultMapMode mode) {
  return mode == DefaultMapMode::Create ? createDefaultMap(mapName) : findDefaultMap(mapName);
}

void CTLD61300(const std::string& flag, const std::string& industryType, const std::filesystem::path& startFolder,
               const std::filesystem::path& folder) {
  openMappingTool(flag, industryType, startFolder, folder);
}
void CTLD63500() { openDataDictionary(); }

}  // namespace qv
