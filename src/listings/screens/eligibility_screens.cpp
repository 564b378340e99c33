// The 270/271 eligibility listing and its " Eligibility Data " detail.
#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "listings/common/listing_services.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/screens/status_screens.h"
#include "codelists/code_text_files.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

// Opens the detail of one item. It builds that item's lines from the table, the claim starts and
// the request or response kind, and shows them above a hint naming the service type and insurance
// type code files. The window is cascaded from the listing that opened it.
QWidget* openEligibilityDetail(const SharedTable& table, const ClaimStartIndex& starts, std::size_t item,
                               EligibilitySet set, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70223", " Eligibility Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Eligibility Data Detail");
  const std::vector<std::string> lines = eligibilityDetailLines(*table, starts, item, set);
  setListingLines(list, lines);
  addCodeTextHint(window, layout, {kServiceTypeFile, kInsuranceTypeFile});
  QHBoxLayout* row = addListingButtonRow(layout);
  // The lines are captured by value, so Print uses the lines built when the window opened, and
  // closes the detail once they are printed.
  addListingButton(window, row, "Print", [lines, window] {
    printListingLines(lines, "Eligibility");
    window->close();
  });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

}  // namespace

// Builds the request or response listing of a 270/271 set. Select, or activating a row, opens the
// detail of the chosen item in a window of its own.
QWidget* openEligibilityWindow(const ListingCall& call) {
  // A copy, held by the Select and View Data handlers after this function returns.
  const SharedSegmentTable table = call.set.sharedTable;
  const std::string st01 = groupValue(*table, "ST", 1, GroupValue::SetType);
  const EligibilitySet set = eligibilitySetOf(st01);
  const EligibilityRows rows = eligibilityRows(*table, set);
  // Claim starts are numbered per set and found once, then reused by every detail this window
  // opens.
  const ClaimStartIndex starts = findClaimStarts(*table, ClaimNumbering::Set);
  QWidget* window = newListingWindow("oKVT70212", "View X12 " + st01, 600, 400, QApplication::activeWindow());
  window->setWindowTitle(titleNamingFile("View X12 " + st01, call.set.file, setPartOf(*table)));
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(
      window, layout, set == EligibilitySet::Request ? "Eligibility Request" : "Eligibility Response");
  std::vector<std::string> shown;
  // Rows are numbered from 1 for display.
  for (std::size_t n = 1; n <= rows.rows.size(); ++n) shown.push_back(displayedEligibilityRow(rows, n));
  setListingLines(list, shown);
  // Reject lines and "No Requests Detected" stand for item 1.
  const bool hasItems = !rows.rejectLines && eligibilityItemCount(*table) > 0;
  auto select = [table, starts, set, list, window, hasItems] {
    // With items, the current line picks the item, and a result of 0 opens nothing. With reject
    // lines or no items, item 1 is always opened.
    const std::size_t item = hasItems ? currentListingLine(list) : 1;
    if (item > 0) openEligibilityDetail(table, starts, item, set, window);
  };
  top->addStretch();
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  QHBoxLayout* bottom = addListingButtonRow(layout);
  const std::filesystem::path file = call.set.file;
  addListingButton(window, bottom, "View Data", [file, table] { openListingRawBrowser(file, table); });
  // Export is offered only in the modes that show output buttons.
  if (showsOutputButtons(call.set.mode))
    addListingButton(window, bottom, "Export",
                     [call] { listingServices().exportListing(ListingExport::Export, call); });
  bottom->addStretch();
  window->show();
  return window;
}

}  // namespace qv::listings
