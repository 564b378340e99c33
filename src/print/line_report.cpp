/*
 * Outputs a list of text lines as a report. printLineReport asks for the destination and, for a
 * file, its name; it drops a report of one blank line and then prints, saves or copies.
 * writeLineReportPages lays out pages with printPageHeader and a continuation footer.
 * lineReportText joins the lines with CRLF for the file and the clipboard. When finish is false,
 * the page layout is discarded and nothing is written or copied.
 */
#include "print/line_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/kit/ui.h"
#include "print/print_destination.h"
#include "print/print_run.h"

namespace qv::print {

namespace {

bool portrait(PageOrientation orientation) { return orientation == PageOrientation::Portrait; }

// Handles a missing line vector as zero lines and a count past the end as the vector's size.
std::size_t linesToOutput(const LineReport& report) {
  return report.lines ? std::min(report.count, report.lines->size()) : 0;
}

// A report of one line that is blank (trailing blanks trimmed) outputs
// nothing; the destination was asked already.
bool holdsOneBlankLine(const LineReport& report) {
  if (!report.lines || report.lines->size() != 1) return false;
  // An empty string also counts as blank, since it has no non-space character.
  return report.lines->front().find_first_not_of(' ') == std::string::npos;
}

std::string twoDigits(int value) {
  char buffer[8];
  // Wraps the value into 0..99 before padding, so a negative value stays two digits. For example,
  // 2024 prints as "24" and 7 as "07".
  std::snprintf(buffer, sizeof buffer, "%02d", ((value % 100) + 100) % 100);
  return buffer;
}

void writeReportFile(const std::string& file, const LineReport& report) {
  writeDestinationFile(file, lineReportText(report));
}

// The timed notice naming what is printed; the run goes on while it shows.
void announce(const LineReport& report) {
  const std::string text = "Printing " + report.title + " ....";
  announcePrinting(text, text);
}

void printOnPrinter(const LineReport& report) {
  std::unique_ptr<PageSink> printer = openPrinterFor(report.title);
  if (!printer) return;
  announce(report);
  writeLineReportPages(*printer, report);
}

}  // namespace

// Portrait pages carry body rows up to 56 with the footer on 59; landscape pages stop at 46 with
// the footer on 49.
double lastBodyRow(PageOrientation orientation) { return portrait(orientation) ? 56 : 46; }
double footerRow(PageOrientation orientation) { return portrait(orientation) ? 59 : 49; }

std::string headerTime(const std::tm& when) {
  return twoDigits(when.tm_hour) + ":" + twoDigits(when.tm_min) + ":" + twoDigits(when.tm_sec);
}

std::string headerDate(const std::tm& when) {
  return twoDigits(when.tm_mon + 1) + "/" + twoDigits(when.tm_mday) + "/" + twoDigits(when.tm_year + 1900);
}

double printPageHeader(PageSink& sink, const PrintGrid& grid, double row, int page, const std::string& title,
                       const std::tm& printedAt, bool print) {
  // With print false, nothing is drawn and the row is returned unchanged, so the body starts at
  // row 2.
  if (!print) return row;
  const bool upright = portrait(grid.orientation);
  const double t = grid.headerOffset;
  const double pageColumn = upright ? 52 : 138;
  const double stampColumn = upright ? 52 : 132;
  sink.text(t + 1, pageColumn, grid.font, "      Page :" + pageNumberText(page));
  sink.text(t + 2, 2, grid.font, title);
  sink.text(t + 2, stampColumn, grid.font, "Print Time : " + headerTime(printedAt));
  sink.text(t + 3, stampColumn, grid.font, "Print Date : " + headerDate(printedAt));
  sink.text(t + 4, 0, grid.font, std::string(upright ? 80 : 148, '='));
  // The header is drawn at fixed offsets from headerOffset; only the body row moves, by 3, so a
  // start of 2 gives row 5.
  return row + 3;
}

int writeLineReportPages(PageSink& sink, const LineReport& report) {
  const std::tm printedAt = printTimeOf(report.printedAt);
  const PrintGrid grid = printGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), report.orientation);
  const double lastRow = lastBodyRow(report.orientation);
  const double footer = footerRow(report.orientation);
  const std::size_t count = linesToOutput(report);

  sink.beginDocument("Preview " + report.title + ".");
  int page = 1;
  sink.beginPage(grid);
  // From row 5 a portrait page takes 52 lines (rows 5 to 56) and a landscape page 42 (rows 5 to
  // 46) before the break.
  double row = printPageHeader(sink, grid, 2, page, report.title, printedAt, report.finish);
  for (std::size_t i = 0; i < count; ++i) {
    sink.text(row, 2, grid.font, (*report.lines)[i]);
    row += 1;
    if (row > lastRow) {
      sink.text(footer, 60, grid.font, kContinuedText);
      sink.endPage();
      ++page;
      sink.beginPage(grid);
      row = printPageHeader(sink, grid, 2, page, report.title, printedAt, report.finish);
    }
  }
  // An unfinished report lays out every page but discards the document, and still returns the page
  // count.
  if (!report.finish) {
    sink.discard();
    return page;
  }
  sink.text(footer, 36, grid.font, "End of " + report.title + ".");
  sink.endPage();
  std::string error;
  if (!sink.endDocument(error)) ui().alert("Printing " + report.title + " failed: " + error + ".");
  return page;
}

std::string lineReportText(const LineReport& report) {
  const std::size_t count = linesToOutput(report);
  std::size_t size = 0;
  // Adds 2 bytes per line for the CRLF, so the single reserve covers the whole text.
  for (std::size_t i = 0; i < count; ++i) size += (*report.lines)[i].size() + 2;
  std::string text;
  text.reserve(size + 1);
  for (std::size_t i = 0; i < count; ++i) {
    text += (*report.lines)[i];
    text += "\r\n";
  }
  return text;
}

void printLineReport(const LineReport& report) {
  const PrintDestination destination = askPrintDestination();
  if (!destinationOutputs(destination)) return;
  std::string file;
  // The file name is asked for before the blank-report check, so a blank report still prompts for
  // a file.
  if (destination == PrintDestination::File)
    file = ui().pickSaveFile(kDestinationFileTitle, "", kDestinationFileName, kDestinationFileName);
  if (holdsOneBlankLine(report)) return;
  switch (destination) {
    case PrintDestination::Printer:
      printOnPrinter(report);
      return;
    case PrintDestination::File:
      announce(report);
      // An unfinished report shows the notice but writes no file.
      if (report.finish) writeReportFile(file, report);
      return;
    case PrintDestination::Clipboard:
      announce(report);
      if (report.finish) ui().setClipboardText(lineReportText(report));
      return;
    default:
      return;
  }
}

}  // namespace qv::print
