/*
 * Builds the modal "Send to:" dialog and hooks the print screens into the core at start-up.
 * runSendToDialog adds one button per destination and returns the destination of the button
 * clicked, or Closed if the dialog is closed another way. registerPrintScreens installs the
 * printer preview sink and routes the listings' printLines into the line report. It also registers
 * a destination chooser that uses the dialog only when the current Ui is the Qt one.
 */
#include "print/screens/send_to_dialog.h"

#include "listings/common/claim_list_services.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/page_sink.h"
#include "print/screens/listing_prints.h"
#include "print/screens/print_sinks.h"

namespace qv::print {

namespace {

// Object names in button order: entry i pairs with destinationOfChoice(i) and
// kDestinationButtons[i].
constexpr const char* kButtonNames[4] = {"oprinter", "ofile", "oclipboard", "ocancel"};

}  // namespace

PrintDestination runSendToDialog() {
  auto* dialog = kit::KitDialog::sized(kit::dialogParent(), "CTL702PRTR", kSendToTitle, 2.9, 3);
  PrintDestination answer = PrintDestination::Closed;
  for (int i = 0; i < 4; ++i) {
    const PrintDestination destination = destinationOfChoice(i);
    // The first geometry value steps by 2.2 per button (1.0, 3.2, 5.4, 7.6), and the other values
    // are the same for all four buttons.
    kit::addButton(dialog, kButtonNames[i], kDestinationButtons[i], {1.0 + 2.2 * i, 5.5, 6.5, 2.2, 1},
                   [dialog, destination, &answer] {
                     // answer is captured by reference, which only works because runModal blocks
                     // until the dialog closes.
                     answer = destination;
                     dialog->accept();
                   });
  }
  dialog->runModal();
  // Deleted only after the modal loop ends, since every button's handler holds this pointer.
  delete dialog;
  return answer;
}

void registerPrintScreens() {
  registerPrinterSink([]() -> std::unique_ptr<PageSink> { return std::make_unique<PrinterPreviewSink>(); });
  listings::claimListServices().printLines = [](const std::vector<std::string>& lines, std::size_t count,
                                                const std::string& title, listings::PrintOrientation orientation,
                                                bool finish) {
    const PageOrientation pageOrientation =
        orientation == listings::PrintOrientation::Landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    printLineReport({&lines, count, title, pageOrientation, finish, std::nullopt});
  };
  registerDestinationDialog([] {
    // Any Ui that is not QtUi, such as a test or batch Ui, answers through its own prompt.
    if (dynamic_cast<kit::QtUi*>(&ui())) return runSendToDialog();
    return askDestinationThroughUi();
  });
  registerListingPrints();
}

}  // namespace qv::print
