// The window that tells what a Database Parser run did when it ends
// ("oRunSummary"): the figures of the run, its failures, and the buttons
// "View Parse Log" and "OK". It is a window of its own: the main window
// stays usable while it is open.
#pragma once

#include "parse/run/run_summary.h"

class QWidget;

namespace qv {

// Shows the summary cascaded from the main window and returns the window
// (it deletes itself when closed).
QWidget* showRunSummaryWindow(const RunSummary& summary);

// Makes showRunSummaryWindow the runner's summary screen.
void installRunSummaryWindow();

}  // namespace qv
