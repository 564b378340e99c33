#include "base/parse_request.h"

#include "platform/files/files.h"

namespace qv {

bool optionTokenBeginsWith(std::string_view options, std::string_view keyword) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = options.find(',', start);
    std::string_view token = options.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (toUpper(token).starts_with(keyword)) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

bool CTL61100J(const ParseRequest& request, int n) {
  static constexpr std::string_view kKeywords[] = {"HO", "OW", "DEBUG", "SL", "ML"};
  if (n < 1 || n > 5) return false;
  return optionTokenBeginsWith(request.options, kKeywords[n - 1]);
}

}  // namespace qv
