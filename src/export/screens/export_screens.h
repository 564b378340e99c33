// The export screens: the field selection dialog and the map generator's
// dialogs, registered at start-up.
#pragma once

#include "export/field_selection.h"

namespace qv::listings {
struct ClaimListCall;
}

namespace qv::exporting {

// The field selection of the claim list's "Export" (and its mode 109).
FieldSelectionCall fieldSelectionCallOf(const listings::ClaimListCall& list);

// Fills the export's dialog slots (called from the app's screen registration).
void registerExportScreens();

}  // namespace qv::exporting
