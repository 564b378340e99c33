/*
 * Maps the CTL-coded names to the readable 835 remittance field and filter functions. Each body
 * passes its arguments straight through with no checks of its own. The name-based getters are used
 * directly, while the find-based ones choose a row scope (claim, claim level, service line or
 * table from a start row) before calling findValue, nthRowOfFirstRun or nthRowOfId.
 */
#include "remits/entry_points.h"

namespace qv::remits {

std::string CTL70207AB(const RemitClaim& claim, std::string_view name) { return claimFieldValue(claim, name); }
std::string CTL70207AC(const SegmentTable& table, std::size_t startRow, std::string_view name) { return headerFieldValue(table, startRow, name); }
std::string CTL70207AE(const RemitClaim& claim, std::string_view name, int s) { return serviceFieldValue(claim, name, s); }
std::string CTL70207AL(const RemitClaim& claim, std::string_view name, std::string_view wanted) { return serviceLineMatch(claim, name, wanted); }
bool CTL70207AO(std::string_view name) { return isServiceLineExportName(name); }
// CTL70207C, X and W differ only in the rows findValue searches: all of the claim's rows, service
// line s's rows, or the table from startRow on.
std::string CTL70207C(const RemitClaim& claim, const SegmentFind& find) { return findValue(claim.table, claimRows(claim), find); }
// Searches the claim-level rows rather than all of the claim's rows.
std::size_t CTL70207P(const RemitClaim& claim, std::string_view id, std::string_view qualifier, int k) { return nthRowOfFirstRun(claim.table, claimLevelRows(claim), id, qualifier, k); }
std::string CTL70207X(const RemitClaim& claim, int s, const SegmentFind& find) { return findValue(claim.table, serviceLineRows(claim, s), find); }
std::string CTL70207W(const SegmentTable& table, std::size_t startRow, const SegmentFind& find) { return findValue(table, tableRows(table, startRow), find); }
std::size_t CTL70207AM(const SegmentTable& table, std::size_t startRow, std::string_view id, int n) { return nthRowOfId(table, tableRows(table, startRow), id, n); }
std::string CTL70207G(const SegmentTable& table, std::size_t row, int element, int component) { return elementOf(table, row, element, component); }
// Any mode other than 1, not only 2, runs operatorFilterPasses. The bool result becomes 1 or 0.
int CTL70204AA(int mode, std::string_view filterValue, std::string_view fieldValue) { return (mode == 1 ? isOperatorFilter(filterValue) : operatorFilterPasses(filterValue, fieldValue)) ? 1 : 0; }

}  // namespace qv::remits
