#include "viewer/screens/viewer_screens.h"

#include "viewer/screen_registry.h"

namespace qv {

void registerViewerScreens() {
  ViewerDialogs dialogs;
  dialogs.openRawBrowser = showRawBrowserWindow;
  dialogs.chooseInterchange = chooseInterchangeDialog;
  dialogs.chooseSet = chooseSetDialog;
  dialogs.showHubTestDialog = showHubTestWindow;
  registerViewerDialogs(std::move(dialogs));
}

}  // namespace qv
