// The views of the claim text, one file each; renderClaimText picks one.
#pragma once

#include <string>

#include "listings/claims/claim_text_lines.h"

namespace qv::listings::claimtext {

// The claim type at the reader's occurrence, upper-cased.
std::string claimTypeOf(const ClaimFields& fields);

// View 0: the whole claim unit; fields.occurrence() CLM segments are shown.
void writeNarrative(LineWriter& out, const ClaimFields& fields);
// View 1: the parties by X12 loop.
void writeLoopListing(LineWriter& out, const ClaimFields& fields);
// View 2: the boxes of the paper form of each claim type.
void writeProfessionalForm(LineWriter& out, const ClaimFields& fields);
void writeInstitutionalForm(LineWriter& out, const ClaimFields& fields);
void writeDentalForm(LineWriter& out, const ClaimFields& fields);

}  // namespace qv::listings::claimtext
