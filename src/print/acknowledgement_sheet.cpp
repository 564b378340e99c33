/*
 * Turns an X12 997 or 999 acknowledgement's segment table into a printed sheet.
 * acknowledgementSheetItems first walks the table once and builds every item line and the
 * segment-error total. writeAcknowledgementSheetPages then starts each page with
 * printAcknowledgementHeaderBlock, which draws the interchange, group and set answers with the
 * same total, and fills the body with the item lines. printAcknowledgementSheet checks that the
 * table and file are present, opens the printer and runs the page writer. The print time is
 * resolved once, so every page shows the same stamp.
 */
#include "print/acknowledgement_sheet.h"

#include <memory>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "listings/acks/ack_view.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/print_run.h"

namespace qv::print {

namespace {

// Body lines start at kPageTopRow + kHeaderLines + 3, which is 2 + 12 + 3 = row 17.
constexpr double kPageTopRow = 2;
constexpr int kHeaderLines = 12;   // the line counter after the header block
// The counter starts at 12 and goes up by one for each line, so the page breaks when it reaches
// 41. That gives 29 item lines a page, on rows 17 to 45.
constexpr int kLastLineCount = 40; // past it the page is full (29 item lines)
constexpr const char* kSheetTitle = "ANSI X12 997 Acknowledgement Data Sheet";

// The error_code overload makes an unreadable path count as absent instead of throwing, and an
// empty path is never looked up.
bool fileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::exists(file, ec);
}

using listings::AckItemValue;
using listings::AckSetValue;

// A segment item (AK3/IK3) opens a numbered error, and the element items (AK4/IK4) that follow are
// printed under it.
bool isSegmentItem(const std::string& kind) { return kind == "AK3" || kind == "IK3"; }
bool isElementItem(const std::string& kind) { return kind == "AK4" || kind == "IK4"; }

}  // namespace

// Only segment items raise errorCount, and the count also numbers them ("1)", "2)"). Each segment
// item gives two lines, each element item four (the last one blank), and any other kind one blank
// line. For example, one AK3 followed by two AK4 gives 2 + 4 + 4 = 10 lines with errorCount 1.
AcknowledgementItems acknowledgementSheetItems(const SegmentTable& table) {
  AcknowledgementItems items;
  // The rows of every item found in one pass; each value is then read
  // from its row.
  const std::vector<listings::AckItemRows> rows = listings::acknowledgementItemRows(table);
  const std::size_t n = rows.size();
  // With no items, a single empty line still gives the page loop one row, so the sheet prints its
  // header and end text.
  if (n == 0) {
    items.lines.emplace_back();
    return items;
  }
  // The index is 1-based and reads row i - 1.
  auto value = [&table, &rows](std::size_t i, AckItemValue what) {
    return listings::acknowledgementItemValue(table, rows[i - 1], what);
  };
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string kind = value(i, AckItemValue::SegmentKind);
    if (isSegmentItem(kind)) {
      ++items.errorCount;
      items.lines.push_back(std::to_string(items.errorCount) + ") In Segment " + value(i, AckItemValue::SegmentPosition) +
                            ", Loop " + value(i, AckItemValue::LoopId) + ", the " + value(i, AckItemValue::SegmentId));
      items.lines.push_back("   " + value(i, AckItemValue::SegmentErrorText) + ".");
    } else if (isElementItem(kind)) {
      items.lines.push_back("   - Within this segment, element " + value(i, AckItemValue::ElementPosition));
      items.lines.push_back("     which is element " + value(i, AckItemValue::ElementReference) + " of the transaction,");
      items.lines.push_back("     has " + value(i, AckItemValue::ElementErrorText) + ".");
      items.lines.emplace_back();
    } else {
      items.lines.emplace_back();
    }
  }
  return items;
}

// Draws the fixed block on rows 1 to 12 at column 2, and the page number, time and date at
// headerOffset + 1 to 3 in column 52. It always returns kHeaderLines, whatever the table holds.
int printAcknowledgementHeaderBlock(PageSink& sink, const PrintGrid& grid, int page, const SegmentTable& table,
                                    std::size_t errorCount, const std::tm& printedAt) {
  auto set = [&table](AckSetValue what) { return listings::acknowledgementSetValue(table, what); };
  const PrintFont& font = grid.font;
  sink.text(1, 2, font, kSheetTitle);
  sink.text(3, 2, font, "Total Error Count = " + std::to_string(errorCount));
  sink.text(5, 2, font, "Interchange Acknowledgment Control Number :  " + set(AckSetValue::InterchangeControlNumber));
  sink.text(6, 2, font,
            "Interchange Acknowledgement Date-Time :  " + set(AckSetValue::InterchangeDate) + " " +
                set(AckSetValue::InterchangeTime));
  sink.text(7, 2, font, "Interchange Acknowledgement Code : " + set(AckSetValue::InterchangeCodeText));
  sink.text(8, 2, font, "Interchange Acknowledgement Note :  " + set(AckSetValue::InterchangeNoteText));
  sink.text(9, 2, font, "Group Control Number :  " + set(AckSetValue::GroupControlNumber));
  sink.text(10, 2, font, "Transaction Set Control Number :  " + set(AckSetValue::SetControlNumber));
  sink.text(11, 2, font, "Transaction Set Acknowledgement Code :  " + set(AckSetValue::ResponseText));
  sink.text(12, 2, font, "Transaction Set Error Code :  " + set(AckSetValue::SetErrorText));
  const double t = grid.headerOffset;
  sink.text(t + 1, 52, font, "      Page :" + pageNumberText(page));
  sink.text(t + 2, 52, font, "Print Time : " + headerTime(printedAt));
  sink.text(t + 3, 52, font, "Print Date : " + headerDate(printedAt));
  return kHeaderLines;
}

// The items are built before any page, so each page's header carries the total error count and not
// a running one.
int writeAcknowledgementSheetPages(PageSink& sink, const AcknowledgementSheet& sheet) {
  const std::tm printedAt = printTimeOf(sheet.printedAt);
  const PrintGrid grid = printGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), PageOrientation::Portrait);
  const AcknowledgementItems items = acknowledgementSheetItems(*sheet.table);

  sink.beginDocument("Preview X12 997 Data Sheet.");
  int page = 1;
  // The lambda captures page by reference, so each new header shows the page number just
  // incremented.
  auto beginPage = [&]() -> std::pair<double, int> {
    sink.beginPage(grid);
    const int counter = printAcknowledgementHeaderBlock(sink, grid, page, *sheet.table, items.errorCount, printedAt);
    return {kPageTopRow + counter + 3, counter};
  };
  auto [row, counter] = beginPage();
  for (const std::string& line : items.lines) {
    sink.text(row, 2, grid.font, line);
    row += 1;
    ++counter;
    // When the break falls on the last line, a further page still begins with its header and then
    // receives the end text.
    if (counter > kLastLineCount) {
      sink.text(59, 60, grid.font, kContinuedText);
      sink.endPage();
      ++page;
      std::tie(row, counter) = beginPage();
    }
  }
  sink.text(59, 36, grid.font, "End of 997 Acknowledgement Data Sheet.");
  sink.endPage();
  std::string error;
  // A failed endDocument only raises an alert; the page count is returned either way.
  if (!sink.endDocument(error)) ui().alert("Printing X12 997 Data Sheet failed: " + error + ".");
  return page;
}

void printAcknowledgementSheet(const AcknowledgementSheet& sheet) {
  // A file gone since the viewer opened prints nothing.
  if (!sheet.table || !fileExists(sheet.file)) return;
  // When openPrinterFor gives no sink, nothing is announced or printed.
  std::unique_ptr<PageSink> printer = openPrinterFor("X12 997 Data Sheet");
  if (!printer) return;
  announcePrinting("Print X12 997 Data Sheet ....", "Printing X12 997 Data Sheet ....");
  writeAcknowledgementSheetPages(*printer, sheet);
}

}  // namespace qv::print
