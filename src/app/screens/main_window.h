// The main window: menu bar, tool bar of six buttons and status bar; the
// main menu, the tool-bar drop-downs, the About box and the start-up entry.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/qt/frame_window.h"
#include "app/main_actions.h"

class QMenu;
class QMenuBar;
class QDialog;
class QWidget;

namespace qv {

class MainWindow : public kit::FrameWindow {
 public:
  // Builds the window "ownd" with its title, menu, icon, tool bar and
  // status bar for the start-up values in ctx.
  explicit MainWindow(const ShellContext& ctx);
  ~MainWindow() override;

  ShellContext& context() { return ctx_; }

 protected:
  // Closing the main window ("Exit", "Quit Application", the close box)
  // ends the program: every other window it opened is closed first; a
  // window that refuses to close (work it would lose) keeps the program
  // running with the main window still open.
  void closeEvent(QCloseEvent* event) override;

 private:
  ShellContext ctx_;
};

// Closes every visible top-level window but keep (menus aside); false when
// one of them refuses to close, and the rest stay as they are.
bool closeOtherWindows(const QWidget* keep);

// The main window while it lives (the module value MainWindow), else nullptr.
MainWindow* mainWindow();

// Builds the menu bar, "Functions" and "Exit", for the start-up values in
// ctx (its last viewed file is not used).
QMenuBar* buildMainMenuBar(QMainWindow* window, const ShellContext& ctx);

// The drop-down menu of one recent-file section for a tool-bar button.
QMenu* buildRecentDropDown(const std::string& productCode, const std::string& lastFile,
                           const std::string& workingFolder, const std::string& startFolder,
                           const std::string& section);
// Adds one item per non-empty key "1" to "20" of the section to menu.
QMenu* fillRecentDropDown(const std::string& productCode, QMenu* menu, const std::string& lastFile,
                          const std::string& workingFolder, const std::string& startFolder,
                          const std::string& section);

// The About box "oinfo"; showAboutBox shows it modally and returns when it
// closes.
QDialog* buildAboutBox(QWidget* parent, const std::string& productCode, const std::string& baseFolder,
                       const std::string& dataFolder, const std::string& x12Folder);
void showAboutBox(const std::string& productCode, const std::string& baseFolder, const std::string& dataFolder,
                  const std::string& x12Folder);

// Reads the settings flag strings at start-up (the values are not used by
// start-up itself).
void readStartupSettings();

// The program entry: command-line words after the program name. The
// application object must exist. Returns the exit status.
int runStartup(const std::vector<std::string>& words);
// The same with the words already classified (runProgram classifies once).
int runStartup(const CommandLine& commandLine);
// A batch run: no window, the one request, the run's exit status.
int runBatchStartup(const CommandLine& commandLine);

// Creates the application object (on the offscreen platform for a batch
// run without a display), the Ui, and runs runStartup.
int runProgram(int argc, char** argv);

}  // namespace qv
