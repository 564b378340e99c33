// The lines of the segment dialog: one per element, a composite with its
// component count, and a separator at the very end of the text opening no
// element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/raw_browser.h"
#include "x12/delimiters.h"

namespace qv {
namespace {

TEST(SegmentDialog, OneLinePerElement) {
  const Delimiters d{'~', '*', ':', '^'};
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"NM1*85*2*CLINIC", {"Element 1 = 85", "Element 2 = 2", "Element 3 = CLINIC"}},
      {"SVC*HC:99213:25*100", {"Element 1 = 3 Subelements HC:99213:25", "Element 2 = 100"}},
      // A separator at the end of the text or of an element adds nothing.
      {"NM1*85*", {"Element 1 = 85"}},
      {"SVC*HC:*100", {"Element 1 = HC:", "Element 2 = 100"}},
      // Empty elements keep their lines; a trailing blank element stands.
      {"REF**   ", {"Element 1 = ", "Element 2 =    "}},
      {"SE", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = segmentDialogLines(c.text, d);
    EXPECT_EQ(lines, c.lines);
    // The dialog's lines and the one-line reader agree.
    ASSERT_EQ(static_cast<int>(lines.size()), segmentElementCount(c.text, d.element));
    for (std::size_t n = 1; n <= lines.size(); ++n)
      EXPECT_EQ(segmentDialogLine(c.text, static_cast<int>(n), d), lines[n - 1]);
  }
}

}  // namespace
}  // namespace qv
