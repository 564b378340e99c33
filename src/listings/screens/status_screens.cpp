// The 277/276 claim-status listing and its " Response Data " detail.
#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "base/not_available.h"
#include "base/settings.h"
#include "listings/screens/status_screens.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/statuses/status_fields.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

QWidget* openClaimStatusDetail(const SharedTable& table, const ClaimStartIndex& starts, std::size_t item,
                               const ViewerFieldLists& lists, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70225", " Response Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Claim Data");
  const std::vector<std::string> lines = claimStatusDetailLines(*table, starts, item, lists);
  setListingLines(list, lines);
  QHBoxLayout* row = addListingButtonRow(layout);
  // Print keeps the detail open.
  addListingButton(window, row, "Print", [lines] { printListingLines(lines, "X12 277 Response Data"); });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

}  // namespace

std::string showClaimStatusListing(const SetScreenCall& call) {
  if (!call.table) return {};
  auto table = sharedTableOf(call);
  // The configured row columns (lists 100, 101) and detail layout (104-107).
  const ViewerFieldLists lists = readViewerFieldLists(SettingsFile::load("."));
  const std::vector<std::string> rows = claimStatusRows(*table, lists);
  const int mode = static_cast<int>(call.mode);
  if (mode >= 100 && mode <= 103) {
    std::string out;
    for (const std::string& r : rows) out += "<H3>" + r + "</H3>";
    return out;
  }
  if (mode >= 100) return {};
  const ClaimStartIndex starts = findClaimStarts(*table, ClaimNumbering::Set);
  const std::string st01 = groupValue(*table, "ST", 1, GroupValue::SetType);
  QWidget* window = newListingWindow("oKVT70210", "View X12 " + st01, 600, 400, QApplication::activeWindow());
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(window, layout, "Response");
  std::vector<std::string> shown;
  for (std::size_t n = 1; n <= rows.size(); ++n) shown.push_back(displayedStatusRow(rows, n));
  setListingLines(list, shown);
  auto select = [table, starts, lists, list, window] {
    if (const std::size_t item = currentListingLine(list); item > 0)
      openClaimStatusDetail(table, starts, item, lists, window);
  };
  top->addStretch();
  addListingButton(window, top, "Print", [shown] { printListingLines(shown, "X12 277 Batch Listing"); });
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  QHBoxLayout* bottom = addListingButtonRow(layout);
  const std::filesystem::path file = call.file;
  addListingButton(window, bottom, "View Data", [file, table] { openListingRawBrowser(file, table); });
  if (mode > 1) {
    addListingButton(window, bottom, "Export", [] { reportNotAvailable(); });
    addListingButton(window, bottom, "Format", [] { reportNotAvailable(); });
  }
  bottom->addStretch();
  window->show();
  return {};
}

void registerStatusScreens() {
  registerSetScreen("997", [](const SetScreenCall& call) { return showAcknowledgementViewer(call); });
  registerSetScreen("999", [](const SetScreenCall& call) { return showAcknowledgementViewer(call); });
  // A file that holds only an interchange acknowledgement has no set; the
  // hub names it "TA1".
  registerSetScreen("TA1", [](const SetScreenCall& call) { return showAcknowledgementViewer(call); });
  registerSetScreen("864", [](const SetScreenCall& call) { return showMessageViewer(call); });
  registerSetScreen("275", [](const SetScreenCall& call) { return showMessageViewer(call); });
  registerSetScreen("277", [](const SetScreenCall& call) { return showClaimStatusListing(call); });
  registerSetScreen("276", [](const SetScreenCall& call) { return showClaimStatusListing(call); });
  registerSetScreen("270", [](const SetScreenCall& call) { return showEligibilityListing(call); });
  registerSetScreen("271", [](const SetScreenCall& call) { return showEligibilityListing(call); });
}

}  // namespace qv::listings
