#include "print/remittance_sheets.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/blocks_in_order.h"
#include "base/progress_meter.h"
#include "listings/remits/remit_detail.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/page_recorder.h"
#include "print/print_run.h"
#include "remits/remit_fields.h"
#include "remits/remit_scan.h"
#include "x12/segment_access.h"

namespace qv::print {

namespace {

constexpr double kPageTopRow = 2;
// Claims counted per block, and the threads counting them.
constexpr int kClaimsPerBlock = 512;
constexpr unsigned kCountThreads = 8;
// From this many claims the count shows the meter.
constexpr std::size_t kClaimsWithMeter = 2000;

bool upright(RemittanceSheetKind kind) { return kind == RemittanceSheetKind::RemittanceData; }

WorkRunner& printWorkRunner() {
  static WorkRunner runner;
  return runner;
}

// What every page of a run shares.
struct SheetStyle {
  double dotsPerInchX = 0;
  double dotsPerInchY = 0;
  PrintGrid grid;
  std::string title;
  bool withHeader = false;
  double lastRow = 0;
  std::tm printedAt{};
  // The lines a page holds below its header.
  std::size_t linesPerPage = 1;
};

SheetStyle styleOf(const RemittanceSheets& sheets, double dotsPerInchX, double dotsPerInchY) {
  SheetStyle style;
  style.dotsPerInchX = dotsPerInchX;
  style.dotsPerInchY = dotsPerInchY;
  const PageOrientation orientation = upright(sheets.kind) ? PageOrientation::Portrait : PageOrientation::Landscape;
  style.grid = printGrid(dotsPerInchX, dotsPerInchY, orientation);
  style.grid.font.bold = true;
  style.title = remittanceSheetTitle(sheets.kind);
  style.withHeader = upright(sheets.kind);
  // The data sheet ends its pages where the upright line report does, so
  // "Continued." and the end line at row 59 stand clear of the lines.
  style.lastRow = lastBodyRow(orientation);
  style.printedAt = printTimeOf(sheets.printedAt);
  // The lines of a page, counted on a page begun as every page is.
  PageRecorder probe(dotsPerInchX, dotsPerInchY);
  probe.beginPage(style.grid);
  std::size_t lines = 0;
  for (double row = printPageHeader(probe, style.grid, kPageTopRow, 1, style.title, style.printedAt, style.withHeader);
       row <= style.lastRow; row += 1)
    ++lines;
  style.linesPerPage = std::max<std::size_t>(lines, 1);
  return style;
}

// The pages of a claim of n lines: a page ends after its last line fits,
// and the end line follows on the page after a full one.
std::size_t claimPageCount(const SheetStyle& style, std::size_t lines) { return 1 + lines / style.linesPerPage; }

// Draws the pages of one claim on the sink; returns how many.
int drawClaimPages(PageSink& sink, const SheetStyle& style, const listings::DetailLines& lines) {
  int page = 1;
  auto beginPage = [&] {
    sink.beginPage(style.grid);
    return printPageHeader(sink, style.grid, kPageTopRow, page, style.title, style.printedAt, style.withHeader);
  };
  double row = beginPage();
  for (const std::string& line : lines) {
    sink.text(row, 2, style.grid.font, line);
    row += 1;
    if (row > style.lastRow) {
      sink.text(59, 60, style.grid.font, kContinuedText);
      sink.endPage();
      ++page;
      row = beginPage();
    }
  }
  sink.text(59, 36, style.grid.font, "End of " + style.title + ".");
  sink.endPage();
  return page;
}

// The sets of the file, found once for every claim of the run; asked
// from several threads.
class SharedSets {
 public:
  explicit SharedSets(const SegmentTable& table) : sets_(table) {}
  remits::RemitSetRows of(const remits::RemitClaim& claim) const {
    const std::lock_guard lock(mutex_);
    return sets_.of(claim);
  }

 private:
  remits::RemitSets sets_;
  mutable std::mutex mutex_;
};

// Reads the claims' lines on one thread: a set's header values are kept
// between its claims.
class ClaimReader {
 public:
  ClaimReader(const RemittanceSheets& sheets, const SharedSets& sets, ClaimNumbering numbering)
      : sheets_(sheets), sets_(sets), numbering_(numbering) {}
  listings::DetailLines lines(std::size_t claim) {
    const remits::RemitClaim remit{*sheets_.table, sheets_.claimStarts, numbering_, static_cast<int>(claim)};
    const remits::RemitSetRows set = sets_.of(remit);
    if (upright(sheets_.kind))
      return listings::remittanceDetailLines(remit, listings::RemitDetailView::Claim, set, header_);
    return listings::explanationOfBenefitsLines(remit, set);
  }

  // The number of lines(claim), without making the set's provider
  // adjustment lines for every claim: the data sheet repeats them under
  // each claim of the set (a set of hundreds of PLBs makes most of every
  // claim's pages), so they are counted once for each set met in a row.
  std::size_t lineCount(std::size_t claim) {
    const remits::RemitClaim remit{*sheets_.table, sheets_.claimStarts, numbering_, static_cast<int>(claim)};
    const remits::RemitSetRows set = sets_.of(remit);
    if (!upright(sheets_.kind)) return listings::explanationOfBenefitsLines(remit, set).size();
    if (!sameSet(set)) {
      counted_ = set;
      // The block's lines, each written and ended, and its closing empty
      // line; the claim view adds the written ones after the payment.
      const std::size_t block = listings::setAdjustmentLines(remit, set).size();
      adjustmentLines_ = block > 0 ? block - 1 : 0;
    }
    return listings::remittanceDetailLines(remit, listings::RemitDetailView::ClaimWithoutSetAdjustments, set, header_)
               .size() +
           adjustmentLines_;
  }

 private:
  bool sameSet(const remits::RemitSetRows& set) const {
    return counted_ && counted_->ownRows == set.ownRows && counted_->rows.first == set.rows.first &&
           counted_->rows.end == set.rows.end;
  }

  const RemittanceSheets& sheets_;
  const SharedSets& sets_;
  ClaimNumbering numbering_;
  listings::SetHeaderValues header_;
  std::optional<remits::RemitSetRows> counted_;
  std::size_t adjustmentLines_ = 0;
};

// The sheets' pages, a claim's pages drawn when one of them is asked for.
// Only the first page of every claim is kept (its number). Counted in
// place (count) or on a thread of its own (countInBackground): the pages
// of the claims counted so far can then be shown while the rest are
// counted.
class SheetPages : public PageSource {
 public:
  SheetPages(const RemittanceSheets& sheets, SheetStyle style)
      : sheets_(sheets),
        style_(std::move(style)),
        numbering_(remits::numberingOfIndex(*sheets_.table, sheets_.claimStarts)),
        sets_(*sheets_.table),
        claims_(remittanceSheetClaimCount(*sheets_.table)),
        firstPages_(claims_ + 1, 0) {}
  SheetPages(const SheetPages&) = delete;
  SheetPages& operator=(const SheetPages&) = delete;
  // Pages dropped while still being counted stop the count.
  ~SheetPages() override { stopCounting(); }

  // Counts every claim's pages; false when progress stopped it.
  bool count(const SheetProgress& progress) {
    bool going = true;
    const std::size_t threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kCountThreads);
    // Each block slot has its reader and its page counts.
    std::vector<std::unique_ptr<ClaimReader>> readers(blockSlots(threads));
    for (auto& reader : readers) reader = std::make_unique<ClaimReader>(sheets_, sets_, numbering_);
    // A cache line a slot: counting threads append to neighbouring slots at once.
    struct alignas(64) SlotCounts {
      std::vector<std::uint32_t> counts;
    };
    std::vector<SlotCounts> slotCounts(blockSlots(threads));
    try {
      runBlocksInOrder(
          1, claims_, kClaimsPerBlock, threads,
          [&](std::size_t slot, std::size_t from, std::size_t to) {
            std::vector<std::uint32_t>& counts = slotCounts[slot].counts;
            counts.clear();
            for (std::size_t claim = from; claim <= to; ++claim)
              counts.push_back(static_cast<std::uint32_t>(claimPageCount(style_, readers[slot]->lineCount(claim))));
          },
          [&](std::size_t slot, std::size_t from, std::size_t to) {
            // The blocks come in order: claim `from` follows the last one
            // published, and readers see only published firsts.
            std::size_t claim = from;
            for (std::uint32_t pages : slotCounts[slot].counts) {
              firstPages_[claim] = firstPages_[claim - 1] + pages;
              ++claim;
            }
            counted_.store(to, std::memory_order_release);
            if (from == 1) announceProgress();
            if (stop_ || (progress && !progress(static_cast<double>(to) / static_cast<double>(claims_))))
              throw Stopped{};
          });
    } catch (const Stopped&) {
      going = false;
    }
    return going;
  }

  // Counts on a thread of its own; the first block's pages are counted
  // when this returns (or the count has ended).
  void countInBackground() {
    counting_ = true;
    counter_ = std::thread([this] {
      try {
        count({});
      } catch (...) {
        // A claim that cannot be read ends the count: the pages counted
        // so far stay shown.
      }
      counting_.store(false, std::memory_order_release);
      announceProgress();
    });
    std::unique_lock<std::mutex> lock(progressMutex_);
    progressMade_.wait(lock, [this] {
      return !counting_.load(std::memory_order_acquire) || counted_.load(std::memory_order_acquire) != 0;
    });
  }

  std::size_t pageCount() const override { return firstPages_[counted_.load(std::memory_order_acquire)]; }
  bool counting() const override { return counting_.load(std::memory_order_acquire); }
  void stopCounting() const override {
    stop_ = true;
    if (counter_.joinable()) counter_.join();
  }
  PageOrientation orientation(std::size_t) const override { return style_.grid.orientation; }
  RecordedPage page(std::size_t page) const override {
    const auto end = firstPages_.begin() + static_cast<std::ptrdiff_t>(counted_.load(std::memory_order_acquire) + 1);
    const auto after = std::upper_bound(firstPages_.begin(), end, page);
    const auto claim = static_cast<std::size_t>(after - firstPages_.begin());
    ClaimReader reader(sheets_, sets_, numbering_);
    PageRecorder recorder(style_.dotsPerInchX, style_.dotsPerInchY);
    drawClaimPages(recorder, style_, reader.lines(claim));
    return recorder.pages()[page - firstPages_[claim - 1]];
  }

 private:
  struct Stopped {};

  // Wakes countInBackground when the first block is published or the count
  // ends. The lock orders the change before the waiter's look at it.
  void announceProgress() {
    { const std::lock_guard<std::mutex> lock(progressMutex_); }
    progressMade_.notify_all();
  }

  RemittanceSheets sheets_;
  SheetStyle style_;
  ClaimNumbering numbering_;
  SharedSets sets_;
  std::size_t claims_ = 0;
  // The first page of claim k + 1 (0-based) at k; the claims counted so
  // far end at counted_, whose entry is their page count.
  std::vector<std::size_t> firstPages_;
  std::atomic<std::size_t> counted_{0};
  std::atomic<bool> counting_{false};
  // Stopping is asked through the shared, read-only pages.
  mutable std::atomic<bool> stop_{false};
  mutable std::thread counter_;
  std::mutex progressMutex_;
  std::condition_variable progressMade_;
};

}  // namespace

std::string remittanceSheetTitle(RemittanceSheetKind kind) {
  return upright(kind) ? "Remittance Data Sheet" : "EOB";
}

std::size_t remittanceSheetClaimCount(const SegmentTable& table) {
  const std::size_t subscribers = countRows(table, RowKind::SubscriberHl);
  return subscribers > 0 ? subscribers : listings::countRowsWithId(table, 1, "CLP");
}

void setPrintWorkRunner(WorkRunner runner) { printWorkRunner() = std::move(runner); }

std::shared_ptr<const PageSource> remittanceSheetPages(const RemittanceSheets& sheets, double dotsPerInchX,
                                                       double dotsPerInchY, const SheetProgress& progress) {
  auto pages = std::make_shared<SheetPages>(sheets, styleOf(sheets, dotsPerInchX, dotsPerInchY));
  if (!pages->count(progress)) return nullptr;
  return pages;
}

int writeRemittanceSheetPages(PageSink& sink, const RemittanceSheets& sheets, const SheetProgress& progress) {
  const std::string title = remittanceSheetTitle(sheets.kind);
  sink.beginDocument("Preview " + title + ".");
  std::shared_ptr<const PageSource> pages =
      remittanceSheetPages(sheets, sink.dotsPerInchX(), sink.dotsPerInchY(), progress);
  if (!pages) {
    sink.discard();
    return 0;
  }
  std::string error;
  if (!sink.endDocumentWith(pages, error)) ui().alert("Printing " + title + " failed: " + error + ".");
  return static_cast<int>(pages->pageCount());
}

bool printRemittanceSheets(const RemittanceSheets& sheets) {
  if (!sheets.table) return false;
  const std::size_t claims = remittanceSheetClaimCount(*sheets.table);
  if (claims == 0) return false;
  const std::string title = remittanceSheetTitle(sheets.kind);
  std::unique_ptr<PageSink> printer = openPrinterFor(title);
  if (!printer) return false;
  const std::string text = "Printing " + title + " ....";
  announcePrinting(text, text);
  // The preview opens on the first claims' pages at once and takes in the
  // others as they are counted; closing it stops the count.
  if (claims >= kClaimsWithMeter && printer->readsPagesWhileCounted()) {
    auto pages = std::make_shared<SheetPages>(sheets, styleOf(sheets, printer->dotsPerInchX(), printer->dotsPerInchY()));
    pages->countInBackground();
    printer->beginDocument("Preview " + title + ".");
    std::string error;
    if (!printer->endDocumentWith(pages, error)) ui().alert("Printing " + title + " failed: " + error + ".");
    return true;
  }
  // A file of many claims has its pages counted off the screens' thread,
  // the meter following and its Cancel stopping the run.
  if (claims < kClaimsWithMeter) {
    writeRemittanceSheetPages(*printer, sheets);
    return true;
  }
  const ProgressMeter meter = openProgressMeter(0, text, "Please Wait..");
  const std::function<bool()> cancelled = ui().offerMeterCancel(progressMeterState().lastOpened);
  std::shared_ptr<const PageSource> pages;
  const double dotsPerInchX = printer->dotsPerInchX(), dotsPerInchY = printer->dotsPerInchY();
  doWork(printWorkRunner(), [&] {
    int shown = -1;
    pages = remittanceSheetPages(sheets, dotsPerInchX, dotsPerInchY, [&](double fraction) {
      if (cancelled && cancelled()) return false;
      const int percent = static_cast<int>(fraction * 100);
      if (percent != shown) setProgressMeter(shown = percent);
      return true;
    });
  });
  closeProgressMeter(meter);
  printer->beginDocument("Preview " + title + ".");
  if (!pages) {
    printer->discard();
    return true;
  }
  std::string error;
  if (!printer->endDocumentWith(pages, error)) ui().alert("Printing " + title + " failed: " + error + ".");
  return true;
}

}  // namespace qv::print
