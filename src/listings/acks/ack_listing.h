// The hub's entries for the acknowledgement (997, 999, TA1) and message
// (864, 275) sets: the report modes rendered here; the interactive modes
// open the set's window through the listing services.
#pragma once

#include <string>

#include "viewer/screen_registry.h"

namespace qv::listings {

// The acknowledgement viewer's rendering in the report modes (text, HTML,
// RTF; the PDF text without the error list); "" for the other modes.
std::string renderAcknowledgementMode(const SegmentTable& table, ViewerOutputMode mode);

// Each returns the rendering of a report mode, or "" after opening the
// window. A call without a table or whose file is missing does nothing.
std::string showAcknowledgementForSet(const SetScreenCall& set);
std::string showMessageForSet(const SetScreenCall& set);

}  // namespace qv::listings
