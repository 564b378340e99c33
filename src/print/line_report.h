// The line report: a listing's text lines under a title, sent where the
// user says ("Send to:"): to the print preview of the default printer, to a
// text file, or to the clipboard.
//
//   LineReport report{&lines, lines.size(), "X12 837 Claim Data"};
//   printLineReport(report);                 // asks, then outputs
//
// On paper, a page holds a header (page number, title, print time and
// date, a rule), then 52 lines (portrait, rows 5 to 56) or 42 lines
// (landscape, rows 5 to 46); a full page ends with "Continued." and the
// last page with "End of <title>.". The file and the clipboard get the
// lines alone, each followed by CR LF (the file also ends with one 0x1A
// byte).
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "print/page_sink.h"
#include "print/print_grid.h"

namespace qv::print {

struct LineReport {
  const std::vector<std::string>* lines = nullptr;
  std::size_t count = 0;  // how many of the lines to output (at most their number)
  std::string title;
  PageOrientation orientation = PageOrientation::Portrait;
  // Only a finished report outputs anything; an unfinished one asks where
  // to send it and then drops what it began.
  bool finish = true;
  // The time printed in the page headers; the clock's when empty.
  std::optional<std::tm> printedAt;
};

// Asks the destination and outputs the report there. Every message goes
// through the Ui.
void printLineReport(const LineReport& report);

// Draws the report's pages on a sink and ends (or, unfinished, discards)
// the document. Returns the number of pages drawn.
int writeLineReportPages(PageSink& sink, const LineReport& report);

// The header of one page when print is true: returns the running row moved
// past it (row + 3); otherwise row unchanged.
double printPageHeader(PageSink& sink, const PrintGrid& grid, double row, int page, const std::string& title,
                       const std::tm& printedAt, bool print);

// The text that "File" writes and "Clipboard" copies: each line followed by
// CR LF (the file adds one 0x1A byte).
std::string lineReportText(const LineReport& report);

// The running row below which a page is full, and the row of its footer.
double lastBodyRow(PageOrientation orientation);
double footerRow(PageOrientation orientation);

// "hh:mm:ss" and "mm/dd/yy" of a time.
std::string headerTime(const std::tm& when);
std::string headerDate(const std::tm& when);

// The texts of the run.
inline constexpr const char* kDestinationFileTitle = "Destination File";
inline constexpr const char* kDestinationFileName = "x12data.txt";
inline constexpr const char* kContinuedText = "Continued.";

}  // namespace qv::print
