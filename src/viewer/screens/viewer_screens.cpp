#include "viewer/screens/viewer_screens.h"

#include "viewer/screen_registry.h"

namespace qv {

void registerViewerScreens() {
  // The segment dump and the field selection come with the printing and
  // export screens, which fill their own slots.
  ViewerDialogs& dialogs = viewerDialogs();
  dialogs.openRawBrowser = showRawBrowserWindow;
  dialogs.chooseInterchange = chooseInterchangeDialog;
  dialogs.chooseSet = chooseSetDialog;
  dialogs.showHubTestDialog = showHubTestWindow;
}

}  // namespace qv
