// The standalone 837 viewer "View X12 837": the claims of a file and its
// segment lines in one window.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "listings/common/listing_services.h"
#include "listings/claims/claim_data.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/status_screens.h"
#include "listings/screens/listing_window_parts.h"
#include "listings/claims/viewer837_rows.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

QWidget* openStandalone837Viewer(const std::filesystem::path& file, const std::filesystem::path& startFolder) {
  std::filesystem::path chosen = file;
  std::error_code ec;
  if (chosen.empty() || !std::filesystem::exists(chosen, ec)) {
    chosen = ui().pickOpenFile("Select X12 File", startFolder.string(), "*.*");
    if (chosen.empty() || !std::filesystem::exists(chosen, ec)) return nullptr;
  }
  std::optional<SegmentTable> loaded = loadStandaloneViewerFile(chosen);
  if (!loaded) return nullptr;
  auto table = std::make_shared<const SegmentTable>(std::move(*loaded));
  const StandaloneViewerRows rows = standaloneViewerRows(*table);
  // What the claim data dialog and "Properties" are handed: the file's
  // table shared, its claims numbered over the file.
  ScreenContext screen;
  screen.table = table.get();
  screen.sharedTable = table;
  screen.claimStarts = findClaimStarts(*table, ClaimNumbering::File);
  screen.file = chosen;
  screen.startFolder = startFolder;

  QWidget* window = newListingWindow("oKVT70211", "View X12 837", 600, 400, QApplication::activeWindow());
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addListingButtonRow(layout);
  QTreeWidget* claims = addListingLines(window, layout, "Claim");
  setListingLines(claims, rows.claims);
  // Buttons that only close the window, as the earlier viewer had them.
  auto closes = [window] { window->close(); };
  addListingButton(window, top, "Exit", closes);
  addListingButton(window, top, "Save File", closes);
  addListingButton(window, top, "Print", closes);
  top->addStretch();

  QHBoxLayout* middle = addListingButtonRow(layout);
  // Select Claim opens the claim under the cursor of the claim rows.
  addListingButton(window, middle, "Select Claim", [screen, rows, claims, window] {
    const std::size_t claim = claimOfStandaloneRow(rows, currentListingLine(claims));
    if (claim == 0) return;
    ClaimDataCall call{{screen}};
    call.claim = static_cast<int>(claim);
    call.claimCount = static_cast<int>(rows.claimCount);
    openClaimDataWindow(call, window);
  });
  const ListingCall services{ListingKind::Viewer837, SetScreenCall{screen}};
  addListingButton(window, middle, "Properties",
                   [services] { listingServices().exportListing(ListingExport::Listing, services); });
  addListingButton(window, middle, "Load 997", closes);
  addListingButton(window, middle, "Analyze", closes);
  addListingButton(window, middle, "Locate", closes);
  middle->addStretch();

  QHBoxLayout* lower = addListingButtonRow(layout);
  QTreeWidget* lines = addListingLines(window, layout, "Line Data");
  setListingLines(lines, rows.segments);
  // Select Segment opens the segment dialog of the current segment line
  // (line k shows table row k).
  addListingButton(window, lower, "Select Segment", [table, lines] {
    const std::size_t row = currentListingLine(lines);
    if (row == 0 || row >= table->rowCount()) return;
    openSegmentDialog(table, "", std::string(table->id(row)), std::string(table->text(row)),
                      ViewerOutputMode::Interactive);
  });
  addListingButton(window, lower, "Change View", closes);
  auto* label = new QLabel(QStringLiteral("test"), window);
  label->setObjectName("test");
  lower->addWidget(label);
  lower->addStretch();
  window->show();
  return window;
}

}  // namespace qv::listings
