// The small modal dialogs shared by the viewer screens: "Search" for a
// search text and "Go To Segement" for a segment number, and the hub's
// test-mode dialog.
#include <QLineEdit>
#include <memory>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "viewer/screens/viewer_screens.h"
#include "platform/kit/qt/text.h"

namespace qv {

namespace {

using kit::Place;

// The entry field starts with its whole text selected, so that typing
// replaces the previous value rather than adding to its blanks.
void focusWhole(QLineEdit* edit) {
  edit->setCursorPosition(0);
  edit->selectAll();
  edit->setFocus();
}

}  // namespace

std::string askSearchText(const std::string& previous) {
  std::string padded = previous;
  if (padded.size() < 40) padded.resize(40, ' ');
  std::unique_ptr<kit::KitDialog> dialog(kit::KitDialog::sized(kit::dialogParent(), "CTL702SEEK", "Search", 5, 1.5));
  QLineEdit* edit = kit::addEdit(dialog.get(), "cSearch", padded, Place{1, 1, 25, 2.2, 2});
  QPushButton* find = kit::addButton(dialog.get(), "Find", "Find", Place{3.3, 1, 5, 2.4}, [d = dialog.get()] {
    d->accept();
  });
  find->setDefault(true);
  focusWhole(edit);
  dialog->runModal();
  // Find and the window frame alike give the field as it stands.
  return kit::fromQt(edit->text());
}

long askSegmentNumber(long number) {
  std::unique_ptr<kit::KitDialog> dialog(
      kit::KitDialog::sized(kit::dialogParent(), "CTL702GOTO", "Go To Segement", 5, 2.5));
  QLineEdit* edit = kit::addEdit(dialog.get(), "nGoTo", std::to_string(number), Place{1, 1, 8, 2.2, 2});
  // Whole numbers of at most nine digits, so that every entry fits a long.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,9}"), edit));
  QPushButton* go = kit::addButton(dialog.get(), "Go To", "Go To", Place{3.3, 1, 5, 2.4}, [d = dialog.get()] {
    d->accept();
  });
  go->setDefault(true);
  focusWhole(edit);
  dialog->runModal();
  bool ok = false;
  long value = edit->text().toLong(&ok);
  return ok ? value : 0;
}

void showHubTestWindow() {
  std::unique_ptr<kit::KitDialog> dialog(kit::KitDialog::sized(kit::dialogParent(), "CTLD70200", "X12", 4, 2));
  kit::addButton(dialog.get(), "Exit", "Exit", Place{4, 13, 5, 2.4}, [d = dialog.get()] { d->accept(); });
  dialog->runModal();
}

}  // namespace qv
