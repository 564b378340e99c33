#include "listings/screens/remit_screens.h"

#include <QHBoxLayout>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "codelists/code_text_files.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

QWidget* openRemittanceListingWindow(const RemittanceSource& source, ViewerOutputMode mode, QWidget* opener) {
  // The window keeps the listing's rows once, shared by the list and the
  // search; a row is turned into display text only when it is painted (a
  // 100 MB file has some 250,000).
  const auto listing = std::make_shared<const RemittanceListing>(buildRemittanceListing(*source.table));
  const std::string caption = listingCaption(*source.table);
  QWidget* window = newListingWindow("oKVT70207", caption, 600, 400, opener);
  window->setWindowTitle(titleNamingFile(caption, source.file, setPartOf(*source.table)));
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeView* list = addListingModelLines(
      window, layout, kListingColumnTitle, listing->rowCount(),
      [listing](std::size_t row) { return kit::toQt(listingBrowseLine(*listing, row + 1)); },
      // The rows are the program's one-byte characters.
      [listing](std::size_t row) { return std::to_string(row + 1).size() + 1 + listing->rows[row].size(); });
  // The search runs over the rows as built (without their numbers).
  auto lastSearch = std::make_shared<std::string>(40, ' ');
  auto currentClaim = [list] { return list->currentIndex().isValid() ? list->currentIndex().row() + 1 : 0; };
  auto select = [source, window, currentClaim] {
    if (const int claim = currentClaim(); claim > 0) openRemittanceDetailWindow(source, claim, window);
  };
  addListingButton(window, top, "Search", [list, lastSearch, listing, currentClaim] {
    std::string text = askSearchText(*lastSearch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *lastSearch = text;
    const auto found = findListingRow(listing->rows, static_cast<std::size_t>(currentClaim()), text);
    if (!found) {
      if (!text.empty()) ui().alert(text + " Not Found");
      return;
    }
    const QModelIndex index = list->model()->index(static_cast<int>(*found) - 1, 0);
    list->setCurrentIndex(index);
    list->scrollTo(index);
  });
  addListingButton(window, top, "View Data", [source] { openListingRawBrowser(source.file, source.table); });
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  top->addStretch();
  // Enter and a double-click open the claim, as "Select" does.
  QObject::connect(list, &QAbstractItemView::activated, window, [select] { select(); });
  addListingLabel(window, layout, "oSummary", listingSummaryLine(*listing));
  addListingLabel(window, layout, "oResponsibility", listingResponsibilityLine(*listing));
  QHBoxLayout* bottom = addListingButtonRow(layout);
  addListingButton(window, bottom, "Format", [source] { openRemittanceReportFormatter(source); });
  // One call shared by the buttons (it holds the claim index).
  const auto services = std::make_shared<const ListingCall>(listingCallOf(source, mode));
  addListingButton(window, bottom, "Listing",
                   [services] { listingServices().exportListing(ListingExport::Listing, *services); });
  addListingButton(window, bottom, "Print All",
                   [services] { listingServices().printSheet(ListingSheet::AllRemittances, *services); });
  addListingButton(window, bottom, "EOB All",
                   [services] { listingServices().printSheet(ListingSheet::AllExplanationsOfBenefits, *services); });
  if (showsOutputButtons(mode))
    addListingButton(window, bottom, "Export",
                     [services] { listingServices().exportListing(ListingExport::Export, *services); });
  bottom->addStretch();
  window->show();
  return window;
}

QWidget* openRemittanceDetailWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70213", " Remittance Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Remittance Data Detail");
  auto view = std::make_shared<RemitDetailView>(RemitDetailView::Claim);
  setListingLines(list, remittanceDetailLines(source.claim(claim), *view));
  addCodeTextHint(window, layout, {kReasonCodeFile, kRemarkCodeFile});
  QHBoxLayout* row = addListingButtonRow(layout);
  addListingButton(window, row, "Change View", [source, claim, view, list] {
    *view = otherView(*view);
    setListingLines(list, remittanceDetailLines(source.claim(claim), *view));
  });
  addListingButton(window, row, "Create 835", [source, claim] { createRemittanceFile(source, claim); });
  addListingButton(window, row, "EOB", [source, claim, window] { openExplanationOfBenefitsWindow(source, claim, window); });
  // Prints the lines of the view shown and closes the detail.
  addListingButton(window, row, "Print", [source, claim, view, window] {
    printListingLines(remittanceDetailLines(source.claim(claim), *view), "X12 835 Reittance");
    window->close();
  });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

QWidget* openExplanationOfBenefitsWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  QWidget* window = newListingWindow("EOB", "EOB", 900, 480, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Explanation of Benefits");
  const std::vector<std::string> lines = explanationOfBenefitsLines(source.claim(claim));
  setListingLines(list, lines);
  QHBoxLayout* row = addListingButtonRow(layout);
  // The explanation prints across the page; printing closes it.
  addListingButton(window, row, "Print", [lines, window] {
    printListingLines(lines, "EOB", PrintOrientation::Landscape);
    window->close();
  });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

}  // namespace qv::listings
