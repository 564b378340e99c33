/*
 * Turns the hub's 835 set into a remittance source, then either renders the listing as text for
 * the report and batch modes or opens the listing window.
 */
#include "listings/remits/remit_set_listing.h"

#include "listings/common/listing_services.h"

namespace qv::listings {

RemittanceSource remittanceSourceOf(const SetScreenCall& set) {
  RemittanceSource source = set.sharedTable
                                ? makeRemittanceSource(set.sharedTable, set.claimStarts, set.file, set.startFolder)
                                : makeRemittanceSource(*set.table, set.claimStarts, set.file, set.startFolder);
  source.request = set.request;
  return source;
}

std::string showRemittanceListingForSet(const SetScreenCall& set) {
  // Without a table there is nothing to list: the result is empty and no window opens.
  if (!set.table) return {};
  if (rendersWithoutWindow(set.mode))
    return renderRemittanceListing(remittanceSourceOf(set), set.mode);
  listingServices().openListingWindow(listingCallOf(ListingKind::Remittance835, set));
  return {};
}

}  // namespace qv::listings
