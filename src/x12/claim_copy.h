// The segments of one claim (or of the whole file) copied from a loaded
// SegmentTable into the text of an X12 interchange, for "Create 835".
//
// One claim is copied as a balanced 835 of its own: the ISA and GS that
// stand before it, its own set's header rows (up to the first LX or claim),
// the LX it stands under with that provider group's TS3/TS2, its own rows,
// the PLB pairs that name the claim (reference CLP01 or CLP07), then a
// recounted SE and a GE and IEA that carry the copied GS06 and ISA13. BPR02
// is the claim's CLP04 less those PLB amounts, so the copy balances. The
// source's own GE and IEA are never copied, so a reader sees exactly one
// trailer of each.
//
// Each segment is written from its id on as the loader read it (blanks and
// line breaks around the id dropped, see appendSegmentFromId), ended by the
// file's segment terminator, without line breaks; nothing is escaped.
#pragma once

#include <functional>
#include <string>

#include "x12/segment_table.h"

namespace qv {

// The interchange text of claim `claim` under the numbering; claim 0 copies
// every row with each SE, GE and IEA written again from its own counts and
// the copied ST02, GS06 and ISA13 (a source whose trailers disagree gives a
// valid copy). "" when the claim has no rows.
std::string copyClaimAsInterchange(const SegmentTable& table, ClaimNumbering numbering, int claim);

// The same copy of every row, without the rows of the
// claims (CLP to the end of the claim) for which keep answers false. The
// set's own BPR and PLB rows are copied as they stand.
std::string copyChosenClaimsAsInterchange(const SegmentTable& table, ClaimNumbering numbering,
                                          const std::function<bool(int claim)>& keep);

}  // namespace qv
