// The windows of the acknowledgement (997, 999, TA1), message (864, 275),
// claim-status (277, 276) and eligibility (270, 271) sets, and the
// standalone 837 viewer. Each is a non-modal, resizable top-level window
// that lives until the user closes it and cascades from its opener.
#pragma once

#include <filesystem>
#include <string>

#include "viewer/screen_registry.h"

class QWidget;

namespace qv::listings {

// Registers the set screens above with the viewer hub.
void registerStatusScreens();

// The hub's screens: the window (interactive modes) or the rendering a
// report mode asks for.
std::string showAcknowledgementViewer(const SetScreenCall& call);
std::string showMessageViewer(const SetScreenCall& call);
std::string showClaimStatusListing(const SetScreenCall& call);
std::string showEligibilityListing(const SetScreenCall& call);

// "View X12 837" over a file; asks for the file with "Select X12 File" when
// none (or a missing one) is given. Returns the window, or nullptr when no
// file was shown.
QWidget* openStandalone837Viewer(const std::filesystem::path& file, const std::filesystem::path& startFolder);

}  // namespace qv::listings
