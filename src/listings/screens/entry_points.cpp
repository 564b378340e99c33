#include "listings/screens/entry_points.h"

namespace qv::listings {

std::string CTLD70207(const SetScreenCall& call) { return showRemittanceListing(call); }
QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener) { return openRemittanceDetailWindow(source, claim, opener); }

}  // namespace qv::listings
