// The filtered 835: the claims of a loaded 835 that pass the FILTER= of a
// request's options, each as LX, CLP, CAS, DTM and NM1 segments under a
// new envelope (set 835, GS01 "HP", guide 005010X221A1) with the set's BPR
// and an empty TRN. A claim passes by the 835 filter of the export engine.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"
#include "remits/claim_filter.h"
#include "remits/remit_scan.h"

namespace qv::writers {

// The options the writer reads from a request's option slot: tokens cut at
// commas and upper-cased; "SL", "IC", "OW" and "MAP=" change nothing here;
// "FILTER=" takes the text up to the next comma as the field and the text
// up to the comma after that as the value (both upper-cased).
remits::ClaimFilter readRemittanceWriterFilter(std::string_view options);

// The claims of one output: all (claim 0) or one.
struct RemitSelection {
  const SegmentTable& table;
  const ClaimStartIndex& starts;
  ClaimNumbering numbering = ClaimNumbering::Set;
  int claimCount = 0;
  int claim = 0;
};

// The filtered 835 text; "" when the envelope was refused. With claim 0
// the meter shows "Creating 835 files " while the claims are read.
std::string filteredRemittance(const RemitSelection& claims, const remits::ClaimFilter& filter,
                               const SettingsFile& settings);

}  // namespace qv::writers
