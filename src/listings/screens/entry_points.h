// Index from the names that issues use for the listing windows and their
// dialogs to the code. Each is a one-line forward.
#pragma once

#include <string>

#include "listings/screens/remit_screens.h"
#include "listings/screens/status_screens.h"

namespace qv::listings {

// The " Remittance Data " detail window of one claim.
QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener);

// The standalone "View X12 837" viewer over a file (asks for one when none is given).
QWidget* CTLD70211(const std::filesystem::path& file, const std::filesystem::path& startFolder);

}  // namespace qv::listings
