#include "listings/entry_points.h"

namespace qv::listings {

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
std::string CTL70206V(const std::vector<std::string>& lines, std::size_t k) { return displayedClaimLine(lines, k); }
std::size_t CTL70206AI(const std::vector<std::string>& lines, std::size_t current, const std::string& text) {
  return searchClaimLines(lines, current, text);
}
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
FormatChoice CTLD70217(FormatButtonSet set, int formControlValue) { return chooseFormat(set, formControlValue); }

DetailLines CTL70207E(const remits::RemitClaim& claim, RemitDetailView view) { return remittanceDetailLines(claim, view); }
DetailLines CTL70207Y(const remits::RemitClaim& claim) { return explanationOfBenefitsLines(claim); }
void CTL70207AG(std::string_view code, DetailLines& lines) { appendReasonDescription(lines, code); }
void CTL70207AH(std::string_view code, DetailLines& lines) { appendRemarkDescription(lines, code); }
bool CTL70207AP(const RemittanceSource& source, int claim) { return createRemittanceFile(source, claim); }
int CTL70207A(const remits::RemitClaim& claim) { return remits::serviceLineCount(claim); }
std::string CTL70207D(const remits::RemitClaim& claim, int s, int k) { return k == 0 ? std::to_string(modifierCount(claim, s)) : modifier(claim, s, k); }
std::size_t CTL70207O(const SegmentTable& table, std::size_t startRow) { return countRowsWithId(table, startRow, "PLB"); }
std::size_t CTL70207AA(const SegmentTable& table, std::size_t startRow, std::string_view id) { return countRowsWithId(table, startRow, id); }

}  // namespace qv::listings
