// Fields, rows of a kind, list lines, formatters and envelope values.
#include <gtest/gtest.h>

#include "x12/delimiters.h"
#include "x12/entry_points.h"
#include "test_support.h"
#include "x12/fixture_tables.h"
#include "x12/segment_access.h"

namespace qv {
namespace {

SegmentTable loadFixture(const std::string& name) { return qvtest::loadX12Fixture(name); }

TEST(SegmentFields, FieldNumberingAndParts) {
  EXPECT_EQ(CTL70206G("NM1*85*2*CLINIC", 1, '*'), "NM1");
  EXPECT_EQ(CTL70206G("NM1*85*2*CLINIC", 4, '*'), "CLINIC");
  EXPECT_EQ(CTL70206G("NM1*85*2*CLINIC", 12, '*'), "");
  EXPECT_EQ(CTL70200AG("A,B,C", ',', 2), "B");
  EXPECT_EQ(CTL70200AX("CLM01:PCN1", 2, ':'), "PCN1");
  EXPECT_EQ(CTL70200AX("CLM01", 3, ':'), "");
  EXPECT_EQ(CTL70200F("NM1*85*2", '*'), 3);
  EXPECT_EQ(CTL70200F("NM1*85*", '*'), 2);  // the last separator is not counted
  EXPECT_EQ(CTL70200F("", '*'), 1);
}

TEST(SegmentFields, FormatsAndDottedTexts) {
  struct Case {
    const char* value;
    ValueFormat format;
    const char* want;
  } cases[] = {{"12.5", ValueFormat::Amount, "12.50"},     {"12", ValueFormat::Amount, "12.00"},
               {"12.50", ValueFormat::Amount, "12.50"},    {"", ValueFormat::Amount, ".00"},
               // A trailing point or a third decimal never doubles the point.
               {"5.", ValueFormat::Amount, "5.00"},        {"100.125", ValueFormat::Amount, "100.125"},
               {"100.120", ValueFormat::Amount, "100.12"}, {"-3.5", ValueFormat::Amount, "-3.50"},
               {"20240115", ValueFormat::Date, "01/15/2024"}, {"2024011", ValueFormat::Date, "2024011"},
               {"ABC", ValueFormat::AsIs, "ABC"}};
  for (const Case& c : cases) EXPECT_EQ(CTL70200AF(c.value, c.format), c.want) << c.value;
  EXPECT_TRUE(CTL70200AS("1.2"));
  EXPECT_FALSE(CTL70200AS("12"));
  EXPECT_EQ(CTL70200AT("101.2"), "101");
  EXPECT_EQ(CTL70200AT("101"), "101");
  EXPECT_EQ(CTL70200AW("a.b.c", 0), "a");
  EXPECT_EQ(CTL70200AW("a.b.c", 2), "c");
  EXPECT_EQ(CTL70200AW("a.b.c", 3), "");
  EXPECT_EQ(CTL70200V({"x", "y"}, 2), "2 y");
}

TEST(SegmentRows, CountsValuesAndPositions) {
  SegmentTable t = loadFixture("837p_two_claims.x12");
  EXPECT_EQ(CTL70200AA(RowKind::SubscriberHl, t), 2u);
  EXPECT_EQ(CTL70200AA(RowKind::Interchange, t), 1u);
  EXPECT_EQ(CTL70200AA(RowKind::TransactionSet, t), 1u);
  EXPECT_EQ(CTL70200AA(RowKind::BillingProvider, t), 1u);
  EXPECT_EQ(CTL70200AA(static_cast<RowKind>(99), t), 0u);
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::SetType, "ISA"), "837");
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::InterchangeControlNumber, "ISA"), "000000101");
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::SetControlNumber, "ST"), "005010X222A1");
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::InterchangeVersion, "ISA"), "5010");
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::InsuredName, "ST"), "DOE");
  EXPECT_EQ(CTL70200AB(t, 1, GroupValue::SubmitterName, "ST"), "EXAMPLE BILLING SERVICE");
  EXPECT_EQ(CTL70200AB(t, 2, GroupValue::SetType, "ISA"), "");
  EXPECT_EQ(interchangeVersionText("00401"), "4010");
  EXPECT_EQ(interchangeVersionText("00601"), "00601");
  EXPECT_EQ(CTL70200AZ(RowKind::SubscriberHl, t, 2), 24u);
  EXPECT_EQ(CTL70200AZ(RowKind::SubscriberHl, t, 3), 0u);
  EXPECT_EQ(CTL70200AD(t, 1, PositionOf::NthSubscriberHl), 526u);
  EXPECT_EQ(CTL70200AD(t, 1, PositionOf::LastHl), 792u);
  EXPECT_EQ(CTL70200AD(t, 1, PositionOf::NthClaim), 0u);
  EXPECT_EQ(CTL70200R(t, 1, "nm1*85   "), 10u);
  EXPECT_EQ(CTL70200R(t, 10, "NM1*85"), 10u);  // none after the start row
  EXPECT_EQ(CTL70200R(t, 4, ""), 4u);
  EXPECT_EQ(CTL70200AM(t, "TRANSACTIONSETDATE"), "20240115");
  EXPECT_EQ(CTL70200AM(t, "INTERCHANGESENDERIDX"), "SUBMITTER01    ");
  EXPECT_EQ(CTL70200AM(t, "APPLICATIONRECEIVERID"), "RECEIVER01");
  EXPECT_EQ(CTL70200AM(t, "OTHER"), "");
}

TEST(SegmentListLines, ViewsOfAnInterchangeTable) {
  SegmentTable t = loadFixture("two_sets.x12");
  // Row 1 is ISA: rows 1 and 2 unnumbered, ST is number 1.
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::Segment), "        - GS*HC*SUBMITTER01*RECEIVER01*20240115*1230*102*X*005010X222A1");
  EXPECT_EQ(CTL70200A(t, 3, SegmentListView::Segment), "     1> - ST*837*0001*005010X222A1");
  EXPECT_EQ(CTL70200A(t, 3, SegmentListView::NumberedSegment), "     3> - ST*837*0001*005010X222A1");
  EXPECT_EQ(CTL70200A(t, 7, SegmentListView::LoopAndSegment), "     5>2010AA---- NM1*85*2*CLINIC ONE*****XX*1111111111");
  EXPECT_EQ(CTL70200A(t, 6, SegmentListView::LoopAndSegment), "     4>------------- HL*1**20*1");
  EXPECT_EQ(CTL70200A(t, 3, SegmentListView::SegmentNote), "     1> - ST ");
  EXPECT_EQ(CTL70200N(SegmentListView::LoopAndSegment), "Loop     Segment ID");
  EXPECT_EQ(CTL70200N(SegmentListView::NumberedSegment), "Data Segment +2");
  EXPECT_EQ(CTL70200N(static_cast<SegmentListView>(6)), "");
  EXPECT_EQ(CTL70200M(SegmentListView::NumberedSegment), SegmentListView::LoopAndSegment);
  EXPECT_EQ(CTL70200M(SegmentListView::Segment), SegmentListView::SegmentNote);
}

TEST(SegmentListLines, NotesMarkViewOne) {
  SegmentTable t;
  std::string text = "ST*837*1~CLM*A~SE*2*1~";
  loadSegmentTable(t, text, 3, Delimiters{}, CTL70200AC());
  t.setSegmentNote(2, "Segment has data element errors");
  t.setElementNote(2, "Exclusion condition violated");
  // Row 1 is ST: k numbers every row, twice in view 5.
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::LoopAndSegment), "**     2>2300  -------- CLM*A  Error");
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::SegmentNote), "     2> - CLM Segment has data element errors");
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::ElementNote), "     2> - CLM Exclusion condition violated");
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::NumberedSegment), "     2>     2> - CLM*A");
  t.setElementNote(2, "x ");  // one character does not count
  EXPECT_EQ(CTL70200A(t, 2, SegmentListView::LoopAndSegment), "*     2>2300  -------- CLM*A  Segment Error");
  // A table that begins with neither ISA nor ST has no numbers.
  SegmentTable bare;
  loadSegmentTable(bare, "BHT*1~NM1*41~", 2, Delimiters{}, CTL70200AC());
  EXPECT_EQ(CTL70200A(bare, 2, SegmentListView::Segment), " - NM1*41");
}

}  // namespace
}  // namespace qv
