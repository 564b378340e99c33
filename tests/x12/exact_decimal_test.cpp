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
  };
  for (const Case& c : cases) {
    const qv::ExactDecimal d = qv::readExactDecimal(c.text);
    EXPECT_EQ(d.millionths, c.millionths) << '"' << c.text << '"';
    EXPECT_EQ(d.decimals, c.decimals) << '"' << c.text << '"';
  }
}

}  // namespace
