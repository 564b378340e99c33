// The resolvers behind the claim getters, one per family of groups. Each
// takes the group the dictionary chose, the claim and the (upper-case) name
// and answers "" for a name it does not know.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/claim_field_dictionary.h"
#include "claims/claim_scan.h"

namespace qv::claims {

// Where a lookup's rows are.
enum class Scope {
  FirstBlock,    // the header and the first billing-provider block (before the second HL)
  Subscriber,    // the claim from its subscriber HL: shared loops and the k-th CLM's loop
  ClaimLoop,     // the k-th CLM's loop only
  BillingGroup,  // the rows of the claim's billing-provider group
  PatientLoop,   // the patient loop (HL*23) of the k-th CLM; none when the patient is the subscriber
};
RowRange rangeOf(Scope scope, const ClaimRef& claim);
ClaimPart partOf(Scope scope);

constexpr Step seg(std::string_view id, std::string_view qualifier = {}) { return Step{id, qualifier}; }
inline constexpr Step kNoStep{};

// Header, submitter, receiver, the providers of the first block, of the
// claim unit and of the claim's billing-provider group, and the claim's
// subscriber, payer, patient, 2310 providers, other payers and payer blocks.
std::string resolveEntityField(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);

// Values of the claim itself (CLM, dates, codes, references, amounts, notes,
// facility code, principal diagnoses, K3, prior payment).
// nullopt for a name that is not one of these.
std::optional<std::string> resolveClaimValue(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);
// Whether resolveClaimValue answers the name (with a value, maybe "") for
// any claim, rather than nullopt.
bool claimValueKnows(std::string_view name);
struct ClaimValuePlan;
// The same for a name worked out once: nullptr when resolveClaimValue does
// not know the name.
std::shared_ptr<const ClaimValuePlan> planClaimValue(std::string_view upperName);
std::string claimValueOfPlan(const ClaimValuePlan& plan, const ClaimRef& claim);

struct EntityFieldPlan;
// The same for a name worked out once for its group (an export's field
// list), when resolveClaimValue does not know the name.
std::shared_ptr<const EntityFieldPlan> planEntityField(ClaimFieldGroup group, std::string_view upperName);
std::string entityFieldValue(const EntityFieldPlan& plan, const ClaimRef& claim);

// Diagnosis and code repeats of HI segments, principal procedure, DX.
std::string resolveRepeatField(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);
// The same for the names of one numbered family, the (upper-case) base
// followed by two digits, 01 up to `last` (OTHERDX01, OTHERDX02, ...):
// element n - 1 is name n's value. The family's HI rows are found once for
// all of them.
std::vector<std::string> resolveRepeatFamily(ClaimFieldGroup group, const ClaimRef& claim, std::string_view base,
                                             int last);

// Claim type and the service lines of professional, institutional and
// dental claims.
std::string resolveServiceLineField(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);
struct ServiceLinePlan;
// The same for a name worked out once (an export's field list): what the
// name asks for is kept with it, so reading it costs no name work.
std::shared_ptr<const ServiceLinePlan> planServiceLineField(std::string_view upperName);
std::string serviceLineFieldValue(const ServiceLinePlan& plan, const ClaimRef& claim);

// An amount with its point turned into a blank; " 00" added when it has
// none ("125.50" -> "125 50", "125" -> "125 00").
std::string amountWithBlankCents(std::string_view amount);

}  // namespace qv::claims
