// Line formats of the engine's logs.
#pragma once

#include <string>
#include <string_view>

#include "base/textfile.h"

namespace qv {

// The local time as hh:mm:ss.
std::string logClock();
// The local date as mm/dd/yy.
std::string logDate();
// time + " - " + text + CR LF: one engine log line.
std::string engineLogLine(std::string_view text);

}  // namespace qv
