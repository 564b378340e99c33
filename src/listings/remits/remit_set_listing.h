// The hub's entry for an 835 set: the report and batch modes rendered here
// (renderRemittanceListing), the interactive modes in the listing window.
#pragma once

#include <string>

#include "listings/remits/remit_listing.h"
#include "viewer/screen_registry.h"

namespace qv::listings {

// The source over the set the hub handed over: its shared table (or a copy
// of a table of its own), its claims and the batch request.
RemittanceSource remittanceSourceOf(const SetScreenCall& set);

// The rendering a report or batch mode asks for, or "" after opening the
// window.
std::string showRemittanceListingForSet(const SetScreenCall& set);

}  // namespace qv::listings
