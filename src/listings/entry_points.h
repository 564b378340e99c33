// Index from the names that issues and older callers use for the listing
// screens' core (rows, summaries, detail texts, reports) to the code. Each
// is a one-line forward; the code outside this file calls the readable names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "listings/claim_data.h"
#include "listings/claim_text.h"
#include "listings/claim_list.h"
#include "listings/remit_detail.h"
#include "listings/remit_listing.h"
#include "listings/report_formatter.h"

namespace qv::listings {

// ---- The claim text of one 837 claim unit -----------------------------------------

// CTL70203C: the claim text in the narrative, loop or form view (renderClaimText).
void CTL70203C(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view,
               const claims::UserExportFields& userFields);

// ---- The 837 claim list ---------------------------------------------------------

// CTLD70206: the claim list in its mode (showClaimList).
std::string CTLD70206(const ClaimListCall& call);
// CTL70206B: the list line of claim k in a kind (claimListLine).
std::string CTL70206B(const SegmentTable& table, const ClaimStartIndex& starts, int k, ClaimLineKind kind,
                      const claims::UserExportFields& userFields);
// CTL70206E: every line in the error view (errorViewLines).
std::vector<std::string> CTL70206E(const SegmentTable& table, const ClaimStartIndex& starts,
                                   const claims::UserExportFields& userFields);
// CTL70206A: the lines of the claims with an order code (orderCodeLines).
std::vector<std::string> CTL70206A(const SegmentTable& table, const ClaimStartIndex& starts,
                                   std::string_view orderCode, const claims::UserExportFields& userFields);
// CTL70206V: line k as the list shows it (displayedClaimLine).
std::string CTL70206V(const std::vector<std::string>& lines, std::size_t k);
// CTL70206AI: the line a search moves to (searchClaimLines).
std::size_t CTL70206AI(const std::vector<std::string>& lines, std::size_t current, const std::string& text);
// CTL70206AC: "Create 276" (createClaimStatusFiles).
void CTL70206AC(const ClaimListCall& call, int claim, int occurrence);
// CTL70206AD: "Create 837" of one claim (createSingleClaimFile).
void CTL70206AD(const ClaimListCall& call, int claim);

// ---- The claim data dialog ---------------------------------------------------------

// CTLD70203: one claim's text, writer output or window (showClaimData).
std::string CTLD70203(const ClaimDataCall& call);
// CTL70203A: line i of the lines (claimDataLine).
std::string CTL70203A(const std::vector<std::string>& lines, std::size_t i);
// CTL70203B: the lines but the last, CR LF after each (joinedClaimDataLines).
std::string CTL70203B(const std::vector<std::string>& lines);
// CTL70203E: the next view (nextClaimTextView).
ClaimTextView CTL70203E(ClaimTextView view);

// ---- The report formatter ----------------------------------------------------------

// CTL702RPTA: the report formatter (formatReport).
std::string CTL702RPTA(const ReportRequest& request);
// CTL702RPTB: opens a report file (openReport).
void CTL702RPTB(const std::filesystem::path& file, ReportKind kind);
// CTLD70217: the format chooser (chooseFormat).
FormatChoice CTLD70217(FormatButtonSet set, int formControlValue);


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
