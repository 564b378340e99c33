/*
 * Keeps the listing slots in one function-local static.
 */
#include "listings/common/listing_services.h"

namespace qv::listings {

ListingServices& listingServices() {
  static ListingServices services;
  return services;
}

ListingCall listingCallOf(ListingKind kind, const SetScreenCall& set) {
  ListingCall call{kind, set};
  // The table pointer is set to the shared copy.
  call.set.sharedTable = sharedTableOf(set);
  call.set.table = call.set.sharedTable.get();
  return call;
}

}  // namespace qv::listings
