// Where a line report or a segment dump goes: the answer of the "Send to:"
// question (four stacked buttons "Printer", "File", "Clipboard", "Cancel").
//
// The question is asked through the registered dialog (the Qt screens
// register the "Send to:" dialog at start-up) or, without one, through the
// Ui's chooser, so that tests answer it with a scripted choice (0 to 3) and
// a batch run, which cancels every chooser, outputs nothing.
#pragma once

#include <functional>
#include <string>

#include "base/slot.h"

namespace qv::print {

enum class PrintDestination {
  Closed,     // the dialog closed without a button: nothing is output
  Printer,    // "A": the print preview of the default printer
  File,       // "B": a plain text file the user picks
  Clipboard,  // "C": the whole text as the clipboard's text
  Cancel,     // "Z": nothing is output
};

// The one-letter answer of a destination: "A", "B", "C", "Z", or "" for a
// closed dialog.
std::string destinationLetter(PrintDestination destination);

// True for the answers that output something.
inline bool destinationOutputs(PrintDestination d) {
  return d == PrintDestination::Printer || d == PrintDestination::File || d == PrintDestination::Clipboard;
}

// The dialog's title and its buttons, top to bottom.
inline constexpr const char* kSendToTitle = "Send to:";
inline constexpr const char* kDestinationButtons[4] = {"Printer", "File", "Clipboard", "Cancel"};

// The destination of a chooser's answer (the index of a button, -1 when it
// was closed).
PrintDestination destinationOfChoice(int index);

// Asks where to send a report.
PrintDestination askPrintDestination();
// Asks through the Ui's chooser (what askPrintDestination does without a
// registered dialog).
PrintDestination askDestinationThroughUi();

// Replaces the way the question is asked (empty restores the Ui's chooser).
using DestinationDialog = Slot<PrintDestination()>;
void registerDestinationDialog(DestinationDialog dialog);

}  // namespace qv::print
