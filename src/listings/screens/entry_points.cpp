#include "listings/screens/entry_points.h"

namespace qv::listings {

std::string CTLD70207(const SetScreenCall& call) { return showRemittanceListing(call); }
QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener) { return openRemittanceDetailWindow(source, claim, opener); }

std::string CTLD70208(const SetScreenCall& call) { return showAcknowledgementViewer(call); }
std::string CTLD70209(const SetScreenCall& call) { return showMessageViewer(call); }
std::string CTLD70210(const SetScreenCall& call) { return showClaimStatusListing(call); }
std::string CTLD70212(const SetScreenCall& call) { return showEligibilityListing(call); }
QWidget* CTLD70211(const std::filesystem::path& file, const std::filesystem::path& startFolder) { return openStandalone837Viewer(file, startFolder); }

}  // namespace qv::listings
