// The windows of the tools by the names that issues use for them; each one
// forwards to the function that says what it does.
#pragma once

#include <filesystem>
#include <string>

#include "tools/examples.h"
#include "tools/hl7_viewer.h"

class QWidget;

namespace qv {

// The "View File Using" chooser of the examples and of the sample projects.
void CTLD63301(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener,
               const std::string& productCode);  // chooseFileViewer (Examples)
void CTLD63601(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener,
               const std::string& productCode);  // chooseFileViewer (Projects)

// The HL7 viewer's dialogs.
void CTLD61401(std::string_view segment, char fieldSeparator, char component, char subcomponent, char repetition,
               char escape);  // showHl7SegmentDetail

}  // namespace qv
