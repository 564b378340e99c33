// Index from the names that issues and older callers use for the listing
// screens' core (rows, summaries, detail texts, reports) to the code. Each
// is a one-line forward; the code outside this file calls the readable names.
#pragma once

#include <string>
#include <vector>

#include "listings/claim_text.h"

namespace qv::listings {

// Claim text of one 837 claim unit in the narrative, loop or form view.
void CTL70203C(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view, const claims::UserExportFields& userFields);

}  // namespace qv::listings
