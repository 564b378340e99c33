#include "claims/entry_points.h"

#include <filesystem>

namespace qv::claims {

ClaimFieldGroup CTL70206AJ(std::string_view name) { return fieldGroupOf(name, readUserExportFields(std::filesystem::current_path())); }
std::string CTL70206AA(const ClaimRef& claim, std::string_view name) { return headerFieldValue(claim, name, readUserExportFields(std::filesystem::current_path())); }
std::string CTL70206AB(const ClaimRef& claim, std::string_view name) { return claimFieldValue(claim, name, readUserExportFields(std::filesystem::current_path())); }
int CTL70206CO(const SegmentTable& table, const ClaimStartIndex& starts, int claim) { return clmCount(table, starts, claim); }
int CTL70206DW(const SegmentTable& table, const ClaimStartIndex& starts, int claim) { return serviceLineCount(table, starts, claim); }
bool CTL70206DB(std::string_view name) { return isServiceLineFieldName(name); }

UserExportFields CTL70204V() { return readUserExportFields(std::filesystem::current_path()); }
ClaimFieldGroup CTL70206CZ(std::string_view name) { return userFieldGroupOf(name, readUserExportFields(std::filesystem::current_path())); }
std::string CTL70206CY(const ClaimRef& claim, std::string_view name) { return headerUserFieldValue(claim.table, name, readUserExportFields(std::filesystem::current_path())); }
std::string CTL70206DA(const ClaimRef& claim, std::string_view name) { return claimUserFieldValue(claim.table, claim.starts, claim.claim, claim.occurrence, name, readUserExportFields(std::filesystem::current_path())); }

std::string CTL70206C(const ClaimRef& claim, const SegmentLookup& lookup) { return claimSegmentValue(claim, lookup); }
std::string CTL70206D(const ClaimRef& claim, const SegmentLookup& lookup, int component) { return claimSegmentComponent(claim, lookup, component); }
std::string CTL70206DS(const ClaimRef& claim, const SegmentLookup& lookup, int match) { return claimSegmentMatch(claim, lookup, match); }
std::string CTL70206DT(const ClaimRef& claim, const SegmentLookup& lookup, int match, int component) { return claimSegmentMatchComponent(claim, lookup, match, component); }
std::string CTL70206H(const ClaimRef& claim, const SegmentLookup& lookup, int reference) { return entityReference(claim, lookup, reference); }
std::string CTL70206CM(const ClaimRef& claim, const SegmentLookup& lookup) { return serviceLineValue(claim, lookup); }
std::string CTL70206CL(const ClaimRef& claim, const SegmentLookup& lookup, int component) { return serviceLineComponent(claim, lookup, component); }
std::string CTL70206CK(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) { return entityInClaim(claim, lookup, thirdId); }
std::string CTL70206Q(const SegmentTable& table, const SegmentLookup& lookup, int hlLimit) { return headerSegmentValue(table, lookup, hlLimit); }
std::string CTL70206W(const SegmentTable& table, const SegmentLookup& lookup, int reference) { return headerEntityReference(table, lookup, reference); }
std::string CTL70206CX(const ClaimRef& claim, const SegmentLookup& lookup) { return billingGroupValue(claim, lookup); }
std::string CTL70206CW(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) { return billingGroupEntity(claim, lookup, thirdId); }
std::string CTL70206CV(const ClaimRef& claim, const SegmentLookup& lookup, int reference) { return billingGroupReference(claim, lookup, reference); }

std::string CTL70206AE(std::string_view code) { return toothSurfaceText(code); }
std::string CTL70206AF(std::string_view code) { return yesNoText(code); }
std::string CTL70206AG(std::string_view code) { return assignmentText(code); }
std::string CTL70206AH(std::string_view code) { return relatedCauseText(code); }
std::string CTL70206DX(std::string_view code) { return revenueCodeText(code); }

}  // namespace qv::claims
