/*
 * Maps each set identifier the hub reports to the function that opens its listing. Every pair in a
 * local table is registered with the hub, in table order.
 */
#include "listings/set_listings.h"

#include "listings/acks/ack_listing.h"
#include "listings/claims/claim_list.h"
#include "listings/eligibility/eligibility_listing.h"
#include "listings/remits/remit_set_listing.h"
#include "listings/statuses/status_listing.h"
#include "viewer/screen_registry.h"

namespace qv::listings {

void registerListingSetScreens() {
  struct Entry {
    const char* setId;
    SetScreen screen;
  };
  // Several identifiers share one screen: the two acknowledgement sets and TA1, 864 and 275, the
  // two status sets, and the two eligibility sets.
  const Entry entries[] = {
      {"837", showClaimListForSet},
      {"835", showRemittanceListingForSet},
      {"997", showAcknowledgementForSet},
      {"999", showAcknowledgementForSet},
      // A file that holds only an interchange acknowledgement has no set;
      // the hub names it "TA1".
      {"TA1", showAcknowledgementForSet},
      {"864", showMessageForSet},
      {"275", showMessageForSet},
      {"277", showClaimStatusForSet},
      {"276", showClaimStatusForSet},
      {"270", showEligibilityForSet},
      {"271", showEligibilityForSet},
  };
  for (const Entry& e : entries) registerSetScreen(e.setId, e.screen);
}

}  // namespace qv::listings
