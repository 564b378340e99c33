// The 997/999/TA1 viewer's header lines and error list, and the 864/275
// message title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings/listing_fixture.h"
#include "listings/acks/ack_view.h"
#include "test_support.h"

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// A 997 answering one rejected set: the AK3 places an NM1 at segment 5 in loop 2010BA with segment
// code 8, and the AK4 names element 3, reference 66, code 10. The error list joins that pair into
// one numbered entry, while the item accessors count the AK3 and the AK4 as two separate items.
TEST(AcknowledgementView, RejectedSetWithOneSegmentAndOneElementError) {
  const SegmentTable t = qvtest::loadSet(
      "ST*997*0001~AK1*HC*17~AK2*837*0001~AK3*NM1*5*2010BA*8~AK4*3*66*10~AK5*R*5~AK9*R*1*1*0~SE*8*0001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // The header always holds four set lines and then four interchange lines. With no TA1, the
  // interchange lines keep their labels and have empty values. The date-time line is the label,
  // two blanks, the date, a blank and the time, so empty parts leave three trailing blanks. The
  // code line puts only one blank after its colon.
  EXPECT_EQ(lines.header, (Lines{
                              "Group Control Number :  17",
                              "Transaction Set Control Number :  0001",
                              "Transaction Set Acknowledgement Code :  Rejected Advised (Functional Group Response)",
                              "Transaction Set Error Code :  One or more segments in error",
                              "Interchange Acknowledgment Control Number :  ",
                              "Interchange Acknowledgement Date-Time :   ",
                              "Interchange Acknowledgement Code : ",
                              "Interchange Acknowledgement Note :  ",
                          }));
  // The count matches the numbered entries in the error list, one per AK3. The item count checked
  // below gives 2 for the same set.
  EXPECT_EQ(lines.countLine, "Acknowledgement Error Count :  1");
  // For this 997 the list opens with the response text instead of a "Set" heading. Each entry
  // gives the segment position, loop and id, then the segment's error text (code 8 here), then
  // three lines per AK4: its position, its reference and its error text. The list closes with an
  // empty line.
  EXPECT_EQ(lines.errors, (Lines{
                              "Rejected Advised (Functional Group Response)",
                              "",
                              "1) In Segment 5, Loop 2010BA, the NM1",
                              "   Segment has data element errors.",
                              "   - Within this segment, element 3",
                              "     which is element 66 of the transaction,",
                              "     has Exclusion condition violated.",
                              "",
                          }));
  // Items are numbered from 1 in row order, so item 2 is the AK4. Reading an item's group response
  // gives R, the same value as the set's own response code.
  EXPECT_EQ(acknowledgementItemCount(t), 2u);
  EXPECT_EQ(acknowledgementItemValue(t, 1, AckItemValue::SegmentKind), "AK3");
  EXPECT_EQ(acknowledgementItemValue(t, 2, AckItemValue::SegmentKind), "AK4");
  EXPECT_EQ(acknowledgementItemValue(t, 2, AckItemValue::ElementReference), "66");
  EXPECT_EQ(acknowledgementItemValue(t, 2, AckItemValue::GroupResponseCode), "R");
  EXPECT_EQ(acknowledgementSetValue(t, AckSetValue::ResponseCode), "R");
}

// An accepted set with no AK3 or AK4 has a count of 0. Its error list holds only the closing empty
// line, with no response line above it.
TEST(AcknowledgementView, AcceptedSetHasNoErrors) {
  const SegmentTable t = qvtest::loadSet("ST*997*0001~AK1*HC*17~AK2*837*0001~AK5*A~AK9*A*1*1*1~SE*6*0001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  EXPECT_EQ(lines.header[2], "Transaction Set Acknowledgement Code :  Accepted (Functional Group Response)");
  EXPECT_EQ(lines.countLine, "Acknowledgement Error Count :  0");
  EXPECT_EQ(lines.errors, Lines{""});
}

// A 999 is read like a 997; each set is named with its own response and
// then its own errors (a set without a response of its own is named all
// the same), the group's response closes the list, the header answers for
// the rejected set (not the last one), and the error code of IK502 is
// looked up whole.
TEST(AcknowledgementView, A999ShowsEachSetsOwnResponse) {
  // Set 0001 has an IK3 for CLM at 12 in loop 2300, an IK4 for element 2 with reference 782 and
  // code 7, and an IK5 of R with error 12. Set 0002 has an IK3 for NM1 at 4 with no loop and code
  // 3, an IK4 for element 9 with no reference and code 99, and no IK5.
  const SegmentTable t = qvtest::loadSet(
      "ST*999*0001*005010X231A1~AK1*HC*17*005010X222A1~AK2*837*0001*005010X222A1~IK3*CLM*12*2300*8~"
      "IK4*2*782*7*XX~IK5*R*12~AK2*837*0002*005010X222A1~IK3*NM1*4**3~IK4*9**99~AK9*R*2*2*0~SE*11*0001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // The header follows set 0001, the rejected one, even though 0002 is read later. Its IK502 of 12
  // gives "Incorrect message length" rather than the text for code 1.
  EXPECT_EQ(lines.header[1], "Transaction Set Control Number :  0001");
  EXPECT_EQ(lines.header[2], "Transaction Set Acknowledgement Code :  Rejected Advised (Transaction Set Response)");
  EXPECT_EQ(lines.header[3], "Transaction Set Error Code :  Incorrect message length");
  EXPECT_EQ(lines.countLine, "Acknowledgement Error Count :  2");
  // Numbering runs across sets, so set 0002's entry is 2). A set without an IK5 is headed "Set
  // 0002 :" with nothing after the colon. An empty loop or reference leaves a gap in the text, and
  // the unlisted element code 99 is shown as is.
  EXPECT_EQ(lines.errors, (Lines{
                              "Set 0001 : Rejected Advised (Transaction Set Response)",
                              "",
                              "1) In Segment 12, Loop 2300, the CLM",
                              "   Segment has data element errors.",
                              "   - Within this segment, element 2",
                              "     which is element 782 of the transaction,",
                              "     has Invalid code value.",
                              "",
                              "Set 0002 :",
                              "",
                              "2) In Segment 4, Loop , the NM1",
                              "   Mandatory segment missing.",
                              "   - Within this segment, element 9",
                              "     which is element  of the transaction,",
                              "     has 99.",
                              "",
                              "Rejected Advised (Functional Group Response)",
                              "",
                          }));
}

// Codes are matched whole, never by prefix. Unknown set codes give an empty text, and unknown
// element codes give the code back. Empty or unknown segment codes and empty element codes give
// "Error Code Not Set". The note table answers "000" but not "0".
TEST(AcknowledgementView, CodeTextsCompareWhole) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {setSyntaxErrorText("12"), "Incorrect message length"},
      {setSyntaxErrorText("1"), "Transaction set not supported"},
      {setSyntaxErrorText("14"), ""},
      {segmentSyntaxErrorText(""), "Error Code Not Set"},
      {segmentSyntaxErrorText("9"), "Error Code Not Set"},
      {elementSyntaxErrorText("10"), "Exclusion condition violated"},
      {elementSyntaxErrorText(""), "Error Code Not Set"},
      {elementSyntaxErrorText("12"), "12"},
      {interchangeNoteText("000"), "No Error"},
      {interchangeNoteText("026"), "Invalid Data Elemnet Seperator"},
      {interchangeNoteText("0"), ""},
      {interchangeAcknowledgementText("R"), "Rejected"},
      {acknowledgementCodeText("E"), "Accepted But Errors Were Noted"},
  };
  // Each case's text was produced when the array was built, so the loop only compares.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The rows of every item found in one pass read the values that each
// item's own scan reads: the last row of an id wins, an item of no rows
// reads empty, and the table's last row is never read.
TEST(AcknowledgementView, ItemRowsOfOnePassReadAsEachItemAlone) {
  // The sets cover a single AK3/AK4 pair, a 999 of two sets with several IK4s, an IK4 with a
  // position only and a CTX after an IK3, and an accepted set with no items at all.
  const std::vector<std::string> sets = {
      "ST*997*0001~AK1*HC*17~AK2*837*0001~AK3*NM1*5*2010BA*8~AK4*3*66*10~AK5*R*5~AK9*R*1*1*0~SE*8*0001~",
      "ST*999*0001~AK1*HC*17~AK2*837*0001~IK3*CLM*9*2300*8~IK4*1**7~IK4*2**42~IK3*SV1*12**2~CTX*CLM01:A1~"
      "IK4*3~IK5*R*5~AK2*837*0002~IK3*DTP*20*2400*8~IK4*2*1251*8~IK5*E~AK9*P*2*2*1~SE*16*0001~",
      "ST*997*0001~AK1*HC*17~AK2*837*0001~AK5*A~AK9*A*1*1*1~SE*6*0001~",
  };
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    const SegmentTable t = qvtest::loadSet(set);
    // The one-pass result must hold exactly one entry per item, so that item k reads rows[k - 1].
    const std::vector<AckItemRows> rows = acknowledgementItemRows(t);
    ASSERT_EQ(rows.size(), acknowledgementItemCount(t));
    // Items are numbered from 1, and each of the AckItemValue kinds 0 to 9 is compared.
    for (std::size_t item = 1; item <= rows.size(); ++item)
      for (int what = 0; what <= 9; ++what) {
        const auto value = static_cast<AckItemValue>(what);
        // The overload taking gathered rows must give the same value as the overload that scans
        // for the item by its number.
        EXPECT_EQ(acknowledgementItemValue(t, rows[item - 1], value), acknowledgementItemValue(t, item, value))
            << "item " << item << ", value " << what;
      }
  }
}

// An unlisted element error never shows the text of an earlier row.
TEST(AcknowledgementView, UnlistedElementErrorKeepsNoEarlierText) {
  // Item 1 is the AK3, and items 2 to 4 are the three AK4s, with codes 7, 42 and none.
  const SegmentTable t = qvtest::loadSet(
      "ST*997*0001~AK1*HC*17~AK2*837*0001~AK3*CLM*9*2300*8~AK4*1**7~AK4*2**42~AK4*3~AK5*R~AK9*R*1*1*0~SE*9*0001~");
  EXPECT_EQ(acknowledgementItemValue(t, 2, AckItemValue::ElementErrorText), "Invalid code value");
  // Code 42 is not in the table, so the raw code is shown.
  EXPECT_EQ(acknowledgementItemValue(t, 3, AckItemValue::ElementErrorText), "42");
  // The last AK4 carries no code, so it reads "Error Code Not Set" rather than the 42 of the row
  // before it.
  EXPECT_EQ(acknowledgementItemValue(t, 4, AckItemValue::ElementErrorText), "Error Code Not Set");
}

TEST(AcknowledgementView, InterchangeAcknowledgementAlone) {
  // A TA1 between the shared test ISA and an IEA, with no functional group.
  const SegmentTable t = qvtest::loadX12Text(qvtest::kTestIsa + "TA1*000000905*210101*1200*A*000~IEA*0*000000001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // TA1 fields in order: control number, then date and time joined by a blank, then code A as
  // "Accepted", then note 000 as "No Error".
  EXPECT_EQ(lines.header[4], "Interchange Acknowledgment Control Number :  000000905");
  EXPECT_EQ(lines.header[5], "Interchange Acknowledgement Date-Time :  210101 1200");
  EXPECT_EQ(lines.header[6], "Interchange Acknowledgement Code : Accepted");
  EXPECT_EQ(lines.header[7], "Interchange Acknowledgement Note :  No Error");
  // Without an AK1 the set lines keep their labels with empty values.
  EXPECT_EQ(lines.header[0], "Group Control Number :  ");
  EXPECT_EQ(lines.errors, Lines{""});
  // The first header line is 24 characters, so with the "\r\n" line ending the first 26 characters
  // are that line and its break.
  EXPECT_EQ(renderAcknowledgement(lines, "\r\n", false).substr(0, 26), "Group Control Number :  \r\n");
}

TEST(MessageView, TitleAndLines) {
  const SegmentTable t = qvtest::loadSet(
      "ST*864*0001~BMG*00*TEXT~MIT*R1*BATCH REJECTED~MSG*FIRST LINE~MSG*SECOND LINE~SE*6*0001~");
  // The MIT's second element is shown after six leading blanks.
  EXPECT_EQ(messageTitleLine(t), "      BATCH REJECTED");
  EXPECT_EQ(messageCount(t), 2u);
  EXPECT_EQ(messageLine(t, 2), "SECOND LINE");
  EXPECT_EQ(messageLine(t, 3), "");
  // The window's lines, read in one pass, are the lines one by one.
  EXPECT_EQ(messageLines(t), (std::vector<std::string>{"FIRST LINE", "SECOND LINE"}));
  // A 275 with no MIT or MSG gives only the six blanks as its title and no lines.
  const SegmentTable none = qvtest::loadSet("ST*275*0001~BGN*11*1*20210101~SE*3*0001~");
  EXPECT_EQ(messageTitleLine(none), "      ");
  EXPECT_TRUE(messageLines(none).empty());
}

// A file of TA1s only: every TA1 is listed, the first included.
TEST(AcknowledgementView, EveryTa1OfTheFileIsListed) {
  const SegmentTable t = qvtest::loadX12Text(
      "ISA*00*          *00*          *ZZ*SENDERID       *ZZ*RECEIVER       *011101*0659*U*00401*000000001*0*P*^~"
      "TA1*0659*20110922*0512*A~TA1*0660*20110922*0513*R*022~IEA*0*000000001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // Each TA1 adds its own four interchange lines after the four set lines: 4 + 2 × 4 = 12.
  ASSERT_EQ(lines.header.size(), 12u);
  EXPECT_EQ(lines.header[4], "Interchange Acknowledgment Control Number :  0659");
  EXPECT_EQ(lines.header[5], "Interchange Acknowledgement Date-Time :  20110922 0512");
  EXPECT_EQ(lines.header[8], "Interchange Acknowledgment Control Number :  0660");
  EXPECT_EQ(lines.header[9], "Interchange Acknowledgement Date-Time :  20110922 0513");
  // An rfind at position 0 only checks that the line starts with the label.
  EXPECT_EQ(lines.header[10].rfind("Interchange Acknowledgement Code : ", 0), 0u);
  EXPECT_NE(lines.header[6], lines.header[10]);  // accepted, then rejected
}

}  // namespace

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// Two sets: 0001 rejected (with the claim it concerns named by CTX), 0002
// accepted; the group is partially accepted.
TEST(AcknowledgementView, TwoSetsTheRejectedOneHeadsTheViewer) {
  // Set 0001's IK3 is followed by a CTX naming CLM01 as PCN0042. Set 0002 is accepted, and the AK9
  // of P marks the group as partially accepted.
  const SegmentTable t = qvtest::loadSet(
      "ST*999*0001*005010X231A1~AK1*HC*17*005010X222A1~AK2*837*0001*005010X222A1~IK3*CLM*21*2300*8~"
      "CTX*CLM01:PCN0042~IK4*2*782*7*XX~IK5*R*5~AK2*837*0002*005010X222A1~IK5*A~AK9*P*2*2*1~SE*11*0001~");
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  EXPECT_EQ(lines.header[1], "Transaction Set Control Number :  0001");
  EXPECT_EQ(lines.header[2], "Transaction Set Acknowledgement Code :  Rejected Advised (Transaction Set Response)");
  // IK5 error 5 gives the same text as AK5 error 5 in the 997 test.
  EXPECT_EQ(lines.header[3], "Transaction Set Error Code :  One or more segments in error");
  // The accepted set 0002 gets no heading. The CTX value is shown as a Claim ID line between the
  // segment error text and the element lines.
  EXPECT_EQ(lines.errors, (Lines{
                              "Set 0001 : Rejected Advised (Transaction Set Response)",
                              "",
                              "1) In Segment 21, Loop 2300, the CLM",
                              "   Segment has data element errors.",
                              "   Claim ID : PCN0042",
                              "   - Within this segment, element 2",
                              "     which is element 782 of the transaction,",
                              "     has Invalid code value.",
                              "",
                              "Partially Accepted, At Least One Transaction Set Was Rejected (Functional Group Response)",
                              "",
                          }));
  EXPECT_EQ(acknowledgementCodeText("P"), "Partially Accepted, At Least One Transaction Set Was Rejected");
}

}  // namespace

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// The samples sit under the shared folder; tests that use them are skipped when a file is absent.
const std::filesystem::path kAcknowledgements = qvtest::sharedDir() / "samples" / "x12" /
    "Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/Acknowledgments";

// DHS_Wisconsin_Sample.txt answers three sets: 0001 accepted, 002 and 0003
// rejected (IK5*R), each with one segment error. Worked by hand from the
// file: each rejected set is named with its own response and its own error.
TEST(AcknowledgementView, TwoRejectedSetsEachNamedWithItsOwnErrors) {
  const std::filesystem::path file = kAcknowledgements / "_999/DHS_Wisconsin_Sample.txt";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared sample folder";
  const SegmentTable t = qvtest::loadX12Text(qvtest::readFile(file));
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // The header follows 002, the first rejected set, with its control number exactly as it appears
  // in the file.
  EXPECT_EQ(lines.header[1], "Transaction Set Control Number :  002");
  EXPECT_EQ(lines.countLine, "Acknowledgement Error Count :  2");
  // The accepted 0001 is not listed. The second entry has no element lines, so the group response
  // follows its Claim ID line with no blank line between them.
  EXPECT_EQ(lines.errors, (Lines{
                              "Set 002 : Rejected Advised (Transaction Set Response)",
                              "",
                              "1) In Segment 22, Loop , the CLM",
                              "   Segment has data element errors.",
                              "   Claim ID : 123456789",
                              "   - Within this segment, element 2",
                              "     which is element 782 of the transaction,",
                              "     has Mandatory data element missing.",
                              "",
                              "Set 0003 : Rejected Advised (Transaction Set Response)",
                              "",
                              "2) In Segment 57, Loop , the REF",
                              "   Mandatory segment missing.",
                              "   Claim ID : 987654321",
                              "Partially Accepted, At Least One Transaction Set Was Rejected (Functional Group Response)",
                              "",
                          }));
}

// TechnicalAcknowledgment_Sample1.txt holds two TA1s (0659 and 0660), both
// accepted: the header lines name both, in the order of the file.
TEST(AcknowledgementView, BothTa1sOfTheSampleAreListed) {
  const std::filesystem::path file = kAcknowledgements / "TechnicalAcknowledgment_Sample1.txt";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared sample folder";
  const SegmentTable t = qvtest::loadX12Text(qvtest::readFile(file));
  const AcknowledgementLines lines = buildAcknowledgementLines(t);
  // As in the built test: four set lines and four lines for each of the two TA1s.
  ASSERT_EQ(lines.header.size(), 12u);
  EXPECT_EQ(lines.header[4], "Interchange Acknowledgment Control Number :  0659");
  EXPECT_EQ(lines.header[8], "Interchange Acknowledgment Control Number :  0660");
  // The second TA1's date-time is read from the file, so it differs from the built two-TA1 test.
  EXPECT_EQ(lines.header[9], "Interchange Acknowledgement Date-Time :  20110922 0512");
  EXPECT_EQ(lines.header[10], "Interchange Acknowledgement Code : Accepted");
}

}  // namespace
