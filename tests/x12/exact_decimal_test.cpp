// X12 amounts read exactly, as the 835 sums and the claim copies read them.
#include <gtest/gtest.h>

#include "x12/exact_decimal.h"

namespace {

TEST(ExactDecimal, ReadsAmountsExactly) {
  struct Case {
    const char* text;
    long long millionths;
    int decimals;
  };
  const Case cases[] = {
      {"166.50", 166500000, 2},     {"-12.5", -12500000, 1},   {"+3", 3000000, 0},
      {"100.", 100000000, 0},       {"100.125", 100125000, 3}, {" \t5.00", 5000000, 2},
      {"0.1234567", 123456, 6},     {"", 0, 0},                {"abc", 0, 0},
      {"12.3.4", 12300000, 1},      {"7 CR", 7000000, 0},
      // The whole part never passes 10^12: the millionths stay in range
      // (thirteen nines once overflowed).
      {"1000000000000", 1000000000000000000, 0},
      {"9999999999999", 999999999999000000, 0},
      {"-99999999999999999.99", -999999999999990000, 2},
  };
  for (const Case& c : cases) {
    const qv::ExactDecimal d = qv::readExactDecimal(c.text);
    EXPECT_EQ(d.millionths, c.millionths) << '"' << c.text << '"';
    EXPECT_EQ(d.decimals, c.decimals) << '"' << c.text << '"';
  }
}

TEST(ExactDecimal, SumsAreHeldInsteadOfOverflowing) {
  constexpr long long kMost = 9223372036854775807LL;
  constexpr long long kHuge = 1000000000000000000LL;  // 10^12 in millionths, the most one amount reads
  struct Case {
    long long a, b, sum;
  };
  for (const Case& c : {Case{1500000, -2250000, -750000}, Case{9 * kHuge, kHuge, kMost}, Case{-9 * kHuge, -kHuge, -kMost},
                        Case{kMost, -kMost, 0}, Case{-kMost, -1, -kMost}})
    EXPECT_EQ(qv::addMillionths(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
