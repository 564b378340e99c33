#include "listings/screens/remit_screens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/not_available.h"
#include "listings/screens/listing_window_parts.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

namespace {

bool showsExtraButtons(ViewerOutputMode mode) { return static_cast<int>(mode) > 1; }

}  // namespace

QWidget* openRemittanceListingWindow(const RemittanceSource& source, ViewerOutputMode mode, QWidget* opener) {
  const RemittanceListing listing = buildRemittanceListing(*source.table);
  QWidget* window = newListingWindow("oKVT70207", listingCaption(*source.table), 600, 400, opener);
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(window, layout, kListingColumnTitle);
  std::vector<std::string> browse;
  for (std::size_t n = 1; n <= listing.rowCount(); ++n) browse.push_back(listingBrowseLine(listing, n));
  setListingLines(list, browse);
  // The search runs over the rows as built (without their numbers).
  auto lastSearch = std::make_shared<std::string>(40, ' ');
  auto currentClaim = [list] { return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) + 1 : 0; };
  auto select = [source, window, currentClaim] {
    if (const int claim = currentClaim(); claim > 0) openRemittanceDetailWindow(source, claim, window);
  };
  addListingButton(window, top, "Search", [list, lastSearch, rows = listing.rows, currentClaim] {
    std::string text = askSearchText(*lastSearch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *lastSearch = text;
    const auto found = findListingRow(rows, static_cast<std::size_t>(currentClaim()), text);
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
  QHBoxLayout* bottom = addListingButtonRow(layout);
  addListingButton(window, bottom, "Format", [source] { openRemittanceReportFormatter(source); });
  // The field selection and the remittance sheets are not in this build.
  addListingButton(window, bottom, "Listing", [] { reportNotAvailable(); });
  addListingButton(window, bottom, "Print All", [] { reportNotAvailable(); });
  addListingButton(window, bottom, "EOB All", [] { reportNotAvailable(); });
  if (showsExtraButtons(mode)) addListingButton(window, bottom, "Export", [] { reportNotAvailable(); });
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
  QHBoxLayout* row = addListingButtonRow(layout);
  addListingButton(window, row, "Change View", [source, claim, view, list] {
    *view = otherView(*view);
    setListingLines(list, remittanceDetailLines(source.claim(claim), *view));
  });
  addListingButton(window, row, "Create 835", [source, claim] { createRemittanceFile(source, claim); });
  addListingButton(window, row, "EOB", [source, claim, window] { openExplanationOfBenefitsWindow(source, claim, window); });
  // Printing through the line report is not in this build.
  addListingButton(window, row, "Print", [] { reportNotAvailable(); });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

QWidget* openExplanationOfBenefitsWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  QWidget* window = newListingWindow("EOB", "EOB", 900, 480, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Explanation of Benefits");
  setListingLines(list, explanationOfBenefitsLines(source.claim(claim)));
  QHBoxLayout* row = addListingButtonRow(layout);
  addListingButton(window, row, "Print", [] { reportNotAvailable(); });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

std::string showRemittanceListing(const SetScreenCall& call) {
  if (!call.table) return {};
  const RemittanceSource source =
      call.sharedTable ? makeRemittanceSource(call.sharedTable, call.claimStarts, call.file, call.startFolder)
                       : makeRemittanceSource(*call.table, call.claimStarts, call.file, call.startFolder);
  // The report and writer modes render without a window.
  if (static_cast<int>(call.mode) >= static_cast<int>(ViewerOutputMode::Text))
    return renderRemittanceListing(source, call.mode);
  openRemittanceListingWindow(source, call.mode, QApplication::activeWindow());
  return {};
}

}  // namespace qv::listings
