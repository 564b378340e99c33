// The print preview over a long report: it opens drawing only the pages in
// view, moves to any page drawing only that one, and prints or saves every
// page (or the range the printer names) on a worker while it stays open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QThread>
#include <QPrinter>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/scripted_ui.h"
#include "print/line_report.h"
#include "print/print_grid.h"
#include "print/print_test_support.h"
#include "print/screens/page_painter.h"
#include "print/screens/pdf_check.h"
#include "print/screens/print_preview.h"
#include "test_support.h"

namespace {

using namespace qv;
using namespace qv::print;
using namespace qvtest;

constexpr const char* kTitle = "Preview Long Report.";

// The recorded pages of a report of n lines (51 lines a portrait page).
std::shared_ptr<const std::vector<RecordedPage>> reportPages(int lines) {
  static std::vector<std::string> text;
  text = qvtest::numberedLines(lines);
  PageRecorder recorder(kPrintResolution, kPrintResolution);
  writeLineReportPages(recorder, {&text, text.size(), "Long Report", PageOrientation::Portrait, true, std::nullopt});
  return std::make_shared<const std::vector<RecordedPage>>(recorder.takePages());
}

struct Opened {
  std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  std::unique_ptr<PrintPreview> preview;
  explicit Opened(std::shared_ptr<const std::vector<RecordedPage>> pages) {
    preparePrinter(*printer, PageOrientation::Portrait);
    preview = std::make_unique<PrintPreview>(printer, std::move(pages), kTitle);
    preview->resize(900, 760);
    preview->show();
    QApplication::processEvents();
  }
};

QAction* action(PrintPreview& preview, const char* name) { return preview.findChild<QAction*>(name); }

// The page numbers a PDF's pages print in their headers ("Page : n").
std::vector<int> printedPageNumbers(const std::filesystem::path& pdf) {
  std::vector<int> numbers;
  for (const std::string& page : pdfPageWords(pdf)) {
    const auto at = page.find("Page : ");
    numbers.push_back(at == std::string::npos ? -1 : std::atoi(page.c_str() + at + 7));
  }
  return numbers;
}

TEST(PrintPreview, ALongReportOpensDrawingOnlyThePagesInView) {
  auto pages = reportPages(150000);
  const int count = static_cast<int>(pages->size());
  ASSERT_GT(count, 2800);
  Opened opened(pages);
  PrintPreview& preview = *opened.preview;
  EXPECT_EQ(preview.pageCount(), count);
  EXPECT_EQ(preview.currentPage(), 1);
  EXPECT_GE(preview.pagesDrawn(), 1);
  EXPECT_LE(preview.pagesDrawn(), 3);

  const int before = preview.pagesDrawn();
  preview.showPage(count);
  QApplication::processEvents();
  EXPECT_EQ(preview.currentPage(), count);
  EXPECT_LE(preview.pagesDrawn() - before, 3);
  // Zooming keeps the page in view.
  action(preview, "Zoom in")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(preview.currentPage(), count);
  action(preview, "Fit page")->trigger();
  action(preview, "First page")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(preview.currentPage(), 1);
  EXPECT_LE(preview.pagesDrawn(), 12);
}

// Millions of pages, each drawn when asked: one line naming its number,
// every page upright, or every third across the page.
class NumberedPages : public PageSource {
 public:
  NumberedPages(std::size_t count, bool mixed) : count_(count), mixed_(mixed) {}
  std::size_t pageCount() const override { return count_; }
  PageOrientation orientation(std::size_t page) const override {
    return mixed_ && page % 3 == 2 ? PageOrientation::Landscape : PageOrientation::Portrait;
  }
  RecordedPage page(std::size_t page) const override {
    RecordedPage drawn;
    drawn.grid = printGrid(kPrintResolution, kPrintResolution, orientation(page));
    drawn.items.push_back({RecordedItem::Kind::Text, 5, 2, drawn.grid.font, "Page " + std::to_string(page + 1), {}, 0});
    return drawn;
  }

 private:
  std::size_t count_;
  bool mixed_;
};

// A column of pages taller than a scroll bar's range (the sheets of every
// claim of a large 835 make millions of pages): the preview opens on the
// first page and reaches any page, the last too, with either one size of
// page or mixed sizes.
TEST(PrintPreview, MillionsOfPagesOpenOnTheFirstAndReachAnyPage) {
  for (const bool mixed : {false, true}) {
    SCOPED_TRACE(mixed);
    constexpr int kPages = 4000000;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    preparePrinter(*printer, PageOrientation::Portrait);
    PrintPreview preview(printer, std::make_shared<NumberedPages>(kPages, mixed), kTitle);
    preview.resize(900, 760);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.pageCount(), kPages);
    EXPECT_EQ(preview.currentPage(), 1);
    for (const int page : {2, 1999999, 3000001, kPages - 1, kPages, 1}) {
      preview.showPage(page);
      QApplication::processEvents();
      EXPECT_EQ(preview.currentPage(), page);
    }
    preview.showPage(3000000);
    action(preview, "Zoom in")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 3000000);
    action(preview, "Last page")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), kPages);
  }
}

// Pages whose count grows while the preview is open, as a large file's
// sheets are counted: the test sets how many are counted and when the
// count is over.
class CountedPages : public NumberedPages {
 public:
  explicit CountedPages(std::size_t counted, bool mixed) : NumberedPages(100000, mixed), counted_(counted) {}
  std::size_t pageCount() const override { return counted_; }
  bool counting() const override { return counting_; }
  void count(std::size_t counted, bool over) {
    counted_ = counted;
    counting_ = !over;
  }

 private:
  std::atomic<std::size_t> counted_;
  std::atomic<bool> counting_{true};
};

// Waits (answering events) until the preview shows `pages` pages, a few
// seconds at most.
bool showsPages(PrintPreview& preview, int pages) {
  for (int i = 0; i < 300 && preview.pageCount() != pages; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  return preview.pageCount() == pages;
}

// The preview opens on the pages counted so far and takes in the others as
// they come, staying on the page in view; it prints and saves only once
// the count is over. Mixed sizes are placed anew with the new pages.
TEST(PrintPreview, PagesStillCountedAreTakenInAsTheyCome) {
  for (const bool mixed : {false, true}) {
    SCOPED_TRACE(mixed);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    preparePrinter(*printer, PageOrientation::Portrait);
    auto pages = std::make_shared<CountedPages>(5, mixed);
    PrintPreview preview(printer, pages, kTitle);
    preview.resize(900, 760);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.pageCount(), 5);
    EXPECT_FALSE(action(preview, "Print")->isEnabled());
    EXPECT_FALSE(action(preview, "Save as PDF")->isEnabled());
    EXPECT_FALSE(preview.print());
    preview.showPage(4);
    QApplication::processEvents();

    pages->count(40000, false);
    ASSERT_TRUE(showsPages(preview, 40000));
    EXPECT_EQ(preview.currentPage(), 4);
    EXPECT_FALSE(action(preview, "Print")->isEnabled());
    preview.showPage(39999);
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 39999);

    pages->count(100000, true);
    ASSERT_TRUE(showsPages(preview, 100000));
    EXPECT_EQ(preview.currentPage(), 39999);
    EXPECT_TRUE(action(preview, "Print")->isEnabled());
    EXPECT_TRUE(action(preview, "Save as PDF")->isEnabled());
    action(preview, "Last page")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 100000);
    EXPECT_EQ(preview.findChild<QLabel*>("Pages")->text(), QStringLiteral(" / 100000 "));
  }
}

// "Save as PDF" writes every page while the window stays open and keeps its
// run buttons off; a printer set to a page range gets those pages only.
TEST(PrintPreview, SavesEveryPageAndPrintsTheRangeAsked) {
  if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  ScriptedUi ui;
  UiScope scope(ui);
  qvtest::TempDir dir;
  Opened opened(reportPages(2000));
  PrintPreview& preview = *opened.preview;
  const int count = preview.pageCount();
  ASSERT_GT(count, 30);

  ui.answerText((dir / "all.pdf").string());
  action(preview, "Save as PDF")->trigger();
  EXPECT_TRUE(preview.busy());
  EXPECT_FALSE(action(preview, "Print")->isEnabled());
  preview.close();
  EXPECT_TRUE(preview.isVisible());
  std::string error;
  EXPECT_TRUE(preview.waitUntilDone(error)) << error;
  EXPECT_TRUE(action(preview, "Print")->isEnabled());
  std::vector<int> all(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(printedPageNumbers(dir / "all.pdf"), all);
  EXPECT_NE(pdfPageWords(dir / "all.pdf").back().find("End of Long Report."), std::string::npos);
  EXPECT_EQ(ui.promptsOf("alert").size(), 0u);

  // A file printer (the print dialog's "Print to File") with the last three
  // pages.
  opened.printer->setOutputFormat(QPrinter::PdfFormat);
  opened.printer->setOutputFileName(QString::fromStdString((dir / "range.pdf").string()));
  opened.printer->setPrintRange(QPrinter::PageRange);
  opened.printer->setFromTo(count - 2, count);
  ASSERT_TRUE(preview.print());
  EXPECT_TRUE(preview.waitUntilDone(error)) << error;
  EXPECT_EQ(printedPageNumbers(dir / "range.pdf"), (std::vector<int>{count - 2, count - 1, count}));
}

// The meter of a save offers Cancel: a cancelled save leaves no part of a
// file, and a file of that name from before keeps what it had.
TEST(PrintPreview, ACancelledSaveLeavesNoFileAndKeepsTheOldOne) {
  ScriptedUi ui;
  UiScope scope(ui);
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "old.pdf", "the report saved yesterday");
  Opened opened(reportPages(2000));
  ui.cancelMeters();
  for (const char* name : {"old.pdf", "new.pdf"}) {
    ASSERT_TRUE(opened.preview->saveAsPdf(dir / name));
    std::string error;
    EXPECT_FALSE(opened.preview->waitUntilDone(error)) << name;
    EXPECT_FALSE(opened.preview->busy());
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"old.pdf"});
  EXPECT_EQ(qvtest::readFile(dir / "old.pdf"), "the report saved yesterday");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  std::size_t offered = 0;
  for (const auto& e : ui.meterEvents()) offered += e.op == "cancel";
  EXPECT_EQ(offered, 2u);

  // Not cancelled, the save replaces the old file whole.
  ui.cancelMeters(false);
  ASSERT_TRUE(opened.preview->saveAsPdf(dir / "old.pdf"));
  std::string error;
  EXPECT_TRUE(opened.preview->waitUntilDone(error)) << error;
  EXPECT_EQ(qvtest::readFile(dir / "old.pdf").rfind("%PDF-", 0), 0u);
}

TEST(PrintPreview, AFileThatCannotBeWrittenGivesAnAlert) {
  ScriptedUi ui;
  UiScope scope(ui);
  Opened opened(reportPages(60));
  ASSERT_TRUE(opened.preview->saveAsPdf("/nonexistent-folder/x.pdf"));
  std::string error;
  EXPECT_FALSE(opened.preview->waitUntilDone(error));
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text.rfind(std::string(kTitle) + " could not be saved: ", 0), 0u)
      << ui.promptsOf("alert")[0].text;
}

}  // namespace
