// The 277/276 claim-status listing and its " Response Data " detail.
#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "listings/common/listing_services.h"
#include "listings/common/report_formatter.h"
#include "base/settings.h"
#include "platform/kit/ui.h"
#include "listings/screens/status_screens.h"
#include "codelists/code_text_files.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"
#include "listings/statuses/status_fields.h"
#include "listings/statuses/status_listing.h"
#include "x12/segment_access.h"

namespace qv::listings {

namespace {

// item is the 1-based line number from currentListingLine. The detail lines are built once; Print
// captures its own copy of them.
QWidget* openClaimStatusDetail(const SharedTable& table, const ClaimStartIndex& starts, std::size_t item,
                               const ViewerFieldLists& lists, QWidget* opener) {
  QWidget* window = newListingWindow("oKVT70225", " Response Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addListingLines(window, layout, "Claim Data");
  const std::vector<std::string> lines = claimStatusDetailLines(*table, starts, item, lists);
  setListingLines(list, lines);
  // Adds a hint when the entity identifier texts are missing.
  addCodeTextHint(window, layout, {kEntityIdentifierFile});
  QHBoxLayout* row = addListingButtonRow(layout);
  // Print keeps the detail open.
  addListingButton(window, row, "Print", [lines] { printListingLines(lines, "X12 277 Response Data"); });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

// "Format": the report of the listing's rendering and the segment lines.
void openClaimStatusReportFormatter(const SharedTable& table, const std::vector<std::string>& rows,
                                    const std::filesystem::path& startFolder) {
  // The text and HTML renderings both come from the same lambda over a copy of the rows, run only
  // when the formatter asks for them. request.table is a raw pointer that stays valid because
  // table is held for the whole call.
  ReportRequest request;
  request.source = ReportSource::ClaimStatus;
  request.listing.text = [rows] { return claimStatusRendering(rows); };
  request.listing.html = request.listing.text;
  request.table = table.get();
  request.startFolder = startFolder;
  const std::string message = formatReport(request);
  // Only a non-empty message is shown, as a notice with a timeout of 2000.
  if (!message.empty()) ui().notice("", message, 2000);
}

}  // namespace

QWidget* openClaimStatusWindow(const ListingCall& call) {
  // The window and its buttons share the set's table rather than copying it.
  const SharedSegmentTable table = call.set.sharedTable;
  // The configured row columns (lists 100, 101) and detail layout (104-107).
  const ViewerFieldLists lists = readViewerFieldLists(SettingsFile::load("."));
  const std::vector<std::string> rows = claimStatusRows(*table, lists);
  // Claims are numbered within the set, not over the whole file.
  const ClaimStartIndex starts = findClaimStarts(*table, ClaimNumbering::Set);
  // ST01 is read as the set type, so the caption becomes, for example, "View X12 277".
  const std::string st01 = groupValue(*table, "ST", 1, GroupValue::SetType);
  QWidget* window = newListingWindow("oKVT70210", "View X12 " + st01, 600, 400, QApplication::activeWindow());
  window->setWindowTitle(titleNamingFile("View X12 " + st01, call.set.file, setPartOf(*table)));
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* list = addListingLines(window, layout, "Response");
  std::vector<std::string> shown;
  // The raw rows are kept for the Format report. The list shows each row through
  // displayedStatusRow, with n running from 1.
  for (std::size_t n = 1; n <= rows.size(); ++n) shown.push_back(displayedStatusRow(rows, n));
  setListingLines(list, shown);
  // When no line is current, currentListingLine returns 0 and nothing opens. The list and window
  // pointers captured here belong to the window that owns the buttons.
  auto select = [table, starts, lists, list, window] {
    if (const std::size_t item = currentListingLine(list); item > 0)
      openClaimStatusDetail(table, starts, item, lists, window);
  };
  // The stretch comes before the buttons, so this row's buttons sit at the right.
  top->addStretch();
  addListingButton(window, top, "Print", [shown] { printListingLines(shown, "X12 277 Batch Listing"); });
  addListingButton(window, top, "Select", select);
  addListingButton(window, top, "Exit", [window] { window->close(); });
  // Pressing Enter or double-clicking a row opens its detail, as Select does.
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  QHBoxLayout* bottom = addListingButtonRow(layout);
  const std::filesystem::path file = call.set.file;
  addListingButton(window, bottom, "View Data", [file, table] { openListingRawBrowser(file, table); });
  // View Data is always present. Export and Format appear only in modes where showsOutputButtons
  // is true.
  if (showsOutputButtons(call.set.mode)) {
    addListingButton(window, bottom, "Export",
                     [call] { listingServices().exportListing(ListingExport::Export, call); });
    // The Format button keeps its own copies of the table handle, the rows and the start folder.
    addListingButton(window, bottom, "Format", [table, rows, startFolder = call.set.startFolder] {
      openClaimStatusReportFormatter(table, rows, startFolder);
    });
  }
  bottom->addStretch();
  window->show();
  return window;
}

}  // namespace qv::listings
