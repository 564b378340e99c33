// listings/eligibility: the 271/270 eligibility set.
//
// What the 270/271 eligibility listing and its " Eligibility Data " detail
// say: the named fields of one item (EligibilityFields), of the file's
// information receiver and of the item's benefit (EB) segments, the reject
// lines of a 271 without items, the listing rows and the detail lines.
//
// Items are the HL rows with HL03 "22", numbered by the loader; qualifiers
// and codes compare whole. Code texts come from the 271 lists of the code
// value dictionary, codes compared after trimming.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qv::listings {

// The set an eligibility screen shows.
enum class EligibilitySet {
  Request,   // 270
  Response,  // 271
};
// 270 -> Request, anything else -> Response.
EligibilitySet eligibilitySetOf(std::string_view st01);

// The value of a named field of item n; the item's rows are found from its
// start row in the index under the numbering.
std::string eligibilityField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                             std::string_view name, ClaimNumbering numbering = ClaimNumbering::Set);
// A file-level field of the information receiver (searched from row 1).
std::string eligibilityReceiverField(const SegmentTable& table, std::string_view name);
// A field of the k-th EB of item n. A field that the k-th EB lacks is empty.
std::string eligibilityBenefitField(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                                    std::string_view name, std::size_t occurrence,
                                    ClaimNumbering numbering = ClaimNumbering::Set);
// As eligibilityBenefitField with k taken from the digits behind the name
// (BENEFIT3); "" when the name carries no number.
std::string eligibilityNumberedBenefitField(const SegmentTable& table, const ClaimStartIndex& starts,
                                            std::size_t item, std::string_view name,
                                            ClaimNumbering numbering = ClaimNumbering::Set);

// Whether the item, receiver or benefit getters above (the benefit fields
// with or without a number behind) answer the name from their entries; a
// name none knows always gives "".
bool knowsEligibilityFieldName(std::string_view name);

// The number of rows whose id begins with `id` and whose HL03 is "22".
std::size_t eligibilityItemCount(const SegmentTable& table, std::string_view id = "HL");
// The number of EB rows carrying item n.
std::size_t eligibilityBenefitCount(const SegmentTable& table, std::size_t item,
                                    ClaimNumbering numbering = ClaimNumbering::Set);

// The two reject lines of a 271 without items.
std::vector<std::string> eligibilityRejectLines(const SegmentTable& table);

// The listing: one row per item, or the fixed lines of a set without
// items; `rejectLines` tells that the rows are the reject lines.
struct EligibilityRows {
  std::vector<std::string> rows;
  bool rejectLines = false;
};
EligibilityRows eligibilityRows(const SegmentTable& table, EligibilitySet set);
// Row n as the browse shows it: the number, a blank and the row; reject
// lines as two blanks and the text.
std::string displayedEligibilityRow(const EligibilityRows& rows, std::size_t n);

// The detail lines of item n (the last line always empty).
std::vector<std::string> eligibilityDetailLines(const SegmentTable& table, const ClaimStartIndex& starts,
                                                std::size_t item, EligibilitySet set,
                                                ClaimNumbering numbering = ClaimNumbering::Set);

}  // namespace qv::listings
