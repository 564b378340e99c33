#include "parse/engine_log.h"

#include <ctime>

namespace qv {

namespace {
std::string formatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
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


}  // namespace qv
