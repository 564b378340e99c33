// The examples browser: examples fetched over HTTP, run and installed.
#pragma once

#include <string>

namespace qv {

// Opens the examples window and returns at once. mainWindow is the main
// frame window (a QWidget*, may be null); mode 1 or 2.
void CTLD63300(const std::string& productCode, const std::string& startFolder,
               const std::string& workingFolder, const std::string& pathSeparator, void* mainWindow,
               int mode);

}  // namespace qv
