// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/examples.h"

namespace qv {

void openExamplesWindow(const std::string&, const std::filesystem::path&, const std::filesystem::path&, QWidget*,
                        ExamplesMode) {
  reportNotAvailable();
}

}  // namespace qv
