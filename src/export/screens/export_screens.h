// The export screens: the field selection dialog and the map generator's
// dialogs, registered at start-up.
#pragma once

namespace qv::exporting {

// Fills the export's dialog slots (called from the app's screen registration).
void registerExportScreens();

}  // namespace qv::exporting
