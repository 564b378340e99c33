// What the listings of every set (835, acknowledgements, messages, 277/276,
// 270/271 and the standalone 837 viewer) reach above their own layer: their
// windows, the field selection and export, the printed sheets and the form
// alignment.
// The line printer and the claim writers are the claim list's
// (claim_list_services.h); every listing prints its lines through that
// printer. Each slot is filled at start-up by the screens that provide it;
// an empty one answers "Not available in this build." (base/slot.h).
#pragma once

#include <string>

#include "base/slot.h"
#include "viewer/screen_registry.h"

namespace qv::listings {

// The listing a service is asked for.
enum class ListingKind {
  Remittance835,
  Acknowledgement,  // 997, 999, TA1
  Message,          // 864, 275
  ClaimStatus,      // 277, 276
  Eligibility,      // 271, 270
  Viewer837,        // the standalone "View X12 837" viewer
};

// What a listing hands its services: which listing, and the set it shows
// with the run around it as the hub handed it over (set.sharedTable is
// always there: the windows keep it).
struct ListingCall {
  ListingKind kind = ListingKind::Remittance835;
  SetScreenCall set;
};

// Which export a listing asks for.
enum class ListingExport {
  Export = 1,    // "Export": the field selection over the listing's items
  Listing = 2,   // "Listing" and "Properties": a listing of chosen fields
  Batch = 109,   // the batch export of mode 109, without the save dialog
};

// The printed sheets.
enum class ListingSheet {
  AllRemittances,          // 835 "Print All"
  AllExplanationsOfBenefits,  // 835 "EOB All"
  Acknowledgement,         // 997/999 "Print"
  Message,                 // 864/275 "Print"
};

struct ListingServices {
  // The set's window in the interactive modes: the screens open the one
  // for call.kind.
  Slot<void(const ListingCall&)> openListingWindow;
  // The export; returns what a batch export returns ("" for the others).
  Slot<std::string(ListingExport, const ListingCall&)> exportListing;
  // A sheet of the listing on the printer.
  Slot<void(ListingSheet, const ListingCall&)> printSheet;
  // The claim-form alignment of the format chooser's "Form Control"; the
  // chooser stays open.
  Slot<void(int formControlValue)> formControl;
};

// The slots; the screens fill the members they provide.
ListingServices& listingServices();

// The call for a set the hub handed over (a table of the caller's own is
// shared as a copy).
ListingCall listingCallOf(ListingKind kind, const SetScreenCall& set);

}  // namespace qv::listings
