// The windows of the X12 file tools (compare, information), the DBF viewer
// and the log viewer's dialogs, registered with the tools core at start-up;
// their long work runs off the GUI thread.
#pragma once

namespace qv {

void installFileToolWindows();

}  // namespace qv
