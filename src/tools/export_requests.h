// Requests whose type names an export output ("CSV", "XML", "DBF",
// "ODBC"), from the command line or a sample project, run the viewer hub's
// batch export over their source file: one record per claim unit, the
// interchanges and sets joined into the destination's base name.
#pragma once

namespace qv {

// Installs the runner's export hook (at start-up).
void installExportRequests();

}  // namespace qv
