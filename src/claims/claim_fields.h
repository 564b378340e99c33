// The claim getters: the value of an 837 field name for one claim.
//
// Every screen, export and form reads 837 values through these two: the
// header getter for values of the interchange header and the billing and
// pay-to providers, the claim getter for values of one claim. Both answer
// every name with a text and never fail: an unknown name, a claim number
// below 1 or a value that is not there gives "". A claim number above the
// count reads the last claim.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/claim_field_dictionary.h"
#include "claims/claim_scan.h"
#include "claims/user_fields.h"

namespace qv::claims {

std::string headerFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);
std::string claimFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);
// The claim getter's values of base01 .. base<last> (two-digit numbers, as
// OTHERDX01 .. OTHERDX13): element n - 1 is member n's. The same values as
// asking each name; a numbered HI family is read in one pass.
std::vector<std::string> numberedClaimValues(const ClaimRef& claim, std::string_view base, int last,
                                             const UserExportFields& userFields);

// A name read for many claims (an export's field list): its upper-case text
// and its group, found once instead of at every value.
struct ServiceLinePlan;
struct EntityFieldPlan;
struct ClaimValuePlan;
struct ResolvedFieldName {
  std::string upper;
  ClaimFieldGroup group = ClaimFieldGroup::Unknown;
  // A service-line name: what it asks for (the line rule, the line), worked
  // out once; shared by the copies read on other threads.
  std::shared_ptr<const ServiceLinePlan> serviceLine;
  // A name of a person or organisation: its family and ending, likewise.
  std::shared_ptr<const EntityFieldPlan> entity;
  // A value of the claim itself (CLM, dates, codes, amounts): its rules.
  std::shared_ptr<const ClaimValuePlan> claimValue;
};
ResolvedFieldName resolveFieldName(std::string_view name, const UserExportFields& userFields);
// The two getters for a resolved name: the same values as for the name.
std::string headerFieldValue(const ClaimRef& claim, const ResolvedFieldName& name, const UserExportFields& userFields);
std::string claimFieldValue(const ClaimRef& claim, const ResolvedFieldName& name, const UserExportFields& userFields);

// The value of a name as one group's resolver gives it, without asking the
// dictionary for the group (the getters ask it, then call this). "" for a
// name the group does not know.
std::string groupFieldValue(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);

// Values of the first block's pay-to provider (NM1*87 before the second
// HL): its name, address, identifiers and numbered references. "" for a
// name of any other entity.
std::string firstBlockPayToProviderValue(const ClaimRef& claim, std::string_view name);

// The numbered references of the first block's billing provider
// (BILLINGPROVIDERSECONDARYIDTYPE2, ...IDCODE2, ...ID2: the second REF after
// its NM1*85). "" for any other name, the provider's own name included.
std::string firstBlockBillingProviderReference(const ClaimRef& claim, std::string_view name);

// Which NM1 of the claim loop holds the facility: 5010 files name it the
// service facility location (NM1*77), earlier ones the facility (NM1*FA).
enum class FacilityEntity {
  ServiceFacilityLocation,  // NM1*77
  Facility,                 // NM1*FA
};
// The entity the file's first interchange version calls the facility.
FacilityEntity facilityEntityOf(const SegmentTable& table);
// A FACILITY... value read from the given entity whatever the file's
// version (the claim getter picks the entity by version).
std::string facilityFieldValue(const ClaimRef& claim, std::string_view name, FacilityEntity entity);

// Whichever getter answers the name's group (the header getter for header
// groups and header user fields, else the claim getter).
std::string fieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);

}  // namespace qv::claims
