// The tools by the names that issues and menus use for them; each one
// forwards to the function that says what it does.
#pragma once

#include <filesystem>
#include <string>

#include "tools/examples.h"
#include "tools/log_viewer.h"

class QWidget;

namespace qv {

// Downloaded examples and projects.
void CTLD63300(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);  // openExamplesWindow
void CTLD63600(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);  // openSampleProjects

// X12 file tools.
void CTLD63400(const std::filesystem::path& initialFolder);  // openFileCompare
void CTLD65200(const std::filesystem::path& initialFolder);  // openFileInformation
void CTLD65600(const std::filesystem::path& initialFolder);  // openDeidentifier

// Viewers.
void CTLD64100(LogKind log);                       // showLog
void CTLD65100(const std::filesystem::path& file);  // openDbfViewer

}  // namespace qv
