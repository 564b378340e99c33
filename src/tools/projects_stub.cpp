// Stand-in until this tool lands in this build.
#include "base/not_available.h"
#include "tools/projects.h"

namespace qv {

void openSampleProjects(const std::string&, const std::filesystem::path&, const std::filesystem::path&, QWidget*,
                        ExamplesMode) {
  reportNotAvailable();
}

}  // namespace qv
