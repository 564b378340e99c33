/*
 * Finds the claims whose subscriber SUBORDERCODE begins with a given code, reading that value
 * through the subscriber field group for each claim numbered from 1 to the index's count. Every
 * public function rescans all claims, so counting and picking the m-th match each cost one read
 * per claim.
 */
#include "claims/order_code_filter.h"

#include "claims/claim_fields.h"

namespace qv::claims {
namespace {

bool hasOrderCode(const SegmentTable& table, const ClaimStartIndex& starts, int claim, std::string_view code) {
  const ClaimRef ref{table, starts, claim, 1};
  // A prefix test, so an empty code matches every claim.
  return groupFieldValue(ClaimFieldGroup::Subscriber, ref, "SUBORDERCODE").starts_with(code);
}

int claimCount(const ClaimStartIndex& starts) { return static_cast<int>(starts.count()); }

}  // namespace

int countClaimsWithOrderCode(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code) {
  int found = 0;
  for (int claim = 1; claim <= claimCount(starts); ++claim) found += hasOrderCode(table, starts, claim, code) ? 1 : 0;
  return found;
}

int claimWithOrderCode(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m) {
  int found = 0;
  for (int claim = 1; claim <= claimCount(starts); ++claim)
    if (hasOrderCode(table, starts, claim, code) && ++found == m) return claim;
  return 0;
}

int claimWithOrderCodeOrCount(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code,
                              int m) {
  const int claim = claimWithOrderCode(table, starts, code, m);
  // When there are no claims at all, the fallback count is itself 0.
  return claim != 0 ? claim : claimCount(starts);
}

std::vector<std::string> valuesAtClaimsWithOrderCode(const std::vector<std::string>& perClaim,
                                                     const SegmentTable& table, const ClaimStartIndex& starts,
                                                     std::string_view code) {
  std::vector<std::string> values;
  for (int claim = 1; claim <= claimCount(starts); ++claim)
    if (static_cast<std::size_t>(claim) <= perClaim.size() && hasOrderCode(table, starts, claim, code))
      values.push_back(perClaim[static_cast<std::size_t>(claim) - 1]);
  return values;
}

}  // namespace qv::claims
