// The claim getters: the value of an 837 field name for one claim.
//
// Every screen, export and form reads 837 values through these two: the
// header getter for values of the interchange header and the billing and
// pay-to providers, the claim getter for values of one claim. Both answer
// every name with a text and never fail: an unknown name, a claim number
// below 1 or a value that is not there gives "". A claim number above the
// count reads the last claim.
#pragma once

#include <string>
#include <string_view>

#include "claims/claim_field_dictionary.h"
#include "claims/claim_scan.h"
#include "claims/user_fields.h"

namespace qv::claims {

std::string headerFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);
std::string claimFieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);

// The value of a name as one group's resolver gives it, without asking the
// dictionary for the group (the getters ask it, then call this). "" for a
// name the group does not know.
std::string groupFieldValue(ClaimFieldGroup group, const ClaimRef& claim, std::string_view name);

// Whichever getter answers the name's group (the header getter for header
// groups and header user fields, else the claim getter).
std::string fieldValue(const ClaimRef& claim, std::string_view name, const UserExportFields& userFields);

}  // namespace qv::claims
