// Dialogs the viewer hub opens itself.
#pragma once

namespace qv {

// The hub's test mode: the empty modal dialog "X12" with an "Exit" button.
void showHubTestDialog();

}  // namespace qv
