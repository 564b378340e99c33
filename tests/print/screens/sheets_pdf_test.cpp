// The segment dump and the listings' sheets on PDF pages, read back with
// pdftotext: the recorded words on the expected pages, nothing past the
// right margin; every real sample printed to PDF; and, with the CUPS test
// server, the acknowledgement sheet and "Print All" on a real queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <iterator>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "../remits/remit_fixture.h"
#include "codelists/code_text_files.h"
#include "platform/kit/scripted_ui.h"
#include "print/acknowledgement_sheet.h"
#include "print/message_report.h"
#include "print/print_test_support.h"
#include "print/remittance_sheets.h"
#include "print/screens/pdf_check.h"
#include "print/screens/print_sinks.h"
#include "print/screens/send_to_dialog.h"
#include "print/segment_dump.h"
#include "test_support.h"
#include "x12/segment_access.h"

namespace {

using namespace qv;
using namespace qv::print;
using namespace qvtest;

// One print run drawn on any sink.
using DrawPages = std::function<int(PageSink&)>;

struct Drawn {
  PageRecorder recorder;
  fs::path pdf;
  int pdfPages = 0;
  std::vector<std::string> alerts;
};

// The run on a recorder and on a PDF file.
void drawBoth(const DrawPages& draw, const fs::path& pdf, Drawn& drawn) {
  ScriptedUi ui;
  UiScope scope(ui);
  draw(drawn.recorder);
  {
    PdfFileSink sink(pdf);
    drawn.pdfPages = draw(sink);
  }
  drawn.pdf = pdf;
  for (const auto& alert : ui.promptsOf("alert")) drawn.alerts.push_back(alert.text);
}

void expectWordsOnTheirPagesInsideTheMargin(const Drawn& drawn, PageOrientation orientation) {
  const auto pdfPages = pdfLayoutPageWordSets(drawn.pdf);
  ASSERT_EQ(pdfPages.size(), drawn.recorder.pages().size());
  const auto recordedPages = recordedPageWordSets(drawn.recorder);
  for (std::size_t i = 0; i < pdfPages.size(); ++i) {
    std::vector<std::string> missing, extra;
    std::set_difference(recordedPages[i].begin(), recordedPages[i].end(), pdfPages[i].begin(), pdfPages[i].end(),
                        std::back_inserter(missing));
    std::set_difference(pdfPages[i].begin(), pdfPages[i].end(), recordedPages[i].begin(), recordedPages[i].end(),
                        std::back_inserter(extra));
    std::string said;
    for (const auto& w : missing) said += " -" + w;
    for (const auto& w : extra) said += " +" + w;
    EXPECT_TRUE(said.empty()) << "page " << i + 1 << ":" << said;
  }
  const double paperWidth = orientation == PageOrientation::Portrait ? 612 : 792;
  for (const auto& [right, width] : rightEdges(drawn.pdf)) {
    EXPECT_DOUBLE_EQ(width, paperWidth);
    EXPECT_LE(right, width - 9) << "a word passes the right margin";
  }
}

class SheetsOnPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    saved_ = codeListFolder();
    setCodeListFolder(fixture("remits/codelists"));
  }
  void TearDown() override { setCodeListFolder(saved_); }
  fs::path saved_;
};

}  // namespace

// One run of each kind: its pages on PDF hold the recorded words, page by
// page, in the paper's width (a line longer than the page, such as the
// acknowledgement code's text or a dump line with its number, shrinks its
// page instead of running off it).
TEST_F(SheetsOnPdf, EveryKindOnItsPagesInsideTheMargin) {
  TempDir dir;
  CurrentDir here(dir.path());
  for (const char* name : {"dump-crlf.x12", "ack-30.997", "msg-60.864"})
    fs::copy_file(fixture(std::string("print/") + name), dir / name);
  const SegmentTable dumpTable = loadX12Fixture("dump-crlf.x12");
  const SegmentTable ack = loadX12Fixture("ack-30.997");
  const SegmentTable messages = loadX12Fixture("msg-60.864");
  const LoadedRemits remits("one_plb.835");
  const std::string dumpBytes = readFile("dump-crlf.x12");
  const SegmentDump dump{"dump-crlf.x12", '~', &dumpTable, dumpTable.rowCount(), fixedPrintTime()};

  struct Case {
    const char* name;
    DrawPages draw;
    PageOrientation paper;
    std::size_t pages;
  };
  const std::vector<Case> cases = {
      {"dump", [&](PageSink& s) { return writeSegmentDumpPages(s, dump, dumpBytes); }, PageOrientation::Portrait, 1},
      {"ack", [&](PageSink& s) { return writeAcknowledgementSheetPages(s, {"ack-30.997", &ack, fixedPrintTime()}); },
       PageOrientation::Portrait, 2},
      {"msg", [&](PageSink& s) { return writeMessageReportPages(s, {"msg-60.864", &messages, fixedPrintTime()}); },
       PageOrientation::Landscape, 2},
      {"remit", [&](PageSink& s) {
         return writeRemittanceSheetPages(s, {&remits.table, remits.starts, RemittanceSheetKind::RemittanceData,
                                              fixedPrintTime()});
       }, PageOrientation::Portrait, 2},
      {"eob", [&](PageSink& s) {
         return writeRemittanceSheetPages(s, {&remits.table, remits.starts,
                                              RemittanceSheetKind::ExplanationsOfBenefits, fixedPrintTime()});
       }, PageOrientation::Landscape, 1},
  };
  const char* shots = std::getenv("QV_SCREENSHOT_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn;
    drawBoth(c.draw, dir / (std::string(c.name) + ".pdf"), drawn);
    EXPECT_TRUE(drawn.alerts.empty());
    EXPECT_EQ(drawn.recorder.pages().size(), c.pages);
    EXPECT_EQ(static_cast<std::size_t>(drawn.pdfPages), c.pages);
    expectWordsOnTheirPagesInsideTheMargin(drawn, c.paper);
    if (shots && *shots)
      run("pdftoppm -r 60 -png -f 1 -l 1 '" + drawn.pdf.string() + "' '" + std::string(shots) + "/sheet_" + c.name +
          "' 2>/dev/null");
  }
}

namespace {

// The samples of the shared folder with their set ids (INDEX.tsv).
std::vector<std::pair<fs::path, std::string>> samples() {
  std::vector<std::pair<fs::path, std::string>> found;
  for (const std::vector<std::string>& fields : qvtest::sampleIndexRows()) {
    if (fields.size() > 3) found.push_back({sharedDir() / "samples" / "x12" / fields[0], fields[3]});
  }
  return found;
}

bool kindHas(const std::string& kind, const char* set) { return kind.find(set) != std::string::npos; }

}  // namespace

// Every sample's segment dump, every 835's sheets and every 997, 999 and
// TA1's acknowledgement sheet on PDF: no alert, the recorder's page count,
// the recorded words, nothing past the margin.
TEST_F(SheetsOnPdf, EverySamplePrints) {
  if (!haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  TempDir dir;
  int printed = 0;
  for (const auto& [file, kind] : samples()) {
    SCOPED_TRACE(file.string());
    const std::string bytes = readFile(file);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;  // not an interchange the viewer opens
    const SegmentTable table = loadX12Fixture(file);
    const SegmentDump dump{file, table.delimiters().terminator, &table, table.rowCount(), fixedPrintTime()};
    std::vector<std::pair<DrawPages, PageOrientation>> runs = {
        {[&](PageSink& s) { return writeSegmentDumpPages(s, dump, bytes); }, PageOrientation::Portrait}};
    if (kindHas(kind, "835")) {
      const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::File);
      if (remittanceSheetClaimCount(table) > 0)
        for (RemittanceSheetKind sheet : {RemittanceSheetKind::RemittanceData, RemittanceSheetKind::ExplanationsOfBenefits})
          runs.push_back({[&table, starts, sheet](PageSink& s) {
                            return writeRemittanceSheetPages(s, {&table, starts, sheet, fixedPrintTime()});
                          },
                          sheet == RemittanceSheetKind::RemittanceData ? PageOrientation::Portrait
                                                                       : PageOrientation::Landscape});
    }
    if (kindHas(kind, "997") || kindHas(kind, "999") || kindHas(kind, "TA1"))
      runs.push_back({[&table, path = file](PageSink& s) {
                        return writeAcknowledgementSheetPages(s, {path, &table, fixedPrintTime()});
                      },
                      PageOrientation::Portrait});
    for (std::size_t i = 0; i < runs.size(); ++i) {
      Drawn drawn;
      drawBoth(runs[i].first, dir / ("run" + std::to_string(printed) + ".pdf"), drawn);
      ++printed;
      EXPECT_TRUE(drawn.alerts.empty()) << drawn.alerts.front();
      EXPECT_EQ(static_cast<std::size_t>(drawn.pdfPages), drawn.recorder.pages().size());
      expectWordsOnTheirPagesInsideTheMargin(drawn, runs[i].second);
    }
  }
  EXPECT_GT(printed, 90);
}

// ---- A real queue ---------------------------------------------------------------

namespace {

// Prints the run from its preview on the test server's default printer and
// checks the job against the same run recorded: the PDF CUPS spooled holds
// the recorded words page by page, and CUPS-PDF wrote as many Letter pages.
void expectPrintedOnTheQueue(const std::function<void()>& printRun, const std::string& shotName) {
  const char* out = std::getenv("QV_PRINT_OUT");
  const char* spool = std::getenv("QV_PRINT_SPOOL");
  // The queue is shared with the other test programs' real-queue tests.
  qvtest::QueueLock queue(out);
  PageRecorder recorder;
  {
    RecordingPrinter recording(recorder);
    printRun();
  }
  ASSERT_FALSE(recorder.pages().empty());
  registerPrintScreens();
  printRun();
  PrintPreview* preview = lastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->printer()->printerName().toStdString(), "QvPdf");

  const fs::path written = printAndWaitForPdf(out, recorder.documentName(), [preview] {
    std::string error;
    EXPECT_TRUE(preview->print());
    EXPECT_TRUE(preview->waitUntilDone(error)) << error;
  });
  ASSERT_FALSE(written.empty()) << "CUPS-PDF wrote no file";
  const std::string info = run("pdfinfo '" + written.string() + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(recorder.pages().size()) + "\n"))) << info;

  const fs::path job = spooledJobOf(spool, written);
  ASSERT_TRUE(fs::exists(job)) << job;
  EXPECT_EQ(pdfLayoutPageWordSets(job), recordedPageWordSets(recorder));
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"); shots && *shots)
    run("pdftoppm -r 50 -png -f 1 -l 1 '" + written.string() + "' '" + std::string(shots) + "/cups_" + shotName +
        "' 2>/dev/null");
  preview->close();
  QApplication::processEvents();
}

}  // namespace

// The acknowledgement sheet of a real 999 and "Print All" of a real 835,
// printed from the preview on the CUPS test server's queue.
TEST_F(SheetsOnPdf, SheetsPrintedOnARealQueue) {
  if (!std::getenv("CUPS_SERVER") || !std::getenv("QV_PRINT_OUT") || !std::getenv("QV_PRINT_SPOOL"))
    GTEST_SKIP() << "no CUPS test server (scripts/cups-test-server.sh)";
  if (!haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  if (!haveTool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  const fs::path samplesDir = sharedDir() / "samples" / "x12";
  const fs::path ack = samplesDir / "imsweb_x12-parser/src/test/resources/837_5010/x12_999_rejected.txt";
  const fs::path remit = samplesDir / "tastypackets_x12-parser/test/test-files/835/profee.edi";
  ScriptedUi ui;
  UiScope scope(ui);
  const SegmentTable ackTable = loadX12Fixture(ack);
  const SegmentTable remitTable = loadX12Fixture(remit);
  const ClaimStartIndex starts = findClaimStarts(remitTable, ClaimNumbering::File);
  {
    SCOPED_TRACE("999 sheet");
    expectPrintedOnTheQueue([&] { printAcknowledgementSheet({ack, &ackTable, fixedPrintTime()}); }, "ack_sheet");
  }
  {
    SCOPED_TRACE("Print All");
    expectPrintedOnTheQueue(
        [&] { printRemittanceSheets({&remitTable, starts, RemittanceSheetKind::RemittanceData, fixedPrintTime()}); },
        "print_all");
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  registerPrinterSink({});
  registerDestinationDialog({});
}
