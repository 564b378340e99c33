// listings/acks: the acknowledgement and message sets (997, 999, TA1, 864,
// 275).
//
// What the acknowledgement (997, 999 and TA1) and message (864, 275) viewers
// say: readers over a loaded set, the code texts, the header lines and the
// error list.
//
// Error items are the AK3/AK4 (997) or IK3/IK4 (999) rows; the loader numbers
// them as the set's units (column 8), so item n is the rows carrying n.
// A 999 is read with the same rules as a 997: IK3, IK4 and IK5 stand where
// AK3, AK4 and AK5 stand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qv::listings {

// ---- Code texts -------------------------------------------------------------

// AK304/IK304; "Error Code Not Set" for a missing or unlisted code.
std::string segmentSyntaxErrorText(std::string_view code);
// AK403/IK403; "Error Code Not Set" for a missing code, the code itself for
// an unlisted one.
std::string elementSyntaxErrorText(std::string_view code);
// AK501/IK501/AK901; "" for an unlisted code.
std::string acknowledgementCodeText(std::string_view code);
// AK502/IK502; "" for an unlisted code.
std::string setSyntaxErrorText(std::string_view code);
// TA104 and TA105; "" for an unlisted code.
std::string interchangeAcknowledgementText(std::string_view code);
std::string interchangeNoteText(std::string_view code);

// ---- Readers ----------------------------------------------------------------

// The number of AK3, AK4, IK3 and IK4 rows.
std::size_t acknowledgementItemCount(const SegmentTable& table);

enum class AckItemValue {
  SegmentKind = 0,        // the id of the item's own segment (AK3, AK4, IK3, IK4)
  SegmentId = 1,          // AK301
  SegmentPosition = 2,    // AK302
  LoopId = 3,             // AK303
  SegmentErrorText = 4,   // text of AK304
  ElementPosition = 5,    // AK401
  ElementReference = 6,   // AK402
  ElementErrorText = 7,   // text of AK403
  SetControlNumber = 8,   // AK202 of an AK2 carrying the item number
  GroupResponseCode = 9,  // AK901 of an AK9 carrying the item number
};
std::string acknowledgementItemValue(const SegmentTable& table, std::size_t item, AckItemValue what);

// The rows an item's values are read from (0: none): of the rows carrying
// the item's number, the first, and the last of each id an item value reads.
struct AckItemRows {
  std::size_t first = 0;
  std::size_t segmentError = 0;  // AK3/IK3
  std::size_t elementError = 0;  // AK4/IK4
  std::size_t setHeader = 0;     // AK2
  std::size_t groupResponse = 0;  // AK9
};
// The rows of items 1 to acknowledgementItemCount(table), found in one pass
// over the table: what acknowledgementItemValue reads of each item, for a
// reader that wants every item (a rescan of the table per value would make
// a file of many errors take the square of its size).
std::vector<AckItemRows> acknowledgementItemRows(const SegmentTable& table);
// An item's value read from its rows; the same as acknowledgementItemValue.
std::string acknowledgementItemValue(const SegmentTable& table, const AckItemRows& rows, AckItemValue what);

enum class AckSetValue {
  GroupControlNumber = 1,        // AK102 of the last AK1
  SetControlNumber = 2,          // AK202 of the last AK2
  ResponseText = 3,              // the response text of the last AK5/IK5 or AK9
  SetErrorText = 4,              // text of AK502 of the last AK5/IK5
  InterchangeControlNumber = 5,  // TA101
  InterchangeDate = 6,           // TA102
  InterchangeTime = 7,           // TA103
  InterchangeCodeText = 8,       // text of TA104
  InterchangeNoteText = 9,       // text of TA105
  ResponseCode = 10,             // AK501/IK501 or AK901 of the last response
};
std::string acknowledgementSetValue(const SegmentTable& table, AckSetValue what);

// The response text of one AK5, IK5 or AK9 row: the code's text followed by
// " (Transaction Set Response)" or " (Functional Group Response)".
std::string responseTextOfRow(const SegmentTable& table, std::size_t row);

// ---- The viewer's lines ----------------------------------------------------

struct AcknowledgementLines {
  // The eight header lines in their documented order: group, set, set
  // acknowledgement, set error, then the four interchange lines.
  std::vector<std::string> header;
  std::size_t errorCount = 0;  // the AK3/IK3 items listed
  std::string countLine;       // "Acknowledgement Error Count :  <n>"
  std::vector<std::string> errors;
};
AcknowledgementLines buildAcknowledgementLines(const SegmentTable& table);

// The rendering of the report modes 100-102: the header lines, the count
// line, an empty line and the error lines, each followed by the line end.
std::string renderAcknowledgement(const AcknowledgementLines& lines, std::string_view lineEnd, bool withErrors);

// ---- 864 and 275 messages -------------------------------------------------------

std::size_t messageCount(const SegmentTable& table);
// MSG01 of the MSG row that is unit n.
std::string messageLine(const SegmentTable& table, std::size_t n);
// messageLine of units 1 to messageCount, read in one pass over the rows.
std::vector<std::string> messageLines(const SegmentTable& table);
// MIT02 of the last MIT row.
std::string messageTitle(const SegmentTable& table);
// Six blanks and the title, as the viewer shows it.
std::string messageTitleLine(const SegmentTable& table);

}  // namespace qv::listings
