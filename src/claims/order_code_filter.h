// Picking the claims of one payer responsibility: those whose subscriber
// SBR01 (SUBORDERCODE) begins with a code such as "P" or "S".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qv::claims {

// The number of such claims.
int countClaimsWithOrderCode(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code);
// The claim number of the m-th such claim; 0 when there are fewer.
int claimWithOrderCode(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m);
// As claimWithOrderCode, but the number of claims when there are fewer.
int claimWithOrderCodeOrCount(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code,
                              int m);
// The elements of perClaim (element i for claim i + 1) at such claims, in order.
std::vector<std::string> valuesAtClaimsWithOrderCode(const std::vector<std::string>& perClaim,
                                                     const SegmentTable& table, const ClaimStartIndex& starts,
                                                     std::string_view code);

}  // namespace qv::claims
