// Reaching into a loaded SegmentTable: fields of a segment text, rows of a
// kind, envelope values, the lines of the segment list and small value
// formatters shared by the screens, printers, exporters and writers.
//
// The parts of a segment text are read through SegmentView (the id is
// element 0).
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

// ---- Rows of a kind (rows 1..rowCount-1, ids compared exactly) --------------

enum class RowKind {
  SubscriberHl = 1,     // HL with HL03 beginning with "22"
  Interchange = 2,      // ISA
  TransactionSet = 3,   // ST
  BillingProvider = 4,  // NM1 with NM101 beginning with "85"
};

// Number of rows of the kind.
std::size_t countRows(const SegmentTable& table, RowKind kind);

// Row number of the n-th row of the kind; 0 when there is none.
std::size_t nthRowOfKind(const SegmentTable& table, RowKind kind, std::size_t n);

// A value read from a group of rows (see groupValue).
enum class GroupValue {
  SetType = 1,                   // ST01
  InterchangeControlNumber = 2,  // ISA13
  SetControlNumber = 3,          // ST03
  InterchangeVersion = 4,        // ISA12 as interchangeVersionText shows it
  InsuredName = 10,              // NM103 of NM1*IL
  SubmitterName = 11,            // NM103 of NM1*41
};

// Starting at the k-th row with the given id, the first row up to the next
// row with that id that holds the value; "" when none does.
std::string groupValue(const SegmentTable& table, std::string_view groupId, std::size_t k, GroupValue what);

enum class PositionOf {
  NthSubscriberHl = 1,  // the n-th HL*22 row
  NthClaim = 2,         // the n-th CLP row
  LastHl = 3,           // the last HL row (n not used)
};

// Byte position (column 9) of the row; 0 when none.
std::uint64_t bytePositionOf(const SegmentTable& table, std::size_t n, PositionOf which);

// The first row after startRow whose text contains searchText (case
// ignored, trailing blanks of the search text dropped); startRow when none
// or the search text is empty.
std::size_t findRowContaining(const SegmentTable& table, std::size_t startRow, std::string_view searchText);

// ---- Segment list lines -----------------------------------------------------

// The five views of the segment list.
enum class SegmentListView {
  LoopAndSegment = 1,  // note marks, loop tag and level, text, error kind
  Segment = 2,         // the segment text
  SegmentNote = 3,     // id and segment error note
  ElementNote = 4,     // id and element error note
  NumberedSegment = 5, // the row number, then as Segment
};

// The line of row k in a view; "" for a row or view out of range.
std::string segmentListLine(const SegmentTable& table, std::size_t k, SegmentListView view);
// The next view, the last followed by the first.
SegmentListView nextSegmentListView(SegmentListView view);
// The column title of a view.
std::string segmentListTitle(SegmentListView view);
// n in plain digits, a blank and element n (from 1) of the list.
std::string numberedItem(const std::vector<std::string>& list, std::size_t n);

// True when the note counts: without trailing blanks longer than one
// character.
bool noteCounts(std::string_view note);

// ---- Values -----------------------------------------------------------------

enum class ValueFormat {
  AsIs,    // unchanged
  Amount,  // at least two decimals: "12.5" -> "12.50", "12" and "12." -> "12.00", "1.125" kept
  Date,    // CCYYMMDD as MM/DD/CCYY; other lengths unchanged
};
std::string formatValue(std::string_view value, ValueFormat format);
// True when the text holds a point.
bool hasPoint(std::string_view text);
// The text before its first point.
std::string beforeFirstPoint(std::string_view text);
// Part n (0, 1, 2) of a dotted text; "" for other n.
std::string dottedPart(std::string_view text, int n);

// Envelope values from the first such segment before the first HL row:
// TRANSACTIONSETDATE BHT04, TRANSACTIONSETTIME BHT05, INTERCHANGESENDERID
// ISA06, INTERCHANGERECEIVERID ISA08, APPLICATIONSENDERID GS02,
// APPLICATIONRECEIVERID GS03 (a name matches when it begins with the key).
std::string envelopeValue(const SegmentTable& table, std::string_view name);

// Values of the current run, by the upper-cased name (a name matches when
// it begins with the key): PARSETYPE, SOURCEFILE, DESTINATIONFOLDER,
// PARSEOPTIONS and DESTINATIONFILE slots 1 to 5 of the request, X12TYPE the
// transaction type; "" for other names.
std::string runValue(std::string_view name, const ParseRequest& request, std::string_view transactionType);

// ISA12 as the viewers show it: "4010" for 00401..., "5010" for 00501...,
// else as it stands.
std::string interchangeVersionText(std::string_view isa12);

}  // namespace qv
