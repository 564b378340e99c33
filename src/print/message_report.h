// The 864 report of the message viewer's "Print" (864 and 275 sets):
// straight to the print preview, on paper turned across but with the
// upright lines and columns, one MSG01 text a line from row 1, 46 lines a
// page; the last page ends at row 47 with "End of 864 Report.", the file
// name and the print date and time.
//
//   printMessageReport({file, &table});
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>

#include "print/page_sink.h"
#include "x12/segment_table.h"

namespace qv::print {

struct MessageReport {
  std::filesystem::path file;  // named in the end line
  const SegmentTable* table = nullptr;
  // The time printed in the end line; the clock's when empty.
  std::optional<std::tm> printedAt;
};

// Prints the report on the default printer.
void printMessageReport(const MessageReport& report);

// The report's pages on a sink, ended. Returns the number of pages.
int writeMessageReportPages(PageSink& sink, const MessageReport& report);

}  // namespace qv::print
