// The map generator's small modal dialogs: "Select Transaction Type"
// (CTL702MAPE), the count entry (CTL702MAPB) and "Select File Type"
// (CTL702MAPC).
#pragma once

#include <string>

namespace qv::exporting {

// 1 to 8 by the button pressed; 1 when closed otherwise.
int runTransactionTypeDialog();
// The text in the entry (three digits, preset to the default) when
// "Continue" or the window's close ends the dialog.
std::string runCountDialog(const std::string& defaultText, const std::string& question);
// 2 "XML", 1 "CSV"; 1 when closed otherwise.
int runFileTypeDialog();

}  // namespace qv::exporting
