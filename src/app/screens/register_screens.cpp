/*
 * Connects higher-layer screens, tools and work runners to the lower layers at start-up by calling
 * each module's install or register function in turn. Listing reports and print work are both
 * given runOffGuiThread as their runner. The DBF viewer goes in as a file action under
 * kDbfViewerAction, so a runFileAction call with that name opens the viewer on the file it is
 * given.
 */
#include "app/screens/register_screens.h"

#include "base/actions.h"
#include "export/screens/export_screens.h"
#include "forms/screens/form_screens.h"
#include "listings/common/report_formatter.h"
#include "listings/screens/listing_screens.h"
#include "maps/screens/data_dictionary_window.h"
#include "maps/screens/mapping_tool_window.h"
#include "parse/screens/conversion_dialog.h"
#include "parse/screens/gui_thread_ui.h"
#include "parse/screens/parser_dialog.h"
#include "print/remittance_sheets.h"
#include "print/screens/send_to_dialog.h"
#include "tools/dbf_viewer.h"
#include "tools/export_requests.h"
#include "tools/screens/examples_window.h"
#include "tools/screens/hl7_viewer_dialogs.h"
#include "tools/screens/settings_editor_dialog.h"
#include "tools/screens/file_tools.h"
#include "viewer/screens/viewer_screens.h"

namespace qv {

void registerScreens() {
  installParserDialog();
  installConversionDialog();
  installMappingToolWindow();
  installDataDictionaryWindow();
  installExamplesWindows();
  installFileToolWindows();
  registerViewerScreens();
  listings::registerListingScreens();
  // Reports of large files are written while the windows keep painting.
  listings::setReportWorkRunner(&runOffGuiThread);
  // Print work gets the same off-GUI-thread runner as the reports, so printing a large file also
  // leaves the windows painting.
  print::setPrintWorkRunner(&runOffGuiThread);
  print::registerPrintScreens();
  exporting::registerExportScreens();
  installExportRequests();
  forms::registerFormScreens();
  registerFileAction(kDbfViewerAction, [](const std::filesystem::path& file) { openDbfViewer(file); });
  installHl7ViewerWindow();
  installSettingsEditorWindow();
}

}  // namespace qv
