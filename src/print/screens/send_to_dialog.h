// The "Send to:" dialog and the registration of the Qt printing at
// start-up.
#pragma once

#include "print/print_destination.h"

namespace qv::print {

// The modal "Send to:" dialog (objectName "CTL702PRTR"): four buttons of
// one size stacked "Printer", "File", "Clipboard", "Cancel"; closing it
// otherwise answers Closed.
PrintDestination runSendToDialog();

// Registers the printer and the "Send to:" dialog with the core (the dialog
// is used while the desktop Ui is current; tests and batch runs are asked
// through their own Ui), the line report as the listings' printLines, and
// the segment dump and the listings' sheets (listing_prints.h).
void registerPrintScreens();

}  // namespace qv::print
