/*
 * Gives each map and data-dictionary operation a fixed entry-point name, and each one forwards in
 * a single call to the maps module. Where the two orders differ, the arguments are reordered, so
 * the node text comes before the folder here. The file keeps no state between calls. Several write
 * wrappers return empty text or an empty field whatever happened, so a caller hears of a failure
 * only through the messages the called function shows. Some pairs forward to the same function:
 * CTLD63500A and CTLD63500C, CTLD63500F and CTLD63500I, CTL61300F and CTLD61300M.
 */
#include "maps/entry_points.h"

#include "maps/data_dictionary.h"
#include "maps/map_generator.h"
#include "maps/map_review.h"
#include "maps/map_verification.h"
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
// Whether the write succeeded is not passed on; the caller gets back the path as trimBlanks leaves
// it.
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

// Only Create builds a map; Find and any other value look for an existing one, and either way an
// empty text means the name has no default map.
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

DictionaryNode CTLD63500A(const std::filesystem::path& folder) { return dictionaryTree(folder); }
DictionaryNode CTLD63500C(const std::filesystem::path& folder) { return dictionaryTree(folder); }
// The folder and the node text trade places here.
std::string CTLD63500D(const std::string& nodeText, const std::filesystem::path& folder, DictionaryTree tree) {
  return chooseDictionaryNode(folder, nodeText, tree);
}
DictionaryNode CTLD63500F(const std::string& fieldNodeText, const std::filesystem::path& folder) {
  return fieldDetailTree(folder, fieldNodeText);
}
DictionaryNode CTLD63500I(const std::string& fieldNodeText, const std::filesystem::path& folder) {
  return fieldDetailTree(folder, fieldNodeText);
}
// The section is always passed explicitly, so the default of enterDictionaryTable never applies,
// and its false for a failed write is dropped.
void CTLD63500E(const std::filesystem::path& settings, const std::string& table, const std::string& section) {
  enterDictionaryTable(settings, table, section);
}
// Returns empty text whether or not the settings file could be written.
std::string CTLD63500B(const std::filesystem::path& settings, const std::string& section, const std::string& key,
                       const std::string& value) {
  writeDictionarySetting(settings, section, key, value);
  return {};
}
std::string CTLD63500H(const std::filesystem::path& settings, const std::string& section, const std::string& key) {
  return readDictionarySetting(settings, section, key);
}
void CTLD63500G(const std::filesystem::path& folder, const std::string& table) { buildDictionaryTable(folder, table); }
// Builds in the current folder; if that cannot be read, current_path sets ec and returns an empty
// path, which becomes the folder passed on.
void CTL63500C(const std::string& table) {
  std::error_code ec;
  buildDictionaryTable(std::filesystem::current_path(ec), table);
}
void CTLD63501() { openDictionaryOptions(); }
void CTLD63502(const std::string& nodeText, const std::filesystem::path& folder, TableDialogMode mode) {
  openDictionaryTableDialog(folder, nodeText, mode);
}
// Passes keepStoredPassword as false, so a blank password in the definition replaces any stored
// one with an empty password, as in the create mode.
std::string CTLD63502A(const std::filesystem::path& settings, const DictionaryTableDefinition& table) {
  storeDictionaryTable(settings, table, false);
  return {};
}
DictionaryNode CTLD63502B() { return additionalFunctionsTree(); }
void CTLD63502C(const std::string& nodeText, const std::filesystem::path& folder, const std::string& table,
                const std::string& folderField) {
  chooseAdditionalFunction(folder, nodeText, table, folderField);
}
void CTLD63503(const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode) {
  openDictionaryFieldDialog(folder, target, mode);
}
// A recordNumber of 0 appends a record and any other number rewrites that record; the result is
// dropped and empty text comes back either way.
std::string CTLD63503A(const std::filesystem::path& tableFile, const DictionaryField& field, long recordNumber) {
  writeDictionaryField(tableFile, field, recordNumber);
  return {};
}
std::string CTL63500A(const std::filesystem::path& mapFile, const std::filesystem::path& tableFile) {
  return importMapFields(mapFile, tableFile);
}
// Slots is taken by value and returned with at most one member set, so one call is made per column
// of a FIELD= line. Column 14, or a number outside 1 to 19, returns slots unchanged; for example,
// column 14 with "25" sets nothing.
DictionaryField CTL63500E(DictionaryField slots, int column, const std::string& value) {
  if (auto member = memberForMapColumn(column)) slots.*member = value;
  return slots;
}
// Always appends, because the record number is 0, and then returns a default field, so a caller
// that keeps the result starts the next FIELD= line with all nineteen members empty.
DictionaryField CTL63500F(const std::filesystem::path& tableFile, const DictionaryField& slots) {
  writeDictionaryField(tableFile, slots, 0);
  return {};
}
void CTL63500B(const std::filesystem::path& source, const std::filesystem::path& destination) {
  (void)dictionaryCopyProblem(source, destination);
}
void CTL63500D(const std::string&, const std::string&) {}

void CTL61300V() { verifyParserMap(); }
std::string CTL61300W(const std::vector<std::string>& lines, int item) { return mapSummaryItem(lines, item); }
std::string CTL61300X(const std::string& line, const std::vector<std::string>& referenceLines) {
  // Standing starts at Ask on every call, so an answer given inside takeReferenceLine does not
  // carry over to the next call.
  ApplyAnswer standing = ApplyAnswer::Ask;
  return takeReferenceLine(line, referenceLines, standing);
}
std::string CTL61300Y() { return askSourceFileType(); }
// Of the conversion result, only its lines are handed back.
std::vector<std::string> CTL61300Z(const std::string& type, const std::vector<std::string>& lines) {
  return convertTaggedLines(type, lines).lines;
}
std::string CTL61300AA(const std::string& type, const std::string& tagName) { return taggedFieldLine(type, tagName); }

}  // namespace qv
