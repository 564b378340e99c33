// The named entry points of start-up and the main window, each a one-line
// forward to the function that does the work. Read it as an index: find the
// name, follow the forward.
#pragma once

#include <string>
#include <vector>

#include "app/main_actions.h"

class QMainWindow;
class QMenu;
class QMenuBar;

namespace qv {

// The program entry: start-up, the main window and its message loop.
int MAIN(const std::vector<std::string>& words);
// The main menu bar.
QMenuBar* CTLD61200A(QMainWindow* window, const ShellContext& ctx);
// A tool-bar button's drop-down of one recent-file section.
QMenu* CTLD61200D(const std::string& productCode, const std::string& lastFile, const std::string& workingFolder,
                  const std::string& startFolder, const std::string& section);
// Fills a drop-down with the section's entries.
QMenu* CTLD61200F(const std::string& productCode, QMenu* menu, const std::string& lastFile,
                  const std::string& workingFolder, const std::string& startFolder, const std::string& section);
// The About box, shown modally.
void V7INFO(const std::string& productCode, const std::string& baseFolder, const std::string& dataFolder,
            const std::string& x12Folder);

}  // namespace qv
