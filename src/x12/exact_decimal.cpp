/*
 * Turns X12 decimal text into a signed count of millionths and back, with a saturating add in
 * between, so amounts are summed as integers. readExactDecimal fixes six decimals by padding the
 * fraction, addMillionths holds sums at plus or minus the largest long long, and exactDecimalText
 * prints the shortest form.
 */
#include "x12/exact_decimal.h"

#include <string>

#include <limits>

#include "platform/files/files.h"

namespace qv {

ExactDecimal readExactDecimal(std::string_view text) {
  constexpr int kScale = 6;
  constexpr long long kMostWhole = 1000000000000LL;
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
    // Only the first point is taken. A second one falls to the digit test below and ends the
    // reading.
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (!point) {
      // Never past 10^12, so the whole part in millionths stays inside a
      // long long (10^18 < 9.2 * 10^18).
      if (whole <= (kMostWhole - (c - '0')) / 10) whole = whole * 10 + (c - '0');
    } else if (decimals < kScale) {
      fraction = fraction * 10 + (c - '0');
      ++decimals;
    }
  }
  // Pads the fraction to six places. For "-12.5" the whole part is 12 and the fraction is 5 with
  // one decimal, which becomes 500000. Units are then 12500000, and the result is -12500000 with
  // decimals 1.
  for (int d = decimals; d < kScale; ++d) fraction *= 10;
  const long long units = whole * 1000000LL + fraction;
  return {negative ? -units : units, decimals};
}

long long addMillionths(long long a, long long b) {
  constexpr long long kMost = std::numeric_limits<long long>::max();
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMost : -kMost;
  // A sum of -(2^63) is held at -kMost too, so every result can have its sign flipped, as
  // exactDecimalText does.
  return sum < -kMost ? -kMost : sum;
}

std::string exactDecimalText(long long units) {
  const long long magnitude = units < 0 ? -units : units;
  std::string out = std::to_string(magnitude / 1000000);
  std::string fraction = std::to_string(magnitude % 1000000);
  // Pads to six digits before the trailing zeros go: 50 millionths gives "000050", then "00005",
  // so "0.00005". A whole amount leaves nothing here and gets no point.
  fraction.insert(0, 6 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return units < 0 ? "-" + out : out;
}

}  // namespace qv
