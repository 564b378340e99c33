/*
 * Builds the text of the engine's log lines: local clock and date stamps made with strftime, a
 * time-stamped line ending in CR LF, and shortened forms of long values that keep their first
 * bytes and add a marker with the whole size in bytes.
 */
#include "parse/engine_log.h"

#include <algorithm>
#include <ctime>

namespace qv {

namespace {
std::string formatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  // strftime returns 0 when the result does not fit in 32 bytes, which would give an empty string;
  // both formats used here give 8 characters.
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}
}  // namespace

std::string logClock() { return formatNow("%H:%M:%S"); }
std::string logDate() { return formatNow("%m/%d/%y"); }

std::string engineLogLine(std::string_view text) {
  std::string line = logClock();
  line += " - ";
  line += text;
  line += "\r\n";
  return line;
}

std::string shortenedForLog(std::string_view value, std::size_t limit) {
  if (value.size() <= limit) return std::string(value);
  std::string out(value.substr(0, limit));
  // For limit 10 and a 25-byte value, the first 10 bytes are kept and the marker with "(25 bytes)"
  // follows.
  out += "\xE2\x80\xA6 (" + std::to_string(value.size()) + " bytes)";
  return out;
}

std::string shortenedHeadForLog(std::string_view head, std::uint64_t wholeLength) {
  std::string out(head.substr(0, std::min(head.size(), kLoggedValueBytes)));
  // The marker is added only when the whole length is larger than the bytes kept, so a head of a
  // segment too long to keep reports its full length.
  if (wholeLength > out.size()) out += "\xE2\x80\xA6 (" + std::to_string(wholeLength) + " bytes)";
  return out;
}

}  // namespace qv
