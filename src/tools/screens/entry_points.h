// The windows of the tools by the names that issues use for them; each one
// forwards to the function that says what it does.
#pragma once

#include <filesystem>
#include <string>

#include "tools/examples.h"

class QWidget;

namespace qv {

// The "View File Using" chooser of the examples and of the sample projects.
void CTLD63301(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener,
               const std::string& productCode);  // chooseFileViewer (Examples)
void CTLD63601(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener,
               const std::string& productCode);  // chooseFileViewer (Projects)

}  // namespace qv
