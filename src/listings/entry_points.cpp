#include "listings/entry_points.h"

namespace qv::listings {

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
