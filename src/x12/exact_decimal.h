// X12 decimal amounts read exactly: money is added in whole millionths,
// never in binary floating point.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct ExactDecimal {
  long long millionths = 0;  // the value times 1,000,000
  int decimals = 0;          // how many decimals the text had (at most 6 are kept)
};

// Reads an amount such as "-12.5" or "100.": blanks and tabs before it and
// a sign are taken; reading stops at the first byte that is neither a digit
// nor the first point, so "" and "abc" read as 0. Decimals past the sixth
// are dropped, and the whole part stops growing before it would pass 10^12
// instead of overflowing (digits past that point are not read).
ExactDecimal readExactDecimal(std::string_view text);

// a + b in millionths, held at plus or minus (2^63 - 1) instead of
// overflowing: a sum of many huge amounts stays a huge amount of its sign.
long long addMillionths(long long a, long long b);

// The shortest X12 decimal text of an amount in millionths: "30", "12.5",
// "-2.25" (no trailing zeros, no point for a whole amount).
std::string exactDecimalText(long long millionths);

}  // namespace qv
