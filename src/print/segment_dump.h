// The segment dump: an X12 file, read again from disk, printed one segment
// a line in pieces of at most 80 bytes, numbered, with the error notes the
// acknowledgement reader attached to the rows of its loaded table. It goes
// where the user says ("Send to:"): the print preview, a text file or the
// clipboard.
//
//   SegmentDump dump{file, table.delimiters().terminator, &table, table.rowCount()};
//   printSegmentDump(dump);
//
// Cutting: every byte read since the last piece ended is counted, dropped
// ones too. CR is dropped unless it is the terminator, LF unless it is the
// terminator; the terminator is kept and ends the piece; otherwise the
// 80th counted byte ends it. Bytes after the last terminator (a closing
// CR LF too) make one more piece, which may be empty.
//
// Lines: pieces 1 to 3 (the interchange header takes two, the group header
// one) get "    > "; from piece 4 on a piece gets its marks, its number
// (k - 3) and "> ". Piece k stands for table row k - 1: from piece 5 it
// carries one "*" for a segment note of that row and one for an element
// note; from piece 4 those notes follow it on lines of their own. The last
// three rows (group, interchange trailers and the row after) get neither.
//
// On paper (portrait, 66 lines of 80 columns): a header on every page,
// lines from row 6; after a piece and its notes pass row 58 the page ends
// with a rule and "Continued on next page."; the last page ends with a
// rule at row 55 and "End of X12 File Printing." at row 56. "File" and
// "Clipboard" get the lines alone, each followed by CR LF.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "print/page_sink.h"
#include "print/print_destination.h"
#include "print/print_grid.h"
#include "x12/segment_table.h"

namespace qv::print {

struct SegmentDump {
  std::filesystem::path file;    // read again from disk; an absent file dumps empty
  char terminator = '~';
  const SegmentTable* table = nullptr;  // the notes of the rows (none without a table)
  std::size_t rowCount = 0;             // the table's rows as the browser counts them
  // The time printed in the page headers; the clock's when empty.
  std::optional<std::tm> printedAt;
};

// Asks the destination and outputs the dump there.
void printSegmentDump(const SegmentDump& dump);

// The pages of the dump of these bytes on a sink, ended. Returns the number
// of pages.
int writeSegmentDumpPages(PageSink& sink, const SegmentDump& dump, std::string_view bytes);

// The text of "File" and "Clipboard": the lines, each followed by CR LF.
std::string segmentDumpText(const SegmentDump& dump, std::string_view bytes);

// The page header of page `page` when the destination is the printer.
void printSegmentDumpHeader(PageSink& sink, const PrintGrid& grid, int page, const std::string& file,
                            const std::tm& printedAt, PrintDestination destination);

inline constexpr const char* kSegmentDumpTitle =
    "ANSI X12 837 File Printing (80 column segment dump)";

}  // namespace qv::print
