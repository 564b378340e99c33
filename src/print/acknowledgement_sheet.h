// The "ANSI X12 997 Acknowledgement Data Sheet" of the acknowledgement
// viewer's "Print": straight to the print preview, portrait, a header
// block of the interchange, group and set answers on every page, then the
// error items in plain words, 29 lines a page. A 999 reads IK3/IK4/IK5
// where a 997 has AK3/AK4/AK5 and prints the same way; a TA1 alone prints
// its interchange answer and no items.
//
//   printAcknowledgementSheet({file, &table});
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "print/page_sink.h"
#include "print/print_grid.h"
#include "x12/segment_table.h"

namespace qv::print {

struct AcknowledgementSheet {
  std::filesystem::path file;  // nothing prints when it is empty or gone
  const SegmentTable* table = nullptr;
  // The time printed in the page headers; the clock's when empty.
  std::optional<std::tm> printedAt;
};

// The item lines and the number of segment errors (AK3/IK3 items) they list.
struct AcknowledgementItems {
  std::vector<std::string> lines;  // one empty line when there are no items
  std::size_t errorCount = 0;
};
AcknowledgementItems acknowledgementSheetItems(const SegmentTable& table);

// Prints the sheet on the default printer.
void printAcknowledgementSheet(const AcknowledgementSheet& sheet);

// The sheet's pages on a sink, ended. Returns the number of pages.
int writeAcknowledgementSheetPages(PageSink& sink, const AcknowledgementSheet& sheet);

// The header block of a page (rows 1 to 12 and the page stamp); returns
// the line counter after it (12).
int printAcknowledgementHeaderBlock(PageSink& sink, const PrintGrid& grid, int page, const SegmentTable& table,
                                    std::size_t errorCount, const std::tm& printedAt);

}  // namespace qv::print
