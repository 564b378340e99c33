// The examples browser: examples fetched over HTTP, run and installed.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace qv {

// Which examples a window offers; each kind has its own server and folders.
enum class ExamplesMode {
  Conversion = 1,  // conversion examples, run through the conversion runner
  Database = 2,    // database examples, run through the Database Parser
};

// Opens the examples window and returns at once. mainWindow is the main
// frame window (may be null).
void openExamplesWindow(const std::string& productCode, const std::filesystem::path& startFolder,
                        const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);

}  // namespace qv
