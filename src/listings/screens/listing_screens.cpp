/*
 * Wires the listings' Qt screens into the service slots the rest of the program calls through.
 * registerListingScreens fills the claim list and claim data slots of claimListServices with
 * lambdas that forward to the window openers. It hands the Qt format chooser to
 * registerFormatChooser and sets listingServices().openListingWindow to a dispatcher that picks a
 * window by the call's kind. The per-set screens are registered last.
 */
#include "listings/screens/listing_screens.h"

#include <QApplication>

#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/listing_services.h"
#include "listings/common/report_formatter.h"
#include "listings/remits/remit_set_listing.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/remit_screens.h"
#include "listings/screens/status_screens.h"
#include "listings/set_listings.h"

namespace qv::listings {

// This is the Qt chooser whose definition appears alongside; it is passed to registerFormatChooser
// below.
FormatChoice runFormatChooserDialog(FormatButtonSet set, int formControlValue);

namespace {

// The 835 remittance window gets a source built from the set, its mode and the active window as
// its opener. The standalone 837 viewer gets only the file and the start folder. Every other kind
// gets the whole call. A kind outside the switch opens nothing.
void openListingWindow(const ListingCall& call) {
  switch (call.kind) {
    case ListingKind::Remittance835:
      openRemittanceListingWindow(remittanceSourceOf(call.set), call.set.mode, QApplication::activeWindow());
      return;
    case ListingKind::Acknowledgement: openAcknowledgementWindow(call); return;
    case ListingKind::Message: openMessageWindow(call); return;
    case ListingKind::ClaimStatus: openClaimStatusWindow(call); return;
    case ListingKind::Eligibility: openEligibilityWindow(call); return;
    case ListingKind::Viewer837: openStandalone837Viewer(call.set.file, call.set.startFolder); return;
  }
}

}  // namespace

void registerListingScreens() {
  ClaimListServices& services = claimListServices();
  services.openClaimListWindow = [](ClaimListCall call, ClaimList list) {
    openClaimListWindow(std::move(call), std::move(list));
  };
  // The claim data slot's vector of strings is accepted and dropped.
  services.openClaimDataWindow = [](const ClaimDataCall& call, std::vector<std::string>) {
    openClaimDataWindow(call);
  };
  registerFormatChooser(runFormatChooserDialog);
  listingServices().openListingWindow = openListingWindow;
  registerListingSetScreens();
}

}  // namespace qv::listings
