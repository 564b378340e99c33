#include "tools/screens/entry_points.h"

#include "tools/screens/examples_window.h"

namespace qv {

void CTLD63301(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener, const std::string& productCode) {
  chooseFileViewer(folder, mode, opener, productCode, ExamplesTool::Examples);
}
void CTLD63601(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener, const std::string& productCode) {
  chooseFileViewer(folder, mode, opener, productCode, ExamplesTool::Projects);
}

}  // namespace qv
