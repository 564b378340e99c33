// The segment view: X12 numbering (id = element 0), components and
// repetitions from 1, empty answers past every end, no copies.
#include <gtest/gtest.h>

#include <string>

#include "x12/segment_view.h"

namespace {

// Checks that qv::SegmentView reads X12 segment text in place. A table of Case rows drives one
// parameterized test, which uses the piece and repetition fields to choose between element,
// component and repetition lookups. It compares the answer and then checks that the answer points
// inside the caller's string. Separate tests cover element counting, the blank-tail lookup and its
// static one-read form, a missing repetition separator, and reset onto new text.
struct Case {
  const char* name;
  const char* text;
  int element;
  int piece;          // 0: the element itself
  bool repetition;    // piece counts repetitions instead of components
  const char* expected;
};

// Googletest finds this overload by argument lookup, so failure messages print only the case name
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SegmentViewCases : public ::testing::TestWithParam<Case> {};

TEST_P(SegmentViewCases, AnswersByX12Numbering) {
  const Case& c = GetParam();
  // Copied into a std::string so the pointer-range checks below have one known buffer to compare
  // against.
  const std::string text = c.text;
  const qv::SegmentView view(text, qv::SegmentSeparators{'*', ':', '^'});
  std::string_view got;
  // With piece 0 the whole element comes back, so ComponentZero expects the composite "HC:99213"
  // unsplit.
  if (c.piece == 0)
    got = view.element(c.element);
  else
    got = c.repetition ? view.repetition(c.element, c.piece) : view.component(c.element, c.piece);
  EXPECT_EQ(got, c.expected);
  // Views into the caller's text, never copies.
  if (!got.empty()) {
    EXPECT_GE(got.data(), text.data());
    EXPECT_LE(got.data() + got.size(), text.data() + text.size());
  }
}

// The name generator reuses Case::name, which is why every name holds only letters.
INSTANTIATE_TEST_SUITE_P(
    All, SegmentViewCases,
    ::testing::Values(Case{"IdIsElementZero", "NM1*85*2*CLINIC", 0, 0, false, "NM1"},
                      Case{"FirstElement", "NM1*85*2*CLINIC", 1, 0, false, "85"},
                      Case{"LastElement", "NM1*85*2*CLINIC", 3, 0, false, "CLINIC"},
                      Case{"PastTheEnd", "NM1*85*2*CLINIC", 4, 0, false, ""},
                      Case{"Negative", "NM1*85", -1, 0, false, ""},
                      Case{"EmptyMiddle", "CLM*A**C", 2, 0, false, ""},
                      Case{"EmptyLast", "REF*EI*", 2, 0, false, ""},
                      Case{"ComponentOne", "SV1*HC:99213:25*100", 1, 1, false, "HC"},
                      Case{"ComponentThree", "SV1*HC:99213:25*100", 1, 3, false, "25"},
                      Case{"ComponentPast", "SV1*HC:99213:25*100", 1, 4, false, ""},
                      Case{"SimpleIsComponentOne", "SV1*HC:99213:25*100", 2, 1, false, "100"},
                      Case{"SimpleHasNoComponentTwo", "SV1*HC:99213:25*100", 2, 2, false, ""},
                      Case{"ComponentZero", "SV1*HC:99213", 1, 0, false, "HC:99213"},
                      Case{"RepetitionTwo", "HI*ABK:J20^ABF:R05", 1, 2, true, "ABF:R05"},
                      Case{"RepetitionPast", "HI*ABK:J20^ABF:R05", 1, 3, true, ""},
                      Case{"EmptySegment", "", 0, 0, false, ""}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The id is not counted, but a trailing separator is: "REF*EI*" counts an empty second element.
TEST(SegmentView, CountsElementsAfterTheId) {
  EXPECT_EQ(qv::SegmentView("NM1*85*2*CLINIC", '*').elementCount(), 3u);
  EXPECT_EQ(qv::SegmentView("SE", '*').elementCount(), 0u);
  EXPECT_EQ(qv::SegmentView("REF*EI*", '*').elementCount(), 2u);
}

// Past the end, the blank-only last element "   " stands in; a non-blank last element gives "",
// and an in-range index gives the element itself.
TEST(SegmentView, BlankTailStandsForElementsLeftOut) {
  const qv::SegmentView padded("DTP*472*D8*   ", '*');
  EXPECT_EQ(padded.element(5), "");
  EXPECT_EQ(padded.elementOrBlankTail(5), "   ");
  EXPECT_EQ(padded.elementOrBlankTail(1), "472");
  const qv::SegmentView plain("DTP*472*D8*20240101", '*');
  EXPECT_EQ(plain.elementOrBlankTail(5), "");
}

// The one-read form answers as a view cut whole would.
TEST(SegmentView, OneReadFormAgreesWithTheCutView) {
  // The texts cover an id alone, blanks only, empty text, empty elements and a lone separator, and
  // indexes -1 to 5 reach below and past every end.
  for (const std::string_view text : {"DTP*472*D8*   ", "DTP*472*D8*20240101", "DTP", "   ", "", "A**", "*"}) {
    const qv::SegmentView view(text, '*');
    for (int i = -1; i <= 5; ++i)
      EXPECT_EQ(qv::SegmentView::elementOrBlankTail(text, '*', i), view.elementOrBlankTail(i)) << text << " " << i;
  }
}

TEST(SegmentView, WithoutARepetitionSeparatorTheElementIsWhole) {
  // A '\0' repetition separator means no split, so repetition 1 is the whole element including
  // '^'.
  const qv::SegmentView view("HI*ABK:J20^ABF:R05", qv::SegmentSeparators{'*', ':', '\0'});
  EXPECT_EQ(view.repetition(1, 1), "ABK:J20^ABF:R05");
  EXPECT_EQ(view.repetition(1, 2), "");
}

TEST(SegmentView, ResetReadsTheNextSegment) {
  qv::SegmentView view("NM1*85*2*CLINIC*X*Y*Z", '*');
  // Element 2 comes back empty, so no field of the longer earlier segment survives the reset.
  view.reset("N3*1 MAIN ST");
  EXPECT_EQ(view.id(), "N3");
  EXPECT_EQ(view.element(1), "1 MAIN ST");
  EXPECT_EQ(view.element(2), "");
}

}  // namespace
