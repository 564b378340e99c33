/*
 * Forwards each named entry point straight to the window function it stands for, passing its
 * arguments unchanged.
 */
#include "listings/screens/entry_points.h"

namespace qv::listings {

QWidget* CTLD70213(const RemittanceSource& source, int claim, QWidget* opener) { return openRemittanceDetailWindow(source, claim, opener); }
QWidget* CTLD70211(const std::filesystem::path& file, const std::filesystem::path& startFolder) { return openStandalone837Viewer(file, startFolder); }

}  // namespace qv::listings
