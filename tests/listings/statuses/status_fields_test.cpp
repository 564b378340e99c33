// The 277/276 claim-status fields, rows and detail lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listings/listing_fixture.h"
#include "listings/statuses/status_fields.h"

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// Two subscriber items: DOE (a forwarded claim with one service line) and
// ROE (a revised claim whose service date is a range).
const std::string k277 =
    "ST*277*0001*005010X212~BHT*0010*08*1*20210101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER*****PI*12345~"
    "HL*2*1*21*1~NM1*41*2*CLINIC*****46*111~HL*3*2*19*1~NM1*1P*2*PROVIDER*****XX*1234567893~"
    "HL*4*3*22*0~NM1*IL*1*DOE*JOHN*Q***MI*M123~TRN*2*TRACE1~"
    "STC*F3F:12:QC*20210105**250*100*20210110*CHK*20210112*CK001~REF*1K*PAYER1~DTP*472*D8*20201215~"
    "SVC*HC:99213*150*75****1~STC*F3:1*20210105**100*50~"
    "HL*5*3*22*0~NM1*IL*1*ROE*JANE****MI*M456~TRN*2*TRACE2~STC*F3:1*20210105**250.5*0~"
    "DTP*472*RD8*20201201-20201205~SE*22*0001~";

// The count of 2 is what makes item 3 in the table below an item that does not exist.
TEST(ClaimStatus, FieldsOfEachItem) {
  const SegmentTable t = qvtest::loadSet(k277);
  ASSERT_EQ(claimStatusItemCount(t), 2u);
  // One lookup per row: a 1-based item number, a field name and the exact text expected, which is
  // empty where the field has no value.
  struct Case {
    std::size_t item;
    const char* name;
    const char* want;
  };
  // Traced from k277: STC01 F3F:12:QC gives CLAIMSTATUSCODE1 F3F, CLAIMSTATUS1 from its category
  // and CLAIMSTATUS2 from code 12. STC04 250 becomes 250.00, while ROE's 250.5 keeps its one
  // decimal. DTP 472 D8 20201215 becomes 12/15/2020. An unknown name and item 3 both give an empty
  // string, not an error.
  const Case cases[] = {
      {1, "SUBLNAME", "DOE"},
      {1, "SUBIDCODE", "M123"},
      {1, "CLAIMSTATUS1", "Finalized Forward"},
      {1, "CLAIMSTATUSCODE1", "F3F"},
      {1, "CLAIMSTATUS2", "One or more originally submitted procedure codes have been combined."},
      {1, "CLAIMTOTALAMOUNT", "250.00"},
      {1, "CLAIMCHECKNUMBER", "CK001"},
      {1, "DATEOFSERVICE", "12/15/2020"},
      {1, "SUBPAYERCLAIMID", "PAYER1"},
      {2, "CLAIMSTATUS1", "Finalized Revised"},
      {2, "CLAIMSTATUS2", "For more detail information, see Remittance Advice"},
      {2, "CLAIMTOTALAMOUNT", "250.5"},
      {2, "DATEOFSERVICE", ""},     // a date range is not a date
      {2, "SUBPAYERCLAIMID", ""},   // never item 1's REF
      {2, "CLAIMCHECKNUMBER", ""},
      {2, "NOSUCHFIELD", ""},
      {3, "SUBLNAME", ""},
      // The export catalogue's and the map generator's spellings.
      {1, "CLAIMPAYMENTMETHODCOD", "CHK"},
      {1, "SUBNAMEPREFIX", ""},
      {1, "SUBNAMESUFIX", ""},
  };
  // Streaming the item and name into the failure message shows which row failed, since all rows
  // share one loop.
  for (const Case& c : cases) EXPECT_EQ(claimStatusField(t, c.item, c.name), c.want) << c.item << " " << c.name;
}

// The catalogue's DATERECEIVEIVED reads the received date as DATERECEIVED
// does; the name prefixes and suffixes and the patient's id are NM106,
// NM107 and NM109.
TEST(ClaimStatus, CatalogueSpellingsReadTheirValues) {
  // The subscriber's NM1 IL carries MR and SR in NM106 and NM107. A child HL 23 holds the patient
  // JIM, whose NM1 QC feeds the PAT fields. DTP 050 supplies the received date.
  const SegmentTable t = qvtest::loadSet(
      "ST*277*0001*005010X212~BHT*0010*08*1*20210101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER*****PI*12345~"
      "HL*2*1*21*1~NM1*41*2*CLINIC*****46*111~HL*3*2*19*1~NM1*1P*2*PROVIDER*****XX*1234567893~"
      "HL*4*3*22*1~NM1*IL*1*DOE*JOHN*Q*MR*SR*MI*M123~HL*5*4*23~NM1*QC*1*DOE*JIM*T*MSTR*JR*MI*P77~TRN*2*T1~"
      "STC*F1:65*20210105**100*100~DTP*050*D8*20210103~SE*14*0001~");
  // The dependent HL 23 adds no item: the count stays 1, and the PAT fields are read for item 1.
  ASSERT_EQ(claimStatusItemCount(t), 1u);
  EXPECT_EQ(claimStatusField(t, 1, "DATERECEIVEIVED"), claimStatusField(t, 1, "DATERECEIVED"));
  // DTP 050's D8 20210103 comes out as 01/03/2021, the same form as the date of service.
  EXPECT_EQ(claimStatusField(t, 1, "DATERECEIVEIVED"), "01/03/2021");
  EXPECT_EQ(claimStatusField(t, 1, "SUBNAMEPREFIX"), "MR");
  EXPECT_EQ(claimStatusField(t, 1, "SUBNAMESUFIX"), "SR");
  EXPECT_EQ(claimStatusField(t, 1, "PATNAMEPREFIX"), "MSTR");
  EXPECT_EQ(claimStatusField(t, 1, "PATNAMEUFIX"), "JR");
  EXPECT_EQ(claimStatusField(t, 1, "PATIDCODE"), "P77");
  // The name check accepts numbered service-line names such as SERVICELINEAMT2 with no set at
  // hand, but it rejects the bare SERVICELINEAMT.
  for (const char* name : {"DATERECEIVEIVED", "PATNAMEUFIX", "SERVICELINEAMT2", "CLAIMSTATUS1"})
    EXPECT_TRUE(knowsClaimStatusFieldName(name)) << name;
  for (const char* name : {"SERVICELINEAMT", "NOSUCHFIELD"}) EXPECT_FALSE(knowsClaimStatusFieldName(name)) << name;
}

// Unknown codes pass through: an unknown category is the code plus a fixed suffix, so an empty
// code leaves the suffix's leading space. In these cases an amount gains .00 only when it has no
// decimal point, an empty amount becomes .00, and an RD8 range gives an empty date.
TEST(ClaimStatus, CodeTextsAndForms) {
  EXPECT_EQ(claimStatusCategoryText("F3"), "Finalized Revised");
  EXPECT_EQ(claimStatusCategoryText("Z9"), "Z9 Industry Code Not Found");
  EXPECT_EQ(claimStatusCategoryText(""), " Industry Code Not Found");
  EXPECT_EQ(claimStatusCodeText("12"), "One or more originally submitted procedure codes have been combined.");
  // Code 84's text keeps the spaces it is stored with, and the expected string must match it byte
  // for byte.
  EXPECT_EQ(claimStatusCodeText("84"), " Service not authorized. ");
  EXPECT_EQ(claimStatusCodeText("2"), "2 F2 Industry Status Code Not Found");
  EXPECT_EQ(claimStatusAmount("250"), "250.00");
  EXPECT_EQ(claimStatusAmount("250.5"), "250.5");
  EXPECT_EQ(claimStatusAmount(""), ".00");
  EXPECT_EQ(claimStatusDate("20201215"), "12/15/2020");
  EXPECT_EQ(claimStatusDate("20201201-20201205"), "");
}

// With no field lists, a row is the name (last, first, then the middle initial with a period)
// padded to a fixed width, followed by the STC04 amount.
TEST(ClaimStatus, Rows) {
  const SegmentTable t = qvtest::loadSet(k277);
  const Lines rows = claimStatusRows(t, ViewerFieldLists{});
  EXPECT_EQ(rows, (Lines{"DOE JOHN Q.                     250.00", "ROE JANE                        250.5"}));
  // displayedStatusRow takes a 1-based item number and puts that number, padded, in front of the
  // row.
  EXPECT_EQ(displayedStatusRow(rows, 2), "2     ROE JANE                        250.5");

  // List 100 names the row's fields and list 101 gives one width per name. Width 2 cuts DOE to DO
  // and width 5 pads F3F, while TRACEID's width 0 leaves TRACE1 whole.
  ViewerFieldLists lists;
  lists[100] = {"SUBLNAME", "CLAIMSTATUSCODE1", "TRACEID"};
  lists[101] = {"2", "5", "0"};
  EXPECT_EQ(claimStatusRows(t, lists), (Lines{"DO F3F  TRACE1 ", "RO F3   TRACE2 "}));
  // A list 100 with a single one-character entry counts as no layout, so the row falls back to the
  // default form checked above.
  lists[100] = {"S"};  // a one-character entry leaves the fixed form
  EXPECT_EQ(claimStatusRows(t, lists)[0], rows[0]);

  // A set with only the information-source level has no items, and its rows are one message line.
  // An HL 22 with no parent levels gives the Health Level Error line instead, with its leading
  // space.
  EXPECT_EQ(claimStatusRows(qvtest::loadSet("ST*277*0001~BHT*0010*08~HL*1**20*1~SE*4*0001~"), ViewerFieldLists{}),
            Lines{"No Response Detected"});
  EXPECT_EQ(claimStatusRows(qvtest::loadSet("ST*277*0001~HL*1**22*0~TRN*2*X~SE*4*0001~"), ViewerFieldLists{}),
            Lines{" Health Level Error"});
}

// The default detail for item 1 indents each label six spaces. The check date stays raw as
// 20210112, while the date of service is reformatted. The STC01 composite is split into its three
// codes, each service value gets a line with its 1-based number, and the list ends with an empty
// line.
TEST(ClaimStatus, DetailLines) {
  const SegmentTable t = qvtest::loadSet(k277);
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  EXPECT_EQ(claimStatusDetailLines(t, starts, 1, ViewerFieldLists{}),
            (Lines{
                "Subscriber:",
                "      Subscriber ID Code : M123",
                "      JOHN Q. DOE",
                "",
                "",
                "      Check Number : CK001",
                "      Check Date: 20210112 ",
                "      Payment Method : CHK ",
                "      Total Claim Amount : 250.00",
                "      Claim Status Codes: F3F 12 QC ",
                "      Claim Status : ",
                "      Finalized Forward",
                "      One or more originally submitted procedure codes have been combined.",
                "      Claim Status Entity : Patient",
                "      Claim Trace Reference ID : TRACE1",
                "      Date of Service : 12/15/2020",
                "      Service Line Code 1: 99213",
                "      Service Line Amount 1 : 150",
                "      Service Line Payment Amount 1 : 75",
                "",
            }));
  // Item 2 starts at its own HL, so its name is ROE's and its trace is TRACE2. With a range date
  // and no SVC, nothing but the closing empty line follows the trace line.
  const Lines second = claimStatusDetailLines(t, starts, 2, ViewerFieldLists{});
  EXPECT_EQ(second[2], "      JANE ROE");
  EXPECT_EQ(second[second.size() - 2], "      Claim Trace Reference ID : TRACE2");

  ViewerFieldLists layout;
  layout[104] = {"SUBLNAME", "TRACEID", "SUBFNAME"};
  layout[105] = {"3", "10", "4"};
  layout[106] = {"1", "1", "61"};
  layout[107] = {"2", "8", "1"};
  const Lines laid = claimStatusDetailLines(t, starts, 1, layout);
  ASSERT_EQ(laid.size(), 65u);
  EXPECT_EQ(laid[0], "  DOE   TRACE1");
  EXPECT_EQ(laid[1], "");
}

// A 276 is numbered like a 277: one item per subscriber HL.
TEST(ClaimStatus, RequestItemsAreListed) {
  // A 276 request: two HL 22 items with TRN but no STC, and AMT*T3 only under SMITH.
  const SegmentTable t = qvtest::loadSet(
      "ST*276*0001*005010X212~BHT*0010*13*1*20210101~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~NM1*41*2*CLINIC~"
      "HL*3*2*19*1~NM1*1P*2*PROVIDER~HL*4*3*22*0~DMG*D8*19800101*M~NM1*IL*1*SMITH*ANN~TRN*1*T1~"
      "AMT*T3*100~HL*5*3*22*0~NM1*IL*1*JONES*BOB~TRN*1*T2~SE*18*0001~");
  // SMITH's row shows .00 even though the set holds AMT*T3*100, so the row's amount does not come
  // from AMT.
  EXPECT_EQ(claimStatusRows(t, ViewerFieldLists{}),
            (Lines{"SMITH ANN                       .00", "JONES BOB                       .00"}));
  EXPECT_EQ(claimStatusField(t, 2, "TRACEID"), "T2");
}

}  // namespace

namespace {

using namespace qv;
using namespace qv::listings;

// A claim acknowledgement (277CA): no subscriber level; the receiver level
// accepts the batch (A1), the first patient's claim is rejected (A7, then
// A8 in STC10) and the second patient's accepted (A2).
const std::string k277ca =
    "ST*277*0001*005010X214~BHT*0085*08*1*20210101*1200*TH~HL*1**20*1~NM1*PR*2*PAYER*****PI*12345~"
    "HL*2*1*21*1~NM1*41*2*CLINIC*****46*111~TRN*2*BATCH1~STC*A1:20*20210101*WQ*300~"
    "HL*3*2*19*1~NM1*85*2*PROVIDER*****XX*1234567893~"
    "HL*4*3*PT~NM1*QC*1*DOE*JOHN****MI*M123~TRN*2*CLAIM1~STC*A7:562:85*20210101*WQ*200******A8:21~"
    "HL*5*3*PT~NM1*QC*1*ROE*JANE****MI*M456~TRN*2*CLAIM2~STC*A2:20*20210101*WQ*100~SE*17*0001~";

// In this 277CA the receiver HL 21 carries its own TRN and STC, and the patients use level code
// PT. The items are therefore the receiver and both patients, three in all.
TEST(ClaimStatus, AcknowledgementStatusesUnderAnyLevel) {
  const SegmentTable t = qvtest::loadSet(k277ca);
  ASSERT_EQ(claimStatusItemCount(t), 3u);
  // Acknowledgement rows add the first status category and its text after the amount. The
  // receiver's row takes its name from NM1 41.
  const Lines rows = claimStatusRows(t, ViewerFieldLists{});
  const Lines expected = {
      "CLINIC                          300.00  A1 Acknowledgement Receipt",
      "DOE JOHN                        200.00  A7 Acknowledgement Rejected for Invalid Information",
      "ROE JANE                        100.00  A2 Acknowledgement Accepted into adjudication system",
  };
  EXPECT_EQ(rows, expected);
  // Item 2 is DOE, the first patient, because item 1 is the receiver.
  EXPECT_EQ(claimStatusField(t, 2, "TRACEID"), "CLAIM1");
  EXPECT_EQ(claimStatusField(t, 2, "CLAIMSTATUSCODE1"), "A7");
  // The second composite, A8:21 in STC10, gets its own codes line, with a trailing empty code,
  // plus its own category and code texts.
  const Lines detail = claimStatusDetailLines(t, findClaimStarts(t, ClaimNumbering::Set), 2, ViewerFieldLists{});
  auto has = [&](const std::string& line) { return std::find(detail.begin(), detail.end(), line) != detail.end(); };
  EXPECT_TRUE(has("      Acknowledgement Rejected for Invalid Information"));
  EXPECT_TRUE(has("      Claim Status Codes: A8 21  "));
  EXPECT_TRUE(has("      Acknowledgement Rejected for Relational Field in Error"));
  EXPECT_TRUE(has("      Missing or invalid information."));
}

// The service accessor reads only numbered service-line names. Each of these gives an empty
// string: a number past the item's lines, a bare name, an unknown name, a claim-level field, an
// item with no SVC, and item 3, which does not exist.
TEST(ClaimStatus, ServiceLineFieldsByNumberedName) {
  const SegmentTable t = qvtest::loadSet(k277);
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  struct Case {
    std::size_t item;
    const char* name;
    const char* want;
  };
  // Item 1's one line is SVC*HC:99213*150*75****1; item 2 has none.
  const Case cases[] = {
      {1, "SERVICELINECODE1", "99213"},      {1, "SERVICELINEAMT1", "150"},
      {1, "SERVICELINEPAYAMT1", "75"},       {1, "SERVICELINEREVENUECODE1", ""},
      {1, "SERVICELINEAMT2", ""},            {1, "SERVICELINEAMT", ""},
      {1, "NOSUCHFIELD1", ""},               {1, "CLAIMSTATUS1", ""},
      {2, "SERVICELINEAMT1", ""},            {3, "SERVICELINECODE1", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(claimStatusServiceField(t, starts, c.item, c.name), c.want) << c.item << " " << c.name;
}

}  // namespace
