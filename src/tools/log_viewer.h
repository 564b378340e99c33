// The log viewer.
#pragma once

#include <string>

namespace qv {

// Shows a log: mode 8 the parse log, mode 11 the build log.
void CTLD64100(int mode, const std::string& ignored = "");

}  // namespace qv
