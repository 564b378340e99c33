// The segments of one claim (or of the whole file) copied from a loaded
// SegmentTable into the text of an X12 interchange, for "Create 835".
//
// One claim is copied as an interchange of its own: the ISA and GS that
// stand before it, its set's header rows (rows outside any claim), the LX
// it stands under, its own rows, then a recounted SE and a GE and IEA that
// carry the copied GS06 and ISA13. The source's own GE and IEA are never
// copied, so a reader sees exactly one trailer of each.
//
// The segments are written as they stand, each ended by the file's segment
// terminator, without line breaks; nothing is escaped.
#pragma once

#include <string>

#include "x12/segment_table.h"

namespace qv {

// The interchange text of claim `claim` under the numbering; claim 0 copies
// every row of the table with each SE recounted. "" when the claim has no
// rows.
std::string copyClaimAsInterchange(const SegmentTable& table, ClaimNumbering numbering, int claim);

}  // namespace qv
