#include "x12/exact_decimal.h"

#include "platform/files/files.h"

namespace qv {

ExactDecimal readExactDecimal(std::string_view text) {
  constexpr int kScale = 6;
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long whole = 0, fraction = 0;
  int decimals = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (!point) {
      if (whole < 1000000000000LL) whole = whole * 10 + (c - '0');
    } else if (decimals < kScale) {
      fraction = fraction * 10 + (c - '0');
      ++decimals;
    }
  }
  for (int d = decimals; d < kScale; ++d) fraction *= 10;
  const long long units = whole * 1000000LL + fraction;
  return {negative ? -units : units, decimals};
}

}  // namespace qv
