// Stand-in until the Database Parser lands in this build.
#include "parse/runner.h"
#include "shell/not_available.h"

namespace qv {

std::string CTLD61203(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&, const std::string&, const std::string&, int,
                      const std::string&) {
  reportNotAvailable();
  return {};
}

}  // namespace qv
