// The raw segment browser: a loaded SegmentTable one segment per line, in
// the five line views, with Go To, Search, Select (segment and element
// dialogs) and Print; or the same lines rendered as text, HTML or RTF.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "x12/segment_table.h"
#include "x12/viewer_settings.h"

namespace qv {

// The browser. mode 100 text, 101 HTML, 102 RTF, 103 PDF (""), 109 "",
// any other value opens the non-modal dialog and returns "". While RunMode
// is 1 nothing is shown and "" returned.
std::string CTLD70220(const std::string& flag, const std::filesystem::path& file, const std::string& startFolder,
                      const SegmentTable& table, const LoopList& loopList, const CheckTable& checkTable, int mode,
                      const ClaimStartIndex& claimStarts);

// The lines of rows 1..rowCount-1 in view 2, rendered for mode 100, 101 or
// 102; "" for other modes.
std::string renderSegmentLines(const SegmentTable& table, int mode);

// A list line as shown: the line breaks that a segment text keeps from the
// file are left out.
std::string displayLine(std::string_view line);

// The first row after startRow (up to rowCount-1) whose text, without
// trailing blanks, contains text ignoring case; startRow when text is empty
// or nothing matches (then a notice "<text> Not Found" is shown).
std::size_t CTL70220A(const SegmentTable& table, const std::string& text, std::size_t startRow);
// "<n> Segments", CR LF, "ST=CHR(t) DS=CHR(e) SS=CHR(s) ".
std::string CTL70220B(std::size_t rowCount, const Delimiters& delimiters);
// target when 1 < target <= rowCount, else current.
std::size_t CTL70220C(const SegmentTable& table, std::size_t current, long target);

// Number of data elements of a segment text (the segment dialog's lines).
int segmentElementCount(std::string_view text, char elementSeparator);
// Line n of the segment dialog: "Element n = " and the element, with
// "<count> Subelements " before a composite.
std::string CTL70201A(std::string_view text, int n, const Delimiters& delimiters);
// 1 plus the sub-element separators among the element's characters but the last.
int CTL70201B(std::string_view element, char subElement);

// The dialogs (Qt screens).
void openRawBrowserDialog(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table);
void CTLD70201(const SegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, int mode);
void CTLD70202(int n, const SegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, int mode);
// The shared modal "Search" and "Go To Segement" dialogs.
std::string CTL702SEEK(const std::string& previous);
long CTL702GOTO(long number);

}  // namespace qv
