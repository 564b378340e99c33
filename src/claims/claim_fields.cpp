#include "claims/claim_fields.h"

#include "claims/resolvers.h"
#include "platform/files/files.h"

namespace qv::claims {
namespace {

bool inGroups(ClaimFieldGroup g, ClaimFieldGroup first, ClaimFieldGroup last) {
  return static_cast<int>(g) >= static_cast<int>(first) && static_cast<int>(g) <= static_cast<int>(last);
}

bool isRepeatGroup(ClaimFieldGroup g) {
  return inGroups(g, ClaimFieldGroup::OtherDiagnosis, ClaimFieldGroup::TreatmentCode) ||
         g == ClaimFieldGroup::Diagnoses || g == ClaimFieldGroup::OtherProcedure;
}

bool isServiceLineGroup(ClaimFieldGroup g) {
  return inGroups(g, ClaimFieldGroup::ClaimTypeAndDentalLines, ClaimFieldGroup::LinePlaceAndPricing);
}

// The resolver of a claim or header group; "" for a name it does not know.
std::string resolve(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name) {
  if (isRepeatGroup(group)) return resolveRepeatField(group, claim, name);
  if (isServiceLineGroup(group)) return resolveServiceLineField(group, claim, name);
  if (auto value = resolveClaimValue(group, claim, name)) return *value;
  return resolveEntityField(group, claim, name);
}

// The name in upper case: the name itself when it has no lower-case
// letter (as every caller's names), else the copy kept in `store`.
std::string_view upperName(std::string_view name, std::string& store) {
  for (char c : name)
    if (c >= 'a' && c <= 'z') {
      store = toUpper(name);
      return store;
    }
  return name;
}

// As resolve, by the name's entity plan when it has one.
std::string resolvePlanned(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name,
                           const EntityFieldPlan* entity, const ClaimValuePlan* value = nullptr) {
  if (value) return claimValueOfPlan(*value, claim);
  return entity ? entityFieldValue(*entity, claim) : resolve(group, claim, name);
}

std::string headerValueOf(const ClaimRef& claim, ClaimFieldGroup group, std::string_view upper,
                          const UserExportFields& userFields, const EntityFieldPlan* entity = nullptr,
                          const ClaimValuePlan* value = nullptr) {
  if (group == ClaimFieldGroup::Unknown) return headerUserFieldValue(claim.table, upper, userFields);
  if (!answeredByHeaderGetter(group)) return {};
  // The header values do not depend on the claim; the billing-provider
  // group's values are those of the claim's group.
  return resolvePlanned(group, claim, upper, entity, value);
}

std::string claimValueOf(const ClaimRef& claim, ClaimFieldGroup group, std::string_view upper,
                         const UserExportFields& userFields, const EntityFieldPlan* entity = nullptr,
                         const ClaimValuePlan* value = nullptr) {
  if (claim.claim < 1) return {};
  if (group == ClaimFieldGroup::UserClaimField)
    return claimUserFieldValue(claim.table, claim.starts, claim.claim, claim.occurrence, upper, userFields);
  if (!answeredByClaimGetter(group)) return {};
  // The subscriber is the claim unit's, whatever the occurrence; the
  // patient is the one of the occurrence's own patient loop.
  if (group == ClaimFieldGroup::Subscriber) {
    const ClaimRef first{claim.table, claim.starts, claim.claim, 1};
    return resolvePlanned(group, first, upper, entity, value);
  }
  return resolvePlanned(group, claim, upper, entity, value);
}

}  // namespace

std::string headerFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields) {
  std::string store;
  const std::string_view upper = upperName(name, store);
  return headerValueOf(claim, fieldGroupOf(upper, userFields), upper, userFields);
}

std::string claimFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields) {
  std::string store;
  const std::string_view upper = upperName(name, store);
  return claimValueOf(claim, fieldGroupOf(upper, userFields), upper, userFields);
}

namespace {

// The repeat group all of base01 .. base<last> belong to, whatever the user
// fields (the dictionary knows each); Unknown when they are not all of one
// repeat group the claim getter answers. Kept per thread for the few
// families the views ask.
ClaimFieldGroup familyGroupOf(const std::string& base, int last) {
  struct Known {
    std::string base;
    int last = 0;
    ClaimFieldGroup group = ClaimFieldGroup::Unknown;
  };
  thread_local std::vector<Known> known;
  for (const Known& k : known)
    if (k.last == last && k.base == base) return k.group;
  ClaimFieldGroup group = ClaimFieldGroup::Unknown;
  for (int n = 1; n <= last; ++n) {
    const ClaimFieldGroup member = keyGroupOf(base + (n < 10 ? "0" : "") + std::to_string(n));
    if (n == 1) group = member;
    if (member != group) group = ClaimFieldGroup::Unknown;
  }
  if (!isRepeatGroup(group) || group == ClaimFieldGroup::Diagnoses || !answeredByClaimGetter(group))
    group = ClaimFieldGroup::Unknown;
  constexpr std::size_t kMostKnown = 64;
  if (known.size() >= kMostKnown) known.clear();
  known.push_back({base, last, group});
  return group;
}

}  // namespace

std::vector<std::string> numberedClaimValues(const ClaimRef& claim, std::string_view base, int last,
                                             const UserExportFields& userFields) {
  const std::string upperBase = toUpper(base);
  if (claim.claim >= 1 && last >= 1)
    if (const ClaimFieldGroup group = familyGroupOf(upperBase, last); group != ClaimFieldGroup::Unknown)
      return resolveRepeatFamily(group, claim, upperBase, last);
  std::vector<std::string> values;
  for (int n = 1; n <= last; ++n)
    values.push_back(claimFieldValue(claim, upperBase + (n < 10 ? "0" : "") + std::to_string(n), userFields));
  return values;
}

ResolvedFieldName resolveFieldName(std::string_view name, const UserExportFields& userFields) {
  ResolvedFieldName resolved;
  resolved.upper = toUpper(name);
  resolved.group = fieldGroupOf(resolved.upper, userFields);
  if (isServiceLineGroup(resolved.group) && answeredByClaimGetter(resolved.group))
    resolved.serviceLine = planServiceLineField(resolved.upper);
  // A name no other resolver takes is an entity's, as resolve finds.
  const bool byEntity = resolved.group != ClaimFieldGroup::Unknown &&
                        resolved.group != ClaimFieldGroup::UserClaimField && !isRepeatGroup(resolved.group) &&
                        !isServiceLineGroup(resolved.group) && !claimValueKnows(resolved.upper);
  if (byEntity) resolved.entity = planEntityField(resolved.group, resolved.upper);
  // A value of the claim itself: its rules found once.
  const bool byClaimValue = resolved.group != ClaimFieldGroup::Unknown &&
                            resolved.group != ClaimFieldGroup::UserClaimField && !isRepeatGroup(resolved.group) &&
                            !isServiceLineGroup(resolved.group) && !byEntity;
  if (byClaimValue) resolved.claimValue = planClaimValue(resolved.upper);
  return resolved;
}

std::string headerFieldValue(const ClaimRef& claim, const ResolvedFieldName& name, const UserExportFields& userFields) {
  return headerValueOf(claim, name.group, name.upper, userFields, name.entity.get(), name.claimValue.get());
}

std::string claimFieldValue(const ClaimRef& claim, const ResolvedFieldName& name, const UserExportFields& userFields) {
  if (name.serviceLine) return claim.claim < 1 ? std::string() : serviceLineFieldValue(*name.serviceLine, claim);
  return claimValueOf(claim, name.group, name.upper, userFields, name.entity.get(), name.claimValue.get());
}

std::string groupFieldValue(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name) {
  return resolve(group, claim, toUpper(name));
}

std::string firstBlockPayToProviderValue(const ClaimRef& claim, std::string_view name) {
  return resolveEntityField(ClaimFieldGroup::PayToProvider, claim, toUpper(name));
}

std::string firstBlockBillingProviderReference(const ClaimRef& claim, std::string_view name) {
  const std::string upper = toUpper(name);
  if (!upper.starts_with("BILLINGPROVIDERSECONDARYID")) return {};
  return resolveEntityField(ClaimFieldGroup::BillingProviderReferences, claim, upper);
}

std::string fieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields) {
  const ClaimFieldGroup group = fieldGroupOf(toUpper(name), userFields);
  if (group == ClaimFieldGroup::Unknown || inGroups(group, ClaimFieldGroup::SetHeaderAndSubmitter,
                                                    ClaimFieldGroup::PayToProviderReferences))
    return headerFieldValue(claim, name, userFields);
  return claimFieldValue(claim, name, userFields);
}

}  // namespace qv::claims
