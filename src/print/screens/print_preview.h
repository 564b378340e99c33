// The print preview: a non-modal window over recorded pages that draws
// only the pages in view, so a report of thousands of pages opens at once.
// From it the user prints (the system's print dialog: printer, pages,
// copies) or saves a PDF file; either paints the pages on a worker thread
// while a meter moves, and the window keeps answering.
//
//   auto* preview = new PrintPreview(printer, pages, "Preview X12 837 Claim Data.");
//   preview->show();
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "print/page_source.h"
#include "print/screens/page_painter.h"

class QAction;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrinter;
class QThread;

namespace qv::print {

class PageView;

class PrintPreview : public QDialog {
 public:
  PrintPreview(std::shared_ptr<QPrinter> printer, std::shared_ptr<const PageSource> pages,
               const std::string& title, QWidget* parent = nullptr);
  PrintPreview(std::shared_ptr<QPrinter> printer, std::shared_ptr<const std::vector<RecordedPage>> pages,
               const std::string& title, QWidget* parent = nullptr)
      : PrintPreview(std::move(printer), std::make_shared<const RecordedPages>(std::move(pages)), title, parent) {}
  ~PrintPreview() override;

  QPrinter* printer() const { return printer_.get(); }
  int pageCount() const;
  // The page in view (1 = the first).
  int currentPage() const;
  void showPage(int page);
  QPageLayout::Orientation orientation() const;
  // How many pages were drawn on the screen since the window opened.
  int pagesDrawn() const;

  // Sends the pages to the printer as it is set (its page range, or all):
  // the work goes on after the call returns. False when a run is going on
  // already or the pages are still being counted.
  bool print();
  // Writes every page to a PDF file, the same way.
  bool saveAsPdf(const std::filesystem::path& file);
  // Whether a print or PDF run is going on.
  bool busy() const;
  // Waits (answering events) for the run going on; false with its reason
  // when it failed.
  bool waitUntilDone(std::string& error);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
 public:
  // Escape closes the window, except while its pages are being sent.
  void reject() override;

 private:

  // The print dialog, then the run; a printer that prints to a file asks
  // for the file instead (as saving a PDF does).
  void askAndPrint();
  void askAndSave();
  bool startRun(std::size_t pageTotal, const std::string& what,
                std::function<bool(const PaintProgress&, std::string&)> work);
  void runEnded();
  void showCurrentPage(int page);
  void setBusy(bool busy);
  // The page count beside the page number, and the numbers it takes.
  void showPageTotal();

  std::shared_ptr<QPrinter> printer_;
  std::shared_ptr<const PageSource> pages_;
  std::string title_;
  PageView* view_ = nullptr;
  QLineEdit* pageNumber_ = nullptr;
  QLabel* zoomShown_ = nullptr;
  QLabel* ofPages_ = nullptr;
  QIntValidator* pageRange_ = nullptr;
  std::vector<QAction*> runActions_;

  struct Run;
  std::shared_ptr<Run> run_;
  std::string lastRunError_;
};

}  // namespace qv::print
