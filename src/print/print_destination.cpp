/*
 * Maps destinations to their one-letter answers and chooser indices, and asks the "Send to:"
 * question. It uses the registered dialog slot when one is set and otherwise the Ui's chooser.
 */
#include "print/print_destination.h"

#include <vector>

#include "platform/kit/ui.h"

namespace qv::print {

namespace {

DestinationDialog& destinationDialog() {
  static DestinationDialog dialog;
  return dialog;
}

}  // namespace

std::string destinationLetter(PrintDestination destination) {
  switch (destination) {
    case PrintDestination::Printer: return "A";
    case PrintDestination::File: return "B";
    case PrintDestination::Clipboard: return "C";
    case PrintDestination::Cancel: return "Z";
    // A closed dialog falls through to the empty answer.
    case PrintDestination::Closed: break;
  }
  return "";
}

// Indices 0 to 3 follow the order of kDestinationButtons. Any other index, -1 included, means the
// dialog was closed.
PrintDestination destinationOfChoice(int index) {
  switch (index) {
    case 0: return PrintDestination::Printer;
    case 1: return PrintDestination::File;
    case 2: return PrintDestination::Clipboard;
    case 3: return PrintDestination::Cancel;
    default: return PrintDestination::Closed;
  }
}

PrintDestination askPrintDestination() {
  // The registered dialog's answer is returned as given, without the chooser's index mapping.
  if (const DestinationDialog& dialog = destinationDialog()) return dialog();
  return askDestinationThroughUi();
}

PrintDestination askDestinationThroughUi() {
  const std::vector<std::string> buttons(std::begin(kDestinationButtons), std::end(kDestinationButtons));
  return destinationOfChoice(ui().choose(kSendToTitle, "", buttons, 0));
}

// Registering an empty slot makes askPrintDestination use the Ui's chooser again.
void registerDestinationDialog(DestinationDialog dialog) { destinationDialog() = std::move(dialog); }

}  // namespace qv::print
