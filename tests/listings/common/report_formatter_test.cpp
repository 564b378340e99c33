// The report formatter: report bytes per format with a fixed clock, the
// chooser and file dialog, opening the report, and PDF output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <thread>

#include "listings/claims/claim_list.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "listings/common/report_work_thread.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

using namespace qv;
using namespace qv::listings;

SegmentTable loadListing(const std::string& name) {
  std::string bytes = qvtest::readFile(qvtest::fixture("listings/" + name));
  const InterchangeStart start = locateInterchange(bytes);
  SegmentTable t;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(t, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
  return t;
}

ReportTime fixedTime() { return {2026, 3, 5, 7, 8, 9}; }

// Another PDF writer in place of the program's own while in scope.
struct PdfWriterScope {
  explicit PdfWriterScope(PdfWriter writer, PdfStreamWriter stream = {}) {
    registerPdfWriter(std::move(writer));
    registerPdfStreamWriter(std::move(stream));
  }
  ~PdfWriterScope() {
    registerPdfWriter({});
    registerPdfStreamWriter({});
  }
};

// A listing whose own renderings are fixed texts, so that the report's
// frame and the segment listing are what is checked.
ReportRequest requestOver(const SegmentTable& table, ReportSource source) {
  ReportRequest r;
  r.source = source;
  r.table = &table;
  r.clock = fixedTime;
  r.listing.text = [] { return std::string("CLAIMS <&>\r\n"); };
  r.listing.html = [] { return std::string("CLAIMS-HTML"); };
  r.listing.rtf = [] { return std::string("CLAIMS-RTF"); };
  r.listing.pdf = [](PdfDocument& pdf, const ReportReached&) { pdf.placeText(750, 20, "CLAIMS-PDF", true); };
  return r;
}

TEST(ReportFormatter, ReportsMatchTheirGoldenBytes) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  const SegmentTable table = loadListing("tiny.x12");
  qvtest::TempDir dir;
  struct Case {
    int choice;  // the chooser's button
    const char* golden;
    const char* message;
  };
  for (const Case& c : {Case{0, "format.txt", " Complete\r\n"}, Case{1, "format.htm", " Complete"},
                        Case{2, "format.rtf", " Complete"}}) {
    ReportRequest request = requestOver(table, ReportSource::ClaimList);
    request.startFolder = dir.path();
    const std::filesystem::path out = dir / c.golden;
    ui.answerChoice(c.choice);
    ui.answerText(out.string());
    EXPECT_EQ(formatReport(request), "Format File " + out.string() + c.message);
    EXPECT_EQ(qvtest::readFile(out), qvtest::readFile(qvtest::fixture(std::string("listings/") + c.golden)))
        << c.golden;
  }
  // The file dialogs, their default names in the start folder, and the
  // files opened in the desktop's program.
  const auto saves = ui.promptsOf("save");
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].title, "Formatting to Text");
  EXPECT_EQ(saves[0].text, (dir / "format.txt").string());
  EXPECT_EQ(saves[1].title, "Formatting to HTML");
  EXPECT_EQ(saves[2].title, "Formatting to RTF");
  ASSERT_EQ(launches.launches().size(), 3u);
  EXPECT_EQ(launches.launches()[0], (std::vector<std::string>{"xdg-open", (dir / "format.txt").string()}));
  EXPECT_EQ(launches.launches()[2], (std::vector<std::string>{"xdg-open", (dir / "format.rtf").string()}));
}

TEST(ReportFormatter, SourcesDecideWhichListingRenderingIsUsed) {
  const SegmentTable table = loadListing("tiny.x12");
  const ReportRequest remit = requestOver(table, ReportSource::Remittance);
  const ReportRequest status = requestOver(table, ReportSource::ClaimStatus);
  for (FormatChoice f : {FormatChoice::A, FormatChoice::B, FormatChoice::C})
    EXPECT_EQ(reportText(remit, f).find("CLAIMS"), std::string::npos);
  EXPECT_NE(reportText(status, FormatChoice::A).find("CLAIMS <&>"), std::string::npos);
  EXPECT_NE(reportText(status, FormatChoice::B).find("CLAIMS-HTML"), std::string::npos);
  EXPECT_EQ(reportText(status, FormatChoice::C).find("CLAIMS-RTF"), std::string::npos);
  // PDF: only the claim list draws its own pages; the segment lines start
  // a page of their own at 750 and go down 12 points a line.
  const PdfDocument claimsPdf = reportPdf(requestOver(table, ReportSource::ClaimList));
  ASSERT_EQ(claimsPdf.pages().size(), 2u);
  EXPECT_EQ(claimsPdf.pages()[0].texts[0].text, "CLAIMS-PDF");
  // The ISA line (114 characters) goes on over a second line: 112 fit.
  ASSERT_EQ(claimsPdf.pages()[1].texts.size(), 7u);
  EXPECT_EQ(claimsPdf.pages()[1].texts[0].text.size(), 112u);
  EXPECT_EQ(claimsPdf.pages()[1].texts[0].text + claimsPdf.pages()[1].texts[1].text,
            "        - ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*1*T*:");
  EXPECT_EQ(claimsPdf.pages()[1].texts[1].y, 738);
  EXPECT_EQ(claimsPdf.pages()[1].texts[4].text, "     2> - NM1*41*2*A&B <C> {D}\\E");
  EXPECT_EQ(reportPdf(status).pages().size(), 1u);
}

TEST(ReportFormatter, PdfPagesHoldSixtyLines) {
  PdfDocument pdf;
  double y = 0;
  pdf.placeLines(std::vector<std::string>(121, "line"), y);
  ASSERT_EQ(pdf.pages().size(), 3u);
  EXPECT_EQ(pdf.pages()[0].texts.size(), 60u);
  EXPECT_EQ(pdf.pages()[0].texts.back().y, 42);
  EXPECT_EQ(pdf.pages()[2].texts.size(), 1u);
}

TEST(ReportFormatter, NothingIsWrittenWhenTheUserLeaves) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  const SegmentTable table = loadListing("tiny.x12");
  qvtest::TempDir dir;
  ReportRequest request = requestOver(table, ReportSource::ClaimList);
  request.startFolder = dir.path();
  ui.answerCancel();  // the chooser
  EXPECT_EQ(formatReport(request), "");
  ui.answerChoice(0);
  ui.answerCancel();  // the file dialog
  EXPECT_EQ(formatReport(request), "");
  request.listingMode = ViewerOutputMode::Text;  // a report mode chooses nothing
  EXPECT_EQ(formatReport(request), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(launches.launches().empty());
  EXPECT_EQ(ui.promptsOf("choose").size(), 2u);
  // The meter opened for the cancelled file dialog closed again.
  std::vector<MeterId> opened;
  for (const auto& e : ui.meterEvents())
    if (e.op == "open") {
      opened.push_back(e.id);
      EXPECT_TRUE(e.text.starts_with("Please Wait..|Formatting File|")) << e.text;
    }
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(ui.meterIsOpen(opened[0]));
}

TEST(ReportFormatter, TheOutputSpecNamesTheFile) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  const SegmentTable table = loadListing("tiny.x12");
  qvtest::TempDir dir;
  ReportRequest request = requestOver(table, ReportSource::Remittance);
  request.outputSpec = "x," + (dir / "named.txt").string() + ",y";
  ui.answerChoice(0);
  EXPECT_EQ(formatReport(request), "Format File " + (dir / "named.txt").string() + " Complete\r\n");
  EXPECT_TRUE(ui.promptsOf("save").empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "named.txt"));
}

TEST(ReportFormatter, ReportIsReadyWhenNothingCanOpenIt) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  launches.failWith("no program");
  openReport("/tmp/r.txt", ReportKind::Text);
  ASSERT_EQ(ui.promptsOf("notice").size(), 1u);
  EXPECT_EQ(ui.promptsOf("notice")[0].text, "/tmp/r.txt is Ready.");
}

// A PDF writer that cannot open its file: the report is not called
// complete, the user is told why, and nothing is opened.
TEST(ReportFormatter, PdfWhoseWriterFailsIsNeverComplete) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  PdfWriterScope writer{{}, [](PdfBytes, std::string& error) -> std::unique_ptr<PdfPageStream> {
                          error = "no room";
                          return nullptr;
                        }};
  const SegmentTable table = loadListing("tiny.x12");
  qvtest::TempDir dir;
  ReportRequest request = requestOver(table, ReportSource::ClaimList);
  ui.answerChoice(3);
  ui.answerText((dir / "format.pdf").string());
  EXPECT_EQ(formatReport(request), "");
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("was not written: no room"), std::string::npos);
  EXPECT_TRUE(launches.launches().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "format.pdf"));
}

std::string pdfText(const std::filesystem::path& pdf) {
  const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
  return text;
}

TEST(ReportFormatter, PdfReportHoldsTheListing) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is missing";
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  SegmentTable table = loadListing("837p_list.x12");
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::Set);
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = starts;
  qvtest::TempDir dir;
  ReportRequest request;
  request.table = &table;
  request.listing.pdf = [&](PdfDocument& pdf, const ReportReached& reached) { drawClaimsPdf(call, pdf, reached); };
  ui.answerChoice(3);
  ui.answerText((dir / "format.pdf").string());
  EXPECT_EQ(formatReport(request), "Format File " + (dir / "format.pdf").string() + " Complete");
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), (dir / "format.pdf").string());
  const std::string text = pdfText(dir / "format.pdf");
  EXPECT_NE(text.find("Claim # :1"), std::string::npos) << text;
  EXPECT_NE(text.find("Claim # :2"), std::string::npos);
  EXPECT_NE(text.find("- CLM*PCN0003*100***11:B:1*Y*A*Y*Y"), std::string::npos);
  EXPECT_NE(text.find("- GE*1*101"), std::string::npos);
}

// Pages handed over one by one, as the PDF file gets them.
struct RecordedPages : PdfPageSink {
  void page(const PdfPage& page) override { pages.push_back(page); }
  std::vector<PdfPage> pages;
};

// Drawn page by page into a sink, the report has the very pages it has when
// drawn whole, and the document holds no more than the page being drawn.
TEST(ReportFormatter, APdfReportDrawnPageByPageHasThePagesOfOneDrawnWhole) {
  SegmentTable table = loadListing("837p_list.x12");
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  ReportRequest request;
  request.table = &table;
  request.listing.pdf = [&](PdfDocument& pdf, const ReportReached& reached) { drawClaimsPdf(call, pdf, reached); };
  const PdfDocument whole = reportPdf(request);
  RecordedPages recorded;
  PdfDocument streamed(recorded);
  std::vector<double> reached;
  drawReportPdf(request, streamed, [&](double fraction) {
    reached.push_back(fraction);
    EXPECT_LE(streamed.pages().size(), 1u);
  });
  streamed.finish();
  ASSERT_GE(whole.pages().size(), 3u);  // a page per claim, then the segment lines
  ASSERT_EQ(recorded.pages.size(), whole.pages().size());
  for (std::size_t p = 0; p < whole.pages().size(); ++p) {
    const std::vector<PdfText>& a = whole.pages()[p].texts;
    const std::vector<PdfText>& b = recorded.pages[p].texts;
    ASSERT_EQ(a.size(), b.size()) << "page " << p;
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_TRUE(a[i].y == b[i].y && a[i].x == b[i].x && a[i].text == b[i].text && a[i].bold == b[i].bold)
          << "page " << p << " text " << i;
  }
  ASSERT_FALSE(reached.empty());
  EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()));
  EXPECT_LE(reached.back(), 1.0);
  // A document that drew nothing still hands over its one blank page.
  RecordedPages none;
  PdfDocument blank(none);
  blank.finish();
  ASSERT_EQ(none.pages.size(), 1u);
  EXPECT_TRUE(none.pages[0].texts.empty());
}

TEST(ReportFormatter, ChooserButtonSets) {
  auto captions = [](FormatButtonSet set) {
    std::vector<std::string> out;
    for (const FormatButton& b : formatButtons(set)) out.push_back(b.caption);
    return out;
  };
  EXPECT_EQ(captions(FormatButtonSet::Report), (std::vector<std::string>{"Text", "HTML", "RTF", "PDF", "Cancel"}));
  EXPECT_EQ(captions(FormatButtonSet::Export), (std::vector<std::string>{"CSV", "XML", "DBF", "ODBC", "Cancel"}));
  EXPECT_EQ(captions(FormatButtonSet::ClaimForm), (std::vector<std::string>{"Print", "PDF", "Image", "Form Control", "Cancel"}));
  EXPECT_EQ(captions(FormatButtonSet::ImageFormat), (std::vector<std::string>{"BMP", "JPG", "TIF", "Cancel"}));
  EXPECT_EQ(formatChooserSize(FormatButtonSet::Report), (std::pair{180, 260}));
  EXPECT_EQ(formatChooserSize(FormatButtonSet::Export), (std::pair{180, 260}));
  // Without the dialog the choice goes through the Ui; "Form Control" is
  // not a choice there.
  ScriptedUi ui;
  UiScope scope{ui};
  ui.answerChoice(1);
  EXPECT_EQ(chooseFormat(FormatButtonSet::ImageFormat), FormatChoice::B);
  ui.answerCancel();
  EXPECT_EQ(chooseFormat(FormatButtonSet::Export), FormatChoice::None);
  ui.answerChoice(3);
  EXPECT_EQ(chooseFormat(FormatButtonSet::Export), FormatChoice::D);  // ODBC
  EXPECT_EQ(escapeHtml("a<b>&c"), "a&lt;b&gt;&amp;c");
  EXPECT_EQ(escapeRtf("a\\b{c}"), "a\\\\b\\{c\\}");
  EXPECT_EQ(reportDateText({2026, 3, 5, 7, 8, 9}), "2026/03/05");
  EXPECT_EQ(reportTimeText({2026, 3, 5, 7, 8, 9}), "07:08:09");
}

}  // namespace

namespace {

// A report's lines are escaped onto the end of the report itself: what was
// there stays, and specials at either end or side by side are each escaped.
TEST(ReportEscapes, AppendedAfterWhatTheReportHolds) {
  struct Case {
    const char* text;
    const char* html;
    const char* rtf;
  } cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"<&>", "&lt;&amp;&gt;", "<&>"},
      {"{}\\", "{}\\", "\\{\\}\\\\"},
      {"<a{", "&lt;a{", "<a\\{"},
      {"}b>", "}b&gt;", "\\}b>"},
  };
  for (const Case& c : cases) {
    std::string html = "X", rtf = "Y";
    qv::listings::appendEscapedHtml(html, c.text);
    qv::listings::appendEscapedRtf(rtf, c.text);
    EXPECT_EQ(html, std::string("X") + c.html) << c.text;
    EXPECT_EQ(rtf, std::string("Y") + c.rtf) << c.text;
  }
}

}  // namespace

namespace {


// A streamed listing of many pieces: more than the stream holds before it
// writes, so that part of the report is on disk when it is cancelled.
constexpr int kPieces = 64;
const std::string kPiece(64 * 1024, 'x');

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename());
  return out;
}

// The Format of a large listing writes its rendering as a stream off the
// caller's thread, with the meter following the rendering, and the file is
// the report's frame around every piece.
TEST(ReportFormatter, AStreamedListingIsWrittenOffTheCallersThreadWithTheMeter) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  qvtest::ReportWorkOnAThread runner;
  const SegmentTable table = loadListing("tiny.x12");
  qvtest::TempDir dir;
  ReportRequest request = requestOver(table, ReportSource::ClaimList);
  request.listing.text = nullptr;
  const std::thread::id caller = std::this_thread::get_id();
  bool offThread = false;
  request.listing.streamed = [&](FormatChoice format, ReportStream& out) {
    offThread = std::this_thread::get_id() != caller;
    EXPECT_EQ(format, FormatChoice::A);
    for (int i = 1; i <= kPieces; ++i) {
      out.write(kPiece);
      out.reached(static_cast<double>(i) / kPieces);
    }
  };
  const std::filesystem::path file = dir / "big.txt";
  ui.answerChoice(0);
  ui.answerText(file.string());
  EXPECT_EQ(formatReport(request), "Format File " + file.string() + " Complete\r\n");
  EXPECT_EQ(runner.runs, 1);
  EXPECT_TRUE(offThread);
  const std::string written = qvtest::readFile(file);
  // The frame of an empty listing, with the pieces where the listing goes.
  ReportRequest empty = requestOver(table, ReportSource::ClaimList);
  empty.listing.text = [] { return std::string(kPieces * kPiece.size(), 'x'); };
  EXPECT_EQ(written, reportText(empty, FormatChoice::A) + '\x1A');
  // The meter went up with the pieces (the rendering is 80 % of it).
  std::vector<double> values;
  for (const ScriptedUi::MeterEvent& e : ui.meterEvents())
    if (e.op == "value") values.push_back(e.value);
  ASSERT_GE(values.size(), 10u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_GE(values.back(), 80);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::filesystem::path>{"big.txt"});
}

// Cancel on the meter stops the report: nothing of it is left, and a
// report written earlier under that name stays as it was, in every format.
TEST(ReportFormatter, ACancelledReportLeavesNoFile) {
  ScriptedUi ui;
  UiScope scope{ui};
  LaunchRecorder launches;
  qvtest::ReportWorkOnAThread runner;
  const SegmentTable table = loadListing("tiny.x12");
  struct Case {
    int choice;
    const char* name;
    bool older;
  };
  for (const Case& c : {Case{1, "big.htm", false}, Case{1, "big.htm", true}, Case{3, "big.pdf", false},
                        Case{3, "big.pdf", true}}) {
    SCOPED_TRACE(c.name + std::string(c.older ? " over an older file" : ""));
    qvtest::TempDir dir;
    const std::filesystem::path file = dir / c.name;
    if (c.older) qvtest::writeFile(file, "OLD REPORT");
    ReportRequest request = requestOver(table, ReportSource::ClaimList);
    int piecesAfterCancel = 0;
    request.listing.streamed = [&](FormatChoice, ReportStream& out) {
      for (int i = 1; i <= kPieces; ++i) {
        if (i == kPieces / 2) ui.cancelMeters(true);
        if (i > kPieces / 2) ++piecesAfterCancel;
        out.write(kPiece);
        out.reached(static_cast<double>(i) / kPieces);
      }
    };
    // The PDF: a page per piece, full of lines.
    request.listing.pdf = [&](PdfDocument& pdf, const ReportReached& reached) {
      double y = 0;
      for (int i = 1; i <= kPieces; ++i) {
        if (i == kPieces / 2) ui.cancelMeters(true);
        if (i > kPieces / 2) ++piecesAfterCancel;
        for (int line = 0; line < 60; ++line) pdf.placeLine(kPiece.substr(0, 100), y);
        reached(static_cast<double>(i) / kPieces);
      }
    };
    ui.cancelMeters(false);
    ui.answerChoice(c.choice);
    ui.answerText(file.string());
    EXPECT_EQ(formatReport(request), "");
    EXPECT_EQ(piecesAfterCancel, 0);  // the rendering stopped at once
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    if (c.older) {
      EXPECT_EQ(qvtest::readFile(file), "OLD REPORT");
      EXPECT_EQ(filesIn(dir.path()), std::vector<std::filesystem::path>{c.name});
    } else {
      EXPECT_TRUE(filesIn(dir.path()).empty());
    }
    EXPECT_TRUE(launches.launches().empty());
  }
}

}  // namespace
