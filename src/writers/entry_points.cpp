/*
 * Forwards each entry name to its readable writer with one call; the writers that need settings
 * load them from the current folder (".") on every call, and CTL702AMAP passes default-constructed
 * user fields.
 */
#include "writers/entry_points.h"

#include "x12/claim_copy.h"

namespace qv::writers {

std::string CTL70206L(int nKey) { return x12Setting(nKey, SettingsFile::load(".")); }
std::string CTL702CONVA(const ClaimSelection& claims) { return claimStatusRequest(claims, SettingsFile::load(".")); }
std::string CTL702CONVB(const ClaimSelection& claims) { return claimFile837(claims, SettingsFile::load(".")); }
std::string CTL702CONVC() { return {}; }
// The filter is read from the request's options text, and the claims come from the selection.
std::string CTL702CONVD(const RemitSelection& claims, const ParseRequest& request) { return filteredRemittance(claims, readRemittanceWriterFilter(request.options), SettingsFile::load(".")); }
std::string CTL702CONVE(const ClaimSelection& claims) { return claimMessage(claims); }
std::string CTL702CONVF(const SegmentTable& table, const ClaimStartIndex& starts, ClaimNumbering numbering, int nClaim) { return copyClaimAsRowCopy(table, starts, numbering, nClaim); }
std::string CTL702AMAP(const SegmentTable& table, const ClaimStartIndex& starts) { return requestNameFragment(table, starts, claims::UserExportFields{}); }

}  // namespace qv::writers
