// The raw segment browser: a loaded SegmentTable one segment per line, in
// the five line views, with Go To, Search, Select (segment and element
// dialogs) and Print; or the same lines rendered as text, HTML or RTF.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/output_mode.h"
#include "x12/segment_table.h"

namespace qv {

// The browser over table. Text, Html and Rtf return the rendering; Pdf and
// Export return ""; every other mode opens the non-modal dialog and returns
// "". While RunMode is 1 nothing is shown and "" returned. flag goes on
// unchanged to the segment dump.
// The window shares the table: it keeps it alive while it is open and
// never copies it.
std::string showSegmentBrowser(const std::string& flag, const std::filesystem::path& file,
                               const SharedSegmentTable& table, ViewerOutputMode mode);
// The same for a table the caller owns alone: a window gets its own copy of
// the rows (the file's bytes stay shared). Screens holding a
// SharedSegmentTable use the form above.
std::string showSegmentBrowser(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table,
                               ViewerOutputMode mode);

// The lines of rows 1..rowCount-1 in view 2, rendered as text, HTML or RTF;
// "" for the other formats.
std::string renderSegmentLines(const SegmentTable& table, ReportFormat format);

// A list line as shown: the line breaks that a segment text keeps from the
// file are left out.
std::string displayLine(std::string_view line);

// The first row after startRow (up to rowCount-1) whose text, without
// trailing blanks, contains text ignoring case; startRow when text is empty
// or nothing matches (then a notice "<text> Not Found" is shown).
std::size_t findSegmentRow(const SegmentTable& table, const std::string& text, std::size_t startRow);
// The browser's status: "<n> Segments", CR LF, "ST=CHR(t) DS=CHR(e) SS=CHR(s) ".
std::string browserStatusText(std::size_t rowCount, const Delimiters& delimiters);
// The row Go To moves to: target when 1 < target <= rowCount, else current.
std::size_t goToRow(const SegmentTable& table, std::size_t current, long target);

// Number of data elements of a segment text (the segment dialog's lines).
// A separator that is the last character of the text opens no element.
int segmentElementCount(std::string_view text, char elementSeparator);
// Line n of the segment dialog: "Element n = " and the element, with
// "<count> Subelements " before a composite.
std::string segmentDialogLine(std::string_view text, int n, const Delimiters& delimiters);
// Every line of the segment dialog, elements 1 to segmentElementCount.
std::vector<std::string> segmentDialogLines(std::string_view text, const Delimiters& delimiters);
// The components of an element: 1 plus the sub-element separators among its
// characters but the last.
int componentCount(std::string_view element, char subElement);

// The browser's dialog (a Qt screen, reached through the screen registry).
void openRawBrowserDialog(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table);

}  // namespace qv
