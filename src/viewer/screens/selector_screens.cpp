// The interchange and transaction-set selector dialogs.
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "viewer/screens/viewer_screens.h"
#include "platform/kit/ui.h"
#include "viewer/screen_registry.h"
#include "viewer/raw_browser.h"
#include "viewer/screens/titled_list.h"
#include "viewer/selectors.h"
#include "x12/table_cuts.h"

namespace qv {

namespace {

using kit::Place;

std::optional<std::size_t> runSelector(const std::string& name, const std::string& caption,
                                       const std::string& selectText, bool withListing,
                                       const SelectorContext& context, const SharedSegmentTable& table,
                                       const std::vector<std::string>& items) {
  // Made for the main window: it waits for the user's choice without
  // freezing the browsers and screens it opens, which have no parent.
  QWidget* opener = kit::dialogParent();
  kit::KitDialog dialog(kit::mainWindow(), name, caption, 600, 200);
  std::vector<std::string> lines;
  for (std::size_t k = 1; k <= items.size(); ++k) lines.push_back(numberedItem(items, k));
  QTreeWidget* list = addTitledList(&dialog, withListing ? "Batches" : "Batch Sets", lines, Place{0.5, 1, 26, 18});
  std::optional<std::size_t> chosen;
  kit::addButton(&dialog, "Exit", "Exit", Place{0.5, 45, 8, 2.2}, [&] { dialog.reject(); });
  QPushButton* select = kit::addButton(&dialog, selectText, selectText, Place{2.5, 45, 8, 2.2}, [&] {
    chosen = static_cast<std::size_t>(std::max(currentLine(list), 0)) + 1;
    dialog.accept();
  });
  // Enter and a double-click open the chosen entry; "Exit" is only the
  // button that leaves.
  select->setDefault(true);
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, select, [select] { select->click(); });
  kit::addButton(&dialog, "View Data", "View Data", Place{4.5, 45, 8, 2.2}, [&] {
    kit::ConcernedWindow concerned(&dialog);
    showSegmentBrowser(context.passFlag, context.file, table,
                       withListing ? context.mode : ViewerOutputMode::Interactive);
  });
  if (withListing)
    kit::addButton(&dialog, "Listing", "Listing", Place{6.5, 45, 8, 2.2}, [&dialog, &context, &table] {
      kit::ConcernedWindow concerned(&dialog);
      viewerDialogs().selectListingFields(context, table);
    });
  dialog.runWithoutFreezing(opener);
  return chosen;
}

}  // namespace

std::optional<std::size_t> chooseInterchangeDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                                   const std::vector<std::string>& items) {
  return runSelector("CTLD70205", "Select Interchange Control Batch (ISA)", "Select Batch", true, context, table,
                     items);
}

std::optional<std::size_t> chooseSetDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                           const std::vector<std::string>& items) {
  return runSelector("CTLD70224", "Select Transaction Set (ST)", "Select Set", false, context, table, items);
}

}  // namespace qv
