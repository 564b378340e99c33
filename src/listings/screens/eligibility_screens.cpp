// The 270/271 eligibility listing and its " Eligibility Data " detail.
#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "base/not_available.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/screens/status_screens.h"
#include "listings/screens/listing_window_parts.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

QWidget* openEligibilityDetail(const SharedTable& table, const ClaimStartIndex& starts, std::size_t item,
                               EligibilitySet set, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70223", " Eligibility Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Eligibility Data Detail");
  const std::vector<std::string> lines = eligibilityDetailLines(*table, starts, item, set);
  setListingLines(list, lines);
  QHBoxLayout* row = addListingButtonRow(layout);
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

std::string showEligibilityListing(const SetScreenCall& call) {
  if (!call.table) return {};
  auto table = sharedTableOf(call);
  const std::string st01 = groupValue(*table, "ST", 1, GroupValue::SetType);
  const EligibilitySet set = eligibilitySetOf(st01);
  const EligibilityRows rows = eligibilityRows(*table, set);
  const ClaimStartIndex starts = findClaimStarts(*table, ClaimNumbering::Set);
  const int mode = static_cast<int>(call.mode);
  if (mode == static_cast<int>(ViewerOutputMode::Html)) {
    std::string out;
    for (std::size_t n = 1; n <= rows.rows.size(); ++n) {
      out += "<B>" + rows.rows[n - 1] + "</B><BR>";
      if (rows.rejectLines) continue;
      for (const std::string& line : eligibilityDetailLines(*table, starts, n, set)) out += line + "<BR>";
    }
    return out;
  }
  if (mode > 103) return {};
  QWidget* window = newListingWindow("oKVT70212", "View X12 " + st01, 600, 400, QApplication::activeWindow());
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(
      window, layout, set == EligibilitySet::Request ? "Eligibility Request" : "Eligibility Response");
  std::vector<std::string> shown;
  for (std::size_t n = 1; n <= rows.rows.size(); ++n) shown.push_back(displayedEligibilityRow(rows, n));
  setListingLines(list, shown);
  // Reject lines and "No Requests Detected" stand for item 1.
  const bool hasItems = !rows.rejectLines && eligibilityItemCount(*table) > 0;
  auto select = [table, starts, set, list, window, hasItems] {
    const std::size_t item = hasItems ? currentListingLine(list) : 1;
    if (item > 0) openEligibilityDetail(table, starts, item, set, window);
  };
  top->addStretch();
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  QHBoxLayout* bottom = addListingButtonRow(layout);
  const std::filesystem::path file = call.file;
  addListingButton(window, bottom, "View Data", [file, table] { openListingRawBrowser(file, table); });
  if (mode > 1) addListingButton(window, bottom, "Export", [] { reportNotAvailable(); });
  bottom->addStretch();
  window->show();
  return {};
}

}  // namespace qv::listings
