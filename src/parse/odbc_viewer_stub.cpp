// Stand-in until the SQL ODBC viewer lands in this build.
#include "parse/odbc_viewer.h"
#include "shell/not_available.h"

namespace qv {

void CTLD63100(const std::string&, const std::string&, const std::string&, const std::string&,
               const std::string&, const std::string&, const std::string&, const std::string&) {
  reportNotAvailable();
}

}  // namespace qv
