/*
 * Maps each coded entry name onto the readable listing function it stands for, passing every
 * argument through unchanged and returning that function's result, so a coded name and its
 * readable name give the same answer. No state is kept between calls and no call order is needed.
 * The eligibility forwards pass the numbering explicitly, so callers of those names must supply it
 * where the readable functions would default to the set numbering.
 */
#include "listings/entry_points.h"

namespace qv::listings {

// The lines vector is filled by renderClaimText; this name returns nothing of its own.
void CTL70203C(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view, const claims::UserExportFields& userFields) { renderClaimText(lines, claim, view, userFields); }

std::string CTLD70206(const ClaimListCall& call) { return showClaimList(call); }
std::string CTL70206B(const SegmentTable& table, const ClaimStartIndex& starts, int k, ClaimLineKind kind,
                      const claims::UserExportFields& userFields) {
  return claimListLine(table, starts, k, kind, userFields);
}
std::vector<std::string> CTL70206E(const SegmentTable& table, const ClaimStartIndex& starts,
                                   const claims::UserExportFields& userFields) {
  return errorViewLines(table, starts, userFields);
}
std::vector<std::string> CTL70206A(const SegmentTable& table, const ClaimStartIndex& starts,
                                   std::string_view orderCode, const claims::UserExportFields& userFields) {
  return orderCodeLines(table, starts, orderCode, userFields);
}
// Neither k here nor current in the next forward is checked against the size of lines; the
// readable functions receive them as given.
std::string CTL70206V(const std::vector<std::string>& lines, std::size_t k) { return displayedClaimLine(lines, k); }
std::size_t CTL70206AI(const std::vector<std::string>& lines, std::size_t current, const std::string& text) {
  return searchClaimLines(lines, current, text);
}
// claim and occurrence pass through as given; which files result is decided by
// createClaimStatusFiles.
void CTL70206AC(const ClaimListCall& call, int claim, int occurrence) {
  createClaimStatusFiles(call, claim, occurrence);
}
void CTL70206AD(const ClaimListCall& call, int claim) { createSingleClaimFile(call, claim); }

std::string CTLD70203(const ClaimDataCall& call) { return showClaimData(call); }
std::string CTL70203A(const std::vector<std::string>& lines, std::size_t i) { return claimDataLine(lines, i); }
std::string CTL70203B(const std::vector<std::string>& lines) { return joinedClaimDataLines(lines); }
ClaimTextView CTL70203E(ClaimTextView view) { return nextClaimTextView(view); }

std::string CTL702RPTA(const ReportRequest& request) { return formatReport(request); }
void CTL702RPTB(const std::filesystem::path& file, ReportKind kind) { openReport(file, kind); }
// formControlValue goes to chooseFormat unchanged together with the button set.
FormatChoice CTLD70217(FormatButtonSet set, int formControlValue) { return chooseFormat(set, formControlValue); }

// The acknowledgement and message forwards take only the table, with no start index.
std::size_t CTL70208AA(const SegmentTable& table) { return acknowledgementItemCount(table); }
std::string CTL70208AB(const SegmentTable& table, std::size_t item, AckItemValue what) { return acknowledgementItemValue(table, item, what); }
std::string CTL70208AC(const SegmentTable& table, AckSetValue what) { return acknowledgementSetValue(table, what); }
std::size_t CTL70209AA(const SegmentTable& table) { return messageCount(table); }
std::string CTL70209AB(const SegmentTable& table, std::size_t n) { return messageLine(table, n); }
std::string CTL70209AC(const SegmentTable& table) { return messageTitle(table); }

// Unlike the service-field forward below, the item field needs no start index.
std::string CTL70210AB(const SegmentTable& table, std::size_t item, std::string_view name) { return claimStatusField(table, item, name); }
std::string CTL70210AD(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item, std::string_view name) { return claimStatusServiceField(table, starts, item, name); }
std::size_t CTL70210AA(const SegmentTable& table) { return claimStatusItemCount(table); }
std::size_t CTL70210O(const SegmentTable& table, std::size_t item) { return claimStatusServiceCount(table, item); }
std::string CTL70210E(std::string_view code) { return claimStatusCategoryText(code); }
std::string CTL70210H(std::string_view code) { return claimStatusCodeText(code); }
std::string CTL70210W(std::string_view value) { return claimStatusAmount(value); }
std::string CTL70210B(std::string_view value) { return claimStatusDate(value); }

// The numbering has no default here, unlike eligibilityField, so every caller of the coded name
// chooses Set or another numbering.
std::string CTL70212AB(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item, std::string_view name, ClaimNumbering numbering) { return eligibilityField(table, starts, item, name, numbering); }
std::string CTL70212AC(const SegmentTable& table, std::string_view name) { return eligibilityReceiverField(table, name); }
std::string CTL70212AE(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item, std::string_view name, std::size_t occurrence, ClaimNumbering numbering) { return eligibilityBenefitField(table, starts, item, name, occurrence, numbering); }
// The occurrence comes from the digits behind the name, so no occurrence argument is passed.
std::string CTL70212AF(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item, std::string_view name, ClaimNumbering numbering) { return eligibilityNumberedBenefitField(table, starts, item, name, numbering); }
// The id also has no default; passing "HL" matches eligibilityItemCount's default.
std::size_t CTL70212AA(const SegmentTable& table, std::string_view id) { return eligibilityItemCount(table, id); }
std::size_t CTL70212A(const SegmentTable& table, std::size_t item, ClaimNumbering numbering) { return eligibilityBenefitCount(table, item, numbering); }
std::vector<std::string> CTL70212E(const SegmentTable& table, const ClaimStartIndex& starts, std::size_t item, EligibilitySet set, ClaimNumbering numbering) { return eligibilityDetailLines(table, starts, item, set, numbering); }

StandaloneViewerRows CTL70211AB(const SegmentTable& table) { return standaloneViewerRows(table); }

DetailLines CTL70207E(const remits::RemitClaim& claim, RemitDetailView view) { return remittanceDetailLines(claim, view); }
DetailLines CTL70207Y(const remits::RemitClaim& claim) { return explanationOfBenefitsLines(claim); }
void CTL70207AG(std::string_view code, DetailLines& lines) { appendReasonDescription(lines, code); }
void CTL70207AH(std::string_view code, DetailLines& lines) { appendRemarkDescription(lines, code); }
bool CTL70207AP(const RemittanceSource& source, int claim) { return createRemittanceFile(source, claim); }
int CTL70207A(const remits::RemitClaim& claim) { return remits::serviceLineCount(claim); }
// k equal to 0 returns the modifier count of line s as decimal text, and any other k returns the
// k-th modifier, so one name answers both questions; for example k = 0 on a line with two
// modifiers gives "2".
std::string CTL70207D(const remits::RemitClaim& claim, int s, int k) { return k == 0 ? std::to_string(modifierCount(claim, s)) : modifier(claim, s, k); }
// The same count as CTL70207AA with the id "PLB", from the given start row.
std::size_t CTL70207O(const SegmentTable& table, std::size_t startRow) { return countRowsWithId(table, startRow, "PLB"); }
std::size_t CTL70207AA(const SegmentTable& table, std::size_t startRow, std::string_view id) { return countRowsWithId(table, startRow, id); }

// The set-screen names each forward the whole call to the set's show function and return its text.
std::string CTLD70207(const SetScreenCall& call) { return showRemittanceListingForSet(call); }
std::string CTLD70208(const SetScreenCall& call) { return showAcknowledgementForSet(call); }
std::string CTLD70209(const SetScreenCall& call) { return showMessageForSet(call); }
std::string CTLD70210(const SetScreenCall& call) { return showClaimStatusForSet(call); }
// For eligibility that text is the HTML report, the export result, or empty after the window opens
// or in the other batch modes.
std::string CTLD70212(const SetScreenCall& call) { return showEligibilityForSet(call); }

}  // namespace qv::listings
