/*
 * Exposes the claim-reading functions under fixed exported names, each a one-line forward with no
 * logic of its own. Most take a ClaimRef and a field name and pass them to groupFieldValue with a
 * fixed ClaimFieldGroup, so the function called decides which group's rules answer; several pairs
 * make identical calls. The rest forward field-group and user-field lookups, segment lookups,
 * claim and service-line counts, order-code searches and the code-text functions of code_texts.
 * Those that need the user export fields pass the process's current directory to
 * readUserExportFields on every call, so they use the fields for whatever directory is current at
 * that moment, and nothing is kept between calls.
 */
#include "claims/entry_points.h"

#include <filesystem>

namespace qv::claims {

// Gives the ClaimFieldGroup for a field name through fieldGroupOf, with the user export fields
// read afresh for the current working directory.
ClaimFieldGroup CTL70206AJ(std::string_view name) { return fieldGroupOf(name, readUserExportFields(std::filesystem::current_path())); }
// Header-level value of a named field: the claim, the name and freshly read user export fields go
// to headerFieldValue.
std::string CTL70206AA(const ClaimRef& claim, std::string_view name) { return headerFieldValue(claim, name, readUserExportFields(std::filesystem::current_path())); }
// Same arguments as CTL70206AA, but sent to claimFieldValue instead of headerFieldValue.
std::string CTL70206AB(const ClaimRef& claim, std::string_view name) { return claimFieldValue(claim, name, readUserExportFields(std::filesystem::current_path())); }
// Takes the table, the claim-start index and a claim number as separate arguments instead of a
// ClaimRef, and passes them to clmCount unchanged.
int CTL70206CO(const SegmentTable& table, const ClaimStartIndex& starts, int claim) { return clmCount(table, starts, claim); }
// Same three arguments as CTL70206CO, forwarded to serviceLineCount instead.
int CTL70206DW(const SegmentTable& table, const ClaimStartIndex& starts, int claim) { return serviceLineCount(table, starts, claim); }
// Needs no claim: only the name goes to isServiceLineFieldName.
bool CTL70206DB(std::string_view name) { return isServiceLineFieldName(name); }

// Most functions from here to CTL70206BS fix one ClaimFieldGroup and forward the claim and the
// name to groupFieldValue, and the group is all that differs between them; the exceptions are
// CTL70206AN, CTL70206CA and CTL70206DG.
std::string CTL70206BT(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::SetHeaderAndSubmitter, claim, name); }
std::string CTL70206BU(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::SubmitterAddress, claim, name); }
std::string CTL70206BV(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::SubmitterContact, claim, name); }
// Makes exactly the same call as CTL70206BT, with group SetHeaderAndSubmitter.
std::string CTL70206AK(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::SetHeaderAndSubmitter, claim, name); }
std::string CTL70206BW(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Receiver, claim, name); }
std::string CTL70206BX(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ReceiverAddress, claim, name); }
// Makes exactly the same call as CTL70206BW, with group Receiver.
std::string CTL70206AL(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Receiver, claim, name); }
std::string CTL70206BY(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::BillingProvider, claim, name); }
std::string CTL70206BZ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::BillingProviderContact, claim, name); }
std::string CTL70206AM(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::BillingProviderReferences, claim, name); }
// Not a group lookup: forwards to firstBlockPayToProviderValue, whereas CTL70206CB asks the
// PayToProvider group through groupFieldValue.
std::string CTL70206AN(const ClaimRef& claim, std::string_view name) { return firstBlockPayToProviderValue(claim, name); }
// Also bypasses groupFieldValue and forwards to firstBlockBillingProviderReference.
std::string CTL70206CA(const ClaimRef& claim, std::string_view name) { return firstBlockBillingProviderReference(claim, name); }
std::string CTL70206CB(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PayToProvider, claim, name); }
std::string CTL70206CC(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PayToProviderIds, claim, name); }
std::string CTL70206CD(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PayToProviderReferences, claim, name); }

// The claim-level groups start here; each still only passes the claim and the name through with
// its group.
std::string CTL70206AO(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Claim, claim, name); }
std::string CTL70206AP(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ClaimDatesAndCodes, claim, name); }
std::string CTL70206AQ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OtherPayer, claim, name); }
std::string CTL70206AR(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::FacilityCodeAndDiagnoses, claim, name); }
std::string CTL70206BD(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Subscriber, claim, name); }
std::string CTL70206BE(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Payer, claim, name); }
std::string CTL70206BF(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Patient, claim, name); }
std::string CTL70206BG(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ReferringProvider, claim, name); }
std::string CTL70206BH(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::AttendingProvider, claim, name); }
std::string CTL70206BI(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OperatingProvider, claim, name); }
std::string CTL70206BJ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::RenderingProvider, claim, name); }
// Group Facility through groupFieldValue; compare CTL70206DG, which goes to facilityFieldValue
// instead.
std::string CTL70206BK(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Facility, claim, name); }
// Fixes the facility's NM1 to the service-facility-location entity instead of reading the
// interchange version. facilityFieldValue upper-cases the name and asks the Facility group with
// that entity, so FACILITY names read NM1*77 whatever the ISA says.
std::string CTL70206DG(const ClaimRef& claim, std::string_view name) { return facilityFieldValue(claim, name, FacilityEntity::ServiceFacilityLocation); }
std::string CTL70206BL(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ServiceLocation, claim, name); }
std::string CTL70206BM(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Laboratory, claim, name); }
std::string CTL70206BN(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::TestingLaboratory, claim, name); }
// CTL70206CE to CTL70206CJ cover the Unit billing and pay-to provider groups, three each: the
// plain group, its Ids and its References.
std::string CTL70206CE(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitBillingProvider, claim, name); }
std::string CTL70206CF(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitBillingProviderIds, claim, name); }
std::string CTL70206CG(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitBillingProviderReferences, claim, name); }
std::string CTL70206CH(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitPayToProvider, claim, name); }
std::string CTL70206CI(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitPayToProviderIds, claim, name); }
std::string CTL70206CJ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::UnitPayToProviderReferences, claim, name); }
// A single entry point serves the whole PayerBlocks group.
std::string CTL70206CN(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PayerBlocks, claim, name); }
// CTL70206CP to CTL70206CU repeat the same three-group pattern for the Group billing and pay-to
// providers.
std::string CTL70206CP(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupBillingProvider, claim, name); }
std::string CTL70206CQ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupBillingProviderIds, claim, name); }
std::string CTL70206CR(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupBillingProviderReferences, claim, name); }
std::string CTL70206CS(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupPayToProvider, claim, name); }
std::string CTL70206CT(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupPayToProviderIds, claim, name); }
std::string CTL70206CU(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::GroupPayToProviderReferences, claim, name); }
std::string CTL70206DV(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PriorPayment, claim, name); }

// From here to CTL70206DI the groups come in pairs on consecutive lines, and both functions of a
// pair make the identical call; PrincipalProcedure, through CTL70206AT, has a single entry point.
std::string CTL70206AS(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OtherDiagnosis, claim, name); }
std::string CTL70206DH(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OtherDiagnosis, claim, name); }
std::string CTL70206AT(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::PrincipalProcedure, claim, name); }
std::string CTL70206AU(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceSpan, claim, name); }
std::string CTL70206DJ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceSpan, claim, name); }
std::string CTL70206AV(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceCode, claim, name); }
std::string CTL70206DK(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceCode, claim, name); }
std::string CTL70206AW(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceDate, claim, name); }
std::string CTL70206DL(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OccurrenceDate, claim, name); }
std::string CTL70206AX(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueCode, claim, name); }
std::string CTL70206DM(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueCode, claim, name); }
std::string CTL70206AY(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueAmount, claim, name); }
std::string CTL70206DN(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueAmount, claim, name); }
std::string CTL70206AZ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueQuantity, claim, name); }
std::string CTL70206DO(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ValueQuantity, claim, name); }
std::string CTL70206BA(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ConditionCode, claim, name); }
std::string CTL70206DP(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ConditionCode, claim, name); }
std::string CTL70206BB(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ConditionDate, claim, name); }
std::string CTL70206DQ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ConditionDate, claim, name); }
std::string CTL70206BC(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::TreatmentCode, claim, name); }
std::string CTL70206DR(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::TreatmentCode, claim, name); }
std::string CTL70206DU(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OtherProcedure, claim, name); }
std::string CTL70206DI(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::OtherProcedure, claim, name); }
// The remaining four groups, Diagnoses and the line groups, have one entry point each.
std::string CTL70206BO(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::Diagnoses, claim, name); }
std::string CTL70206BP(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ClaimTypeAndDentalLines, claim, name); }
std::string CTL70206BQ(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::ProfessionalLines, claim, name); }
std::string CTL70206BR(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::InstitutionalLines, claim, name); }
std::string CTL70206BS(const ClaimRef& claim, std::string_view name) { return groupFieldValue(ClaimFieldGroup::LinePlaceAndPricing, claim, name); }

// Returns the user export fields themselves, read for the current directory on each call; the
// functions below read them the same way instead of taking them as an argument.
UserExportFields CTL70204V() { return readUserExportFields(std::filesystem::current_path()); }
// userFieldGroupOf decides the group here, not fieldGroupOf as in CTL70206AJ.
ClaimFieldGroup CTL70206CZ(std::string_view name) { return userFieldGroupOf(name, readUserExportFields(std::filesystem::current_path())); }
// Passes only the claim's table, not the whole ClaimRef, to headerUserFieldValue.
std::string CTL70206CY(const ClaimRef& claim, std::string_view name) { return headerUserFieldValue(claim.table, name, readUserExportFields(std::filesystem::current_path())); }
// Unpacks the ClaimRef into table, starts, claim number and occurrence, the four values
// claimUserFieldValue takes separately.
std::string CTL70206DA(const ClaimRef& claim, std::string_view name) { return claimUserFieldValue(claim.table, claim.starts, claim.claim, claim.occurrence, name, readUserExportFields(std::filesystem::current_path())); }

// The segment-lookup forwards start here; the extra integer each variant takes is handed on
// untouched as the component, match or reference number its parameter names.
std::string CTL70206C(const ClaimRef& claim, const SegmentLookup& lookup) { return claimSegmentValue(claim, lookup); }
// Same as CTL70206C, plus a component number for claimSegmentComponent.
std::string CTL70206D(const ClaimRef& claim, const SegmentLookup& lookup, int component) { return claimSegmentComponent(claim, lookup, component); }
// Passes a match number to claimSegmentMatch; CTL70206DT takes both a match and a component.
std::string CTL70206DS(const ClaimRef& claim, const SegmentLookup& lookup, int match) { return claimSegmentMatch(claim, lookup, match); }
std::string CTL70206DT(const ClaimRef& claim, const SegmentLookup& lookup, int match, int component) { return claimSegmentMatchComponent(claim, lookup, match, component); }
// The reference number goes straight to entityReference, with no range check here.
std::string CTL70206H(const ClaimRef& claim, const SegmentLookup& lookup, int reference) { return entityReference(claim, lookup, reference); }
// Service-line versions of CTL70206C and CTL70206D, through serviceLineValue and
// serviceLineComponent.
std::string CTL70206CM(const ClaimRef& claim, const SegmentLookup& lookup) { return serviceLineValue(claim, lookup); }
std::string CTL70206CL(const ClaimRef& claim, const SegmentLookup& lookup, int component) { return serviceLineComponent(claim, lookup, component); }
// thirdId is a string, not a number, and is passed untouched to entityInClaim.
std::string CTL70206CK(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) { return entityInClaim(claim, lookup, thirdId); }
// Header lookups take the SegmentTable alone, with no claim; hlLimit goes through to
// headerSegmentValue.
std::string CTL70206Q(const SegmentTable& table, const SegmentLookup& lookup, int hlLimit) { return headerSegmentValue(table, lookup, hlLimit); }
std::string CTL70206W(const SegmentTable& table, const SegmentLookup& lookup, int reference) { return headerEntityReference(table, lookup, reference); }
// CTL70206CX, CW and CV mirror CTL70206C, CK and H for the claim's billing group, through
// billingGroupValue, billingGroupEntity and billingGroupReference.
std::string CTL70206CX(const ClaimRef& claim, const SegmentLookup& lookup) { return billingGroupValue(claim, lookup); }
std::string CTL70206CW(const ClaimRef& claim, const SegmentLookup& lookup, std::string_view thirdId) { return billingGroupEntity(claim, lookup, thirdId); }
std::string CTL70206CV(const ClaimRef& claim, const SegmentLookup& lookup, int reference) { return billingGroupReference(claim, lookup, reference); }

// perClaim is passed by reference, and the returned vector comes from valuesAtClaimsWithOrderCode;
// nothing here reads or indexes it.
std::vector<std::string> CTL70206DC(const std::vector<std::string>& perClaim, const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code) { return valuesAtClaimsWithOrderCode(perClaim, table, starts, code); }
// Counts claims by order code over the whole table and start index, with no claim number.
int CTL70206DD(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code) { return countClaimsWithOrderCode(table, starts, code); }
// CTL70206DE and CTL70206DF take the same arguments and differ only in the function they forward m
// to.
int CTL70206DE(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m) { return claimWithOrderCodeOrCount(table, starts, code, m); }
int CTL70206DF(const SegmentTable& table, const ClaimStartIndex& starts, std::string_view code, int m) { return claimWithOrderCode(table, starts, code, m); }

// The code-text wrappers take only a code string. toothSurfaceText upper-cases and matches by
// beginning, so "m" gives Mesial and an unknown "Q" comes back as "Q".
std::string CTL70206AE(std::string_view code) { return toothSurfaceText(code); }
// "yes" upper-cases to "YES", begins with Y and gives "Yes"; an empty code gives an empty string.
std::string CTL70206AF(std::string_view code) { return yesNoText(code); }
// "p" gives "Patient Refuses to Assign Benefits"; "X" comes back as "X".
std::string CTL70206AG(std::string_view code) { return assignmentText(code); }
// "aa" gives "Auto Accident"; since every code here has two letters, a one-letter value such as
// "A" matches nothing and is returned as it is.
std::string CTL70206AH(std::string_view code) { return relatedCauseText(code); }
// "0450" loses its leading zero, and the built-in table gives "EMERGENCY ROOM"; "0000" becomes
// empty and gives ""; a code in neither the table nor revenue.csv also gives "".
std::string CTL70206DX(std::string_view code) { return revenueCodeText(code); }

}  // namespace qv::claims
