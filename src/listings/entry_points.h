// Index from the names that issues and older callers use for the listing
// screens' core (rows, summaries, detail texts, reports) to the code. Each
// is a one-line forward; the code outside this file calls the readable names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "listings/remit_detail.h"
#include "listings/remit_listing.h"

namespace qv::listings {

// ---- 835 remittance listing, claim detail and explanation of benefits ----

// Claim detail lines in view 1 (claim) or 2 (header).
DetailLines CTL70207E(const remits::RemitClaim& claim, RemitDetailView view);
// Explanation of benefits lines.
DetailLines CTL70207Y(const remits::RemitClaim& claim);
// Reason code description, wrapped, appended to the lines.
void CTL70207AG(std::string_view code, DetailLines& lines);
// Remark code description, wrapped, appended to the lines.
void CTL70207AH(std::string_view code, DetailLines& lines);
// "Create 835" for one claim.
bool CTL70207AP(const RemittanceSource& source, int claim);
// Number of SVC rows of the claim.
int CTL70207A(const remits::RemitClaim& claim);
// SVC01 modifiers of line s: k = 0 their number, else the k-th.
std::string CTL70207D(const remits::RemitClaim& claim, int s, int k);
// Number of PLB rows from the start row.
std::size_t CTL70207O(const SegmentTable& table, std::size_t startRow);
// Number of rows whose id begins with the id, from the start row.
std::size_t CTL70207AA(const SegmentTable& table, std::size_t startRow, std::string_view id);

}  // namespace qv::listings
