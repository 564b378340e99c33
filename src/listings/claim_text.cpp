#include "listings/claim_text.h"

namespace qv::listings {

void renderClaimText(std::vector<std::string>& /*lines*/, const claims::ClaimRef& /*claim*/, ClaimTextView /*view*/,
                     const claims::UserExportFields& /*userFields*/) {}

}  // namespace qv::listings
