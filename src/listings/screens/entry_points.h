// Index from the names that issues use for the listing windows and their
// dialogs to the code. Each is a one-line forward.
#pragma once

#include <string>

#include "listings/screens/remit_screens.h"
#include "listings/screens/status_screens.h"

namespace qv::listings {

// The 835 remittance listing the hub opens for an 835 set (or its rendering in a report mode).
std::string CTLD70207(const SetScreenCall& call);
// The " Remittance Data " detail window of one claim.
QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener);

// The 997/999 (and TA1) acknowledgement viewer.
std::string CTLD70208(const SetScreenCall& call);
// The 864/275 message viewer.
std::string CTLD70209(const SetScreenCall& call);
// The 277/276 claim-status listing.
std::string CTLD70210(const SetScreenCall& call);
// The 270/271 eligibility listing.
std::string CTLD70212(const SetScreenCall& call);
// The standalone "View X12 837" viewer over a file (asks for one when none is given).
QWidget* CTLD70211(const std::filesystem::path& file, const std::filesystem::path& startFolder);

}  // namespace qv::listings
