// The 835 claim filter: the operator values and the order in which a
// claim's values are tried, over value tables and over edge.835 (four
// claims with CLP02 19, 21, 22 and 4).
#include <gtest/gtest.h>

#include <vector>

#include "remit_fixture.h"
#include "remits/claim_filter.h"
#include "remits/entry_points.h"

namespace {

using qv::remits::ClaimFilter;
using qv::remits::ClaimFilterValues;

TEST(ClaimFilterOperator, SliceAndComparisons) {
  struct Case {
    const char* filter;
    const char* field;
    bool passes;
  } const cases[] = {
      {"#1:2:AB", "abc", true},
      {"#2:2:BC", "abc", true},
      {"#1:2:ABC", "abc", false},  // the piece is two long
      {"#1:2:A:B", "abc", true},   // colons after the second are dropped
      // Start and length are clamped to the value.
      {"#0:2:AB", "abc", true},
      {"#-4:1:A", "abc", true},
      {"#3:99:C", "abc", true},
      {"#9:2:X", "abc", false},
      {"#9:2:", "abc", true},
      {"#1:-3:", "abc", true},
      {"#1", "abc", true},
      // The filter's text stands on the left.
      {">M", "A", true},
      {">M", "Z", false},
      {">M", "M", false},
      {"<M", "Z", true},
      {"<M", "A", false},
      {"M", "M", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::remits::operatorFilterPasses(c.filter, c.field), c.passes) << c.filter << " / " << c.field;
    EXPECT_EQ(qv::remits::CTL70204AA(2, c.filter, c.field), c.passes ? 1 : 0) << c.filter;
  }
  EXPECT_EQ(qv::remits::CTL70204AA(1, "#1:2:AB", ""), 1);
  EXPECT_EQ(qv::remits::CTL70204AA(1, ">M", ""), 1);
  EXPECT_EQ(qv::remits::CTL70204AA(1, "<M", ""), 1);
  EXPECT_EQ(qv::remits::CTL70204AA(1, "1", ""), 0);
  EXPECT_EQ(qv::remits::CTL70204AA(1, "", ""), 0);
}

TEST(ClaimFilterValuesOrder, FirstNonBlankDecides) {
  struct Case {
    ClaimFilter filter;
    ClaimFilterValues values;
    bool passes;
  } const cases[] = {
      {{"", ""}, {"X", "", "", ""}, true},  // no field: every claim
      {{"CLAIMSTATUSCODE", "1"}, {"1", "", "", ""}, true},
      {{"CLAIMSTATUSCODE", "1"}, {"19", "", "", ""}, true},
      {{"CLAIMSTATUSCODE", "1"}, {" 19 ", "", "", ""}, true},
      {{"CLAIMSTATUSCODE", "1"}, {"21", "1", "1", "1"}, false},  // a claim value decides alone
      {{"PAYERNAME", "ACME"}, {"", "acme plan", "", ""}, true},
      {{"PAYERNAME", "ACME"}, {"  ", "OTHER", "ACME", "ACME"}, false},
      {{"PROCEDURE", "99 2"}, {"", "", "99,214", ""}, true},  // commas read as blanks
      {{"PROCEDURE", "992"}, {"", "", "99214", "99213"}, true},
      {{"PROCEDURE", "993"}, {"", "", "99214", "99313"}, true},
      {{"PROCEDURE", "993"}, {"", "", "99214", ""}, false},
      // Operators take the first non-blank value, trimmed and upper-cased.
      {{"PATLNAME", ">M"}, {" doe ", "", "", ""}, true},
      {{"PATLNAME", ">M"}, {"", "ZED", "", ""}, false},
      {{"PATLNAME", "#1:2:DO"}, {"", "", "", "doe"}, true},
      {{"PATLNAME", "<A"}, {"", "", "", ""}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::remits::filterPasses(c.filter, c.values), c.passes) << c.filter.field << "=" << c.filter.value;
}

TEST(ClaimFilterOverClaims, StatusCodesAndServiceLines) {
  const qvtest::LoadedRemits r("edge.835");
  auto passing = [&](const ClaimFilter& f) {
    std::vector<int> claims;
    for (int k = 1; k <= 4; ++k) {
      const auto claim = r.claim(k);
      if (qv::remits::claimPassesFilter(f, claim, qv::remits::remitSetOf(claim))) claims.push_back(k);
    }
    return claims;
  };
  EXPECT_EQ(passing({"", ""}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(passing({"CLAIMSTATUSCODE", "1"}), (std::vector<int>{1}));
  EXPECT_EQ(passing({"CLAIMSTATUSCODE", "2"}), (std::vector<int>{2, 3}));
  EXPECT_EQ(passing({"CLAIMSTATUSCODE", "#2:1:1"}), (std::vector<int>{2}));
  EXPECT_EQ(passing({"CLAIMSTATUSCODE", "<20"}), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(passing({"PAYERNAME", "EXAMPLE"}), (std::vector<int>{1, 2, 3, 4}));
  // Line 3 of claim 3 holds revenue code 0300: found by the line match.
  EXPECT_EQ(passing({"PROCREVENUECODE", "03"}), (std::vector<int>{3}));
}

}  // namespace
