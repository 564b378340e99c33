/*
 * Sets the tools' work runner and registers the file tools' windows at start-up.
 */
#include "tools/screens/file_tools.h"

#include "parse/screens/gui_thread_ui.h"
#include "tools/screens/dbf_viewer_window.h"
#include "tools/screens/file_compare_window.h"
#include "tools/screens/file_info_window.h"
#include "tools/screens/log_viewer_dialogs.h"
#include "tools/tool_work.h"

namespace qv {

void installFileToolWindows() {
  // Set before the windows are registered, so any work they start runs off the GUI thread.
  setToolWorkRunner(&runOffGuiThread);
  installFileInformationWindow();
  installFileCompareWindow();
  installDbfViewerWindow();
  installLogViewerDialogs();
}

}  // namespace qv
