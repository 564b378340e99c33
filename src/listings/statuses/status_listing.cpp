/*
 * Routes a claim-status set to its output: report modes other than Lines render the configured
 * rows here as headings, the export mode hands the set to the listing services' batch export, and
 * the remaining modes open the listing window unless they render without one.
 */
#include "listings/statuses/status_listing.h"

#include "base/settings.h"
#include "listings/common/listing_services.h"
#include "listings/statuses/status_fields.h"

namespace qv::listings {

std::string claimStatusRendering(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += "<H3>" + r + "</H3>";
  return out;
}

std::string showClaimStatusForSet(const SetScreenCall& set) {
  if (!set.table) return {};
  if (reportFormatOf(set.mode) && set.mode != ViewerOutputMode::Lines) {
    // The configured row columns (lists 100, 101).
    const ViewerFieldLists lists = readViewerFieldLists(SettingsFile::load("."));
    return claimStatusRendering(claimStatusRows(*set.table, lists));
  }
  if (set.mode == ViewerOutputMode::Export)
    return listingServices().exportListing(ListingExport::Batch, listingCallOf(ListingKind::ClaimStatus, set));
  // Modes that render without a window end here with "" and open nothing.
  if (rendersWithoutWindow(set.mode)) return {};
  listingServices().openListingWindow(listingCallOf(ListingKind::ClaimStatus, set));
  return {};
}

}  // namespace qv::listings
