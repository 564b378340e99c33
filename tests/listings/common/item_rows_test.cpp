// The one-element read of a row's text that the claim-status and
// eligibility searches use: element for element what a whole cut reads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "listings/common/status_item_rows.h"
#include "x12/segment_view.h"

namespace {

using qv::SegmentView;
using qv::listings::rowElement;

TEST(ItemRows, OneElementReadMatchesTheWholeCut) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    char separator;
  };
  const Case cases[] = {
      {"NM1*IL*1*DOE*JOHN", '*'},  // the usual row
      {"NM1", '*'},                // an id alone
      {"", '*'},                   // an empty text
      {"HL*1**22*0", '*'},         // an empty element inside
      {"STC*F3:1*", '*'},          // a trailing separator
      {"**", '*'},                 // nothing but separators
      {"REF|1K|A*B", '|'},         // another separator; '*' is data
      {"EB\0A\0\0B"sv, '\0'},      // a NUL separator, as a fuzzed ISA may set
  };
  for (const Case& c : cases) {
    const SegmentView whole(c.text, c.separator);
    for (int i = -1; i <= 6; ++i)
      EXPECT_EQ(rowElement(c.text, c.separator, i), whole.element(i)) << "text " << c.text << " element " << i;
  }
}

}  // namespace
