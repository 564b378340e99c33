// Line formats of the engine's logs.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A value as a log line or an alert shows it: whole when it is at most 80
// bytes, else its first 80 bytes, "…" and its length in bytes. A file may
// hold a claim id or a broken segment of any size; a log must not.
inline constexpr std::size_t kLoggedValueBytes = 80;
std::string shortenedForLog(std::string_view value, std::size_t limit = kLoggedValueBytes);
// Segments and values in the debug trace are cut longer: the trace is read
// to see them, but must stay bounded too.
inline constexpr std::size_t kTracedValueBytes = 2000;
// The same for a value of which only the head was kept.
std::string shortenedHeadForLog(std::string_view head, std::uint64_t wholeLength);

}  // namespace qv
