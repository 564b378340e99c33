/*
 * Answers the hub's eligibility screen call by its output mode. The HTML mode builds the report
 * here from eligibilityRows and eligibilityDetailLines, the export mode hands a listing call to
 * the listing services, and the other modes either open the listing window or return empty text.
 */
#include "listings/eligibility/eligibility_listing.h"

#include "listings/common/listing_services.h"
#include "listings/eligibility/eligibility_fields.h"
#include "x12/segment_access.h"

namespace qv::listings {

std::string eligibilityHtml(const SegmentTable& table) {
  // The first ST's set type picks the set; any value other than 270 reads as Response.
  const EligibilitySet set = eligibilitySetOf(groupValue(table, "ST", 1, GroupValue::SetType));
  const EligibilityRows rows = eligibilityRows(table, set);
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::Set);
  std::string out;
  for (std::size_t n = 1; n <= rows.rows.size(); ++n) {
    out += "<B>" + rows.rows[n - 1] + "</B><BR>";
    // Reject lines stand for no item, so no detail lines follow them.
    if (rows.rejectLines) continue;
    for (const std::string& line : eligibilityDetailLines(table, starts, n, set)) out += line + "<BR>";
  }
  return out;
}

std::string showEligibilityForSet(const SetScreenCall& set) {
  if (!set.table) return {};
  if (set.mode == ViewerOutputMode::Html) return eligibilityHtml(*set.table);
  if (set.mode == ViewerOutputMode::Export)
    return listingServices().exportListing(ListingExport::Batch, listingCallOf(ListingKind::Eligibility, set));
  // The text, RTF and PDF report modes have no eligibility rendering: they
  // open the window as the interactive modes do. The other batch modes do
  // nothing.
  const bool opensWindow = set.mode == ViewerOutputMode::Text || set.mode == ViewerOutputMode::Rtf ||
                           set.mode == ViewerOutputMode::Pdf;
  // Batch modes other than text, RTF and PDF end here with empty output.
  if (rendersWithoutWindow(set.mode) && !opensWindow) return {};
  listingServices().openListingWindow(listingCallOf(ListingKind::Eligibility, set));
  return {};
}

}  // namespace qv::listings
