// Index from the names that issues and older callers use for the listing
// screens' core (rows, summaries, detail texts, reports) to the code. Each
// is a one-line forward; the code outside this file calls the readable names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "listings/claims/claim_data.h"
#include "listings/claims/claim_text.h"
#include "listings/claims/claim_list.h"
#include "listings/remits/remit_detail.h"
#include "listings/remits/remit_listing.h"
#include "listings/common/report_formatter.h"
#include "listings/acks/ack_view.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/statuses/status_fields.h"
#include "listings/claims/viewer837_rows.h"
#include "listings/acks/ack_listing.h"
#include "listings/eligibility/eligibility_listing.h"
#include "listings/remits/remit_set_listing.h"
#include "listings/statuses/status_listing.h"

namespace qv::listings {

// ---- The set listings the hub opens ----------------------------------------------

// CTLD70207: the 835 remittance listing, or its rendering in a report or batch mode.
std::string CTLD70207(const SetScreenCall& call);
// CTLD70208: the 997/999 (and TA1) acknowledgement viewer.
std::string CTLD70208(const SetScreenCall& call);
// CTLD70209: the 864/275 message viewer.
std::string CTLD70209(const SetScreenCall& call);
// CTLD70210: the 277/276 claim-status listing.
std::string CTLD70210(const SetScreenCall& call);
// CTLD70212: the 270/271 eligibility listing.
std::string CTLD70212(const SetScreenCall& call);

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

// ---- Acknowledgements (997, 999, TA1) and messages (864, 275) -------------------------

// CTL70208AA: the number of AK3/AK4/IK3/IK4 rows (acknowledgementItemCount).
std::size_t CTL70208AA(const SegmentTable& table);
// CTL70208AB: a value of error item n (acknowledgementItemValue).
std::string CTL70208AB(const SegmentTable& table, std::size_t item, AckItemValue what);
// CTL70208AC: a value of the whole acknowledgement (acknowledgementSetValue).
std::string CTL70208AC(const SegmentTable& table, AckSetValue what);
// CTL70209AA: the number of MSG rows (messageCount).
std::size_t CTL70209AA(const SegmentTable& table);
// CTL70209AB: MSG01 of message unit n (messageLine).
std::string CTL70209AB(const SegmentTable& table, std::size_t n);
// CTL70209AC: MIT02 of the last MIT (messageTitle).
std::string CTL70209AC(const SegmentTable& table);

// ---- 277/276 claim status ---------------------------------------------------------

// CTL70210AB: ClaimStatusFields of item n (claimStatusField).
std::string CTL70210AB(const SegmentTable& table, std::size_t item, std::string_view name);
// CTL70210AD: a service-line field with its line number (claimStatusServiceField).
std::string CTL70210AD(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                       std::string_view name);
// CTL70210AA: the number of HL*22 items (claimStatusItemCount).
std::size_t CTL70210AA(const SegmentTable& table);
// CTL70210O: the number of SVC rows of item n (claimStatusServiceCount).
std::size_t CTL70210O(const SegmentTable& table, std::size_t item);
// CTL70210E: the category text of STC01-1 (claimStatusCategoryText).
std::string CTL70210E(std::string_view code);
// CTL70210H: the status text of STC01-2 (claimStatusCodeText).
std::string CTL70210H(std::string_view code);
// CTL70210W: the amount form (claimStatusAmount).
std::string CTL70210W(std::string_view value);
// CTL70210B: the date form (claimStatusDate).
std::string CTL70210B(std::string_view value);

// ---- 270/271 eligibility ----------------------------------------------------------

// CTL70212AB: EligibilityFields of item n (eligibilityField).
std::string CTL70212AB(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                       std::string_view name, ClaimNumbering numbering);
// CTL70212AC: a field of the information receiver (eligibilityReceiverField).
std::string CTL70212AC(const SegmentTable& table, std::string_view name);
// CTL70212AE: a field of the k-th EB of item n (eligibilityBenefitField).
std::string CTL70212AE(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                       std::string_view name, std::size_t occurrence, ClaimNumbering numbering);
// CTL70212AF: a benefit field named with its occurrence (eligibilityNumberedBenefitField).
std::string CTL70212AF(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                       std::string_view name, ClaimNumbering numbering);
// CTL70212AA: the number of HL*22 items (eligibilityItemCount).
std::size_t CTL70212AA(const SegmentTable& table, std::string_view id);
// CTL70212A: the number of EB rows of item n (eligibilityBenefitCount).
std::size_t CTL70212A(const SegmentTable& table, std::size_t item, ClaimNumbering numbering);
// CTL70212E: the detail lines of item n (eligibilityDetailLines).
std::vector<std::string> CTL70212E(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item,
                                   EligibilitySet set, ClaimNumbering numbering);

// ---- The standalone 837 viewer ------------------------------------------------------

// CTL70211AB: the claim rows and segment lines (standaloneViewerRows).
StandaloneViewerRows CTL70211AB(const SegmentTable& table);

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
