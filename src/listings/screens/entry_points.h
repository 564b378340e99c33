// Index from the names that issues use for the listing windows and their
// dialogs to the code. Each is a one-line forward.
#pragma once

#include <string>

#include "listings/screens/remit_screens.h"

namespace qv::listings {

// The 835 remittance listing the hub opens for an 835 set (or its rendering in a report mode).
std::string CTLD70207(const SetScreenCall& call);
// The " Remittance Data " detail window of one claim.
QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener);

}  // namespace qv::listings
