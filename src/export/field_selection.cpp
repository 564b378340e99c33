/*
 * Prepares and runs the field-selection step of an export or a printed listing. It builds a
 * FieldSelection (title, format, full catalogue and saved map), edits its selection, and hands it
 * on to the print layout or the export engine. Three hooks, the window, the engine and the map
 * generator, live in one function-local static and are set by the register functions.
 * openFieldSelection either runs a batch export at once or passes the prepared state to the
 * window. runSelectionExport turns the state into an ExportRequest and runs it, logging around
 * runs that are not batch runs.
 */
#include "export/field_selection.h"

#include <algorithm>

#include "base/not_available.h"
#include "base/state.h"
#include "export/export_engine.h"
#include "export/fields/map_generator.h"
#include "export/print_layout.h"
#include "listings/common/report_formatter.h"
#include "listings/remits/remit_detail.h"
#include "listings/statuses/status_fields.h"
#include "x12/remit_pieces.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::exporting {
namespace {

// Every hook is empty until it is registered: without a window nothing is shown, without an engine
// beginExport reports the feature as not available, and without a generator generateExportMap is
// used.
struct Registered {
  FieldSelectionWindow window;
  ExportEngine engine;
  MapGenerator generator;
};
Registered& registered() {
  static Registered r;
  return r;
}

// With no map folder given, the current directory is used; if reading it fails, current_path(ec)
// gives an empty path.
std::filesystem::path mapFolderOf(const FieldSelectionCall& call) {
  if (!call.mapFolder.empty()) return call.mapFolder;
  std::error_code ec;
  return std::filesystem::current_path(ec);
}

// Only spaces are trimmed, and an all-blank name becomes empty.
std::string trimTrailingBlanks(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

CatalogueRequest catalogueRequestOf(const FieldSelectionCall& call, const std::string& claimType) {
  return {call.setType, claimType, false, mapFolderOf(call)};
}

ExportMap loadSelection(const FieldSelection& state, bool forceDefault) {
  ExportMap map = loadExportMap({state.call.setType, state.claimType, forceDefault, &state.catalogue, "",
                                 mapFolderOf(state.call), {}});
  // The 835's default map is its whole catalogue, thousands of fields: a
  // printed listing without a map of its own starts from the fields the
  // remittance listing shows.
  if (state.call.selectionMode == FieldSelectionMode::PrintLayout && state.call.setType == "835" &&
      map == defaultExportMap("835", "", &state.catalogue))
    return remittanceListingFields();
  return map;
}

// The 109 path: no dialog, the full catalogue, the format from the
// request's type, the saved map, then the engine.
void runBatchExport(const FieldSelectionCall& call, const std::string& claimType) {
  FieldSelection state;
  state.call = call;
  state.claimType = claimType;
  // A request type that maps to no format ends the batch run without writing or reporting
  // anything.
  state.format = exportFormatOfRequestType(call.request ? call.request->type : std::string());
  if (state.format == ExportFormat::None) return;
  state.catalogue = fullCatalogue(catalogueRequestOf(call, claimType));
  state.selection = loadSelection(state, false);
  // A batch run always numbers by interchange, whatever numbering the call carries.
  registered().engine(state, ClaimNumbering::Interchange);
}

// A cancelled choice (None) gives an empty title and leaves *format untouched;
// prepareFieldSelection treats the empty title as a cancel.
std::string exportTitle(listings::FormatChoice choice, ExportFormat* format) {
  switch (choice) {
    case listings::FormatChoice::A: *format = ExportFormat::Csv; return "Export Data to CSV";
    case listings::FormatChoice::B: *format = ExportFormat::Xml; return "Export Data to XML";
    case listings::FormatChoice::C: *format = ExportFormat::Dbf; return "Export Data to DBF";
    case listings::FormatChoice::D: *format = ExportFormat::Odbc; return "Export Data to ODBC";
    case listings::FormatChoice::None: break;
  }
  return {};
}

}  // namespace

// Names are compared without trailing spaces, and the first matching catalogue row's description
// is shown. An unknown name is shown as stored, and an index past the selection shows nothing.
std::string selectionLine(const FieldCatalogue& catalogue, const ExportMap& selection, std::size_t index) {
  if (index >= selection.size()) return {};
  const std::string name = trimTrailingBlanks(selection[index]);
  for (const ExportFieldDefinition& row : catalogue)
    if (trimTrailingBlanks(row.name) == name) return row.description;
  return selection[index];
}

ExportMap addToSelection(ExportMap selection, const std::string& name) {
  // An empty first entry is a placeholder and is replaced: {""} plus X gives {X}, while {A} plus X
  // gives {A, X}.
  if (selection.empty() || selection.front().empty()) {
    if (selection.empty()) selection.push_back({});
    selection.front() = name;
  } else {
    selection.push_back(name);
  }
  return selection;
}

// Empty entries are dropped along with the one removed. An index past the end removes only the
// empties, and the result always keeps at least one entry, the placeholder.
ExportMap removeFromSelection(const ExportMap& selection, std::size_t index) {
  ExportMap kept;
  for (std::size_t i = 0; i < selection.size(); ++i)
    if (i != index && !selection[i].empty()) kept.push_back(selection[i]);
  if (kept.empty()) kept.push_back({});
  return kept;
}

std::size_t advanceCursor(const FieldCatalogue& catalogue, std::size_t cursor) {
  // The cursor stops on the last catalogue row rather than moving past it.
  return cursor + 1 < catalogue.size() ? cursor + 1 : cursor;
}

// A flag starting with "HO" turns off to empty, and any other flag turns on to "HO".
std::string toggleHeaderFlag(std::string_view flag) { return flag.starts_with("HO") ? "" : "HO"; }

std::string headerLabel(std::string_view flag) {
  return flag.starts_with("HO") ? "Header in file is ON" : "Header in file is OFF";
}

// Only subscriber HLs, CLP rows and claim status items are counted; a table with none of these is
// taken to hold no claims.
bool tableHoldsClaims(const SegmentTable& table) {
  if (countHlRows(table, HlLevel::Subscriber) > 0) return true;
  if (listings::countRowsWithId(table, 1, "CLP") > 0) return true;
  return listings::claimStatusItemCount(table) > 0;
}

std::optional<FieldSelection> prepareFieldSelection(const FieldSelectionCall& call, FieldSelectionOpening* outcome) {
  FieldSelectionOpening ignored;
  FieldSelectionOpening& result = outcome ? *outcome : ignored;
  // The outcome starts as NoClaims, so every early return reports that unless it sets Cancelled.
  result = FieldSelectionOpening::NoClaims;
  if (!call.sharedTable || !tableHoldsClaims(*call.sharedTable)) return std::nullopt;
  FieldSelection state;
  state.call = call;
  // An 837 catalogue and map depend on the claim type of the first claim; other types leave the
  // claim type empty.
  if (call.setType == "837") state.claimType = claimTypeOfFirstClaim(*call.sharedTable, call.claimStarts);
  if (call.selectionMode == FieldSelectionMode::Export) {
    state.title = exportTitle(listings::chooseFormat(listings::FormatButtonSet::Export), &state.format);
    if (state.title.empty()) {
      result = FieldSelectionOpening::Cancelled;
      return std::nullopt;
    }
  } else {
    state.title = kPrintFieldSelectTitle;
  }
  // "Available Fields" offers the whole catalogue of the type (the one-row
  // catalogue left the user a single field to pick).
  state.catalogue = fullCatalogue(catalogueRequestOf(call, state.claimType));
  state.selection = loadSelection(state, false);
  result = FieldSelectionOpening::Shown;
  return state;
}

FieldSelectionOpening openFieldSelection(const FieldSelectionCall& call) {
  // Export mode is the batch path: no dialog is shown, and an empty table alerts and marks the run
  // failed.
  if (call.mode == ViewerOutputMode::Export) {
    if (!call.sharedTable || !tableHoldsClaims(*call.sharedTable)) {
      // A batch run is told, and fails: nothing would be written.
      ui().alert(call.file.string() + " holds no claims. Nothing was exported.");
      markRunFailed(1);
      return FieldSelectionOpening::NoClaims;
    }
    const std::string claimType =
        call.setType == "837" ? claimTypeOfFirstClaim(*call.sharedTable, call.claimStarts) : std::string();
    runBatchExport(call, claimType);
    return FieldSelectionOpening::Batch;
  }
  FieldSelectionOpening outcome;
  std::optional<FieldSelection> state = prepareFieldSelection(call, &outcome);
  if (!state) return outcome;
  // The state still reports Shown when no window is registered.
  if (registered().window) registered().window(std::make_shared<FieldSelection>(std::move(*state)));
  return outcome;
}

void addCurrentField(FieldSelection& state) {
  // Does nothing once the cursor is past the catalogue, for example on an empty catalogue.
  if (state.availableRow >= state.catalogue.size()) return;
  state.selection = addToSelection(std::move(state.selection), state.catalogue[state.availableRow].name);
  state.availableRow = advanceCursor(state.catalogue, state.availableRow);
}

void removeCurrentField(FieldSelection& state) {
  state.selection = removeFromSelection(state.selection, state.selectedRow);
  // removeFromSelection never returns an empty map, so size() - 1 cannot wrap around.
  state.selectedRow = std::min(state.selectedRow, state.selection.size() - 1);
}

void toggleHeader(FieldSelection& state) { state.headerFlag = toggleHeaderFlag(state.headerFlag); }

void saveSelection(const FieldSelection& state) {
  saveExportMap(state.call.setType, state.selection, state.claimType, mapFolderOf(state.call));
}

void generateMapAndReload(FieldSelection& state) {
  const std::filesystem::path folder = mapFolderOf(state.call);
  if (registered().generator)
    registered().generator(folder);
  else
    generateExportMap(folder);
  // The generated map is reloaded as the default (forceDefault) and the cursor returns to the top.
  state.selection = loadSelection(state, true);
  state.selectedRow = 0;
}

bool beginExport(FieldSelection& state) {
  if (!registered().engine) {
    reportNotAvailable();
    return false;
  }
  // Unlike the batch path, the engine runs with the numbering of the calling screen.
  registered().engine(state, state.call.numbering);
  return true;
}

std::vector<std::string> printSelection(const FieldSelection& state, PrintLayoutFunction function) {
  // Claim starts are found again with the call's numbering, so the page numbers units as the
  // screen does.
  const ClaimStartIndex starts = findClaimStarts(*state.call.sharedTable, state.call.numbering);
  const PrintLayoutSource source{state.call.sharedTable.get(), &starts,           state.call.setType,
                                 &state.catalogue,       &state.selection,  state.call.numbering};
  return printLayoutPage(source, function);
}

std::filesystem::path exportFolderOf(const FieldSelectionCall& call) { return mapFolderOf(call); }

void runSelectionExport(const FieldSelection& state, ClaimNumbering numbering) {
  const FieldSelectionCall& call = state.call;
  ExportRequest request;
  request.format = state.format;
  request.x12File = call.file;
  request.startFolder = call.startFolder;
  request.table = call.sharedTable;
  request.functionCode = call.mode;
  request.setType = call.setType;
  request.fields = state.selection;
  request.numbering = numbering;
  if (call.request) request.request = *call.request;
  request.headerFlag = state.headerFlag;
  request.folder = mapFolderOf(call);
  request.claimType = state.claimType;
  // A batch run skips the export log, which brackets only runs started from the screen.
  if (request.batch()) {
    // A screen may hand on the first piece of a file read in pieces
    // without the pieces (the 835 listing does): they are found by it.
    request.pieces = call.pieces ? call.pieces : piecesOfFirstPiece(call.sharedTable.get());
    runExport(request);
    return;
  }
  beginExportLog(call.productCode, request.folder);
  runExport(request);
  endExportLog(call.productCode, request.folder);
}

void registerFieldSelectionWindow(FieldSelectionWindow window) { registered().window = std::move(window); }
void registerExportEngine(ExportEngine engine) { registered().engine = std::move(engine); }
void registerMapGenerator(MapGenerator generator) { registered().generator = std::move(generator); }

}  // namespace qv::exporting
