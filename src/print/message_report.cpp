/*
 * Prints the 864 report on landscape paper while keeping the portrait grid's rows, columns and
 * font. Each message line goes on the next row from row 1, with 46 rows to a page, and the end
 * line goes on the last page. printMessageReport opens the default printer and shows the passing
 * notice before writeMessageReportPages draws and ends the document.
 */
#include "print/message_report.h"

#include <memory>
#include <string>

#include "listings/acks/ack_view.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/print_run.h"

namespace qv::print {

namespace {

// Paper turned across holds 51 rows of the upright grid: 46 message lines,
// the end line at row 47.
constexpr int kLinesPerPage = 46;
constexpr double kEndRow = 47;

}  // namespace

// The last page always exists. An empty table gives one page holding only the end line. With 46
// lines there is one page; with 47 the 47th line sits on row 1 of page 2, and 2 is returned.
int writeMessageReportPages(PageSink& sink, const MessageReport& report) {
  const std::tm printedAt = printTimeOf(report.printedAt);
  const PrintGrid grid = onPaper(printGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), PageOrientation::Portrait),
                                 PageOrientation::Landscape);
  const std::size_t count = listings::messageCount(*report.table);

  sink.beginDocument("Preview X12 864 Report");
  int page = 1;
  sink.beginPage(grid);
  int row = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    // The break is checked before a line is drawn, so a new page opens only when a line remains to
    // fill it. A count that is an exact multiple of 46 therefore adds no empty page.
    if (row == kLinesPerPage) {
      sink.endPage();
      ++page;
      sink.beginPage(grid);
      row = 0;
    }
    ++row;
    sink.text(row, 2, grid.font, listings::messageLine(*report.table, i));
  }
  sink.text(kEndRow, 2, grid.font,
            "End of 864 Report.     File:" + report.file.string() + "     Printed:" + headerDate(printedAt) + " " +
                headerTime(printedAt));
  sink.endPage();
  std::string error;
  // A failed end is only reported; the page count is returned all the same.
  if (!sink.endDocument(error)) ui().alert("Printing X12 864 Report failed: " + error + ".");
  return page;
}

void printMessageReport(const MessageReport& report) {
  // A report without a table prints nothing and shows no alert.
  if (!report.table) return;
  std::unique_ptr<PageSink> printer = openPrinterFor("X12 864 Report");
  if (!printer) return;
  announcePrinting("Print X12 864 Report....", "Printing X12 864 Report ....");
  writeMessageReportPages(*printer, report);
}

}  // namespace qv::print
