#include "listings/screens/remit_screens.h"

#include <QHBoxLayout>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "codelists/code_text_files.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

namespace {

// One copy of the source shared by a window's buttons: it holds the claim
// index (a number per claim), which each capture would copy again.
using SharedSource = std::shared_ptr<const RemittanceSource>;

QWidget* openDetailWindow(const SharedSource& source, int claim, QWidget* opener);

}  // namespace

QWidget* openRemittanceListingWindow(RemittanceSource given, ViewerOutputMode mode, QWidget* opener) {
  const auto source = std::make_shared<const RemittanceSource>(std::move(given));
  // The window keeps where each row's claim stands, shared by the list and
  // the search; a row is made into text only when it is painted or searched
  // (a 100 MB file has some 250,000).
  const auto listing = std::make_shared<const RemittanceListingRows>(source->table);
  const std::string caption = listingCaption(*source->table);
  QWidget* window = newListingWindow("oKVT70207", caption, 600, 400, opener);
  window->setWindowTitle(titleNamingFile(caption, source->file, setPartOf(*source->table)));
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeView* list = addListingModelLines(
      window, layout, kListingColumnTitle, listing->rowCount(),
      [listing](std::size_t row) { return kit::toQt(listingBrowseLine(*listing, row + 1)); },
      // The rows are the program's one-byte characters.
      [listing](std::size_t row) { return std::to_string(row + 1).size() + 1 + listing->rowLength(row + 1); },
      // A line begins with its number and a blank: the type-ahead makes a
      // row only when the typed text reaches past them.
      [listing](std::size_t row, const QString& prefix) {
        const QString number = QString::number(row + 1) + QLatin1Char(' ');
        const qsizetype head = std::min(prefix.size(), number.size());
        if (QStringView(number).left(head).compare(QStringView(prefix).left(head), Qt::CaseInsensitive) != 0)
          return false;
        return prefix.size() <= number.size() ||
               kit::toQt(listingBrowseLine(*listing, row + 1)).startsWith(prefix, Qt::CaseInsensitive);
      });
  // The search runs over the rows as built (without their numbers).
  auto lastSearch = std::make_shared<std::string>(40, ' ');
  auto currentClaim = [list] { return list->currentIndex().isValid() ? list->currentIndex().row() + 1 : 0; };
  auto select = [source, window, currentClaim] {
    if (const int claim = currentClaim(); claim > 0) openDetailWindow(source, claim, window);
  };
  addListingButton(window, top, "Search", [list, lastSearch, listing, currentClaim] {
    std::string text = askSearchText(*lastSearch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *lastSearch = text;
    const auto found = findListingRow(*listing, static_cast<std::size_t>(currentClaim()), text);
    if (!found) {
      if (!text.empty()) ui().alert(text + " Not Found");
      return;
    }
    const QModelIndex index = list->model()->index(static_cast<int>(*found) - 1, 0);
    list->setCurrentIndex(index);
    list->scrollTo(index);
  });
  addListingButton(window, top, "View Data", [source] { openListingRawBrowser(source->file, source->table); });
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  top->addStretch();
  // Enter and a double-click open the claim, as "Select" does.
  QObject::connect(list, &QAbstractItemView::activated, window, [select] { select(); });
  addListingLabel(window, layout, "oSummary", listingSummaryLine(*listing));
  addListingLabel(window, layout, "oResponsibility", listingResponsibilityLine(*listing));
  QHBoxLayout* bottom = addListingButtonRow(layout);
  addListingButton(window, bottom, "Format", [source] { openRemittanceReportFormatter(*source); });
  // The services' call is made when a button is clicked: it holds a copy
  // of the claim index, which the window need not keep twice.
  auto call = [source, mode] { return listingCallOf(*source, mode); };
  addListingButton(window, bottom, "Listing",
                   [call] { listingServices().exportListing(ListingExport::Listing, call()); });
  addListingButton(window, bottom, "Print All",
                   [call] { listingServices().printSheet(ListingSheet::AllRemittances, call()); });
  addListingButton(window, bottom, "EOB All",
                   [call] { listingServices().printSheet(ListingSheet::AllExplanationsOfBenefits, call()); });
  if (showsOutputButtons(mode))
    addListingButton(window, bottom, "Export",
                     [call] { listingServices().exportListing(ListingExport::Export, call()); });
  bottom->addStretch();
  window->show();
  return window;
}

QWidget* openRemittanceDetailWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  return openDetailWindow(std::make_shared<const RemittanceSource>(source), claim, opener);
}

namespace {

QWidget* openDetailWindow(const SharedSource& source, int claim, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70213", " Remittance Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Remittance Data Detail");
  auto view = std::make_shared<RemitDetailView>(RemitDetailView::Claim);
  setListingLines(list, remittanceDetailLines(source->claim(claim), *view));
  addCodeTextHint(window, layout, {kReasonCodeFile, kRemarkCodeFile});
  QHBoxLayout* row = addListingButtonRow(layout);
  addListingButton(window, row, "Change View", [source, claim, view, list] {
    *view = otherView(*view);
    setListingLines(list, remittanceDetailLines(source->claim(claim), *view));
  });
  addListingButton(window, row, "Create 835", [source, claim] { createRemittanceFile(*source, claim); });
  addListingButton(window, row, "EOB", [source, claim, window] { openExplanationOfBenefitsWindow(*source, claim, window); });
  // Prints the lines of the view shown and closes the detail.
  addListingButton(window, row, "Print", [source, claim, view, window] {
    printListingLines(remittanceDetailLines(source->claim(claim), *view), "X12 835 Reittance");
    window->close();
  });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

}  // namespace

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
