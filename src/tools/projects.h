// Sample projects: projects fetched over HTTP and run.
#pragma once

#include <string>

namespace qv {

// Opens the sample-projects window and returns at once; arguments as for
// the examples window (CTLD63300).
void CTLD63600(const std::string& productCode, const std::string& startFolder,
               const std::string& workingFolder, const std::string& pathSeparator, void* mainWindow,
               int mode);

}  // namespace qv
