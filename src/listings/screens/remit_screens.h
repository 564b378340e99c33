// The 835 windows: the remittance listing the viewer hub opens for an 835
// set, the " Remittance Data " claim detail opened by its Select, and the
// explanation of benefits opened by the detail's EOB. Each is a non-modal,
// resizable top-level window that lives until the user closes it and
// cascades from the window that opened it; they share the one copy of the
// table the listing took from the hub.
#pragma once

#include <string>

#include "listings/remits/remit_listing.h"

class QWidget;

namespace qv::listings {

// The windows, each returned shown. opener: the window to cascade from
// (nullptr: centred on the screen). The listing window keeps the source it
// is handed.
QWidget* openRemittanceListingWindow(RemittanceSource source, ViewerOutputMode mode, QWidget* opener);
QWidget* openRemittanceDetailWindow(const RemittanceSource& source, int claim, QWidget* opener);
QWidget* openExplanationOfBenefitsWindow(const RemittanceSource& source, int claim, QWidget* opener);

}  // namespace qv::listings
