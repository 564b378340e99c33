// The 835 listing rows and totals, the claim detail in both views, the
// explanation of benefits and the wrapped code texts, against text written
// by hand (tests/fixtures/remits/*.txt), and "Create 835".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "../remits/remit_fixture.h"
#include "codelists/code_text_files.h"
#include "listings/remits/remit_detail.h"
#include "listings/remits/remit_batch.h"
#include "listings/remits/remit_listing.h"
#include "platform/files/files.h"
#include "platform/kit/scripted_ui.h"
#include "base/file_names.h"
#include "base/state.h"

namespace {

using namespace qv::listings;

std::string joined(const DetailLines& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// A golden file holds one line per element; its last line end closes the
// last (empty) element.
std::string golden(const std::string& name) { return qvtest::readFile(qvtest::fixture("remits/" + name)); }
std::string asFile(const DetailLines& lines) { return joined(lines) + "\n"; }

// Code texts come from a small folder of test texts, so the wrapped
// descriptions are known.
class RemitText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::codeListFolder();
    qv::setCodeListFolder(qvtest::fixture("remits/codelists"));
  }
  void TearDown() override { qv::setCodeListFolder(saved_); }
  std::filesystem::path saved_;
};

TEST(RemitListing, RowsAndTotals) {
  const qvtest::LoadedRemits r("edge.835");
  const RemittanceListing listing = buildRemittanceListing(r.table);
  const std::vector<std::string> expected = {
      "JOHN  Q. DOE                    100.00     70.00      20.00",
      "JANE SMITH                      250.00     200.00     15.50",
      "RICHARD  Z.ROE                  -50.00     -50.00     0.00",
      "                                40.00      0.00       0.00",
  };
  EXPECT_EQ(listing.rows, expected);
  EXPECT_EQ(listingSummaryLine(listing), "4 claims  Billed = $340.00   Paid = $220.00");
  EXPECT_EQ(listingResponsibilityLine(listing), "Patient Responsibility = $35.50");
  EXPECT_EQ(listingBrowseLine(listing, 2), "2 JANE SMITH                      250.00     200.00     15.50");
  EXPECT_EQ(listingCaption(r.table), "View X12 835 Version 00501");

  const RemittanceListing one = buildRemittanceListing(qvtest::LoadedRemits("one_plb.835").table);
  EXPECT_EQ(listingSummaryLine(one), "1 claim  Billed = $100.00   Paid = $70.00");
}

TEST(RemitListing, NoClaims) {
  const std::string bytes =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*A*B*20240201*0900*1*X*005010X221A1~ST*835*1~BPR*H*0*C*NON~SE*3*1~GE*1*1~IEA*1*000000201~";
  const RemittanceListing listing = buildRemittanceListing(qvtest::loadRemitBytes(bytes));
  EXPECT_TRUE(listing.rows.empty());
  EXPECT_EQ(listingSummaryLine(listing), "0 claims  Billed = $0   Paid = $0");
  EXPECT_EQ(listingResponsibilityLine(listing), "Patient Responsibility = $0");
}

// Blanks before an id's separator are no part of the id: such a claim is
// listed (the batch writers write it), and so is such a PLB and ST.
TEST(RemitListing, IdsWithBlanksBeforeTheSeparatorCount) {
  const std::string isa =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*A*B*20240201*0900*1*X*005010X221A1~";
  const std::string claims = isa +
      "ST  *835*1~CLP*A*1*1*1*0~NM1*QC*1*DOE*JOHN~CLP  *B*1*2*2*0~NM1*QC*1*ROE*RICHARD~SE*6*1~GE*1*1~IEA*1*000000201~";
  const qv::SegmentTable table = qvtest::loadRemitBytes(claims);
  const RemittanceListing listing = buildRemittanceListing(table);
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[1].substr(0, 13), "RICHARD ROE  ");
  EXPECT_EQ(listingSummaryLine(listing), "2 claims  Billed = $3.00   Paid = $3.00");
  EXPECT_EQ(listingCaption(table), "View X12 835 Version 00501");

  const std::string adjustments = isa + "ST*835*1~BPR*H*0*C*NON~PLB \t*P1*20241231*CV:9*5.00~SE*4*1~GE*1*1~IEA*1*000000201~";
  EXPECT_EQ(buildRemittanceListing(qvtest::loadRemitBytes(adjustments)).rows.size(), 1u);
}

// A CLP before the first ST belongs to no set and has no claim number: the
// listing leaves it out, so its rows and the claims behind them agree.
TEST(RemitListing, AClaimOutsideAnySetIsNoRow) {
  const std::string bytes =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*A*B*20240201*0900*1*X*005010X221A1~CLP*STRAY*1*9*9*0~NM1*QC*1*STRAY*SAM~"
      "ST*835*1~CLP*A*1*1*1*0~NM1*QC*1*DOE*JOHN~SE*4*1~GE*1*1~IEA*1*000000201~";
  const RemittanceListing listing = buildRemittanceListing(qvtest::loadRemitBytes(bytes));
  ASSERT_EQ(listing.rows.size(), 1u);
  EXPECT_EQ(listing.rows[0].substr(0, 9), "JOHN DOE ");
  EXPECT_EQ(listingSummaryLine(listing), "1 claim  Billed = $1.00   Paid = $1.00");
}

TEST(RemitListing, TheInsuredWinsWhicheverComesFirst) {
  const std::string bytes =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*A*B*20240201*0900*1*X*005010X221A1~ST*835*1~CLP*A*1*1*1*0~NM1*IL*1*SMITH*JANE~NM1*QC*1*DOE*JOHN~"
      "CLP*B*1*2*2*0~NM1*QC*1*DOE*JOHN~SE*7*1~GE*1*1~IEA*1*000000201~";
  const RemittanceListing listing = buildRemittanceListing(qvtest::loadRemitBytes(bytes));
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[0].substr(0, 11), "JANE SMITH ");
  EXPECT_EQ(listing.rows[1].substr(0, 9), "JOHN DOE ");
}

TEST(RemitListing, SearchReachesTheLastRow) {
  const std::vector<std::string> rows = {"JOHN DOE", "JANE SMITH", "RICHARD ROE"};
  EXPECT_EQ(findListingRow(rows, 1, "roe  "), 3u);
  EXPECT_EQ(findListingRow(rows, 1, "JOHN"), std::nullopt);  // only rows after the current one
  EXPECT_EQ(findListingRow(rows, 0, "john"), 1u);
  EXPECT_EQ(findListingRow(rows, 1, "   "), std::nullopt);
}

// The window's rows are made again as they are shown or searched: they are
// the listing's rows one for one, with their lengths and totals, and the
// search over them (in blocks on several threads) finds the nearest row
// after the current one however far down it lies.
TEST(RemitListing, RowsMadeWhenAskedForAreTheListingsRowsAndSearchFindsTheNearest) {
  const int claims = 20000;
  std::string x12 =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*A*B*20240201*0900*1*X*005010X221A1~ST*835*1~BPR*I*1.00*C*CHK************20240201~";
  for (int n = 1; n <= claims; ++n)
    x12 += "CLP*PCN" + std::to_string(n) + "*1*2.00*1.50*0.25~NM1*QC*1*DOE" + std::to_string(n) + "*JOHN~";
  x12 += "SE*" + std::to_string(4 + 2 * claims) + "*1~GE*1*1~IEA*1*000000201~";
  const auto table = std::make_shared<const qv::SegmentTable>(qvtest::loadRemitBytes(x12));
  const RemittanceListingRows rows(table);
  ASSERT_EQ(rows.rowCount(), static_cast<std::size_t>(claims));
  EXPECT_EQ(rows.row(1), "JOHN DOE1                       2.00       1.50       0.25");
  EXPECT_EQ(rows.row(20000), "JOHN DOE20000                   2.00       1.50       0.25");
  EXPECT_EQ(listingBrowseLine(rows, 12345), "12345 JOHN DOE12345                   2.00       1.50       0.25");
  EXPECT_EQ(listingSummaryLine(rows), "20000 claims  Billed = $40000.00   Paid = $30000.00");
  EXPECT_EQ(listingResponsibilityLine(rows), "Patient Responsibility = $5000.00");
  const RemittanceListing whole = buildRemittanceListing(*table);
  for (std::size_t n = 1; n <= rows.rowCount(); ++n) {
    ASSERT_EQ(rows.row(n), whole.rows[n - 1]) << n;
    ASSERT_EQ(rows.rowLength(n), whole.rows[n - 1].size()) << n;
  }
  // "doe1" is in rows 1, 10-19, 100-199, 1000-1999 and 10000-19999.
  const struct {
    std::size_t current;
    const char* text;
    std::optional<std::size_t> found;
  } cases[] = {
      {0, "doe1 ", 1},       {1, "doe1", 10},         {19, "DOE1", 100},     {199, "doe1", 1000},
      {1999, "doe1", 10000}, {19999, "doe1", std::nullopt}, {0, "doe19999", 19999}, {0, "john doe20000", 20000},
      {20000, "doe", std::nullopt}, {0, "smith", std::nullopt}, {0, "  ", std::nullopt}, {4500, "doe4", 4501},   {0, "doe2000", 2000},
  };
  for (const auto& c : cases) EXPECT_EQ(findListingRow(rows, c.current, c.text), c.found) << c.current << " " << c.text;
}

TEST_F(RemitText, ClaimDetailBothViewsAndExplanationOfBenefits) {
  const qvtest::LoadedRemits r("one_plb.835");
  EXPECT_EQ(asFile(remittanceDetailLines(r.claim(1), RemitDetailView::Claim)), golden("one_plb_view1.txt"));
  EXPECT_EQ(asFile(remittanceDetailLines(r.claim(1), RemitDetailView::Header)), golden("one_plb_view2.txt"));
  EXPECT_EQ(asFile(explanationOfBenefitsLines(r.claim(1))), golden("one_plb_eob.txt"));
}

TEST_F(RemitText, ClaimWithoutRowsGivesOnlyFixedLines) {
  const qvtest::LoadedRemits r("one_plb.835");
  const DetailLines eob = explanationOfBenefitsLines(r.claim(2));
  ASSERT_FALSE(eob.empty());
  EXPECT_EQ(eob.front(), "Explanation of Benefits");
  EXPECT_EQ(eob.back(), "");
}

TEST_F(RemitText, SeveralProviderAdjustmentsAreNumbered) {
  const qvtest::LoadedRemits r("edge.835");
  const DetailLines lines = remittanceDetailLines(r.claim(4), RemitDetailView::Claim);
  const std::vector<std::string> expected = {
      "Provider Adjustment Segments : 2",
      "Provider Adjustment Reference ID Segment(1) : 1234567893",
      "Provider Adjustment Period Segment(1) : 20241231",
      "Provider Adjustment Reason Code Segment(1) : WO",
      "Provider Adjustment Reason ID Segment(1) : REF1",
      "Provider Adjustment Amount Segment(1) : 15.00",
      "Provider Adjustment Reason Code Segment(1) : L6",
      "Provider Adjustment Amount Segment(1) : -2.00",
      "Provider Adjustment Reference ID Segment(2) : 1234567893",
      "Provider Adjustment Period Segment(2) : 20241231",
      "Provider Adjustment Reason Code Segment(2) : CS",
      "Provider Adjustment Reason ID Segment(2) : REF2",
      "Provider Adjustment Amount Segment(2) : 5.00",
      "Provider Adjustment Reason Code Segment(2) : FB",
      "Provider Adjustment Reason ID Segment(2) : REF3",
      "Provider Adjustment Amount Segment(2) : 3.00",
  };
  auto at = std::find(lines.begin(), lines.end(), expected.front());
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
}

TEST_F(RemitText, ModifiersAndLinesWithoutBilledAmount) {
  const qvtest::LoadedRemits r("edge.835");
  const std::string view = joined(remittanceDetailLines(r.claim(1), RemitDetailView::Claim));
  // Claim 1's line has two modifiers: all four are listed, empty ones too.
  EXPECT_NE(view.find("    Procedure = 99214  Modifiers = 25 GT  \n"), std::string::npos);
}

struct WrapCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(RemitWrap, ThirtyAndTwentyEightCharacterRules) {
  const std::string pad(21, ' ');
  const WrapCase cases[] = {
      // At most 30 characters: one line.
      {"Exactly thirty characters text", {"Reason Description = Exactly thirty characters text"}},
      // Longer, but no blank after more than 28 characters: one line.
      {"aaaaaaaaaa bbbbbbbbbb cccccccccc", {"Reason Description = aaaaaaaaaa bbbbbbbbbb cccccccccc"}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbb", {"Reason Description = aaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbb"}},
      // A blank after 29 characters cuts; the blank is dropped.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb",
       {"Reason Description = aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", pad + "bbb"}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb c",
       {"Reason Description = aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", pad + "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", pad + "c"}},
  };
  for (const WrapCase& c : cases) {
    DetailLines lines;
    appendWrappedText(lines, "Reason Description = ", c.text);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST_F(RemitText, ReasonAndRemarkTexts) {
  DetailLines lines{"first"};
  appendReasonDescription(lines, "23");
  appendRemarkDescription(lines, "ZZ9");  // no text: the code itself
  EXPECT_EQ(lines, (DetailLines{"first", "Reason Description = Exactly thirty characters text",
                                "Remark Description = ZZ9"}));
}

TEST(RemitCreate, AsksForTheFileAndOverwriting) {
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  const qvtest::LoadedRemits r("edge.835");
  const RemittanceSource source = makeRemittanceSource(r.table, r.starts, "edge.835", dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const std::string target = (dir / "remittance.835").string();
  ui.answerText(target);
  EXPECT_TRUE(createRemittanceFile(source, 2));
  const std::string written = qvtest::readFile(dir / "remittance.835");
  EXPECT_NE(written.find("CLP*PCN002*"), std::string::npos);
  EXPECT_EQ(written.find("CLP*PCN001*"), std::string::npos);
  // Exists: No keeps it.
  ui.answerText(target);
  ui.answerNo();
  EXPECT_FALSE(createRemittanceFile(source, 3));
  EXPECT_EQ(qvtest::readFile(dir / "remittance.835"), written);
  // Cancelled: nothing happens.
  ui.answerCancel();
  EXPECT_FALSE(createRemittanceFile(source, 3));
}

}  // namespace

namespace {

TEST(RemitBatch, IndividualClaimFilesAndTheRunText) {
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  std::filesystem::create_directory(dir / "out");
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const qvtest::LoadedRemits r("edge.835");
  RemittanceSource source = makeRemittanceSource(r.table, r.starts, "edge.835", dir.path());
  qv::ParseRequest request;
  request.options = "ic, ow";
  request.slot3 = (dir / "out").string();
  source.request = request;
  const std::string run = renderRemittanceListing(source, qv::ViewerOutputMode::Write835Files);
  const std::string out = (dir / "out").string();
  EXPECT_EQ(run, " File Type = 835 \r\n Claim Count = 4\r\n Individual Claims = ON \r\n Claim 1 File = " + out +
                     "/PCN001.835\r\n Claim 2 File = " + out + "/PCN002.835\r\n Claim 3 File = " + out +
                     "/PCN003.835\r\n Claim 4 File = " + out + "/PCN004.835\r\n");
  EXPECT_EQ(qvtest::readFile(dir / "temp.log"), run + '\x1A');
  for (const char* name : {"PCN001", "PCN002", "PCN003", "PCN004"}) {
    const std::string text = qvtest::readFile(dir / "out" / (std::string(name) + ".835"));
    EXPECT_NE(text.find(std::string("CLP*") + name + "*"), std::string::npos) << name;
    EXPECT_EQ(text.substr(text.size() - 18), "IEA*1*000000201~\r\n") << name;
  }
}

// One file per claim: a patient control number met twice gives the later
// claim a suffixed file of its own; a file there before the run is kept
// without OW (and the run fails, naming it), replaced with OW.
TEST(RemitBatch, EveryClaimKeepsItsOwnFileAndExistingFilesNeedOw) {
  std::string bytes = qvtest::readFile(qvtest::fixture("remits/edge.835"));
  bytes.replace(bytes.find("CLP*PCN003*"), 11, "CLP*PCN001*");
  qv::SegmentTable table = qvtest::loadRemitBytes(bytes);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  struct Case {
    const char* options;
    bool overwrite;
  };
  for (const Case& c : {Case{"IC", false}, Case{"IC,OW", true}}) {
    SCOPED_TRACE(c.options);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    qvtest::writeFile(dir / "out" / "PCN004.835", "the user's own file");
    qv::ScriptedUi ui;
    qv::UiScope scope{ui};
    qv::state().exitStatus = 0;
    RemittanceSource source = makeRemittanceSource(table, starts, "edge.835", dir.path());
    qv::ParseRequest request;
    request.options = c.options;
    request.slot3 = (dir / "out").string();
    const std::string run = writeBatch835Files(source, request);
    const std::string out = (dir / "out").string();
    auto claimOf = [&](const char* name) {
      const std::string text = qvtest::readFile(dir / "out" / name);
      const std::size_t at = text.find("CLP*");
      return at == std::string::npos ? text : text.substr(at, text.find('*', at + 4) - at);
    };
    EXPECT_EQ(claimOf("PCN001.835"), "CLP*PCN001");
    EXPECT_EQ(claimOf("PCN002.835"), "CLP*PCN002");
    // The third claim, the second PCN001, in a file of its own.
    EXPECT_EQ(claimOf("PCN001_2.835"), "CLP*PCN001");
    EXPECT_NE(qvtest::readFile(dir / "out" / "PCN001_2.835"), qvtest::readFile(dir / "out" / "PCN001.835"));
    EXPECT_NE(run.find(" Claim 3 File = " + out + "/PCN001_2.835\r\n"), std::string::npos) << run;
    if (c.overwrite) {
      EXPECT_EQ(claimOf("PCN004.835"), "CLP*PCN004");
      EXPECT_NE(run.find(" Claim 4 File = " + out + "/PCN004.835\r\n"), std::string::npos) << run;
      EXPECT_EQ(qv::state().exitStatus, 0);
    } else {
      EXPECT_EQ(qvtest::readFile(dir / "out" / "PCN004.835"), "the user's own file");
      EXPECT_NE(run.find("Error: " + out + "/PCN004.835 File Exists\r\n"), std::string::npos) << run;
      EXPECT_NE(qv::state().exitStatus, 0);
    }
    qv::state().exitStatus = 0;
  }
}

// A claim whose envelope cannot be copied (no GS before it) gets no file:
// the run names it and fails, instead of leaving it out without a word. An
// interchange whose header id reads "ISa" (the loader takes it) copies
// every claim as "ISA" does.
TEST(RemitBatch, AClaimThatCannotBeCopiedIsNamedAndFailsTheRun) {
  struct Case {
    const char* what;
    std::string from, to;
    bool copied;
  };
  const Case cases[] = {{"no GS", "GS*", "XX*", false}, {"ISa", "ISA*", "ISa*", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = qvtest::readFile(qvtest::fixture("remits/edge.835"));
    bytes.replace(bytes.find(c.from), c.from.size(), c.to);
    qv::SegmentTable table = qvtest::loadRemitBytes(bytes);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    qv::ScriptedUi ui;
    qv::UiScope scope{ui};
    qv::state().exitStatus = 0;
    RemittanceSource source = makeRemittanceSource(table, starts, "edge.835", dir.path());
    qv::ParseRequest request;
    request.options = "IC";
    const std::string run = writeBatch835Files(source, request);
    ASSERT_NE(run.find(" Claim Count = 4\r\n"), std::string::npos) << run;
    EXPECT_EQ(run.find("Error: Claim 1 has no segments to write.\r\n") == std::string::npos, c.copied) << run;
    EXPECT_EQ(run.find("Error: Claim 4 has no segments to write.\r\n") == std::string::npos, c.copied) << run;
    EXPECT_EQ(std::filesystem::exists(dir / "PCN001.835"), c.copied);
    EXPECT_EQ(qv::state().exitStatus == 0, c.copied);
    qv::state().exitStatus = 0;
  }
}

// FILTER= chooses the claims of both forms; the one file stays a valid
// interchange with its SE recounted.
TEST(RemitBatch, TheFilterChoosesTheClaimsWritten) {
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  std::filesystem::create_directory(dir / "out");
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const qvtest::LoadedRemits r("edge.835");  // statuses 19, 21, 22 and 4
  RemittanceSource source = makeRemittanceSource(r.table, r.starts, "edge.835", dir.path());
  qv::ParseRequest request;
  request.options = "IC,FILTER=CLAIMSTATUSCODE,2,";
  request.slot3 = (dir / "out").string();
  const std::string run = writeBatch835Files(source, request);
  EXPECT_NE(run.find(" Filter Field = CLAIMSTATUSCODE\r\n Filter Equal = 2\r\n"), std::string::npos) << run;
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "PCN001.835"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "PCN002.835"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "PCN003.835"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "PCN004.835"));

  request.options = "OW,FILTER=CLAIMSTATUSCODE,2,";
  request.destination = "chosen";
  writeBatch835Files(source, request);
  const std::string text = qvtest::readFile(dir / "out" / "chosen.835");
  EXPECT_EQ(text.find("CLP*PCN001*"), std::string::npos);
  EXPECT_EQ(text.find("CLP*PCN004*"), std::string::npos);
  // ST, BPR .. N4 (11), LX, the 12 rows of PCN002 and the 9 of PCN003, both
  // PLBs and SE.
  EXPECT_NE(text.find("~SE*36*0001~"), std::string::npos) << text;
  if (qvtest::haveStrictX12Reader()) {
    const auto [ok, out] = qvtest::strictX12Read(dir / "out" / "chosen.835");
    EXPECT_TRUE(ok) << out;
    EXPECT_NE(out.find("SE=36,0001\nCLP=PCN002,PCN003\n"), std::string::npos) << out;
  }
}

// Blanks, tabs, CR and LF around a segment's id are not part of it, as the
// program reads a file: mode 113 writes the same claims and counts as for
// the plain file (before, a blank before "SE" or after an id left a set the
// recount had closed or never opened). A form feed or vertical tab belongs
// to its row's id: the row is kept as it stands, inside its set.
TEST(RemitBatch, BlanksAroundSegmentIdsAreNotCopied) {
  const std::string plain = qvtest::readFile(qvtest::fixture("remits/edge.835"));
  auto replacedAll = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  // The envelope's own ids (the 835 field readers are not part of this).
  auto afterEnvelopeIds = [&](const std::string& blank) {
    std::string text = plain;
    for (const char* id : {"GS", "ST", "SE", "GE", "IEA"}) text = replacedAll(text, std::string("\n") + id + "*", std::string("\n") + id + blank + "*");
    return text;
  };
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, std::string>> kept;  // a row and the bytes it is copied with
  };
  const std::string longRun = std::string(300, ' ') + "\r\n" + std::string(200, '\t');
  const Case cases[] = {
      {"plain", plain, {}},
      {"tab", replacedAll(plain, "~\n", "~\n\t"), {}},
      {"CR only", replacedAll(plain, "\n", "\r"), {}},
      {"long run", replacedAll(plain, "~\n", "~\n" + longRun), {}},
      {"blanks after the id", afterEnvelopeIds(" \t"), {}},
      {"form feed and vertical tab",
       replacedAll(replacedAll(plain, "\nDTM*150", "\n\fDTM*150"), "\nREF*EV", "\n\v\tREF*EV"),
       {{"~DTM*150", "~\fDTM*150"}, {"~REF*EV", "~\v\tREF*EV"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    std::filesystem::create_directory(dir / "out");
    qv::ScriptedUi ui;
    qv::UiScope scope{ui};
    qv::SegmentTable table = qvtest::loadRemitBytes(c.file);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
    RemittanceSource source = makeRemittanceSource(table, starts, "edge.835", dir.path());
    qv::ParseRequest request;
    request.slot3 = (dir / "out").string();
    request.options = "OW,FILTER=CLAIMSTATUSCODE,2,";
    request.destination = "chosen";
    writeBatch835Files(source, request);
    request.options = "OW";
    request.destination = "all";
    writeBatch835Files(source, request);
    request.options = "IC";
    request.destination.clear();
    writeBatch835Files(source, request);
    struct Output {
      const char* file;
      const char* trailer;  // written by hand from the fixture
      const char* read;     // the strict reader's counts and claims
    };
    for (const Output& o : {Output{"chosen.835", "~SE*36*0001~GE*1*201~IEA*1*000000201~", "SE=36,0001\nCLP=PCN002,PCN003\n"},
                            Output{"all.835", "~SE*48*0001~GE*1*201~IEA*1*000000201~",
                                   "SE=48,0001\nCLP=PCN001,PCN002,PCN003,PCN004\n"},
                            Output{"PCN002.835", "~SE*26*0001~GE*1*201~IEA*1*000000201~", "SE=26,0001\nCLP=PCN002\n"}}) {
      SCOPED_TRACE(o.file);
      std::string text = qvtest::readFile(dir / "out" / o.file);
      EXPECT_TRUE(text.ends_with(std::string(o.trailer) + "\r\n")) << text;
      EXPECT_NE(text.find("~GS*HP*PAYER01*SUBMITTER01*20240201*0900*201*X*005010X221A1~ST*835*0001~BPR*"),
                std::string::npos)
          << text;
      // The file of every claim holds each kept row as it stands.
      if (o.file == std::string_view("all.835")) {
        for (const auto& [row, bytes] : c.kept) EXPECT_NE(text.find(bytes), std::string::npos) << row;
      }
      if (qvtest::haveStrictX12Reader()) {
        const auto [ok, out] = qvtest::strictX12Read(dir / "out" / o.file);
        EXPECT_TRUE(ok) << out;
        EXPECT_NE(out.find(o.read), std::string::npos) << out;
      }
    }
  }
}

TEST(RemitBatch, OneFileRefusesToOverwriteOrCopyOntoItself) {
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const qvtest::LoadedRemits r("edge.835");
  RemittanceSource source = makeRemittanceSource(r.table, r.starts, "edge.835", dir.path());
  qv::ParseRequest request;
  request.destination = "all";
  qvtest::writeFile(dir / "all.835", "old");
  EXPECT_NE(writeBatch835Files(source, request).find("Error: ./all.835 File Exists"), std::string::npos);
  EXPECT_EQ(qvtest::readFile(dir / "all.835"), "old");
  request.options = "OW";
  request.source = (dir / "all.835").string();
  EXPECT_NE(writeBatch835Files(source, request).find("file onto itself"), std::string::npos);
  request.source = "edge.835";
  writeBatch835Files(source, request);
  EXPECT_EQ(qvtest::readFile(dir / "all.835").substr(0, 3), "ISA");
}

TEST(RemitBatch, ClaimIdsBecomeSafeFileNames) {
  EXPECT_EQ(qv::safeFileName("../../etc/passwd"), "_._.._etc_passwd");
  EXPECT_EQ(qv::safeFileName(" PCN 7/A "), "PCN_7_A");
  EXPECT_EQ(qv::safeFileName(""), "");
}

}  // namespace

namespace {

using namespace qv::listings;

bool hasLine(const DetailLines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// two_payments.835: claim A2's line bills 200.00 and pays 80.00 after CO 45
// 50.00, CO 253 10.00, PR 3 20.00, OA 23 30.00 and CR 18 10.00; claim B1
// belongs to the second payment (777.00, TRACE2, PAYER TWO) and carries
// amounts of three decimals and a CLP03 with a trailing point.
TEST_F(RemitText, EveryAdjustmentAndTheClaimsOwnPayment) {
  const qvtest::LoadedRemits r("two_payments.835");
  const DetailLines a2 = remittanceDetailLines(r.claim(2), RemitDetailView::Claim);
  for (const char* line : {"      Billed = 200.00  Allowed = .00  Paid = 80.00", "      Copay = 20.00",
                           "    Contract Obligation = 50.00",
                           "      Contractual Obligations (CO) Reason 253 = 10.00",
                           "      Other adjustments (OA) Reason 23 = 30.00",
                           "      Correction and Reversals (CR) Reason 18 = 10.00",
                           "Total Actual Provider Payment Amount : 155.00", "Trace Reference ID : TRACE1",
                           "Provider Adjustment Amount 1 : 30.00", "Payer  : PAYER ONE"})
    EXPECT_TRUE(hasLine(a2, line)) << line << "\n" << joined(a2);

  const DetailLines b1 = remittanceDetailLines(r.claim(3), RemitDetailView::Claim);
  for (const char* line : {"Billed Amount = 800.00             Paid Amount = 777.00",
                           "      Billed = 800.00  Allowed = .00  Paid = 777.00", "      Coinsurance = 0.125",
                           "    Contract Obligation = 22.875", "Total Actual Provider Payment Amount : 777.00",
                           "Trace Reference ID : TRACE2", "Payer  : PAYER TWO", "Payee  : CLINIC B"})
    EXPECT_TRUE(hasLine(b1, line)) << line << "\n" << joined(b1);
  // The line's CO is the line's: it is not shown again as a claim adjustment.
  for (const char* absent : {"Trace Reference ID : TRACE1", "Payer  : PAYER ONE", "Provider Adjustment Amount 1 : 30.00",
                             "Claim Adjustment Amount = 22.875"})
    EXPECT_FALSE(hasLine(b1, absent)) << absent;

  // The header view reads the claim's own set too.
  const DetailLines header = remittanceDetailLines(r.claim(3), RemitDetailView::Header);
  EXPECT_TRUE(hasLine(header, "Transaction Total Payment Amount : 777.00")) << joined(header);
}

TEST_F(RemitText, ExplanationOfBenefitsFillsTheOtherColumn) {
  const qvtest::LoadedRemits r("two_payments.835");
  const DetailLines eob = explanationOfBenefitsLines(r.claim(2));
  // Columns by hand: mods to 29, billed right-aligned in 9 (to 38), pad to
  // 39, allowed (to 48), pad to 70, copay (to 79), pad to 81, adjusted (to
  // 90), paid (to 99), pad to 100, other in 9 and its code.
  const std::string blanks9(9, ' ');
  const std::string line = "02/11/2024  99214 25" + blanks9 + "   200.00" + " " + "      .00" + std::string(22, ' ') +
                           "    20.00" + "  " + "    50.00" + "    80.00" + " " + "    10.00  CO 253";
  EXPECT_TRUE(hasLine(eob, line)) << joined(eob);
  EXPECT_TRUE(hasLine(eob, std::string(100, ' ') + "    30.00  OA 23")) << joined(eob);
  EXPECT_TRUE(hasLine(eob, std::string(100, ' ') + "    10.00  CR 18")) << joined(eob);
  EXPECT_TRUE(hasLine(eob, "Payer  : PAYER ONE"));
  // A copay in the third pair of a CAS*PR is the copay.
  const DetailLines a1 = explanationOfBenefitsLines(r.claim(1));
  // Deductible to 57, pad to 62, coinsurance (to 71, past the copay's start),
  // copay (to 80), pad to 81, adjusted (to 90), paid (to 99).
  const std::string first = "02/10/2024  99213" + std::string(12, ' ') + "   150.00" + " " + "      .00" + "    10.00" +
                            std::string(5, ' ') + "     5.00" + "     5.00" + " " + "    30.00" + "   100.00";
  EXPECT_TRUE(hasLine(a1, first)) << joined(a1);
}

}  // namespace

namespace {

using namespace qv::listings;

// An 835 of provider adjustments only lists each PLB; its detail shows them.
TEST(RemitListing, PaymentOfProviderAdjustmentsOnly) {
  const qvtest::LoadedRemits r("plb_only.835");
  const RemittanceListing listing = buildRemittanceListing(r.table);
  const std::vector<std::string> expected = {"Provider Adjustment 1111111111 20241231" "20.00",
                                             "Provider Adjustment 1111111111 20241231" "-20.00"};
  EXPECT_EQ(listing.rows, expected);
  EXPECT_EQ(listing.claimCount(), 0u);
  EXPECT_EQ(listingSummaryLine(listing), "0 claims  Billed = $0   Paid = $0");
  const DetailLines detail = remittanceDetailLines(r.claim(1), RemitDetailView::Claim);
  EXPECT_TRUE(hasLine(detail, "Provider Adjustment Segments : 2")) << joined(detail);
  EXPECT_TRUE(hasLine(detail, "Provider Adjustment Amount Segment(2) : -20.00")) << joined(detail);
}

}  // namespace

#include "x12/table_cuts.h"

namespace {

using namespace qv::listings;

// The hub's default for a file of several sets ("No" to the individual
// sets) merges them: the merged table keeps the first set's header only,
// yet a claim of the second set still shows its own payment and payer, in
// the detail and in the listing's renderings.
TEST_F(RemitText, MergedSetsKeepEachClaimsOwnPayment) {
  const qvtest::LoadedRemits r("two_payments.835");
  const qv::SegmentTable merged = qv::mergeSets(r.table, 2);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(merged, qv::ClaimNumbering::Set);
  const qv::remits::RemitClaim b1{merged, starts, qv::ClaimNumbering::Set, 3};
  ASSERT_EQ(qv::remits::claimFieldValue(b1, "CLAIMPATCTL"), "B1");
  const DetailLines detail = remittanceDetailLines(b1, RemitDetailView::Claim);
  for (const char* line : {"Total Actual Provider Payment Amount : 777.00", "Trace Reference ID : TRACE2",
                           "Payer  : PAYER TWO", "Payee  : CLINIC B"})
    EXPECT_TRUE(hasLine(detail, line)) << line << "\n" << joined(detail);
  EXPECT_FALSE(hasLine(detail, "Provider Adjustment Amount 1 : 30.00")) << joined(detail);
  const qv::remits::RemitClaim a2{merged, starts, qv::ClaimNumbering::Set, 2};
  EXPECT_TRUE(hasLine(remittanceDetailLines(a2, RemitDetailView::Claim), "Provider Adjustment Amount 1 : 30.00"));

  const RemittanceSource source = makeRemittanceSource(merged, starts, "two_payments.835", ".");
  const std::string text = renderRemittanceListing(source, qv::ViewerOutputMode::Text);
  const std::size_t third = text.find("GUS GAMMA");
  ASSERT_NE(third, std::string::npos);
  EXPECT_NE(text.find("Trace Reference ID : TRACE2", third), std::string::npos);
  EXPECT_EQ(text.find("Trace Reference ID : TRACE1", third), std::string::npos);
}

}  // namespace

namespace {

using namespace qv::listings;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A set's PLBs adjust the payment of the whole set: the listing written as
// text, HTML or RTF shows them once, after the set's last claim, however
// many claims the set holds (one set, three claims, two PLBs).
TEST(RemitListing, EachProviderAdjustmentIsWrittenOnceUnderItsSet) {
  const qvtest::LoadedRemits r("plb_set.835");
  const RemittanceSource source = makeRemittanceSource(r.table, r.starts, "plb_set.835", ".");
  for (const qv::ViewerOutputMode mode :
       {qv::ViewerOutputMode::Text, qv::ViewerOutputMode::Html, qv::ViewerOutputMode::Rtf}) {
    const std::string text = renderRemittanceListing(source, mode);
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(occurrences(text, "Provider Adjustment Segments : 2"), 1u) << text;
    // PLB03-1 and PLB05-1: the adjustment reason codes.
    EXPECT_EQ(occurrences(text, "Provider Adjustment Reason Code Segment(1) : WO"), 1u);
    EXPECT_EQ(occurrences(text, "Provider Adjustment Reason Code Segment(2) : L6"), 1u);
    EXPECT_EQ(occurrences(text, "Provider Adjustment Reason Code Segment(2) : FB"), 1u);
    EXPECT_EQ(occurrences(text, "Provider Adjustment Amount Segment(2) : -25.00"), 1u);
    // Under the set, after its last claim (GAMMA's PAY3).
    const std::size_t last = text.rfind("GAMMA");
    ASSERT_NE(last, std::string::npos);
    EXPECT_GT(text.find("Provider Adjustment Segments : 2"), last);
  }
}

}  // namespace

#include "listings/common/report_formatter.h"

namespace {

using namespace qv::listings;

// Where part occurs in text, from `from`; npos when it does not.
std::size_t at(const std::string& text, const std::string& part, std::size_t from = 0) {
  return text.find(part, from);
}

// A file of three sets (two claims and a PLB; one claim and none; two
// claims and two PLBs), as loaded and as the hub merges it (the merged
// table carries set 3's PLBs after set 1's SE; they are not set 1's): the
// text rendering read by hand, and every rendering written in blocks of one,
// two and three claims (several blocks rendered at once) equal to the
// rendering written in one block.
TEST(RemitListing, RenderedInBlocksEachSetsAdjustmentsOnceUnderItsLastClaim) {
  const qvtest::LoadedRemits r("three_sets_plb.835");
  const qv::SegmentTable merged = qv::mergeSets(r.table, 3);
  for (const qv::SegmentTable* table : {&r.table, &merged}) {
    SCOPED_TRACE(table == &merged ? "merged" : "as loaded");
    const RemittanceSource source = makeRemittanceSource(*table, qv::findClaimStarts(*table, qv::ClaimNumbering::File),
                                                         "three_sets_plb.835", ".");
    StringReportStream whole;
    writeRemittanceListing(source, qv::ReportFormat::Text, whole, 1000);
    const std::string text = whole.take();
    // The claims in file order, each under its own row.
    std::size_t previous = 0;
    for (const char* row : {"\r\n\r\nANN ALPHA", "\r\n\r\nBOB BETA", "\r\n\r\nGUS GAMMA", "\r\n\r\nDAN DELTA",
                            "\r\n\r\nEVE EPSILON"}) {
      const std::size_t here = at(text, row);
      ASSERT_NE(here, std::string::npos) << row << "\n" << text;
      EXPECT_TRUE(previous == 0 || here > previous) << row;
      EXPECT_EQ(at(text, row, here + 1), std::string::npos) << row;
      previous = here;
    }
    // Set 1's PLB once, between its last claim and set 2's claim.
    const std::size_t one = at(text, "Provider Adjustment Reference ID : 1111111111\r\n");
    ASSERT_NE(one, std::string::npos) << text;
    EXPECT_EQ(occurrences(text, "Provider Adjustment Reference ID : 1111111111"), 1u);
    EXPECT_EQ(occurrences(text, "Provider Adjustment Amount 1 : 30.00"), 1u);
    EXPECT_GT(one, at(text, "BOB BETA"));
    EXPECT_LT(one, at(text, "GUS GAMMA"));
    // Set 2 has none; its claim shows its own payment.
    const std::string second = text.substr(at(text, "GUS GAMMA"), at(text, "DAN DELTA") - at(text, "GUS GAMMA"));
    EXPECT_EQ(at(second, "Provider Adjustment"), std::string::npos) << second;
    EXPECT_NE(at(second, "Trace Reference ID : TRACEB\r\n"), std::string::npos) << second;
    // Every claim shows its own set's payment and payer, also when the sets
    // change between claims of one block.
    EXPECT_EQ(occurrences(text, "Trace Reference ID : TRACEA\r\n"), 2u);
    EXPECT_EQ(occurrences(text, "Trace Reference ID : TRACEB\r\n"), 1u);
    EXPECT_EQ(occurrences(text, "Trace Reference ID : TRACEC\r\n"), 2u);
    EXPECT_EQ(occurrences(text, "PAYER ONE"), 2u);
    EXPECT_EQ(occurrences(text, "PAYER TWO"), 1u);
    EXPECT_EQ(occurrences(text, "PAYER THREE"), 2u);
    // Set 3's two PLBs once, after its last claim, ending the rendering.
    EXPECT_EQ(occurrences(text, "Provider Adjustment Segments : 2\r\n"), 1u);
    EXPECT_GT(at(text, "Provider Adjustment Segments : 2"), at(text, "EVE EPSILON"));
    EXPECT_EQ(occurrences(text, "Provider Adjustment Amount Segment(1) : -5.00\r\n"), 1u);
    EXPECT_EQ(occurrences(text, "Provider Adjustment Amount Segment(2) : -25.00\r\n"), 1u);
    // Five lines of set 1's PLB, the count and five lines each of set 3's.
    EXPECT_EQ(occurrences(text, "Provider Adjustment"), 5u + 1u + 2u * 5u) << text;

    for (const qv::ReportFormat format : {qv::ReportFormat::Text, qv::ReportFormat::Html, qv::ReportFormat::Rtf}) {
      StringReportStream inOneBlock;
      writeRemittanceListing(source, format, inOneBlock, 1000);
      const std::string expected = inOneBlock.take();
      for (const int block : {1, 2, 3}) {
        SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) + ", blocks of " + std::to_string(block));
        StringReportStream blocks;
        writeRemittanceListing(source, format, blocks, block);
        EXPECT_EQ(blocks.take(), expected);
      }
    }
  }
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename());
  return out;
}

// The rendering written into a file holds what is returned as text; a
// cancelled write leaves no file and keeps an older one; a report mode
// with a request that names a file writes it there (an existing one only
// with OW).
TEST(RemitListing, RenderingsWrittenIntoFiles) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const qvtest::LoadedRemits r("three_sets_plb.835");
  RemittanceSource source = makeRemittanceSource(r.table, r.starts, "three_sets_plb.835", ".");
  const std::string whole = renderRemittanceListing(source, qv::ViewerOutputMode::Html);
  ASSERT_NE(at(whole, "EVE EPSILON"), std::string::npos);
  qvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(writeRemittanceListingFile(source, qv::ReportFormat::Html, dir / "out.htm", error)) << error;
  EXPECT_EQ(qvtest::readFile(dir / "out.htm"), whole);

  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older file" : "no older file");
    qvtest::TempDir cancelled;
    if (older) qvtest::writeFile(cancelled / "out.htm", "OLD");
    ui.cancelMeters(true);
    EXPECT_FALSE(writeRemittanceListingFile(source, qv::ReportFormat::Html, cancelled / "out.htm", error));
    ui.cancelMeters(false);
    EXPECT_EQ(error, "");
    if (older) {
      EXPECT_EQ(filesIn(cancelled.path()), std::vector<std::filesystem::path>{"out.htm"});
      EXPECT_EQ(qvtest::readFile(cancelled / "out.htm"), "OLD");
    } else {
      EXPECT_TRUE(filesIn(cancelled.path()).empty());
    }
  }

  const std::string text = renderRemittanceListing(source, qv::ViewerOutputMode::Text);
  source.request = qv::requestTexts("835", "three_sets_plb.835", "report.txt", "");
  source.request->slot3 = dir.path().string();
  EXPECT_EQ(renderRemittanceListing(source, qv::ViewerOutputMode::Text), "");
  EXPECT_EQ(qvtest::readFile(dir / "report.txt"), text);
  qvtest::writeFile(dir / "report.txt", "KEPT");
  EXPECT_EQ(renderRemittanceListing(source, qv::ViewerOutputMode::Text), "");
  EXPECT_EQ(qvtest::readFile(dir / "report.txt"), "KEPT");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].title, "File Exists");
  source.request->options = "OW";
  EXPECT_EQ(renderRemittanceListing(source, qv::ViewerOutputMode::Text), "");
  EXPECT_EQ(qvtest::readFile(dir / "report.txt"), text);
}

}  // namespace
