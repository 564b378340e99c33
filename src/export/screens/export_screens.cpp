#include "export/screens/export_screens.h"

namespace qv::exporting {

void registerExportScreens() {}

}  // namespace qv::exporting
