// The Qt side of printing: the "Send to:" dialog, the PDF pages of the line
// report read back with pdftotext, the print preview opened by the claim
// list's "Print", the EOB and remittance detail "Print", and, when
// scripts/cups-test-server.sh runs (CUPS_SERVER, QV_PRINT_OUT and
// QV_PRINT_SPOOL set), a job printed from the preview on a real queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "base/state.h"
#include "listings/claims/claim_list.h"
#include "listings/screens/listing_screens.h"
#include "platform/files/files.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"
#include "print/line_report.h"
#include "print/print_test_support.h"
#include "print/screens/pdf_check.h"
#include "print/screens/window_test_support.h"
#include "print/screens/print_sinks.h"
#include "print/screens/send_to_dialog.h"
#include "list_lines.h"
#include "test_support.h"
#include "viewer/modal_script.h"
#include "viewer/screen_registry.h"
#include "viewer/viewer_hub.h"

namespace {

using namespace qv;
using namespace qv::print;
using namespace qvtest;
namespace fs = std::filesystem;

// Lines of one width: a numbered start filled up with letters.
std::vector<std::string> linesOfWidth(int count, std::size_t width) {
  std::vector<std::string> lines = qvtest::numberedLines(count);
  for (std::string& line : lines) {
    line += " ";
    while (line.size() < width) line += static_cast<char>('A' + line.size() % 26);
  }
  return lines;
}

// ---- "Send to:" ---------------------------------------------------------------

TEST(SendToDialog, FourStackedButtonsAnswerTheirDestination) {
  const std::vector<std::pair<const char*, PrintDestination>> cases = {
      {"Printer", PrintDestination::Printer},
      {"File", PrintDestination::File},
      {"Clipboard", PrintDestination::Clipboard},
      {"Cancel", PrintDestination::Cancel},
      {nullptr, PrintDestination::Closed}};
  for (const auto& [button, expected] : cases) {
    SCOPED_TRACE(button ? button : "closed");
    std::vector<QRect> places;
    std::vector<std::string> captions;
    QString title;
    qvtest::ModalScript script;
    script.then("CTL702PRTR", [&, button = button](QWidget* d) {
      title = d->windowTitle();
      const QList<QPushButton*> found = d->findChildren<QPushButton*>();
      std::vector<QPushButton*> buttons(found.begin(), found.end());
      std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
      for (QPushButton* b : buttons) {
        places.push_back(b->geometry());
        captions.push_back(b->text().toStdString());
      }
      if (button)
        click(d, button);
      else
        static_cast<QDialog*>(d)->reject();
    });
    EXPECT_EQ(runSendToDialog(), expected);
    EXPECT_EQ(title, "Send to:");
    EXPECT_EQ(captions, (std::vector<std::string>{"Printer", "File", "Clipboard", "Cancel"}));
    ASSERT_EQ(places.size(), 4u);
    for (std::size_t i = 1; i < places.size(); ++i) {
      EXPECT_EQ(places[i].size(), places[0].size());
      EXPECT_EQ(places[i].x(), places[0].x());
      EXPECT_GT(places[i].y(), places[i - 1].bottom());
    }
  }
}

// The desktop asks with the dialog; a scripted Ui is asked through its
// chooser even with the screens registered.
TEST(SendToDialog, RegisteredDialogServesTheDesktopUiOnly) {
  registerPrintScreens();
  {
    kit::QtUi desktop;
    UiScope scope(desktop);
    qvtest::ModalScript script;
    script.then("CTL702PRTR", [](QWidget* d) { click(d, "Clipboard"); });
    EXPECT_EQ(askPrintDestination(), PrintDestination::Clipboard);
  }
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(1);
  EXPECT_EQ(askPrintDestination(), PrintDestination::File);
  EXPECT_EQ(ui.promptsOf("choose").size(), 1u);
}

// ---- PDF pages ------------------------------------------------------------------

// The PDF holds the recorded pages word for word (headers, lines,
// "Continued.", the end line on the expected pages) on Letter paper, and no
// word passes the right margin at 80, 120 and 148 columns.
TEST(PdfPages, TextOnTheExpectedPagesAndInsideTheMargin) {
  if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  struct Case {
    const char* name;
    int lines;
    std::size_t width;
    PageOrientation orientation;
    int pages;
  };
  const std::vector<Case> cases = {
      {"portrait 80", 53, 80, PageOrientation::Portrait, 2},
      {"landscape 120", 43, 120, PageOrientation::Landscape, 2},
      {"landscape 148", 85, 148, PageOrientation::Landscape, 3},
  };
  qvtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = linesOfWidth(c.lines, c.width);
    LineReport report{&lines, lines.size(), "Claims", c.orientation, true, qvtest::fixedPrintTime()};
    PageRecorder recorder;
    writeLineReportPages(recorder, report);
    const fs::path pdf = dir / (std::string(c.name) + ".pdf");
    {
      ScriptedUi ui;
      UiScope scope(ui);
      PdfFileSink sink(pdf);
      EXPECT_EQ(writeLineReportPages(sink, report), c.pages);
      EXPECT_TRUE(ui.promptsOf("alert").empty());
    }
    const std::vector<std::string> pages = pdfPageWords(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    EXPECT_EQ(pages, recordedPageWords(recorder));
    EXPECT_NE(pages.front().find("Continued."), std::string::npos);
    EXPECT_NE(pages.back().find("End of Claims."), std::string::npos);
    EXPECT_EQ(pages.back().find("Continued."), std::string::npos);
    // Letter paper in the report's orientation; the margin is the one the
    // page model starts from (an eighth of an inch).
    const double paperWidth = c.orientation == PageOrientation::Portrait ? 612 : 792;
    for (const auto& [right, width] : rightEdges(pdf)) {
      EXPECT_DOUBLE_EQ(width, paperWidth);
      EXPECT_LE(right, width - 9) << "a word passes the right margin";
    }
  }
}

TEST(PdfPages, UnwritableFileIsAnError) {
  qvtest::TempDir dir;
  PdfFileSink sink(dir / "missing" / "out.pdf");
  sink.beginDocument("x");
  std::string error;
  EXPECT_FALSE(sink.endDocument(error));
  EXPECT_FALSE(error.empty());
}

// ---- The preview from the listings' "Print" -----------------------------------------

class PrintFromListings : public ::testing::Test {
 protected:
  void SetUp() override {
    registerScreens();
  }
  void TearDown() override {
    closeAll();
  }
  static void registerScreens() {
    listings::registerListingScreens();
    registerPrintScreens();
  }
  // The claim list of the 837 fixture, as "View X12 File" opens it.
  QWidget* openClaimList(const fs::path& folder) {
    viewX12File("", 0, "", qvtest::fixture("listings/837p_list.x12"), folder, ViewerOutputMode::Interactive,
                folder, true);
    return topLevel("CTLD70206");
  }
};

// "Printer" opens the preview at once, non-modal, beside the list, with the
// report's pages; the list stays usable. "File" writes the claim lines.
TEST_F(PrintFromListings, ClaimListPrintOpensThePreviewOrWritesTheFile) {
  ScriptedUi ui;
  UiScope scope(ui);
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  QWidget* list = openClaimList(dir.path());
  ASSERT_NE(list, nullptr);
  const QTreeView* tree = qvtest::listLines(list, "Claim");
  ASSERT_NE(tree, nullptr);

  ui.answerChoice(0);
  click(list, "Print");
  PrintPreview* preview = lastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(preview->isModal());
  EXPECT_EQ(preview->windowTitle().toStdString(), "Preview X12 837 Claim Data.");
  EXPECT_NE(preview->pos(), list->pos());
  QApplication::processEvents();
  EXPECT_EQ(preview->pageCount(), 1);
  EXPECT_EQ(preview->orientation(), QPageLayout::Portrait);
  EXPECT_EQ(ui.promptsOf("notice").at(0).text, "Printing X12 837 Claim Data ....");

  ui.answerChoice(1);
  ui.answerText((dir / "claims.txt").string());
  click(list, "Print");
  const std::string text = qvtest::readFile(dir / "claims.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\x1a');
  // Each written line is the list's row without the claim number shown
  // before it.
  const std::vector<std::string_view> written = splitLines(std::string_view(text).substr(0, text.size() - 1));
  ASSERT_EQ(static_cast<int>(written.size()), qvtest::lineCount(tree));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), qvtest::lineCount(tree));
  for (int i = 0; i < qvtest::lineCount(tree); ++i) {
    const std::string row = qvtest::lineText(tree, i);
    EXPECT_TRUE(row.size() >= written[static_cast<std::size_t>(i)].size() && row.ends_with(written[static_cast<std::size_t>(i)])) << row << "|" << written[static_cast<std::size_t>(i)];
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// The EOB prints across the page and the remittance detail upright, each
// closing its window afterwards.
TEST_F(PrintFromListings, RemittanceDetailAndEobPrintTheirLines) {
  ScriptedUi ui;
  UiScope scope(ui);
  PageRecorder recorder;
  qvtest::RecordingPrinter printer(recorder);
  const auto file = qvtest::fixture("remits/edge.835");
  EXPECT_EQ(viewX12File("", 0, "", file, file.parent_path(), ViewerOutputMode::Interactive), "");
  QWidget* listing = topLevel("oKVT70207");
  ASSERT_NE(listing, nullptr);
  click(listing, "Select");
  QWidget* detail = topLevel("oKVT70213");
  ASSERT_NE(detail, nullptr);
  click(detail, "EOB");
  QWidget* eob = topLevel("EOB");
  ASSERT_NE(eob, nullptr);
  const auto* eobLines = eob->findChild<QTreeWidget*>("Explanation of Benefits");
  ASSERT_NE(eobLines, nullptr);
  const std::string firstEobLine = eobLines->topLevelItem(0)->text(0).toStdString();

  ui.answerChoice(0);
  click(eob, "Print");
  ASSERT_FALSE(recorder.pages().empty());
  EXPECT_EQ(recorder.documentName(), "Preview EOB.");
  EXPECT_EQ(recorder.pages()[0].grid.orientation, PageOrientation::Landscape);
  // Header (5 texts), then the first line of the explanation at row 5.
  ASSERT_GT(recorder.pages()[0].items.size(), 5u);
  EXPECT_EQ(recorder.pages()[0].items[5].text, firstEobLine);
  EXPECT_EQ(topLevel("EOB"), nullptr);

  const auto* detailLines = detail->findChild<QTreeWidget*>("Remittance Data Detail");
  ASSERT_NE(detailLines, nullptr);
  std::string shown;
  for (int i = 0; i < detailLines->topLevelItemCount(); ++i)
    shown += detailLines->topLevelItem(i)->text(0).toStdString() + "\r\n";
  ui.answerChoice(2);
  click(detail, "Print");
  EXPECT_EQ(topLevel("oKVT70213"), nullptr);
  EXPECT_EQ(ui.clipboardText(), shown);
  registerSetScreen("835", {});
}

// ---- A real queue ---------------------------------------------------------------

// The claim list printed from the preview on the test server's default
// printer: the job CUPS spooled holds the recorded text, and the CUPS-PDF
// file has the recorded number of Letter pages.
TEST_F(PrintFromListings, ClaimListPrintedOnARealQueue) {
  const char* server = std::getenv("CUPS_SERVER");
  const char* out = std::getenv("QV_PRINT_OUT");
  const char* spool = std::getenv("QV_PRINT_SPOOL");
  if (!server || !out || !spool) GTEST_SKIP() << "no CUPS test server (scripts/cups-test-server.sh)";
  if (!haveTool("pdfinfo") || !haveTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  qvtest::QueueLock queue(out);
  ScriptedUi ui;
  UiScope scope(ui);
  qvtest::TempDir dir;
  QWidget* list = openClaimList(dir.path());
  ASSERT_NE(list, nullptr);

  // The same report on a recorder: the pages the job must hold.
  PageRecorder recorder;
  {
    qvtest::RecordingPrinter recording(recorder);
    ui.answerChoice(0);
    click(list, "Print");
  }
  registerPrintScreens();
  ui.answerChoice(0);
  click(list, "Print");
  PrintPreview* preview = lastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->printer()->printerName().toStdString(), "QvPdf");
  EXPECT_EQ(preview->printer()->outputFormat(), QPrinter::NativeFormat);

  const fs::path written = printAndWaitForPdf(out, "Preview X12 837 Claim Data.", [preview] {
    std::string error;
    EXPECT_TRUE(preview->print());
    EXPECT_TRUE(preview->waitUntilDone(error)) << error;
  });
  ASSERT_FALSE(written.empty()) << "CUPS-PDF wrote no file";
  const std::string info = run("pdfinfo '" + written.string() + "'");
  ASSERT_FALSE(recorder.pages().empty());
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(recorder.pages().size()) + "\n"))) << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;

  // The job file CUPS kept: the PDF Qt handed over.
  const fs::path job = spooledJobOf(spool, written);
  ASSERT_TRUE(fs::exists(job)) << job;
  EXPECT_EQ(pdfPageWords(job), recordedPageWords(recorder));
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"); shots && *shots)
    run("pdftoppm -r 50 -png -f 1 -l 1 '" + written.string() + "' '" + std::string(shots) + "/cups_claim_list' 2>/dev/null");
}

// Without any printer the preview still opens (Qt's PDF output, Letter).
TEST_F(PrintFromListings, PreviewOpensWithoutAPrinter) {
  if (const char* server = std::getenv("CUPS_SERVER"); server && std::string(server) != "/nonexistent/cups.sock") {
    // The answer of the print system is read once a process: ask in a new
    // one that sees no server.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status = std::system(("CUPS_SERVER=/nonexistent/cups.sock '" + self +
                                    "' --gtest_filter=PrintFromListings.PreviewOpensWithoutAPrinter >/dev/null 2>&1")
                                       .c_str());
    EXPECT_EQ(status, 0);
    return;
  }
  ScriptedUi ui;
  UiScope scope(ui);
  qvtest::TempDir dir;
  QWidget* list = openClaimList(dir.path());
  ASSERT_NE(list, nullptr);
  ui.answerChoice(0);
  click(list, "Print");
  PrintPreview* preview = lastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

}  // namespace
