/*
 * Named entry points that only forward. The two file-viewer choosers differ only in the tool they
 * pass, and the HL7 segment detail opens with no parent window.
 */
#include "tools/screens/entry_points.h"

#include "tools/screens/examples_window.h"
#include "tools/screens/hl7_viewer_dialogs.h"

namespace qv {

void CTLD63301(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener, const std::string& productCode) {
  chooseFileViewer(folder, mode, opener, productCode, ExamplesTool::Examples);
}
void CTLD63601(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener, const std::string& productCode) {
  chooseFileViewer(folder, mode, opener, productCode, ExamplesTool::Projects);
}

void CTLD61401(std::string_view segment, char fieldSeparator, char component, char subcomponent, char repetition,
               char escape) {
  // The braces follow Hl7Delimiters' member order, in which repetition and escape come before
  // subcomponent, not the parameters' order.
  showHl7SegmentDetail(segment, Hl7Delimiters{fieldSeparator, component, repetition, escape, subcomponent}, nullptr);
}

}  // namespace qv
