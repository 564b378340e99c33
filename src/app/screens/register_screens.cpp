#include "app/screens/register_screens.h"

#include "base/actions.h"
#include "listings/screens/listing_screens.h"
#include "maps/screens/mapping_tool_window.h"
#include "parse/screens/conversion_dialog.h"
#include "parse/screens/parser_dialog.h"
#include "tools/dbf_viewer.h"
#include "tools/screens/examples_window.h"
#include "viewer/screens/viewer_screens.h"

namespace qv {

void registerScreens() {
  installParserDialog();
  installConversionDialog();
  installMappingToolWindow();
  installExamplesWindows();
  registerViewerScreens();
  listings::registerListingScreens();
  registerFileAction(kDbfViewerAction, [](const std::filesystem::path& file) { openDbfViewer(file); });
}

}  // namespace qv
