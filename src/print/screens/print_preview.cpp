#include "print/screens/print_preview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <list>
#include <thread>

#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "print/screens/print_sinks.h"

namespace qv::print {

namespace {

// Screen pixels around and between the pages.
constexpr int kGap = 12;
// The largest value the vertical scroll bar takes.
constexpr std::int64_t kBarRange = std::int64_t{1} << 30;
// Pages drawn for the screen kept for the next paint.
constexpr std::size_t kKeptPages = 12;
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 8.0;
// How often pages still being counted are taken in (ms).
constexpr int kCountedPagesPoll = 150;

// Qt's own icons of its print preview, when its library carries them.
QIcon previewIcon(const char* name) {
  const QString file = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png").arg(name);
  return QFile::exists(file) ? QIcon(file) : QIcon();
}

}  // namespace

// The pages one under the other on a grey ground; only those in view are
// drawn, each once for its size and kept for a while.
class PageView : public QAbstractScrollArea {
 public:
  enum class Fit { None, Width, Page };

  explicit PageView(std::shared_ptr<const PageSource> pages, QWidget* parent)
      : QAbstractScrollArea(parent), pages_(std::move(pages)), metrics_(printResolutionImage()), painter_(&metrics_) {
    setObjectName(QStringLiteral("Pages"));
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
  }

  std::function<void()> changed;

  // The pages placed (of pages still being counted: those counted when
  // last placed).
  int pageCount() const { return static_cast<int>(laidOut_); }
  int pagesDrawn() const { return drawn_; }
  double zoom() const { return zoom_; }
  Fit fit() const { return fit_; }

  void setFit(Fit fit) {
    fit_ = fit;
    layOut();
  }
  void setZoom(double zoom) {
    fit_ = Fit::None;
    applyZoom(zoom);
  }

  // The page (0-based) standing across the middle of the view.
  int currentPage() const {
    if (pages_->empty()) return 0;
    const std::size_t met = pagesFrom(scrollTop() + viewport()->height() / 2);
    return static_cast<int>(std::max<std::size_t>(met, 1) - 1);
  }

  void showPage(int page) {
    if (pages_->empty()) return;
    page = std::clamp(page, 0, pageCount() - 1);
    setScrollTop(topOf(static_cast<std::size_t>(page)) - kGap);
    viewport()->update();
    if (changed) changed();
  }

  void layOut() {
    // Pages still being counted: those counted now are placed.
    const std::size_t count = pages_->pageCount();
    // The page at the top of the view stays there, as far into it as it was.
    std::size_t anchor = 0;
    double into = 0;
    if (laidOut_ > 0) {
      const std::int64_t top = scrollTop() + kGap;
      anchor = std::min(std::max<std::size_t>(pagesFrom(top), 1) - 1, laidOut_ - 1);
      into = static_cast<double>(top - topOf(anchor)) / std::max(1, pixelSize(anchor).height());
    }
    if (fit_ != Fit::None) applyFit();
    // Pages of one size (every page of most documents) are placed by
    // their number; only a document that mixes sizes keeps each page's
    // top. Millions of pages reach past what an int holds.
    tops_.clear();
    std::int64_t y = kGap;
    widest_ = 0;
    const QSize first = count == 0 ? QSize() : pixelSize(0);
    stride_ = first.height() + kGap;
    for (std::size_t i = 0; i < count; ++i) {
      const QSize size = pixelSize(i);
      if (size != first && tops_.empty()) {
        tops_.reserve(count);
        for (std::size_t before = 0; before < i; ++before) tops_.push_back(kGap + static_cast<std::int64_t>(before) * stride_);
      }
      if (!tops_.empty() || size != first) tops_.push_back(y);
      y += size.height() + kGap;
      widest_ = std::max(widest_, size.width());
    }
    laidOut_ = count;
    height_ = y;
    kept_.clear();
    updateBars();
    if (count > 0)
      setScrollTop(topOf(anchor) - kGap + std::llround(into * pixelSize(anchor).height()));
    viewport()->update();
    if (changed) changed();
  }

  // Places the pages counted since the last placing below the others; the
  // view stays where it is. Pages of another size are placed anew with
  // the others.
  void takeInCountedPages() {
    const std::size_t count = pages_->pageCount();
    if (count <= laidOut_) return;
    if (laidOut_ == 0 || !tops_.empty()) {
      layOut();
      return;
    }
    const QSize first = pixelSize(0);
    std::int64_t y = height_;
    for (std::size_t i = laidOut_; i < count; ++i) {
      if (pixelSize(i) != first) {
        layOut();
        return;
      }
      y += first.height() + kGap;
    }
    laidOut_ = count;
    height_ = y;
    updateBars();
    viewport()->update();
    if (changed) changed();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter screen(viewport());
    screen.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (pages_->empty()) return;
    const std::int64_t top = scrollTop();
    const std::int64_t bottom = top + viewport()->height();
    const int left = pageLeftOffset() - horizontalScrollBar()->value();
    for (std::size_t i = std::max<std::size_t>(pagesFrom(top), 1) - 1; i < laidOut_ && topOf(i) < bottom; ++i) {
      const QSize size = pixelSize(i);
      if (topOf(i) + size.height() < top) continue;
      const int x = left + (widest_ - size.width()) / 2;
      const QRect place(x, static_cast<int>(topOf(i) - top), size.width(), size.height());
      screen.fillRect(place.translated(3, 3), palette().color(QPalette::Shadow));
      screen.drawImage(place.topLeft(), drawn(i));
    }
  }

  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    if (fit_ != Fit::None)
      layOut();
    else
      updateBars();
  }

  void scrollContentsBy(int, int) override {
    viewport()->update();
    if (changed) changed();
  }

  void wheelEvent(QWheelEvent* event) override {
    if (event->modifiers() & Qt::ControlModifier) {
      setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
      event->accept();
      return;
    }
    QAbstractScrollArea::wheelEvent(event);
  }

 private:
  // Screen pixels an inch at zoom 1: the screen's own.
  double screenDotsPerInch() const { return std::max(1, logicalDpiX()); }

  QSize pixelSize(std::size_t page) const {
    const PageOrientation orientation = pages_->orientation(page);
    const double inch = screenDotsPerInch() * zoom_;
    return {static_cast<int>(std::lround(paperWidthInches(orientation) * inch)),
            static_cast<int>(std::lround(paperHeightInches(orientation) * inch))};
  }

  int pageLeftOffset() const { return std::max(kGap, (viewport()->width() - widest_) / 2); }

  void applyZoom(double zoom) {
    zoom_ = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    layOut();
  }

  void applyFit() {
    if (pages_->empty()) return;
    double widestInches = 0;
    double tallestInches = 0;
    for (std::size_t page = 0; page < pages_->pageCount(); ++page) {
      widestInches = std::max(widestInches, paperWidthInches(pages_->orientation(page)));
      tallestInches = std::max(tallestInches, paperHeightInches(pages_->orientation(page)));
    }
    // Room for the vertical bar, which a long document always shows.
    const double width = viewport()->width() - 2 * kGap - (verticalScrollBar()->isVisible() ? 0 : 16);
    double zoom = width / (widestInches * screenDotsPerInch());
    if (fit_ == Fit::Page) zoom = std::min(zoom, (viewport()->height() - 2 * kGap) / (tallestInches * screenDotsPerInch()));
    zoom_ = std::clamp(zoom, kSmallestZoom, kLargestZoom);
  }

  // The top of page i (0-based) in the whole column of pages.
  std::int64_t topOf(std::size_t page) const {
    return tops_.empty() ? kGap + static_cast<std::int64_t>(page) * stride_ : tops_[page];
  }
  // How many pages begin at or above y.
  std::size_t pagesFrom(std::int64_t y) const {
    if (!tops_.empty()) return static_cast<std::size_t>(std::upper_bound(tops_.begin(), tops_.end(), y) - tops_.begin());
    if (y < kGap || stride_ <= 0) return 0;
    return std::min(laidOut_, static_cast<std::size_t>((y - kGap) / stride_) + 1);
  }

  // The scroll bar counts in steps of unit_ pixels when the pages are
  // taller than its range.
  std::int64_t scrollTop() const { return static_cast<std::int64_t>(verticalScrollBar()->value()) * unit_; }
  void setScrollTop(std::int64_t top) {
    verticalScrollBar()->setValue(static_cast<int>(std::clamp<std::int64_t>(top / unit_, 0, kBarRange)));
  }

  void updateBars() {
    const std::int64_t beyond = std::max<std::int64_t>(0, height_ - viewport()->height());
    unit_ = beyond / kBarRange + 1;
    const int view = viewport()->height();
    verticalScrollBar()->setRange(0, static_cast<int>(beyond / unit_));
    verticalScrollBar()->setPageStep(std::max<int>(1, static_cast<int>(view / unit_)));
    verticalScrollBar()->setSingleStep(std::max<int>(1, static_cast<int>(view / 20 / unit_)));
    horizontalScrollBar()->setRange(0, std::max(0, widest_ + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
  }

  // The page drawn at the present size, from the kept ones when it is there.
  const QImage& drawn(std::size_t page) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->first == page) {
        kept_.splice(kept_.begin(), kept_, it);
        return kept_.front().second;
      }
    const QSize size = pixelSize(page);
    const double ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
      QPainter paper(&image);
      paper.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
      const double scale = screenDotsPerInch() * zoom_ / kPrintResolution;
      paper.scale(scale, scale);
      painter_.paint(paper, pages_->page(page), kPrintResolution);
    }
    ++drawn_;
    kept_.emplace_front(page, std::move(image));
    if (kept_.size() > kKeptPages) kept_.pop_back();
    return kept_.front().second;
  }

  // Texts are sized on an image of the print resolution, not on the
  // printer, which a print run may be painting on from its worker.
  static QImage printResolutionImage() {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(kPrintResolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }

  std::shared_ptr<const PageSource> pages_;
  QImage metrics_;
  PagePainter painter_;
  Fit fit_ = Fit::Width;
  double zoom_ = 1.0;
  std::vector<std::int64_t> tops_;  // empty when every page has one size
  std::int64_t stride_ = 0;          // a page's height and the gap, then
  std::size_t laidOut_ = 0;          // the pages placed
  std::int64_t unit_ = 1;            // pixels a scroll bar step
  int widest_ = 0;
  std::int64_t height_ = 0;
  std::list<std::pair<std::size_t, QImage>> kept_;
  int drawn_ = 0;
};

// A print or PDF run on its worker thread. The worker writes done as it
// goes and error and ok before finished; the window reads them.
struct PrintPreview::Run {
  std::thread worker;
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  bool ok = false;
  std::string error;
  std::size_t total = 0;
  std::string what;
  MeterId meter = 0;
  // The meter's Cancel (closing the meter presses it too): the worker stops
  // after the page in hand.
  std::function<bool()> cancelled;
  QTimer* timer = nullptr;

  void join() {
    if (worker.joinable()) worker.join();
  }
};

PrintPreview::PrintPreview(std::shared_ptr<QPrinter> printer, std::shared_ptr<const PageSource> pages,
                           const std::string& title, QWidget* parent)
    : QDialog(parent), printer_(std::move(printer)), pages_(std::move(pages)), title_(title) {
  setObjectName(QStringLiteral("PrintPreview"));
  setWindowTitle(kit::toQt(title));
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("PreviewTools"));
  layout->addWidget(bar);
  view_ = new PageView(pages_, this);
  layout->addWidget(view_, 1);

  auto add = [&](const char* icon, const QString& text, auto slot) {
    QAction* action = bar->addAction(previewIcon(icon), text);
    action->setObjectName(text);
    QObject::connect(action, &QAction::triggered, this, slot);
    return action;
  };
  QAction* fitWidth = add("fit-width", QStringLiteral("Fit width"), [this] { view_->setFit(PageView::Fit::Width); });
  QAction* fitPage = add("fit-page", QStringLiteral("Fit page"), [this] { view_->setFit(PageView::Fit::Page); });
  fitWidth->setCheckable(true);
  fitPage->setCheckable(true);
  add("zoom-out", QStringLiteral("Zoom out"), [this] { view_->setZoom(view_->zoom() / 1.25); });
  zoomShown_ = new QLabel(this);
  zoomShown_->setObjectName(QStringLiteral("Zoom"));
  zoomShown_->setMinimumWidth(zoomShown_->fontMetrics().horizontalAdvance(QStringLiteral(" 000% ")));
  zoomShown_->setAlignment(Qt::AlignCenter);
  bar->addWidget(zoomShown_);
  add("zoom-in", QStringLiteral("Zoom in"), [this] { view_->setZoom(view_->zoom() * 1.25); });
  bar->addSeparator();
  add("go-first", QStringLiteral("First page"), [this] { showPage(1); });
  add("go-previous", QStringLiteral("Previous page"), [this] { showPage(currentPage() - 1); });
  pageNumber_ = new QLineEdit(this);
  pageNumber_->setObjectName(QStringLiteral("Page"));
  pageNumber_->setAlignment(Qt::AlignRight);
  pageRange_ = new QIntValidator(1, 1, pageNumber_);
  pageNumber_->setValidator(pageRange_);
  bar->addWidget(pageNumber_);
  ofPages_ = new QLabel(this);
  ofPages_->setObjectName(QStringLiteral("Pages"));
  bar->addWidget(ofPages_);
  QObject::connect(pageNumber_, &QLineEdit::editingFinished, this, [this] { showPage(pageNumber_->text().toInt()); });
  add("go-next", QStringLiteral("Next page"), [this] { showPage(currentPage() + 1); });
  add("go-last", QStringLiteral("Last page"), [this] { showPage(pageCount()); });
  bar->addSeparator();
  runActions_.push_back(add("print", QStringLiteral("Print"), [this] { askAndPrint(); }));
  runActions_.push_back(bar->addAction(QStringLiteral("Save as PDF")));
  runActions_.back()->setObjectName(QStringLiteral("Save as PDF"));
  QObject::connect(runActions_.back(), &QAction::triggered, this, [this] { askAndSave(); });

  view_->changed = [this, fitWidth, fitPage] {
    fitWidth->setChecked(view_->fit() == PageView::Fit::Width);
    fitPage->setChecked(view_->fit() == PageView::Fit::Page);
    zoomShown_->setText(QStringLiteral("%1%").arg(std::lround(view_->zoom() * 100)));
    if (!pageNumber_->hasFocus()) pageNumber_->setText(QString::number(currentPage()));
  };
  view_->layOut();
  showPageTotal();
  view_->setFocus();
  // Pages still being counted are taken in as they come; printing and
  // saving wait for the whole count.
  if (pages_->counting()) {
    setBusy(true);
    auto* counted = new QTimer(this);
    QObject::connect(counted, &QTimer::timeout, this, [this, counted] {
      // Whether the count is over is asked first: the pages read after it
      // are then all of them.
      const bool still = pages_->counting();
      view_->takeInCountedPages();
      showPageTotal();
      if (still) return;
      counted->stop();
      counted->deleteLater();
      if (!run_) setBusy(false);
    });
    counted->start(kCountedPagesPoll);
  }
  // A run or a count still going when the program ends is stopped, not
  // cut off.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    pages_->stopCounting();
    if (!run_) return;
    run_->stop = true;
    run_->join();
  });
}

PrintPreview::~PrintPreview() {
  if (run_) {
    run_->stop = true;
    run_->join();
    ui().closeMeter(run_->meter);
  }
}

int PrintPreview::pageCount() const { return view_->pageCount(); }

void PrintPreview::showPageTotal() {
  const int total = pageCount();
  pageRange_->setRange(1, std::max(1, total));
  pageNumber_->setMaximumWidth(pageNumber_->fontMetrics().horizontalAdvance(QString::number(total) + "000"));
  ofPages_->setText(pages_->counting() ? QStringLiteral(" / %1 ... ").arg(total) : QStringLiteral(" / %1 ").arg(total));
}
int PrintPreview::currentPage() const { return pages_->empty() ? 0 : view_->currentPage() + 1; }
void PrintPreview::showPage(int page) { view_->showPage(page - 1); }
int PrintPreview::pagesDrawn() const { return view_->pagesDrawn(); }

QPageLayout::Orientation PrintPreview::orientation() const {
  if (pages_->empty()) return QPageLayout::Portrait;
  const PageOrientation shown = pages_->orientation(static_cast<std::size_t>(currentPage() - 1));
  return shown == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

bool PrintPreview::busy() const { return run_ != nullptr; }

bool PrintPreview::print() {
  if (pages_->counting()) return false;
  PageSpan span{0, pages_->empty() ? 0 : pages_->pageCount() - 1};
  if (printer_->printRange() == QPrinter::PageRange && printer_->fromPage() > 0) {
    span.first = static_cast<std::size_t>(printer_->fromPage() - 1);
    span.last = static_cast<std::size_t>(std::max(printer_->fromPage(), printer_->toPage()) - 1);
  } else if (printer_->printRange() == QPrinter::CurrentPage && !pages_->empty()) {
    span.first = span.last = static_cast<std::size_t>(currentPage() - 1);
  }
  span.last = std::min(span.last, pages_->empty() ? 0 : pages_->pageCount() - 1);
  span.first = std::min(span.first, span.last);
  const std::size_t total = pages_->empty() ? 0 : span.last - span.first + 1;
  return startRun(total, "Printing", [printer = printer_, pages = pages_, span](const PaintProgress& progress,
                                                                                 std::string& error) {
    return paintPages(*printer, *pages, error, span, progress);
  });
}

bool PrintPreview::saveAsPdf(const std::filesystem::path& file) {
  if (pages_->counting()) return false;
  return startRun(pages_->pageCount(), "Saving", [file, pages = pages_, title = title_](const PaintProgress& progress,
                                                                                  std::string& error) {
    return writePdfFile(file, title, *pages, error, progress);
  });
}

bool PrintPreview::startRun(std::size_t pageTotal, const std::string& what,
                            std::function<bool(const PaintProgress&, std::string&)> work) {
  if (run_) return false;
  auto run = std::make_shared<Run>();
  run->total = pageTotal;
  run->what = what;
  run->meter = ui().openMeter(what, what + " " + title_, "Page 0 of " + std::to_string(pageTotal));
  run->cancelled = ui().offerMeterCancel(run->meter);
  run_ = run;
  setBusy(true);
  run->worker = std::thread([run, work = std::move(work)] {
    const PaintProgress progress = [run](std::size_t done) {
      run->done = done;
      if (run->cancelled()) run->stop = true;
      return !run->stop.load();
    };
    std::string error;
    const bool ok = work(progress, error);
    run->ok = ok;
    run->error = error;
    run->finished = true;
  });
  // The meter follows the worker from here; the window answers meanwhile.
  run->timer = new QTimer(this);
  QObject::connect(run->timer, &QTimer::timeout, this, [this] {
    if (!run_) return;
    const std::size_t done = run_->done;
    ui().setMeterValue(run_->meter, run_->total ? 100.0 * static_cast<double>(done) / static_cast<double>(run_->total) : 100.0);
    ui().setMeterStatus(run_->meter, "Page " + std::to_string(done) + " of " + std::to_string(run_->total));
    if (run_->finished) runEnded();
  });
  run->timer->start(50);
  return true;
}

void PrintPreview::runEnded() {
  std::shared_ptr<Run> run = std::move(run_);
  run->join();
  run->timer->stop();
  run->timer->deleteLater();
  ui().closeMeter(run->meter);
  setBusy(false);
  lastRunError_ = run->ok ? "" : run->error;
  if (!run->ok && !run->stop)
    ui().alert((run->what == "Printing" ? title_ + " could not be printed: " : title_ + " could not be saved: ") +
               run->error + ".");
}

bool PrintPreview::waitUntilDone(std::string& error) {
  while (run_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (run_ && run_->finished) runEnded();
  }
  error = lastRunError_;
  return error.empty();
}

void PrintPreview::setBusy(bool busy) {
  for (QAction* action : runActions_) action->setEnabled(!busy);
}

void PrintPreview::askAndPrint() {
  if (run_) return;
  if (printer_->outputFormat() != QPrinter::NativeFormat) {
    askAndSave();
    return;
  }
  QPrintDialog dialog(printer_.get(), this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setMinMax(1, std::max(1, pageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  if (printer_->outputFormat() != QPrinter::NativeFormat && !printer_->outputFileName().isEmpty()) {
    // "Print to File" in the dialog: the file it named, as a PDF.
    saveAsPdf(printer_->outputFileName().toStdString());
    return;
  }
  print();
}

void PrintPreview::askAndSave() {
  if (run_) return;
  std::string suggested = title_;
  std::replace_if(suggested.begin(), suggested.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '_');
  while (!suggested.empty() && (suggested.back() == '.' || suggested.back() == ' ')) suggested.pop_back();
  const std::string file = ui().pickSaveFile("Save as PDF", "", "*.pdf", suggested + ".pdf");
  if (file.empty()) return;
  saveAsPdf(file);
}

void PrintPreview::closeEvent(QCloseEvent* event) {
  // The pages are being printed: the window stays until they are sent.
  if (run_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void PrintPreview::reject() {
  if (run_) return;
  QDialog::reject();
}

void PrintPreview::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home:
      showPage(1);
      return;
    case Qt::Key_End:
      showPage(pageCount());
      return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
      // The page number box takes Enter; the window does not close on it.
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace qv::print
