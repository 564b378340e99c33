/*
 * Binds the named start-up and main-window entry points to their implementations. MAIN passes the
 * words straight to runStartup. Of the drop-down pair, CTLD61200D makes a new menu, while
 * CTLD61200F adds items to a menu the caller passes in and returns it.
 */
#include "app/screens/entry_points.h"

#include "app/screens/main_window.h"

namespace qv {

int MAIN(const std::vector<std::string>& words) { return runStartup(words); }
QMenuBar* CTLD61200A(QMainWindow* window, const ShellContext& ctx) { return buildMainMenuBar(window, ctx); }
QMenu* CTLD61200D(const std::string& productCode, const std::string& lastFile, const std::string& workingFolder,
                  const std::string& startFolder, const std::string& section) {
  return buildRecentDropDown(productCode, lastFile, workingFolder, startFolder, section);
}
QMenu* CTLD61200F(const std::string& productCode, QMenu* menu, const std::string& lastFile,
                  const std::string& workingFolder, const std::string& startFolder, const std::string& section) {
  return fillRecentDropDown(productCode, menu, lastFile, workingFolder, startFolder, section);
}
void V7INFO(const std::string& productCode, const std::string& baseFolder, const std::string& dataFolder,
            const std::string& x12Folder) {
  showAboutBox(productCode, baseFolder, dataFolder, x12Folder);
}

}  // namespace qv
