#include "app/screens/register_screens.h"

#include "base/actions.h"
#include "export/screens/export_screens.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/status_screens.h"
#include "listings/screens/remit_screens.h"
#include "maps/screens/data_dictionary_window.h"
#include "maps/screens/mapping_tool_window.h"
#include "parse/screens/conversion_dialog.h"
#include "parse/screens/parser_dialog.h"
#include "print/screens/send_to_dialog.h"
#include "tools/dbf_viewer.h"
#include "tools/screens/examples_window.h"
#include "viewer/screens/viewer_screens.h"

namespace qv {

void registerScreens() {
  installParserDialog();
  installConversionDialog();
  installMappingToolWindow();
  installDataDictionaryWindow();
  installExamplesWindows();
  registerViewerScreens();
  listings::registerClaimListScreens();
  listings::registerStatusScreens();
  print::registerPrintScreens();
  exporting::registerExportScreens();
  registerSetScreen("835", [](const SetScreenCall& call) { return listings::showRemittanceListing(call); });
  registerFileAction(kDbfViewerAction, [](const std::filesystem::path& file) { openDbfViewer(file); });
}

}  // namespace qv
