// The X12 and message writers over a loaded 837: the 276 claim status
// request, the 837 (the request form or a copy of the claim's rows), the
// short MSH/PID message and the name fragment. Each returns the whole
// output as one text, segments ended by the loaded file's terminator and
// no line breaks (the message excepted); the caller writes the file. ""
// means nothing to write (also after a refused [X12] value, which the
// writer has told the user about).
#pragma once

#include <string>

#include "base/settings.h"
#include "claims/user_fields.h"
#include "x12/segment_table.h"

namespace qv::writers {

// The claims of one output: every claim of the file (claim 0) or one.
struct ClaimSelection {
  const SegmentTable& table;
  const ClaimStartIndex& starts;
  int claimCount = 0;  // the claims of the file
  int claim = 0;       // 0: all claims; k: claim k only
  const claims::UserExportFields& userFields;
};

// The 276 request: envelope (set 276, GS01 "HR", guide 005010X212), BHT,
// the payer, submitter and billing provider HLs (1 to 3), then per claim a
// subscriber HL under 3 with DMG, NM1*QC, TRN, REF*BLT (with a place of
// service), REF*EA (with a record number), AMT*T3 and DTP*232. A claim of
// another billing provider than the one before it first opens an HL of that
// provider under the submitter, and hangs under it.
std::string claimStatusRequest(const ClaimSelection& claims, const SettingsFile& settings);

// The 837 by the [X12] CONVERSIONTYPE: 1 the request form under an 837
// envelope (GS01 "HC", the guide by the claim type); otherwise the copy of
// the rows (copyClaimAs837Interchange; the whole file for claim 0).
std::string claimFile837(const ClaimSelection& claims, const SettingsFile& settings);

// "MSH" with the file's terminator, element and sub-element separators and
// CR LF, then per claim "PID", the element separator, its running number
// in the output, CR LF and the terminator.
std::string claimMessage(const ClaimSelection& claims);

// The payer, submitter, billing provider and subscriber segments of the
// request form without HL segments and without terminators, for no claim
// (the claim values are empty).
std::string requestNameFragment(const SegmentTable& table, const ClaimStartIndex& starts,
                                const claims::UserExportFields& userFields);

// One claim of an 837 copied as an interchange of its own: the ISA, GS and
// ST it stands in, the set's header rows, the billing-provider loop (the
// HL*20 the claim's subscriber HL hangs under, with its rows), the claim's
// rows up to the next billing provider or set trailer, a recounted SE and a
// GE and IEA with the copied GS06 and ISA13. Claim 0 copies every row with
// each SE recounted. "" when the claim has no rows.
std::string copyClaimAs837Interchange(const SegmentTable& table, const ClaimStartIndex& starts, int claim);

// The row copy of "Create 837" and "Create 835": an 837 claim by
// copyClaimAs837Interchange, any other set's by copyClaimAsInterchange
// (x12/claim_copy.h) under the numbering.
std::string copyClaimAsRowCopy(const SegmentTable& table, const ClaimStartIndex& starts, ClaimNumbering numbering,
                               int claim);

}  // namespace qv::writers
