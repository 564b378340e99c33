/*
 * Builds the field selection calls that the claim list, the viewer listings and the interchange
 * selector open, and fills the export's service and dialog slots at start-up. Every call goes
 * through fieldSelectionOver, so the selection holds the screen's shared segment table as well as
 * a raw pointer into it. The selection mode, set type and claim numbering are then set from the
 * caller: a listing's "Listing" asks for a print layout, the claim list always exports 837 data.
 * Each registered dialog slot checks onDesktop when it is called, not when it is registered, and
 * picks the Qt dialog or the Ui's own questions.
 */
#include "export/screens/export_screens.h"

#include <memory>
#include <utility>

#include "export/export_engine.h"
#include "export/writers/odbc_destination.h"
#include "export/field_selection.h"
#include "export/fields/map_generator.h"
#include "export/screens/field_selection_dialog.h"
#include "export/screens/generator_dialogs.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/listing_services.h"
#include "parse/screens/gui_thread_ui.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/ui.h"
#include "viewer/screen_registry.h"
#include "viewer/selectors.h"

namespace qv::exporting {
namespace {

// The desktop asks through these dialogs; tests and batch runs through
// their Ui.
bool onDesktop() { return dynamic_cast<kit::QtUi*>(&ui()) != nullptr; }

// The set type of a listing's kind, as the catalogues and maps name it.
std::string setTypeOf(listings::ListingKind kind) {
  // Acknowledgement and Message listings get "", which exportListing treats as having no field
  // selection at all.
  switch (kind) {
    case listings::ListingKind::Remittance835: return "835";
    case listings::ListingKind::ClaimStatus: return "277";
    case listings::ListingKind::Eligibility: return "271";
    case listings::ListingKind::Viewer837: return "837";
    case listings::ListingKind::Acknowledgement:
    case listings::ListingKind::Message: break;
  }
  return {};
}

}  // namespace

std::string firstSetType(const SegmentTable& table) {
  // Only the first ST row counts; scanning starts at row 1.
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (table.id(k) != "ST") continue;
    const std::string_view text = table.text(k);
    const char separator = table.delimiters().element;
    // For "ST*835*0001~" with '*' as element separator: first is 2, end is 6, and the type is the
    // three characters from 3, "835".
    const std::size_t first = text.find(separator);
    // An ST row without a separator ends the search with "" rather than trying a later ST.
    if (first == std::string_view::npos) return {};
    const std::size_t end = text.find(separator, first + 1);
    std::string type(text.substr(first + 1, end == std::string_view::npos ? std::string_view::npos : end - first - 1));
    while (!type.empty() && (type.back() == ' ' || type.back() == table.delimiters().terminator)) type.pop_back();
    return type;
  }
  return {};
}

namespace {

// The field selection over a screen's context and the table it shares.
FieldSelectionCall fieldSelectionOver(const ScreenContext& context, SharedSegmentTable table) {
  FieldSelectionCall call{context};
  call.sharedTable = std::move(table);
  // The raw pointer is taken from the call's own copy after the move, since the moved-from
  // parameter is empty by then.
  call.table = call.sharedTable.get();
  return call;
}

}  // namespace

FieldSelectionCall fieldSelectionCallOf(listings::ListingExport what, const listings::ListingCall& listing) {
  FieldSelectionCall call = fieldSelectionOver(listing.set, sharedTableOf(listing.set));
  // Both Export and Batch select for export; only Batch also switches the output mode.
  call.selectionMode =
      what == listings::ListingExport::Listing ? FieldSelectionMode::PrintLayout : FieldSelectionMode::Export;
  if (what == listings::ListingExport::Batch) call.mode = ViewerOutputMode::Export;
  call.setType = setTypeOf(listing.kind);
  // The 835 listing numbers its claims within the set; the others in the file.
  call.numbering =
      listing.kind == listings::ListingKind::Remittance835 ? ClaimNumbering::Set : ClaimNumbering::File;
  return call;
}

FieldSelectionCall fieldSelectionCallOf(const SelectorContext& context, const SharedSegmentTable& table) {
  FieldSelectionCall call = fieldSelectionOver(context, table);
  call.selectionMode = FieldSelectionMode::PrintLayout;
  // A missing table leaves the set type empty.
  call.setType = table ? firstSetType(*table) : std::string();
  return call;
}

FieldSelectionCall fieldSelectionCallOf(const listings::ClaimListCall& list) {
  FieldSelectionCall call = fieldSelectionOver(list, sharedTableOf(list));
  call.selectionMode = FieldSelectionMode::Export;
  // Numbering keeps FieldSelectionCall's default here.
  call.setType = "837";
  return call;
}

void registerExportScreens() {
  registerExportEngine(runSelectionExport);
  setExportWorkRunner(&runOffGuiThread);
  registerFieldSelectionWindow([](std::shared_ptr<FieldSelection> state) {
    // Off the desktop no window is shown here.
    if (onDesktop()) showFieldSelectionDialog(std::move(state));
  });
  GeneratorDialogs dialogs;
  dialogs.chooseType = [] { return onDesktop() ? runTransactionTypeDialog() : askGeneratorTypeThroughUi(); };
  dialogs.askCount = [](const std::string& defaultText, const std::string& question) {
    return onDesktop() ? runCountDialog(defaultText, question) : askGeneratorCountThroughUi(defaultText, question);
  };
  dialogs.chooseFileType = [] { return onDesktop() ? runFileTypeDialog() : askMapFileTypeThroughUi(); };
  registerGeneratorDialogs(std::move(dialogs));
  registerOdbcDestinationDialog([] { return onDesktop() ? runOdbcDestinationDialog() : odbcDestinationThroughUi(); });
  listings::claimListServices().exportClaims = [](const listings::ClaimListCall& list) {
    openFieldSelection(fieldSelectionCallOf(list));
  };
  // "Export", "Listing" and "Properties" of the 835, 277, 271 and 837
  // viewer screens, and their batch export (mode 109).
  listings::listingServices().exportListing = [](listings::ListingExport what, const listings::ListingCall& listing) {
    // The listing hook returns "" whether or not a selection opened.
    if (setTypeOf(listing.kind).empty()) return std::string();
    openFieldSelection(fieldSelectionCallOf(what, listing));
    return std::string();
  };
  // The interchange selector's "Listing": the print layout over the file.
  viewerDialogs().selectListingFields = [](const SelectorContext& context, const SharedSegmentTable& table) {
    openFieldSelection(fieldSelectionCallOf(context, table));
  };
}

}  // namespace qv::exporting
