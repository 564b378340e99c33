// Reaching into a loaded SegmentTable: fields of a segment text, rows of a
// kind, envelope values, the lines of the segment list and small value
// formatters shared by the screens, printers, exporters and writers.
//
// The parts of a segment text are read through SegmentView (the id is
// element 0). Some older callers number fields with the id as field 1, so
// X12 element n is their field n + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "x12/segment_table.h"
#include "x12/segment_view.h"

namespace qv {

// ---- Fields and parts -------------------------------------------------------

// Field n of a segment text, the segment id being field 1; "" when the text
// has fewer fields.
std::string CTL70206G(std::string_view text, int n, char separator);

// Part n (from 1) of a text split at the separator; "" beyond the last part.
std::string CTL70200AG(std::string_view text, char separator, int ignored1, int ignored2, int n);
std::string CTL70200AX(std::string_view text, int n, char separator);

// 1 plus the number of separators among the text's characters other than
// its last.
int CTL70200F(std::string_view text, char separator);

// ---- Rows of a kind (rows 1..rowCount-1, ids compared exactly) --------------

// Number of rows of the kind: "HL" (HL03 beginning with "22"), "ISA", "ST",
// "NM185" (NM101 beginning with "85"); 0 for other kinds.
std::size_t CTL70200AA(std::string_view kind, const SegmentTable& table);

// Starting at the k-th row with the given id, the first row up to the next
// row with that id that fits `what`: 1 ST01, 2 ISA13, 3 ST03, 4 ISA12 ("4010"
// for 00401..., "5010" for 00501...), 10 NM103 of NM1*IL, 11 NM103 of NM1*41.
std::string CTL70200AB(const SegmentTable& table, std::size_t k, int what, std::string_view id);

// Row number of the n-th row of the kind (kinds as for CTL70200AA); 0 when
// there is none.
std::size_t CTL70200AZ(std::string_view kind, const SegmentTable& table, std::size_t n);

// Byte position (column 9) of the n-th HL*22 row (kind 1) or CLP row (kind
// 2); kind 3 the position of the last HL row; 0 when none.
std::uint64_t CTL70200AD(const SegmentTable& table, std::size_t n, int kind);

// The first row after startRow whose text contains searchText (case
// ignored, trailing blanks of the search text dropped); startRow when none
// or the search text is empty.
std::size_t CTL70200R(const SegmentTable& table, std::size_t startRow, std::string_view searchText);

// ---- Segment list lines -----------------------------------------------------

// The line of row k in view 1..5 (SegmentListView).
std::string CTL70200A(const SegmentTable& table, std::size_t k, int view);
// The next view: 1, 2, 3, 4, 5, 1.
int CTL70200M(int view);
// The column title of a view; "" for other numbers.
std::string CTL70200N(int view);
// n in plain digits, a blank and element n (from 1) of the list.
std::string CTL70200V(const std::vector<std::string>& list, std::size_t n);

// True when the note counts: without trailing blanks longer than one
// character.
bool noteCounts(std::string_view note);

// ---- Values -----------------------------------------------------------------

// "$": an amount with two decimals ("12.5" -> "12.50", "12" -> "12.00");
// "D": CCYYMMDD as MM/DD/CCYY; other kinds unchanged.
std::string CTL70200AF(std::string_view value, std::string_view kind);
// True when the text holds a point.
bool CTL70200AS(std::string_view text);
// The text before its first point.
std::string CTL70200AT(std::string_view text);
// Part n (0, 1, 2) of a dotted text; "" for other n.
std::string CTL70200AW(std::string_view text, int n);

// Envelope values from the first such segment before the first HL row:
// TRANSACTIONSETDATE BHT04, TRANSACTIONSETTIME BHT05, INTERCHANGESENDERID
// ISA06, INTERCHANGERECEIVERID ISA08, APPLICATIONSENDERID GS02,
// APPLICATIONRECEIVERID GS03 (a name matches when it begins with the key).
std::string CTL70200AM(const SegmentTable& table, std::string_view name);

// Values of the current run, by the upper-cased name (a name matches when
// it begins with the key): PARSETYPE, SOURCEFILE, DESTINATIONFOLDER,
// PARSEOPTIONS and DESTINATIONFILE slots 1 to 5 of the request, X12TYPE the
// transaction type; "" for other names.
std::string CTL70200AV(std::string_view name, const ParseRequest& request, std::string_view transactionType);

// ISA12 as the viewers show it: "4010" for 00401..., "5010" for 00501...,
// else as it stands.
std::string interchangeVersionText(std::string_view isa12);

}  // namespace qv
