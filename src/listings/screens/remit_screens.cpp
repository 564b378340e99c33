#include "listings/screens/remit_screens.h"

#include <QHBoxLayout>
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
  RemittanceListing listing = buildRemittanceListing(*source.table);
  QWidget* window = newListingWindow("oKVT70207", listingCaption(*source.table), 600, 400, opener);
  window->setWindowTitle(titleNamingFile(listingCaption(*source.table), source.file, setPartOf(*source.table)));
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(window, layout, kListingColumnTitle);
  {
    std::vector<std::string> browse;
    browse.reserve(listing.rowCount());
    for (std::size_t n = 1; n <= listing.rowCount(); ++n) browse.push_back(listingBrowseLine(listing, n));
    setListingLines(list, browse);
  }
  // The search's rows: the listing's own, moved (a large file has hundreds
  // of thousands), once the labels below have been read from the listing.
  auto rows = std::make_shared<std::vector<std::string>>();
  // The search runs over the rows as built (without their numbers).
  auto lastSearch = std::make_shared<std::string>(40, ' ');
  auto currentClaim = [list] { return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) + 1 : 0; };
  auto select = [source, window, currentClaim] {
    if (const int claim = currentClaim(); claim > 0) openRemittanceDetailWindow(source, claim, window);
  };
  addListingButton(window, top, "Search", [list, lastSearch, rows, currentClaim] {
    std::string text = askSearchText(*lastSearch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *lastSearch = text;
    const auto found = findListingRow(*rows, static_cast<std::size_t>(currentClaim()), text);
    if (!found) {
      if (!text.empty()) ui().alert(text + " Not Found");
      return;
    }
    list->setCurrentItem(list->topLevelItem(static_cast<int>(*found) - 1));
    list->scrollToItem(list->currentItem());
  });
  addListingButton(window, top, "View Data", [source] { openListingRawBrowser(source.file, source.table); });
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  top->addStretch();
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  addListingLabel(window, layout, "oSummary", listingSummaryLine(listing));
  addListingLabel(window, layout, "oResponsibility", listingResponsibilityLine(listing));
  *rows = std::move(listing.rows);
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
