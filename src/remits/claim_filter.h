// The claim filter of 835 exports: a field name and a value chosen by the
// user (option FILTER=field,value,) that decide which claims are written.
//
// Two kinds of value:
//   - an operator value, beginning with "#", ">" or "<", compared with the
//     first non-blank of the claim's values (see operatorFilterPasses);
//   - any other value, a prefix: the claim passes when its value of the
//     field begins with it.
// A filter without a field passes every claim.
//
//   ClaimFilter filter{"CLAIMSTATUSCODE", "1"};
//   if (claimPassesFilter(filter, claim, set)) writeRow(...);
//
// Both the export engine and the 835 writer decide through this file, so a
// filtered export and a filtered 835 hold the same claims.
#pragma once

#include <string>
#include <string_view>

#include "remits/remit_fields.h"

namespace qv::remits {

struct ClaimFilter {
  std::string field;  // upper-cased field name; empty = no filter
  std::string value;  // upper-cased filter value
  bool active() const { return !field.empty(); }
};

// The values of the filter field that one claim offers, in the order they
// are tried: its claim value, its set's header value, its service value of
// line 0 and the service-line match for the filter value.
struct ClaimFilterValues {
  std::string claim;
  std::string header;
  std::string service;
  std::string serviceMatch;
};

// True for a value that is an operator ("#start:length:text", ">text",
// "<text") rather than a prefix.
bool isOperatorFilter(std::string_view filterValue);

// The operator of the filter value applied to a field value:
//   "#s:l:text" the field's characters from s (counted from 1) for l,
//               upper-cased, begin with text upper-cased. A start before 1
//               counts as 1, a length below 0 as 0 and a piece past the end
//               is cut at the end. Colons after the second are dropped.
//   ">text"     text > field value (the text stands on the left: ">M" passes
//               "A" and fails "Z").
//   "<text"     text < field value.
// Any other value does not pass.
bool operatorFilterPasses(std::string_view filterValue, std::string_view fieldValue);

// The decision for a claim's values (see the rules at the top).
bool filterPasses(const ClaimFilter& filter, const ClaimFilterValues& values);

// The claim's values of the filter field, read through the remittance
// dictionary; set is the claim's transaction set.
ClaimFilterValues claimFilterValues(const ClaimFilter& filter, const RemitClaim& claim, const RemitSetRows& set);

// filterPasses over the claim's own values; every claim passes an inactive
// filter without a lookup.
bool claimPassesFilter(const ClaimFilter& filter, const RemitClaim& claim, const RemitSetRows& set);

}  // namespace qv::remits
