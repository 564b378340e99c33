// Sample projects: projects fetched over HTTP and run.
#pragma once

#include <filesystem>
#include <string>

#include "tools/examples.h"

class QWidget;

namespace qv {

// Opens the sample-projects window and returns at once; arguments as for
// the examples window (openExamplesWindow).
void openSampleProjects(const std::string& productCode, const std::filesystem::path& startFolder,
                        const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);

}  // namespace qv
