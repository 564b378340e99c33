// The hub's entry for the 270/271 eligibility sets: the HTML report
// rendered here, the batch export through the listing services, the
// interactive modes in the set's window.
#pragma once

#include <string>

#include "viewer/screen_registry.h"

namespace qv::listings {

// The listing in HTML: each row in bold, followed by its item's detail
// lines (none for reject lines).
std::string eligibilityHtml(const SegmentTable& table);

// The HTML rendering (mode 101), the batch export's answer (mode 109), ""
// for the other report and batch modes, or "" after opening the window.
std::string showEligibilityForSet(const SetScreenCall& set);

}  // namespace qv::listings
