/*
 * Maps the export entry names onto the readable catalogue, map, field-selection, print-layout,
 * generator and export-run functions. Most pass their arguments straight through. Those that read
 * or write catalogue, map or log files add the process's current folder, taken at call time, so a
 * change of working directory changes where those files are found. A few adapt their arguments:
 * only an 837 gets a claim type, switch letters are brought to a fixed count, and setting items
 * are range-checked before they become an enum.
 */
#include "export/entry_points.h"

#include "export/writers/odbc_destination.h"

#include <filesystem>

namespace qv::exporting {

FieldCatalogue CTL70204C(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType,
                         bool shortFlag) {
  // Only an 837 has a claim type; for any other set type the catalogue gets an empty one and
  // claimTypeOfFirstClaim is not called.
  const std::string claimType = setType == "837" ? claimTypeOfFirstClaim(table, starts) : std::string();
  return fullCatalogue({setType, claimType, shortFlag, std::filesystem::current_path()});
}
FieldCatalogue CTL70204AC(const SegmentTable&, const ClaimStartIndex&, const std::string& setType) {
  // Built from the set type alone, with an empty claim type and the short flag off.
  return reducedCatalogue({setType, "", false, std::filesystem::current_path()});
}
FieldCatalogue CTL70204U(const std::vector<std::string>& names, const FieldCatalogue& catalogue) {
  return rowsOfSelection(names, catalogue);
}
ExportFieldDefinition CTL70204AB(std::string_view name, const FieldCatalogue& catalogue) {
  return rowOfName(name, catalogue);
}
FieldCatalogue CTL70204W(const std::vector<std::string>& names) { return definitionChain(names); }
std::vector<std::string> CTL70204X(const FieldCatalogue& catalogue) { return namesOf(catalogue); }

ExportMap CTL70204J(const std::string& setType, const ExportMap&, bool defaultFlag, const std::string& claimType,
                    const FieldCatalogue& catalogue, const std::string& mapFile) {
  // The catalogue goes in by the address of the caller's object, and the folder is read when the
  // call is made.
  return loadExportMap({setType, claimType, defaultFlag, &catalogue, mapFile, std::filesystem::current_path(), {}});
}
void CTL70204K(const std::string& setType, const ExportMap& map, const std::string& claimType) {
  saveExportMap(setType, map, claimType, std::filesystem::current_path());
}
std::string CTL70204I(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names) {
  return gatherDescriptions(text, catalogue, names);
}
void CTL70204L(const std::string& setType, const std::string& claimType) {
  eraseExportMap(setType, claimType, std::filesystem::current_path());
}

FieldSelectionOpening CTLD70204(const FieldSelectionCall& call) { return openFieldSelection(call); }
std::vector<std::string> CTL70204A(FieldSelection& state, PrintLayoutFunction function) {
  // Export mode hands the state to the export engine and returns an empty listing; any other mode
  // runs the print layout and returns its lines for the given function.
  if (state.call.selectionMode == FieldSelectionMode::Export) {
    beginExport(state);
    return {};
  }
  return printSelection(state, function);
}
std::string CTL70204B(const FieldCatalogue& catalogue, const ExportMap& selection, std::size_t index) {
  return selectionLine(catalogue, selection, index);
}
ExportMap CTL70204D(const ExportMap& selection, const std::string& name) { return addToSelection(selection, name); }
ExportMap CTL70204E(const ExportMap& selection, std::size_t index) { return removeFromSelection(selection, index); }
std::size_t CTL70204F(const FieldCatalogue& catalogue, std::size_t cursor) { return advanceCursor(catalogue, cursor); }
std::string CTL70204M(const std::string& flag) { return toggleHeaderFlag(flag); }
std::string CTL70204N(const std::string& flag) { return headerLabel(flag); }
std::vector<std::string> CTL70204H(const PrintLayoutSource& source, PrintLayoutPage page) {
  return printLayoutPage(source, page);
}
void CTL702MAPA() { generateExportMap(std::filesystem::current_path()); }
std::string CTL702MAPB(const std::string& cDefault, const std::string& cQuestion) {
  return askGeneratorCount(cDefault, cQuestion);
}
int CTL702MAPC() { return askMapFileType(); }
std::string CTL702MAPD(const std::string& cList, const std::string& cName, int nForm) {
  return addMapName(cList, cName, nForm);
}
int CTL702MAPE() { return askGeneratorType(); }

void CTL70204G(const ExportRequest& request) { runExport(request); }
void CTL70204Y(const std::string& productCode) { beginExportLog(productCode, std::filesystem::current_path()); }
void CTL70204Z(const std::string& productCode) { endExportLog(productCode, std::filesystem::current_path()); }
// resize pads shorter flags with 'A' up to kSwitchCount and cuts longer ones, so
// readExportSwitches always gets a full set; for example, "BC" becomes "BC" followed by 'A' for
// every remaining switch.
std::string CTL70204Q(const std::string& settingsText, const std::string& flags) { ExportSwitches s; s.letters = flags; s.letters.resize(kSwitchCount, 'A'); return readExportSwitches(settingsText, s).letters; }
// Items outside 1 to 11 return the current value unchanged and never reach the enum cast; item 0
// or 12 gives back current.
std::string CTL70204R(const std::string& settingsText, int item, const std::string& current) { return item < 1 || item > 11 ? current : readExportSetting(settingsText, static_cast<ExportSettingItem>(item), current); }
std::string CTL70204P(const std::string& value) { return csvCleaned(value); }
std::string CTL70204T(const std::string& value) { return xmlCleaned(value); }
std::string CTL70204S(const FieldCatalogue& catalogue, FlatFillAfter previous) { return flatXmlFill(catalogue, previous); }
SegmentTable CTL70204O(const SegmentTable& table, std::size_t n) { return firstRows(table, n); }
void CTL66216A(const ExportRequest&) {}
void CTL65401A(const ExportRequest&) {}
std::string DbfExportFieldName(std::size_t n) { return dbfExportFieldName(n); }
std::string CTLD61101G() { return selectOdbcDestination(); }
// Only item is consulted, so a caller that first reads the count at item 0 gets "0" and looks up
// no tables.
std::string CTLD65301I(const std::string&, int item, int) { return item == 0 ? "0" : ""; }

}  // namespace qv::exporting
