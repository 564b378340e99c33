// The interchange and transaction-set selector dialogs.
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/waiting_choice.h"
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

// What the last selector left behind: the table it chose from, where it
// stood and the windows that were open when it closed. When the hub shows
// the selector again for the same table, it stands where it stood, and the
// windows opened since (the screen of the entry just chosen) stay in front
// of it rather than being buried under it and the main window.
struct LastSelector {
  const SegmentTable* table = nullptr;
  QPoint position;
  std::vector<QPointer<QWidget>> openWindows;
};

LastSelector& lastSelector() {
  static LastSelector last;
  return last;
}

std::vector<QPointer<QWidget>> visibleWindows() {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w)) out.emplace_back(w);
  return out;
}

// The windows shown now that were not open when the selector last closed.
std::vector<QPointer<QWidget>> openedSince(const std::vector<QPointer<QWidget>>& before) {
  std::vector<QPointer<QWidget>> out;
  for (const QPointer<QWidget>& w : visibleWindows())
    if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
  return out;
}

// On the selector's first activation, raises the given windows and gives
// the focus to the last of them.
class RaiseWhenActivated : public QObject {
 public:
  RaiseWhenActivated(QObject* parent, std::vector<QPointer<QWidget>> windows)
      : QObject(parent), windows_(std::move(windows)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate || done_) return false;
    done_ = true;
    QTimer::singleShot(0, this, [windows = windows_] {
      QWidget* last = nullptr;
      for (const QPointer<QWidget>& w : windows)
        if (w) {
          w->raise();
          last = w;
        }
      if (last) last->activateWindow();
    });
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> windows_;
  bool done_ = false;
};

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
  LastSelector& last = lastSelector();
  std::vector<QPointer<QWidget>> keepInFront;
  if (last.table == table.get()) {
    keepInFront = openedSince(last.openWindows);
    dialog.move(last.position);
    opener = nullptr;  // already placed
    // Once the window system has shown and focused the selector (raising the
    // main window with it), the screens opened from it go back on top.
    if (!keepInFront.empty()) dialog.installEventFilter(new RaiseWhenActivated(&dialog, keepInFront));
  }
  // The main window's menu keys are the main window's: here they say what
  // is waited on.
  for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_F), QKeySequence(Qt::Key_F10)})
    QObject::connect(new QShortcut(keys, &dialog), &QShortcut::activated, &dialog,
                     [] { kit::remindOfWaitingChoice(nullptr); });
  kit::runAsWaitingChoice(&dialog, opener);
  last.table = table.get();
  last.position = dialog.pos();
  last.openWindows = visibleWindows();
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
