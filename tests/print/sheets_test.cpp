// The sheets the listings print straight to the preview: the 997/999
// acknowledgement data sheet, the 864 report and the 835 remittance sheets
// of every claim, against pages written by hand from the layout rules
// (tests/fixtures/print/ack-*, msg-*, remit-*).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../remits/remit_fixture.h"
#include "codelists/code_text_files.h"
#include "listings/remits/remit_detail.h"
#include "platform/kit/scripted_ui.h"
#include "print/acknowledgement_sheet.h"
#include "print/entry_points.h"
#include "print/message_report.h"
#include "print/print_run.h"
#include "print/print_test_support.h"
#include "print/remittance_sheets.h"
#include "test_support.h"

using namespace qv;
using namespace qv::print;

namespace {

std::string golden(const std::string& name) { return qvtest::readFile(qvtest::fixture("print/" + name)); }

// A fixture copied into the current (temporary) folder, so that the sheets
// name it by its plain name.
struct SheetFile {
  explicit SheetFile(const std::string& fileName) : name(fileName), here(dir.path()) {
    std::filesystem::copy_file(qvtest::fixture("print/" + fileName), dir / fileName);
    table = qvtest::loadX12Fixture(dir / fileName);
  }
  std::string name;
  qvtest::TempDir dir;
  qvtest::CurrentDir here;
  SegmentTable table;
};

// The printer records; the run's prompts are kept.
struct PrintRun {
  ScriptedUi ui;
  UiScope scope{ui};
  PageRecorder recorder;
  qvtest::RecordingPrinter printer{recorder};
};

}  // namespace

// No items (the header block, "Total Error Count = 0", one empty line);
// 28 lines on one page; 30 lines: 29 on page 1, the 30th on page 2 under
// the header block again; a 999 with IK3/IK4 and a TA1 in front.
TEST(AcknowledgementSheet, PagesMatchTheLayout) {
  struct Case {
    const char* file;
    const char* golden;
    std::size_t pages;
  };
  for (const Case& c : {Case{"ack-none.997", "ack-none.txt", 1}, Case{"ack-28.997", "ack-28.txt", 1},
                        Case{"ack-30.997", "ack-30.txt", 2}, Case{"ack-ta1.999", "ack-ta1.txt", 1}}) {
    SCOPED_TRACE(c.file);
    SheetFile file(c.file);
    PrintRun run;
    printAcknowledgementSheet({file.name, &file.table, qvtest::fixedPrintTime()});
    EXPECT_EQ(run.recorder.describe(), golden(c.golden));
    EXPECT_EQ(run.recorder.pages().size(), c.pages);
    ASSERT_EQ(run.ui.prompts().size(), 1u);
    EXPECT_EQ(run.ui.prompts()[0].kind, "notice");
    EXPECT_EQ(run.ui.prompts()[0].title, "Print X12 997 Data Sheet ....");
    EXPECT_EQ(run.ui.prompts()[0].text, "Printing X12 997 Data Sheet ....");
  }
}

// A file that is gone, or no file name, prints nothing and takes no
// printer.
TEST(AcknowledgementSheet, NoFileNoSheet) {
  SheetFile file("ack-none.997");
  for (const std::filesystem::path& name : {std::filesystem::path(), std::filesystem::path("gone.997")}) {
    PrintRun run;
    CTL702PRTE(name, file.table);
    EXPECT_EQ(run.printer.made, 0);
    EXPECT_TRUE(run.ui.prompts().empty());
  }
}

// Three messages at rows 1 to 3; sixty: 46 on page 1 and the end line on
// the last page, at row 47; the paper across, the upright lines kept.
TEST(MessageReport, PagesMatchTheLayout) {
  struct Case {
    const char* file;
    const char* golden;
    std::size_t pages;
  };
  for (const Case& c : {Case{"msg-3.864", "msg-3.txt", 1}, Case{"msg-60.864", "msg-60.txt", 2}}) {
    SCOPED_TRACE(c.file);
    SheetFile file(c.file);
    PrintRun run;
    printMessageReport({file.name, &file.table, qvtest::fixedPrintTime()});
    EXPECT_EQ(run.recorder.describe(), golden(c.golden));
    ASSERT_EQ(run.recorder.pages().size(), c.pages);
    const PrintGrid& grid = run.recorder.pages()[0].grid;
    EXPECT_EQ(grid.orientation, PageOrientation::Landscape);
    EXPECT_EQ(grid.lines(), 66);
    EXPECT_EQ(grid.columns(), 80);
    ASSERT_EQ(run.ui.promptsOf("notice").size(), 1u);
    EXPECT_EQ(run.ui.promptsOf("notice")[0].title, "Print X12 864 Report....");
    EXPECT_EQ(run.ui.promptsOf("notice")[0].text, "Printing X12 864 Report ....");
  }
}

namespace {

// The claim texts come from a small folder of code texts, as in the
// remittance tests whose hand-written claim texts the goldens lay out.
class RemittanceSheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::codeListFolder();
    qv::setCodeListFolder(qvtest::fixture("remits/codelists"));
  }
  void TearDown() override { qv::setCodeListFolder(saved_); }
  std::filesystem::path saved_;
};

// The texts of a page.
std::vector<std::string> pageTexts(const RecordedPage& page) {
  std::vector<std::string> texts;
  for (const RecordedItem& item : page.items) texts.push_back(item.text);
  return texts;
}

bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// One claim of 63 detail lines: the data sheet breaks after 52 (row 56,
// as the upright line report), "Continued." and the end line at row 59;
// its explanation of benefits (35 lines) across one page without header.
// Both in bold type.
TEST_F(RemittanceSheetsTest, OneClaimMatchesTheLayout) {
  const qvtest::LoadedRemits remits("one_plb.835");
  struct Case {
    RemittanceSheetKind kind;
    const char* golden;
    std::size_t pages;
    const char* notice;
  };
  for (const Case& c : {Case{RemittanceSheetKind::RemittanceData, "remit-data-one_plb.txt", 2,
                             "Printing Remittance Data Sheet ...."},
                        Case{RemittanceSheetKind::ExplanationsOfBenefits, "remit-eob-one_plb.txt", 1,
                             "Printing EOB ...."}}) {
    SCOPED_TRACE(c.golden);
    PrintRun run;
    EXPECT_TRUE(printRemittanceSheets({&remits.table, remits.starts, c.kind, qvtest::fixedPrintTime()}));
    EXPECT_EQ(run.recorder.describe(), golden(c.golden));
    ASSERT_EQ(run.recorder.pages().size(), c.pages);
    for (const RecordedPage& page : run.recorder.pages()) EXPECT_TRUE(page.grid.font.bold);
    ASSERT_EQ(run.ui.promptsOf("notice").size(), 1u);
    EXPECT_EQ(run.ui.promptsOf("notice")[0].title, c.notice);
    EXPECT_EQ(run.ui.promptsOf("notice")[0].text, c.notice);
  }
}

// Two claims: one preview; every claim starts a page, its page numbers
// from 1; the explanations of benefits have no header and no page number.
TEST_F(RemittanceSheetsTest, EveryClaimStartsAtPageOne) {
  const SegmentTable table = qvtest::loadX12Fixture(qvtest::fixture("x12/835_two_claims.x12"));
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::File);
  {
    PrintRun run;
    printRemittanceSheets({&table, starts, RemittanceSheetKind::RemittanceData, qvtest::fixedPrintTime()});
    EXPECT_TRUE(run.recorder.ended());
    EXPECT_EQ(run.recorder.documentName(), "Preview Remittance Data Sheet.");
    ASSERT_EQ(run.recorder.pages().size(), 2u);
    for (const RecordedPage& page : run.recorder.pages()) {
      const std::vector<std::string> texts = pageTexts(page);
      EXPECT_TRUE(holds(texts, "      Page :  1"));
      EXPECT_TRUE(holds(texts, "Remittance Data Sheet"));
      EXPECT_TRUE(holds(texts, "End of Remittance Data Sheet."));
      EXPECT_EQ(page.grid.orientation, PageOrientation::Portrait);
    }
    // Each page holds its own claim: the patients differ.
    const std::vector<std::string> first = pageTexts(run.recorder.pages()[0]);
    const std::vector<std::string> second = pageTexts(run.recorder.pages()[1]);
    EXPECT_NE(first, second);
  }
  PrintRun run;
  printRemittanceSheets({&table, starts, RemittanceSheetKind::ExplanationsOfBenefits, qvtest::fixedPrintTime()});
  EXPECT_EQ(run.recorder.documentName(), "Preview EOB.");
  ASSERT_EQ(run.recorder.pages().size(), 2u);
  for (const RecordedPage& page : run.recorder.pages()) {
    EXPECT_EQ(page.grid.orientation, PageOrientation::Landscape);
    ASSERT_FALSE(page.items.empty());
    EXPECT_EQ(page.items.front().row, 2.0);
    EXPECT_EQ(page.items.front().text, "Explanation of Benefits");
    for (const std::string& text : pageTexts(page)) EXPECT_EQ(text.find("Page :"), std::string::npos);
    EXPECT_EQ(page.items.back().text, "End of EOB.");
  }
}

// A file without HL*22 and CLP prints nothing, asks nothing.
TEST_F(RemittanceSheetsTest, NoClaimNoSheet) {
  SheetFile file("msg-3.864");
  for (RemittanceSheetKind kind : {RemittanceSheetKind::RemittanceData, RemittanceSheetKind::ExplanationsOfBenefits}) {
    PrintRun run;
    EXPECT_EQ(CTL702PRTJ(file.table, findClaimStarts(file.table, ClaimNumbering::File), kind),
              std::vector<std::string>{""});
    EXPECT_EQ(run.printer.made, 0);
    EXPECT_TRUE(run.ui.prompts().empty());
  }
}

namespace {

// An 835 of `claims` claims in one set, claim k's patient named
// "PCN<k in five digits>"; every seventh claim has 12 service lines (5
// sheet lines each), so that its sheet runs over a second page.
std::string manyClaims835(int claims) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *260101*1200*^*00501*000000001*0*P*:~"
      "GS*HP*SENDER*RECEIVER*20260101*1200*1*X*005010X221A1~ST*835*0001~BPR*I*1000*C*CHK************20260101~"
      "TRN*1*12345*1512345678~N1*PR*PAYER~N1*PE*PROVIDER*XX*1234567893~LX*1~";
  int segments = 8;
  char pcn[16];
  for (int k = 1; k <= claims; ++k) {
    std::snprintf(pcn, sizeof pcn, "PCN%05d", k);
    x12 += std::string("CLP*") + pcn + "*1*100*80**12*ICN~NM1*QC*1*" + pcn + "*FIRST~";
    segments += 2;
    for (int s = 0; k % 7 == 0 && s < 12; ++s, segments += 2) x12 += "SVC*HC:99213*10*8**1~DTM*472*20260101~";
  }
  x12 += "SE*" + std::to_string(segments) + "*0001~GE*1*1~IEA*1*000000001~";
  return x12;
}

// The claim whose patient a page names, 0 when it names none.
int claimNamed(const RecordedPage& page) {
  for (const RecordedItem& item : page.items)
    if (const auto at = item.text.find("PCN"); at != std::string::npos && item.text.size() >= at + 8)
      return std::stoi(item.text.substr(at + 3, 5));
  return 0;
}

// A printer that, as the preview does, keeps the pages' source and draws
// nothing until a page is asked for.
class KeepingPrinter : public PageRecorder {
 public:
  bool endDocumentWith(std::shared_ptr<const PageSource> pages, std::string& error) override {
    source = std::move(pages);
    return endDocument(error);
  }
  std::shared_ptr<const PageSource> source;
};

struct ManyClaims {
  static constexpr int kClaims = 3000;
  ManyClaims() : here(dir.path()) {
    qvtest::writeFile(dir / "many.835", manyClaims835(kClaims));
    table = qvtest::loadX12Fixture(dir / "many.835");
    starts = findClaimStarts(table, ClaimNumbering::File);
  }
  qvtest::TempDir dir;
  qvtest::CurrentDir here;
  SegmentTable table;
  ClaimStartIndex starts;
};

}  // namespace

// Thousands of claims: the pages are counted under the meter, and the
// preview gets a source that draws each page when asked, never the pages
// themselves. Every claim's first page comes in file order, with page
// number 1; the drawn pages are those a full recording holds.
TEST_F(RemittanceSheetsTest, ManyClaimsArePagedWithoutHoldingThePages) {
  const ManyClaims many;
  const RemittanceSheets sheets{&many.table, many.starts, RemittanceSheetKind::RemittanceData,
                                qvtest::fixedPrintTime()};
  ScriptedUi ui;
  UiScope scope(ui);
  KeepingPrinter printer;
  qvtest::RecordingPrinter registered(printer);
  ASSERT_TRUE(printRemittanceSheets(sheets));
  EXPECT_TRUE(printer.ended());
  EXPECT_TRUE(printer.pages().empty());
  ASSERT_TRUE(printer.source);
  // The meter opened, moved to 100 and closed, its Cancel offered.
  std::vector<std::string> events;
  for (const ScriptedUi::MeterEvent& event : ui.meterEvents())
    if (event.op != "status" && (event.op != "value" || event.value == 100)) events.push_back(event.op);
  EXPECT_EQ(events, (std::vector<std::string>{"open", "cancel", "value", "close"}));

  PageRecorder whole;
  const int pages = writeRemittanceSheetPages(whole, sheets);
  ASSERT_EQ(printer.source->pageCount(), static_cast<std::size_t>(pages));
  // One page a claim, two for the claims with 12 service lines.
  EXPECT_EQ(pages, ManyClaims::kClaims + ManyClaims::kClaims / 7);
  int next = 1;
  for (const RecordedPage& page : whole.pages()) {
    if (!holds(pageTexts(page), "      Page :  1")) continue;
    EXPECT_EQ(claimNamed(page), next);
    ++next;
  }
  EXPECT_EQ(next, ManyClaims::kClaims + 1);
  for (std::size_t i : {std::size_t{0}, std::size_t{7}, std::size_t{8}, whole.pages().size() / 2,
                        whole.pages().size() - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pageTexts(printer.source->page(i)), pageTexts(whole.pages()[i]));
    EXPECT_EQ(printer.source->orientation(i), PageOrientation::Portrait);
  }
}

// A printer that, as the preview does, takes pages still being counted.
class PreviewingPrinter : public KeepingPrinter {
 public:
  bool readsPagesWhileCounted() const override { return true; }
};

// Handed to a preview, the pages are counted behind it: it gets them at
// once with the first claims counted and no meter, and once the count is
// over they are those counted under the meter. Pages dropped in the middle
// of the count stop it.
TEST_F(RemittanceSheetsTest, APreviewGetsThePagesWhileTheyAreCounted) {
  const ManyClaims many;
  const RemittanceSheets sheets{&many.table, many.starts, RemittanceSheetKind::RemittanceData,
                                qvtest::fixedPrintTime()};
  PageRecorder whole;
  const int pages = writeRemittanceSheetPages(whole, sheets);
  ScriptedUi ui;
  UiScope scope(ui);
  {
    PreviewingPrinter printer;
    qvtest::RecordingPrinter registered(printer);
    ASSERT_TRUE(printRemittanceSheets(sheets));
    ASSERT_TRUE(printer.source);
    for (const ScriptedUi::MeterEvent& event : ui.meterEvents()) EXPECT_NE(event.op, "open");
    EXPECT_GT(printer.source->pageCount(), 0u);
    EXPECT_EQ(pageTexts(printer.source->page(0)), pageTexts(whole.pages()[0]));
    for (int i = 0; i < 3000 && printer.source->counting(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(printer.source->counting());
    ASSERT_EQ(printer.source->pageCount(), static_cast<std::size_t>(pages));
    for (const std::size_t i : {std::size_t{1}, whole.pages().size() / 2, whole.pages().size() - 1})
      EXPECT_EQ(pageTexts(printer.source->page(i)), pageTexts(whole.pages()[i])) << i;
  }
  PreviewingPrinter printer;
  qvtest::RecordingPrinter registered(printer);
  ASSERT_TRUE(printRemittanceSheets(sheets));
  printer.source.reset();
}

// The meter's Cancel while the pages are counted: no preview opens and the
// document is dropped; a stop asked through progress answers no source.
TEST_F(RemittanceSheetsTest, CancelWhileCountingOpensNothing) {
  const ManyClaims many;
  const RemittanceSheets sheets{&many.table, many.starts, RemittanceSheetKind::ExplanationsOfBenefits,
                                qvtest::fixedPrintTime()};
  {
    ScriptedUi ui;
    UiScope scope(ui);
    ui.cancelMeters();
    KeepingPrinter printer;
    qvtest::RecordingPrinter registered(printer);
    EXPECT_TRUE(printRemittanceSheets(sheets));
    EXPECT_TRUE(printer.discarded());
    EXPECT_FALSE(printer.ended());
    EXPECT_FALSE(printer.source);
  }
  int asked = 0;
  EXPECT_FALSE(remittanceSheetPages(sheets, 1200, 1200, [&](double) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
}

namespace {

// An 835 of several sets, each with its own number of PLB segments (the
// data sheet shows them under every claim of the set) and claims of 0 to 2
// service lines and 0 to 59 claim adjustments, claim k's patient named
// "PCN<k in five digits>".
std::string setsWithAdjustments835(const std::vector<std::pair<int, int>>& claimsAndPlbs) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *260101*1200*^*00501*000000001*0*P*:~"
      "GS*HP*SENDER*RECEIVER*20260101*1200*1*X*005010X221A1~";
  int claim = 0, set = 0;
  char pcn[16];
  for (const auto& [claims, plbs] : claimsAndPlbs) {
    const std::string control = std::to_string(++set);
    x12 += "ST*835*" + control + "~BPR*I*1000*C*CHK************20260101~TRN*1*T" + control +
           "*1512345678~N1*PR*PAYER~N1*PE*PROVIDER*XX*1234567893~LX*1~";
    int segments = 7;
    for (int k = 0; k < claims; ++k) {
      std::snprintf(pcn, sizeof pcn, "PCN%05d", ++claim);
      x12 += std::string("CLP*") + pcn + "*1*100*80**12*ICN~";
      ++segments;
      // claim % 60 claim adjustments, each after the first one line of
      // the sheet: the claims' lengths take every value across a page.
      for (int a = 0; a < claim % 60; ++a) {
        if (a % 6 == 0) {
          x12 += a == 0 ? "CAS*CO" : "~CAS*CO";
          ++segments;
        }
        x12 += "*45*" + std::to_string(a + 1) + "*1";
      }
      if (claim % 60 > 0) x12 += "~";
      x12 += std::string("NM1*QC*1*") + pcn + "*FIRST~";
      ++segments;
      for (int s = 0; s < claim % 3; ++s, segments += 2) x12 += "SVC*HC:99213*10*8**1~DTM*472*20260101~";
    }
    for (int p = 1; p <= plbs; ++p, ++segments)
      x12 += "PLB*1234567893*20261231*WO:R" + std::to_string(p) + "*-" + std::to_string(p) + "~";
    x12 += "SE*" + std::to_string(segments) + "*" + control + "~";
  }
  return x12 + "GE*" + std::to_string(set) + "*1~IEA*1*000000001~";
}

// Reads the data sheet's pages one by one: every claim's pages run from 1
// and hold, in order, exactly the lines its claim view shows, "Continued."
// closing all but its last. Returns the claims met.
int expectPagesHoldEachClaimsView(const SegmentTable& table, const ClaimStartIndex& starts) {
  const std::shared_ptr<const PageSource> pages = remittanceSheetPages(
      {&table, starts, RemittanceSheetKind::RemittanceData, qvtest::fixedPrintTime()}, 1200, 1200);
  if (!pages) {
    ADD_FAILURE() << "no pages";
    return 0;
  }
  const ClaimNumbering numbering = remits::numberingOfIndex(table, starts);
  int claim = 0, pageOfClaim = 0;
  std::vector<std::string> body, expected;
  auto claimEnds = [&] {
    if (claim > 0) {
      EXPECT_EQ(body, expected) << "claim " << claim;
    }
  };
  for (std::size_t i = 0; i < pages->pageCount(); ++i) {
    const RecordedPage page = pages->page(i);
    const std::vector<std::string> texts = pageTexts(page);
    if (holds(texts, "      Page :  1")) {
      claimEnds();
      ++claim;
      pageOfClaim = 1;
      body.clear();
      expected = listings::remittanceDetailLines({table, starts, numbering, claim}, listings::RemitDetailView::Claim);
    } else {
      ++pageOfClaim;
      if (!holds(texts, "      Page :" + pageNumberText(pageOfClaim))) {
        ADD_FAILURE() << "page " << i << " is not page " << pageOfClaim << " of claim " << claim;
        return claim;
      }
    }
    for (const RecordedItem& item : page.items)
      if (item.column == 2 && item.row >= 5 && item.row < 59) body.push_back(item.text);
    const bool last = i + 1 == pages->pageCount() || holds(pageTexts(pages->page(i + 1)), "      Page :  1");
    EXPECT_EQ(holds(texts, "End of Remittance Data Sheet."), last) << "page " << i;
    EXPECT_EQ(holds(texts, "Continued."), !last) << "page " << i;
  }
  claimEnds();
  return claim;
}

}  // namespace

// The data sheet's pages are counted without making every claim's PLB
// lines: sets of none, one and many PLBs (a claim of the 60-PLB set runs
// over several pages), claims whose lengths take every value across a
// page, in blocks that cross the sets.
TEST_F(RemittanceSheetsTest, PagesCountedOncePerSetHoldEachClaimsWholeView) {
  const SegmentTable table =
      qvtest::loadRemitBytes(setsWithAdjustments835({{200, 0}, {200, 60}, {100, 1}, {200, 7}}));
  EXPECT_EQ(expectPagesHoldEachClaimsView(table, findClaimStarts(table, ClaimNumbering::File)), 700);
}

// The same on every 835 of the shared samples, in both numberings the
// listing offers.
TEST_F(RemittanceSheetsTest, SamplePagesHoldEachClaimsWholeView) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  int claims = 0;
  for (const std::vector<std::string>& cells : qvtest::sampleIndexRows()) {
    if (cells.size() < 4 || cells[3] != "835") continue;  // the kind: sets of several 835s too
    const std::string& name = cells[0];
    SCOPED_TRACE(name);
    const SegmentTable table = qvtest::loadRemitBytes(qvtest::readFile(qvtest::sharedDir() / "samples/x12" / name));
    for (const ClaimNumbering numbering : {ClaimNumbering::File, ClaimNumbering::Set}) {
      const ClaimStartIndex starts = findClaimStarts(table, numbering);
      const int met = expectPagesHoldEachClaimsView(table, starts);
      EXPECT_EQ(static_cast<std::size_t>(met), remittanceSheetClaimCount(table));
      claims += met;
    }
  }
  EXPECT_GT(claims, 1000);
}
