#include "listings/common/listing_services.h"

namespace qv::listings {

ListingServices& listingServices() {
  static ListingServices services;
  return services;
}

ListingCall listingCallOf(ListingKind kind, const SetScreenCall& set) {
  ListingCall call;
  call.kind = kind;
  call.table = sharedTableOf(set);
  call.claimStarts = set.claimStarts;
  call.file = set.file;
  call.startFolder = set.startFolder;
  call.workingFolder = set.workingFolder;
  call.mode = set.mode;
  call.request = set.request;
  return call;
}

}  // namespace qv::listings
