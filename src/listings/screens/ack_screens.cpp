// The 997/999/TA1 acknowledgement viewer and the 864/275 message viewer.
#include <QApplication>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "listings/common/listing_services.h"
#include "listings/acks/ack_view.h"
#include "listings/screens/status_screens.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"
#include "x12/segment_access.h"

namespace qv::listings {

QWidget* openAcknowledgementWindow(const ListingCall& call) {
  const SharedSegmentTable& table = call.set.sharedTable;
  const AcknowledgementLines lines = buildAcknowledgementLines(*table);
  QWidget* window = newListingWindow("oKVT70208", "997/999 Acknowledgement", 600, 400, QApplication::activeWindow());
  window->setWindowTitle(titleNamingFile("997/999 Acknowledgement", call.set.file, setPartOf(*table)));
  auto* layout = new QVBoxLayout(window);
  // The count first, then the interchange lines, then the group and set lines.
  addListingLabel(window, layout, "oErrorCount", lines.countLine);
  const char* names[] = {"oGroup", "oSet", "oSetCode", "oSetError", "oInterchange", "oDateTime", "oCode", "oNote"};
  // A file of several TA1s has four interchange lines for each, in the
  // order of the file (the later ones named oInterchange2, oDateTime2, ...).
  for (std::size_t i = 4; i < lines.header.size(); ++i) {
    const std::size_t ta1 = (i - 4) / 4;
    const std::string name = std::string(names[4 + (i - 4) % 4]) + (ta1 == 0 ? "" : std::to_string(ta1 + 1));
    addListingLabel(window, layout, name, lines.header[i]);
  }
  for (std::size_t i : {0u, 1u, 2u, 3u}) addListingLabel(window, layout, names[i], lines.header[i]);
  QTreeWidget* list = addListingLines(window, layout, "Error Information");
  // The labels of further TA1s take the room from the list, not from the
  // window's size.
  if (lines.header.size() > 8) list->setMinimumHeight(48);
  setListingLines(list, lines.errors);
  QHBoxLayout* row = addListingButtonRow(layout);
  const std::filesystem::path file = call.set.file;
  addListingButton(window, row, "View Data", [file, table] { openListingRawBrowser(file, table); });
  addListingButton(window, row, "Print",
                   [call] { listingServices().printSheet(ListingSheet::Acknowledgement, call); });
  addListingButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

QWidget* openMessageWindow(const ListingCall& call) {
  const SharedSegmentTable& table = call.set.sharedTable;
  const std::string st01 = groupValue(*table, "ST", 1, GroupValue::SetType);
  QWidget* window = newListingWindow("oKVT70209", "View X12 " + st01, 600, 180, QApplication::activeWindow());
  auto* layout = new QVBoxLayout(window);
  addListingLabel(window, layout, "oTitleLabel", "Message Title :  ");
  addListingLabel(window, layout, "oTitle", messageTitleLine(*table));
  // The message lines (MSG01 of each message), readable whole.
  const std::vector<std::string> messages = messageLines(*table);
  QTreeWidget* list = addListingLines(window, layout, "Message");
  setListingLines(list, messages);
  QHBoxLayout* row = addListingButtonRow(layout);
  const std::filesystem::path file = call.set.file;
  addListingButton(window, row, "Exit", [window] { window->close(); });
  addListingButton(window, row, "View Data", [file, table] { openListingRawBrowser(file, table); });
  addListingButton(window, row, "Print", [call] { listingServices().printSheet(ListingSheet::Message, call); });
  row->addStretch();
  window->show();
  return window;
}

}  // namespace qv::listings
