// Index from the names that issues and older callers use for the export
// field catalogues, maps, field selection, print layout and map generator
// to the code. Each is a one-line forward; the code outside this file calls
// the readable names. Catalogue and map files are read and written in the
// current folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/export_engine.h"
#include "export/fields/export_map.h"
#include "export/plan/export_options.h"
#include "export/fields/field_catalogue.h"
#include "export/field_selection.h"
#include "export/fields/map_generator.h"
#include "export/print_layout.h"

namespace qv::exporting {

// CTL70204C: the full catalogue of the set type (fullCatalogue); the claim
// type is read from the first claim.
FieldCatalogue CTL70204C(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType,
                         bool shortFlag);
// CTL70204AC: the one-row catalogue of the dialog (reducedCatalogue).
FieldCatalogue CTL70204AC(const SegmentTable& table, const ClaimStartIndex& starts, const std::string& setType);
// CTL70204U: the rows of the selected names (rowsOfSelection).
FieldCatalogue CTL70204U(const std::vector<std::string>& names, const FieldCatalogue& catalogue);
// CTL70204AB: the row of one name (rowOfName).
ExportFieldDefinition CTL70204AB(std::string_view name, const FieldCatalogue& catalogue);
// CTL70204W: the definition chain (definitionChain).
FieldCatalogue CTL70204W(const std::vector<std::string>& names);
// CTL70204X: the names of a catalogue (namesOf).
std::vector<std::string> CTL70204X(const FieldCatalogue& catalogue);

// CTL70204J: the map of the type (loadExportMap); the current map is replaced.
ExportMap CTL70204J(const std::string& setType, const ExportMap& currentMap, bool defaultFlag,
                    const std::string& claimType, const FieldCatalogue& catalogue, const std::string& mapFile);
// CTL70204K: saves the map as the type's XML map (saveExportMap).
void CTL70204K(const std::string& setType, const ExportMap& map, const std::string& claimType);
// CTL70204I: gathers the descriptions of the names; the text unchanged (gatherDescriptions).
std::string CTL70204I(const std::string& text, const FieldCatalogue& catalogue, const ExportMap& names);
// CTL70204L: erases the XML map of an 837 claim type or of 835 (eraseExportMap).
void CTL70204L(const std::string& setType, const std::string& claimType);

// CTLD70204: the field selection of a screen (openFieldSelection): mode 1
// export, mode 2 print layout, function code 109 the batch export.
FieldSelectionOpening CTLD70204(const FieldSelectionCall& call);
// CTL70204A: runs the selection: mode 1 the export engine, mode 2 the print
// layout with function 1 Fields, 2 Totals, 3 Print (the listing).
std::vector<std::string> CTL70204A(FieldSelection& state, PrintLayoutFunction function);
// CTL70204B: the selection list's line of entry index (from 0) (selectionLine).
std::string CTL70204B(const FieldCatalogue& catalogue, const ExportMap& selection, std::size_t index);
// CTL70204D: "Add" (addToSelection).
ExportMap CTL70204D(const ExportMap& selection, const std::string& name);
// CTL70204E: "Remove" (removeFromSelection).
ExportMap CTL70204E(const ExportMap& selection, std::size_t index);
// CTL70204F: the cursor one row on (advanceCursor).
std::size_t CTL70204F(const FieldCatalogue& catalogue, std::size_t cursor);
// CTL70204M: the header flag toggled (toggleHeaderFlag).
std::string CTL70204M(const std::string& flag);
// CTL70204N: the header label (headerLabel).
std::string CTL70204N(const std::string& flag);
// CTL70204H: the print layout of a selection (printLayoutPage); the fields
// page for Fields.
std::vector<std::string> CTL70204H(const PrintLayoutSource& source, PrintLayoutPage page);
// CTL702MAPA: the export map generator in the current folder (generateExportMap).
void CTL702MAPA();
// CTL702MAPB: the count dialog (askGeneratorCount).
std::string CTL702MAPB(const std::string& cDefault, const std::string& cQuestion);
// CTL702MAPC: "Select File Type" (askMapFileType).
int CTL702MAPC();
// CTL702MAPD: a name added to a list, form 1 "," or 2 XML line (addMapName).
std::string CTL702MAPD(const std::string& cList, const std::string& cName, int nForm);
// CTL702MAPE: "Select Transaction Type" (askGeneratorType).
int CTL702MAPE();

// CTL70204G: one export run (runExport).
void CTL70204G(const ExportRequest& request);
// CTL70204Y: "temp.log" begun for an interactive run (beginExportLog).
void CTL70204Y(const std::string& productCode);
// CTL70204Z: "export.log" written from the run's logs (endExportLog).
void CTL70204Z(const std::string& productCode);
// CTL70204Q: the switch letters of a settings text (readExportSwitches).
std::string CTL70204Q(const std::string& settingsText, const std::string& flags);
// CTL70204R: the value of item 1 to 11 of a settings text (readExportSetting).
std::string CTL70204R(const std::string& settingsText, int item, const std::string& current);
// CTL70204P: a value cleaned for CSV (csvCleaned).
std::string CTL70204P(const std::string& value);
// CTL70204T: a value cleaned for XML (xmlCleaned).
std::string CTL70204T(const std::string& value);
// CTL70204S: the flat XML fill step after the previous segment (flatXmlFill).
std::string CTL70204S(const FieldCatalogue& catalogue, FlatFillAfter previous);
// CTL70204O: a table of the first n rows of another (firstRows).
SegmentTable CTL70204O(const SegmentTable& table, std::size_t n);
// CTL66216A: the "F" format's writer; writes nothing.
void CTL66216A(const ExportRequest& request);
// CTL65401A: the 837 flat layout; writes nothing.
void CTL65401A(const ExportRequest& request);
// DbfExportFieldName: the n-th column name of an exported DBF table (dbfExportFieldName).
std::string DbfExportFieldName(std::size_t n);
// CTLD61101G: "Select DSN", answered "DSN:TABLE" or "" (selectOdbcDestination).
std::string CTLD61101G();
// CTLD65301I: the table-list reader of the ODBC table-list export; it has
// no source of tables, so item 0 (the count) is "0" and every other item "".
std::string CTLD65301I(const std::string& tableList, int item, int table);

}  // namespace qv::exporting
