// The field selection: the dialog state behind "Export" and "Listing" of
// the viewer screens, and its operations.
//
//   FieldSelectionCall call{screen};         // the set shown, its mode
//   openFieldSelection(call);                // asks the format, shows the dialog
//
// In export mode the user picks the fields an export writes and starts the
// export engine ("Begin"); in print-layout mode the fields of a printed
// listing and prints it ("Fields", "Totals", "Print"). With the function
// code 109 no dialog opens: one export runs straight from the request.
// Everything a button does is a function here, so the Qt dialog only
// draws the state and forwards clicks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "base/slot.h"
#include "export/fields/export_map.h"
#include "export/plan/export_request.h"
#include "export/fields/field_catalogue.h"
#include "export/print_layout.h"
#include "viewer/output_mode.h"
#include "viewer/screen_context.h"
#include "x12/segment_table.h"

namespace qv::exporting {

// What the dialog is opened for.
enum class FieldSelectionMode {
  Export = 1,       // the fields of an export, "Begin"
  PrintLayout = 2,  // the fields of a printed listing, "Fields", "Totals", "Print"
};

// What a screen hands the field selection: its screen context (the
// field selection reads sharedTable; startFolder is where the file dialogs
// start; mode Export (109) runs the export without a dialog) and what the
// selection is for.
struct FieldSelectionCall : ScreenContext {
  std::filesystem::path mapFolder{};    // where maps and v7map.log live (the current folder when empty)
  FieldSelectionMode selectionMode = FieldSelectionMode::Export;
  std::string setType{};                // ST01 of the first set
  ClaimNumbering numbering = ClaimNumbering::File;  // the 835 listing passes Set
};

// The dialog's state while it is open.
struct FieldSelection {
  FieldSelectionCall call;
  FieldCatalogue catalogue;
  ExportMap selection{""};
  std::string headerFlag;  // "" or "HO"
  ExportFormat format = ExportFormat::None;
  std::string title;
  std::string claimType;
  std::size_t availableRow = 0;  // cursor in "Available Fields" (from 0)
  std::size_t selectedRow = 0;   // cursor in the selection list (from 0)
};

// ---- the operations of the dialog (pure) ------------------------------------

// The line the selection list shows for entry index (from 0): the
// description of the catalogue row of that name (trailing blanks cut),
// else the name; "" beyond the selection.
std::string selectionLine(const FieldCatalogue& catalogue, const ExportMap& selection, std::size_t index);
// Appends the name, or puts it in place of an empty first entry.
ExportMap addToSelection(ExportMap selection, const std::string& name);
// Drops entry index; an emptied selection is one empty entry.
ExportMap removeFromSelection(const ExportMap& selection, std::size_t index);
// The cursor one row down, unless on the last row.
std::size_t advanceCursor(const FieldCatalogue& catalogue, std::size_t cursor);
// "HO" <-> "".
std::string toggleHeaderFlag(std::string_view flag);
// "Header in file is ON" / "Header in file is OFF".
std::string headerLabel(std::string_view flag);

// ---- opening and the buttons --------------------------------------------------

// True when the table holds claims of any kind the selection works on
// (837 subscriber HL, 835 CLP, 277/271 subscriber HL).
bool tableHoldsClaims(const SegmentTable& table);

enum class FieldSelectionOpening {
  NoClaims,   // nothing opened
  Cancelled,  // the format chooser was cancelled
  Shown,      // the dialog was handed to the registered window
  Batch,      // function code 109: the export ran (or nothing matched)
};

// The whole opening: the claim test, the 109 path, the format chooser, the
// title, the catalogue and the selection, then the dialog.
FieldSelectionOpening openFieldSelection(const FieldSelectionCall& call);
// The steps before the dialog shows (no 109 path): nullopt when there is
// nothing to show.
std::optional<FieldSelection> prepareFieldSelection(const FieldSelectionCall& call,
                                                    FieldSelectionOpening* outcome = nullptr);

// "Add": the name under the available cursor joins the selection, the
// cursor moves on.
void addCurrentField(FieldSelection& state);
// "Remove": the entry under the selection cursor leaves.
void removeCurrentField(FieldSelection& state);
// "-": toggles the header flag.
void toggleHeader(FieldSelection& state);
// "Save": the selection as the XML map of the type.
void saveSelection(const FieldSelection& state);
// "Generate Map": the map generator, then the default map of the type.
void generateMapAndReload(FieldSelection& state);
// "Begin": the export (export mode). Returns false when no export engine
// is in this build (the user was told so).
bool beginExport(FieldSelection& state);

// The print layout's buttons: Fields, Totals, Listing ("Print").
using PrintLayoutFunction = PrintLayoutPage;
// "Fields", "Totals", "Print": rebuilds the claim starts with the call's
// numbering and prints; returns the fields page for Fields.
std::vector<std::string> printSelection(const FieldSelection& state, PrintLayoutFunction function);

// ---- what other parts of the program provide ----------------------------------

// The dialog window: shows the state (the Qt dialog; tests record).
using FieldSelectionWindow = Slot<void(std::shared_ptr<FieldSelection>)>;
void registerFieldSelectionWindow(FieldSelectionWindow window);
// The export engine: runs the export of the state with a claim numbering.
using ExportEngine = Slot<void(const FieldSelection&, ClaimNumbering numbering)>;
void registerExportEngine(ExportEngine engine);
// The map generator behind "Generate Map" (the export's own by default).
using MapGenerator = Slot<void(const std::filesystem::path& folder)>;
void registerMapGenerator(MapGenerator generator);

// The export engine of this build: the state's selection, format and
// header flag handed to runExport; an interactive run is wrapped in the
// export log ("temp.log" begun, "export.log" written).
void runSelectionExport(const FieldSelection& state, ClaimNumbering numbering);
// The folder of maps, settings and logs of a call (the current folder
// unless the call names one).
std::filesystem::path exportFolderOf(const FieldSelectionCall& call);

// The titles.
inline constexpr const char* kPrintFieldSelectTitle = "Print Field Select";

}  // namespace qv::exporting
