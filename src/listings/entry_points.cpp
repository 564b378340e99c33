#include "listings/entry_points.h"

namespace qv::listings {

void CTL70203C(std::vector<std::string>& lines, const claims::ClaimRef& claim, ClaimTextView view, const claims::UserExportFields& userFields) { renderClaimText(lines, claim, view, userFields); }

}  // namespace qv::listings
