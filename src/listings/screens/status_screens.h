// The windows of the acknowledgement (997, 999, TA1), message (864, 275),
// claim-status (277, 276) and eligibility (270, 271) sets, and the
// standalone 837 viewer. Each is a non-modal, resizable top-level window
// that lives until the user closes it and cascades from its opener.
#pragma once

#include <filesystem>
#include <string>

#include "listings/common/listing_services.h"

class QWidget;

namespace qv::listings {

// The windows the hub's entries open (listings/set_listings.h), each
// returned shown, cascaded from the active window.
QWidget* openAcknowledgementWindow(const ListingCall& call);
QWidget* openMessageWindow(const ListingCall& call);
QWidget* openClaimStatusWindow(const ListingCall& call);
QWidget* openEligibilityWindow(const ListingCall& call);

// "View X12 837" over a file; asks for the file with "Select X12 File" when
// none (or a missing one) is given. Returns the window, or nullptr when no
// file was shown.
QWidget* openStandalone837Viewer(const std::filesystem::path& file, const std::filesystem::path& startFolder);

}  // namespace qv::listings
