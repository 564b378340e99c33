// Line formats of the engine's logs.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The local time as hh:mm:ss.
std::string logClock();
// The local date as mm/dd/yy.
std::string logDate();
// time + " - " + text + CR LF: one engine log line.
std::string engineLogLine(std::string_view text);
// A number right-aligned in a field of the given width.
std::string rightAligned(long long number, int width = 10);

}  // namespace qv
