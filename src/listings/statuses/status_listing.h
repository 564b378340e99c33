// The hub's entry for the 277/276 claim-status sets: the report modes
// rendered here, the batch export through the listing services, the
// interactive modes in the set's window.
#pragma once

#include <string>
#include <vector>

#include "viewer/screen_registry.h"

namespace qv::listings {

// The listing's rendering in the report modes: each row as a heading.
std::string claimStatusRendering(const std::vector<std::string>& rows);

// The rendering of a report mode (text, HTML, RTF, PDF), the batch export's
// answer (mode 109), or "" after opening the window.
std::string showClaimStatusForSet(const SetScreenCall& set);

}  // namespace qv::listings
