#include "parse/logs/engine_log.h"

#include <algorithm>
#include <ctime>

namespace qv {

namespace {
// The date and clock texts of the current second. A run logs a line or two
// per record, so the local time is worked out once per second, not per line.
struct NowTexts {
  std::time_t second = -1;
  std::string clock, date;
};

const NowTexts& now() {
  thread_local NowTexts texts;
  const std::time_t second = std::time(nullptr);
  if (second != texts.second) {
    std::tm local{};
    localtime_r(&second, &local);
    char buffer[32];
    texts.clock.assign(buffer, std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local));
    texts.date.assign(buffer, std::strftime(buffer, sizeof buffer, "%m/%d/%y", &local));
    texts.second = second;
  }
  return texts;
}
}  // namespace

std::string logClock() { return now().clock; }
std::string logDate() { return now().date; }

std::string engineLogLine(std::string_view text) {
  const std::string clock = logClock();
  std::string line;
  line.reserve(clock.size() + 5 + text.size());
  line += clock;
  line += " - ";
  line += text;
  line += "\r\n";
  return line;
}

std::string shortenedForLog(std::string_view value, std::size_t limit) {
  if (value.size() <= limit) return std::string(value);
  std::string out(value.substr(0, limit));
  out += "\xE2\x80\xA6 (" + std::to_string(value.size()) + " bytes)";
  return out;
}

std::string shortenedHeadForLog(std::string_view head, std::uint64_t wholeLength) {
  std::string out(head.substr(0, std::min(head.size(), kLoggedValueBytes)));
  if (wholeLength > out.size()) out += "\xE2\x80\xA6 (" + std::to_string(wholeLength) + " bytes)";
  return out;
}

}  // namespace qv
