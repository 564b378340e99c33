// Every set's listing as the viewer hub reaches it. Each set type has one
// entry in its own folder (claims, remits, acks, statuses, eligibility)
// that renders the report and batch modes without Qt and opens its window
// in the interactive modes through a slot the screens fill
// (ClaimListServices::openClaimListWindow for the 837,
// ListingServices::openListingWindow for the others).
#pragma once

namespace qv::listings {

// Registers the entries with the hub: 837; 835; 997, 999, TA1; 864, 275;
// 277, 276; 270, 271.
void registerListingSetScreens();

}  // namespace qv::listings
