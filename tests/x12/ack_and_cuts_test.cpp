// Acknowledgement notes, cutting interchanges and sets, merging sets.
#include <gtest/gtest.h>

#include "x12/delimiters.h"
#include "x12/entry_points.h"
#include "test_support.h"
#include "x12/ack_notes.h"
#include "x12/segment_access.h"
#include "x12/table_cuts.h"

namespace qv {
namespace {

// Loads an x12 fixture as a table that acknowledgements can be read against. Any load alert fails
// the test without stopping it, and the table is returned either way.
SegmentTable loadFixture(const std::string& name) {
  std::vector<std::string> alerts;
  SegmentTable t = loadAcknowledgement(qvtest::fixture("x12/" + name), &alerts);
  EXPECT_TRUE(alerts.empty());
  return t;
}

// Lists the segment id of each row in order. Rows are numbered from 1 to rowCount inclusive, so an
// empty table gives an empty vector.
std::vector<std::string> ids(const SegmentTable& t) {
  std::vector<std::string> out;
  for (std::size_t k = 1; k <= t.rowCount(); ++k) out.emplace_back(t.id(k));
  return out;
}

// Does the same walk as ids but takes column col of each row. A whole column is compared at once,
// so one misnumbered row shows as a vector difference.
std::vector<std::string> column(const SegmentTable& t, int col) {
  std::vector<std::string> out;
  for (std::size_t k = 1; k <= t.rowCount(); ++k) out.push_back(t.column(k, col));
  return out;
}

// Only row 19 of the two-claim 837 is flagged by this 999. Row 18 keeping an empty note checks
// that the notes land on the one row only.
TEST(AcknowledgementNotes, RejectingAckWritesNotesToTheClaimRow) {
  SegmentTable claims = loadFixture("837p_two_claims.x12");
  std::vector<std::string> alerts;
  CTL70200O(qvtest::fixture("x12/999_rejects_claim.x12"), claims, &alerts);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(claims.segmentNote(19), "Segment has data element errors CLM01 PCN0001");
  EXPECT_EQ(claims.elementNote(19), "Invalid character in data element");
  // Only the first nine characters of the row's loop-and-segment view are compared: the marker and
  // the position the acknowledgement reported.
  EXPECT_EQ(CTL70200A(claims, 19, SegmentListView::LoopAndSegment).substr(0, 9), "**    17>");
  EXPECT_EQ(claims.segmentNote(18), "");
  // Each call rereads the file and asks for one element of the set response: first the
  // acknowledgement text, then the syntax-error text.
  EXPECT_EQ(CTL70200P(qvtest::fixture("x12/999_rejects_claim.x12"), claims, SetResponseElement::Acknowledgment),
            "Rejected Advised");
  EXPECT_EQ(CTL70200P(qvtest::fixture("x12/999_rejects_claim.x12"), claims, SetResponseElement::SyntaxError),
            "One or more segments in error");
}

// two_sets belongs to group 102, which this 999 does not acknowledge. The result is exactly one
// alert naming the batch, and no note is written.
TEST(AcknowledgementNotes, OtherGroupOrMissingFile) {
  SegmentTable claims = loadFixture("two_sets.x12");  // group 102
  std::vector<std::string> alerts;
  CTL70200O(qvtest::fixture("x12/999_rejects_claim.x12"), claims, &alerts);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The 997/999 for batch 102 was not found in this file.");
  EXPECT_EQ(claims.segmentNote(19), "");
  alerts.clear();
  // An empty path, and a file with no acknowledgement for any group, add no alert at all. Only a
  // group mismatch is reported.
  CTL70200O("", claims, &alerts);
  CTL70200O(qvtest::fixture("x12/none.x12"), claims, &alerts);
  EXPECT_TRUE(alerts.empty());
  // When the group is absent, the set response is the empty string as well.
  EXPECT_EQ(CTL70200P(qvtest::fixture("x12/999_rejects_claim.x12"), claims, SetResponseElement::Acknowledgment), "");
}

// This handwritten 997 has one usable AK3 position, 17. ST is position 1 of the set and row 3 of
// the table, so position 17 is row 19. The positions 999, a twenty-digit number and -1 raise no
// alert and do not stop row 19 from getting its notes.
TEST(AcknowledgementNotes, NinetySevenWithPositionsBeyondTheTable) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "ack.997",
                    "ISA*00*          *00*          *ZZ*RECEIVER01     *ZZ*SUBMITTER01    *240115*1300*U*00401*000000501*0*T*>~"
                    "GS*FA*R*S*20240115*1300*501*X*004010~ST*997*0001~AK1*HC*101~AK2*837*0001~"
                    "AK3*CLM*17**8~AK4*3*782*10~AK3*SV1*999**2~AK4*1**1~AK3*SV1*99999999999999999999**2~AK4*1**1~"
                    "AK3*SV1*-1**2~AK4*1**1~AK5*E~AK9*E*1*1*1~SE*9*0001~GE*1*501~IEA*1*000000501~");
  SegmentTable claims = loadFixture("837p_two_claims.x12");
  std::vector<std::string> alerts;
  CTL70200O(dir / "ack.997", claims, &alerts);
  EXPECT_TRUE(alerts.empty());
  // No element reference is appended to this segment note, unlike the 999 case, where it ends with
  // "CLM01 PCN0001".
  EXPECT_EQ(claims.segmentNote(19), "Segment has data element errors");
  EXPECT_EQ(claims.elementNote(19), "Exclusion condition violated");
  EXPECT_EQ(CTL70200P(dir / "ack.997", claims, SetResponseElement::Acknowledgment), "Accepted with Errors");
  // The text lookups take the code as a string. A code with no entry, such as "14" here or "9" for
  // segments, gives "" rather than an alert.
  EXPECT_EQ(setResponseText("23", SetResponseElement::SyntaxError), "Set control function unique error ");
  EXPECT_EQ(setResponseText("14", SetResponseElement::SyntaxError), "");
  EXPECT_EQ(segmentErrorText("9"), "");
  EXPECT_EQ(elementErrorText("10"), "Exclusion condition violated");
}

// Reading an acknowledgement keeps its notes to itself until they are
// added, where they replace the notes the table held for their rows.
TEST(AcknowledgementNotes, AReadingHoldsItsNotesApartUntilAdded) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "ctx.999",
                    "ISA*00*          *00*          *ZZ*R              *ZZ*S              *240115*1300*^*00501*000000502*0*T*:~"
                    "GS*FA*R*S*20240115*1300*502*X*005010X231A1~ST*999*0001~AK1*HC*101~AK2*837*0001~"
                    "IK3*CLM*17**2~CTX*CLM01:PCN0001~IK5*A~SE*7*0001~GE*1*502~IEA*1*000000502~");
  SegmentTable claims = loadFixture("837p_two_claims.x12");
  // Notes preset on row 19 show two things: a reading alone leaves them untouched, and adding it
  // replaces only the notes it carries.
  claims.setSegmentNote(19, "Segment has data element errors");
  claims.setElementNote(19, "Invalid date");
  std::vector<std::string> alerts;
  AcknowledgementReading reading = readAcknowledgement(dir / "ctx.999", claims, SetResponseElement::Acknowledgment, &alerts);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(reading.response, "Accepted Advised");
  EXPECT_EQ(reading.groupNotFoundMessage(), "");
  EXPECT_EQ(claims.segmentNote(19), "Segment has data element errors");
  // The notes are moved out of the reading. The reading is reassigned below before it is used
  // again.
  addAcknowledgementNotes(claims, std::move(reading.notes));
  EXPECT_EQ(claims.segmentNote(19), "Unexpected segment CLM01 PCN0001");
  EXPECT_EQ(claims.elementNote(19), "Invalid date");  // this reading has no element note for the row

  // The table is const, which shows that readAcknowledgement only reads the table it is matched
  // against.
  const SegmentTable otherGroup = loadFixture("two_sets.x12");  // group 102
  // Here the group miss comes back through groupNotFoundMessage, with empty notes and an empty
  // response.
  reading = readAcknowledgement(dir / "ctx.999", otherGroup, SetResponseElement::Acknowledgment, &alerts);
  EXPECT_EQ(reading.groupNotFoundMessage(), "The 997/999 for batch 102 was not found in this file.");
  EXPECT_TRUE(reading.notes.segment.empty());
  EXPECT_EQ(reading.response, "");
}

TEST(AcknowledgementNotes, UploadPages) {
  qvtest::TempDir dir;
  // In View mode the page posts to result.htm with a "View File" button and the given account as
  // irnumber. The call returns true once the page is written.
  ASSERT_TRUE(CTL70200AL(dir / "a.htm", UploadPage::View, "ACC1"));
  std::string page = qvtest::readFile(dir / "a.htm");
  EXPECT_NE(page.find("action=\"result.htm\""), std::string::npos);
  EXPECT_NE(page.find("value=\"View File\""), std::string::npos);
  EXPECT_NE(page.find("name=\"irnumber\" value=\"ACC1\""), std::string::npos);
  // Test mode, with no account, posts to test.htm instead.
  ASSERT_TRUE(CTL70200AL(dir / "b.htm", UploadPage::Test));
  EXPECT_NE(qvtest::readFile(dir / "b.htm").find("action=\"test.htm\""), std::string::npos);
}

TEST(TableCuts, InterchangesAndTheirItems) {
  SegmentTable t = loadFixture("two_interchanges.x12");
  // Interchanges are numbered from 1. The first one runs 13 rows up to its own IEA.
  SegmentTable first = CTL70205A(1, t);
  EXPECT_EQ(first.rowCount(), 13u);
  EXPECT_EQ(first.id(13), "IEA");
  SegmentTable second = CTL70205A(2, t);
  // The last interchange keeps the file's last row, its IEA: a copy of it
  // is a whole interchange.
  ASSERT_EQ(second.rowCount(), 15u);
  EXPECT_EQ(second.id(1), "ISA");
  EXPECT_EQ(second.id(14), "GE");
  EXPECT_EQ(second.id(15), "IEA");
  // Number 0 gives an empty table rather than the rows before the first ISA.
  EXPECT_EQ(CTL70205A(0, t).rowCount(), 0u);
  // Each item is the interchange's first set type and its control number, each followed by two
  // spaces.
  EXPECT_EQ(interchangeSelectorItems(t), (std::vector<std::string>{"835  000000301  ", "835  000000302  "}));
  // The chosen item is prefixed with its 1-based number and a space.
  EXPECT_EQ(CTL70205V(interchangeSelectorItems(t), 2), "2 835  000000302  ");
  // Cut tables share the notes with their source.
  second.setSegmentNote(2, "note");
  EXPECT_EQ(t.segmentNote(15), "note");
  // An empty table gives the single item "Error" instead of an empty list.
  EXPECT_EQ(interchangeSelectorItems(SegmentTable{}), std::vector<std::string>{"Error"});
}

// A loop over every interchange cuts each from the start rows found once;
// the cut is the one a search from the table's top gives, for every number
// including 0 (rows before the first ISA) and one past the last.
TEST(TableCuts, CutsFromTheStartRowsMatchTheSearchFromTheTop) {
  for (const char* name : {"two_interchanges.x12", "two_interchanges_three_sets.x12", "835_two_claims.x12"}) {
    SCOPED_TRACE(name);
    SegmentTable t = loadFixture(name);
    // The start rows are found once, one per ISA, so their count must match the interchange row
    // count.
    const std::vector<std::size_t> starts = interchangeStartRows(t);
    ASSERT_EQ(starts.size(), countRows(t, RowKind::Interchange));
    // n runs from 0 to one past the last start, so the empty cuts at both ends are compared too.
    for (std::size_t n = 0; n <= starts.size() + 1; ++n) {
      SCOPED_TRACE(n);
      const SegmentTable searched = interchangeTable(t, n), cut = interchangeTable(t, n, starts);
      ASSERT_EQ(cut.rowCount(), searched.rowCount());
      // Row texts are compared one by one, so a cut shifted by a row fails at the first
      // difference.
      for (std::size_t k = 1; k <= cut.rowCount(); ++k) EXPECT_EQ(cut.text(k), searched.text(k));
    }
  }
  SegmentTable t = loadFixture("two_interchanges_three_sets.x12");
  EXPECT_EQ(interchangeStartRows(t).size(), 2u);
  // The second cut taken from the precomputed starts still opens on its ISA.
  EXPECT_EQ(interchangeTable(t, 2, interchangeStartRows(t)).id(1), "ISA");
  // Each interchange's control number and its first set.
  EXPECT_EQ(interchangeSelectorItems(t), (std::vector<std::string>{"835  000000401  ", "835  000000402  "}));
}

TEST(TableCuts, SetsOfOneInterchange) {
  SegmentTable t = loadFixture("two_sets.x12");
  // Each set item is the set type, the version and the submitter's name, each separated by two
  // spaces.
  EXPECT_EQ(setSelectorItems(t),
            (std::vector<std::string>{"837  005010X222A1  SUBMITTER ONE", "837  005010X222A1  SUBMITTER TWO"}));
  // Cutting set 1 wraps it in the file's ISA, GS, GE and IEA, giving 14 rows.
  SegmentTable one = CTL70224A(1, t);
  EXPECT_EQ(ids(one), (std::vector<std::string>{"ISA", "GS", "ST", "BHT", "NM1", "HL", "NM1", "HL", "SBR", "NM1",
                                                "CLM", "SE", "GE", "IEA"}));
  // HL*22 opens the claims; "0" before the first; GE and IEA come unchanged.
  EXPECT_EQ(column(one, 8),
            (std::vector<std::string>{"", "", "0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1", ""}));
  EXPECT_EQ(one.column(13, 10), "2");  // the GE of the source row keeps its file number
  SegmentTable two = CTL70224A(2, t);
  EXPECT_EQ(ids(two), (std::vector<std::string>{"ISA", "GS", "ST", "BHT", "NM1", "HL", "NM1", "HL", "SBR", "NM1",
                                                "CLM", "SE", "GE", "IEA"}));
  EXPECT_EQ(two.text(5), "NM1*41*2*SUBMITTER TWO*****46*S2");
  // The last set's GE and IEA are rows of the set and carry its claim number.
  EXPECT_EQ(column(two, 10),
            (std::vector<std::string>{"", "", "0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1", "1"}));
  // With interchange numbering the one claim start is row 8, the first row that column 8 numbers
  // 1.
  EXPECT_EQ(CTL70200C(two, ClaimNumbering::Interchange).starts, (std::vector<std::size_t>{8}));
}

TEST(TableCuts, OtherSetTypesAreCopiedUnchanged) {
  SegmentTable t;
  // The table is built in memory: a 270 set and an 835 set in one group, each of two segments
  // between ST and SE.
  std::string text = "ISA*1~GS*2~ST*270*1~HL*1**22~SE*2*1~ST*835*2~CLP*A~SE*2*2~GE*2~IEA*1~";
  // The count of '~' terminators is passed as the segment count. The loop list comes from
  // CTL70200AC.
  loadSegmentTable(t, text, countTerminators(text, '~'), Delimiters{}, CTL70200AC());
  SegmentTable first = CTL70224A(1, t);
  EXPECT_EQ(ids(first), (std::vector<std::string>{"ISA", "GS", "ST", "HL", "SE", "GE", "IEA"}));
  // The 270's HL keeps the number it got at load. Only the 835 set is renumbered when cut, with
  // CLP opening claim 1.
  EXPECT_EQ(first.column(4, 8), "1");  // kept from the load
  SegmentTable second = CTL70224A(2, t);
  EXPECT_EQ(ids(second), (std::vector<std::string>{"ISA", "GS", "ST", "CLP", "SE", "GE", "IEA"}));
  EXPECT_EQ(column(second, 8), (std::vector<std::string>{"", "", "0", "1", "1", "1", "1"}));
}

TEST(TableCuts, MergeNumbersTheClaimsOfAllSets) {
  SegmentTable t = loadFixture("two_sets.x12");
  // Merging two sets keeps the first set's ST, BHT and submitter NM1. The second set's HLs follow
  // the first set's SE, giving 21 rows.
  SegmentTable merged = CTL70200AH(t, 2);
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"ISA", "GS", "ST", "BHT", "NM1", "HL", "NM1", "HL", "SBR", "NM1",
                                                   "CLM", "SE", "HL", "NM1", "HL", "SBR", "NM1", "CLM", "SE", "GE",
                                                   "IEA"}));
  // Both sets number their one claim 1; the merged table numbers them 1 and 2.
  EXPECT_EQ(column(merged, 8), (std::vector<std::string>{"", "", "", "", "", "1", "1", "1", "1", "1", "1", "1", "2",
                                                         "2", "2", "2", "2", "2", "2", "2", "2"}));
  EXPECT_EQ(merged.column(13, 10), "2");
  // Merging with a set count of 1 leaves the row count as it was.
  EXPECT_EQ(CTL70200AH(t, 1).rowCount(), t.rowCount());
  // Merged in place, the table becomes the same merge, the walk reported to
  // its end.
  SegmentTable inPlace = t;
  std::vector<int> percents;
  // The callback receives progress percentages as the walk proceeds. The last value must be 100.
  mergeSetsInPlace(inPlace, 2, [&](int p) { percents.push_back(p); });
  EXPECT_EQ(ids(inPlace), ids(merged));
  EXPECT_EQ(column(inPlace, 8), column(merged, 8));
  EXPECT_EQ(column(inPlace, 10), column(merged, 10));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
}

}  // namespace
}  // namespace qv
