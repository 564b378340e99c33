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

// The HTML rendering (mode 101), the batch export's answer (mode 109), or
// "" after opening the window (the interactive modes and the text, RTF and
// PDF report modes, which have no rendering of their own); the other batch
// modes do nothing.
std::string showEligibilityForSet(const SetScreenCall& set);

}  // namespace qv::listings
