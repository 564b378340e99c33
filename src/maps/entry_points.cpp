#include "maps/entry_points.h"

#include "maps/data_dictionary.h"
#include "maps/map_generator.h"
#include "maps/map_review.h"
#include "maps/mapping_tool.h"
#include "maps/parser_map.h"
#include "platform/files/files.h"

namespace qv {

bool CTL61100V(std::string_view element, std::string_view qualifierColumn) {
  return qualifierAccepts(element, qualifierColumn);
}
std::vector<std::string> CTL61100AB(const ParserFieldTable& table, FieldTableList list) {
  return fieldTableList(table, list);
}

std::string CTL61300B(const std::string& industryType, const std::filesystem::path& workingFolder) {
  return generateParserMap(industryType, workingFolder);
}
TransactionIndex CTL61300C() { return askTransaction(); }
VersionOption CTL61300E() { return askVersionOption(); }
int CTL61300D(const std::string& question, int defaultNumber) { return askCount(question, defaultNumber); }
std::string CTL61300T() { return askIndustryType(); }
std::string CTL61300U(const std::string& industryType) { return askIndustryMapName(industryType); }
std::string CTLD61300H(const std::string& proposedPath, const std::string& text) {
  return saveMapDialog(proposedPath, text);
}
std::string CTLD61300I(const std::string& path, const std::string& text) {
  writeMapFile(path, text);
  return std::string(trimBlanks(path));
}

std::vector<std::string> CTLD61300J(const std::filesystem::path& workingFolder,
                                    const std::vector<std::string>& previous) {
  return listMapFiles(workingFolder, previous);
}
std::vector<std::string> CTLD61300N(const std::filesystem::path& path, const std::vector<std::string>& previous) {
  return reviewMapLines(path, previous);
}
std::string CTLD61300O(const std::string& line) { return labelledFieldView(line); }
std::string CTL61300G(const std::string& path) { return selectedFileText(path); }
std::string CTLD61300P(std::size_t column, const std::string& value, const std::string& view) {
  return appendLabelledColumn(column, value, view);
}
std::string CTL61300F(const std::vector<std::string>& row, std::size_t n) { return gridCell(row, n); }
std::string CTLD61300M(const std::vector<std::string>& row, std::size_t n) { return gridCell(row, n); }
std::string CTLD61300K(const std::vector<std::string>& list, std::size_t n) { return mapListEntry(list, n); }
std::string CTLD61300L(const std::filesystem::path& path) { return readMapText(path); }
std::string CTL61300AB(long lineNumber, const std::string& text) { return substituteLineNumber(lineNumber, text); }
std::string CTL61300A(const std::string& text, const std::filesystem::path& startFolder) {
  return replaceConfigurationText(text, startFolder);
}

std::string CTLD61300Q(const std::string& mapName, DefaultMapMode mode) {
  return mode == DefaultMapMode::Create ? createDefaultMap(mapName) : findDefaultMap(mapName);
}

void CTLD61300R(bool enabled, const std::string& industryType) { offerDefaultMapSet(enabled, industryType); }
bool CTLD61300S(const std::string& industryType) { return defaultMapSetPresent(industryType); }

void CTLD61300(const std::string& flag, const std::string& industryType, const std::filesystem::path& startFolder,
               const std::filesystem::path& folder) {
  openMappingTool(flag, industryType, startFolder, folder);
}
void CTLD63500() { openDataDictionary(); }

}  // namespace qv
