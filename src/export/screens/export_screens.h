// The export screens: the field selection dialog and the map generator's
// dialogs, registered at start-up.
#pragma once

#include "export/field_selection.h"

#include "listings/common/listing_services.h"
#include "viewer/selectors.h"

namespace qv::listings {
struct ClaimListCall;
}

namespace qv::exporting {

// The field selection of the claim list's "Export" (and its mode 109).
FieldSelectionCall fieldSelectionCallOf(const listings::ClaimListCall& list);
// The field selection of a listing's "Export", "Listing" ("Properties" of
// the 837 viewer) and batch export.
FieldSelectionCall fieldSelectionCallOf(listings::ListingExport what, const listings::ListingCall& listing);
// The field selection of the interchange selector's "Listing".
FieldSelectionCall fieldSelectionCallOf(const SelectorContext& context, const SharedSegmentTable& table);
// ST01 of the first set of a table ("" without one).
std::string firstSetType(const SegmentTable& table);

// "Select DSN" of an interactive ODBC export: "DSN:TABLE", or "" (Cancel).
std::string runOdbcDestinationDialog();

// Fills the export's dialog slots (called from the app's screen registration).
void registerExportScreens();

}  // namespace qv::exporting
