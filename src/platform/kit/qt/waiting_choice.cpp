/*
 * Runs dialogs as non-modal waits: each one is pushed on a shared stack and shown, and a nested
 * event loop runs until the dialog finishes. It is then removed from the stack. Main-window
 * actions ask remindOfWaitingChoice, which looks at the latest live dialog on the stack and a
 * property on the action, to decide whether they may run.
 */
#include "platform/kit/qt/waiting_choice.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "platform/kit/qt/dialog.h"

namespace qv::kit {

namespace {

constexpr const char* kAnsweredWhileAChoiceWaits = "qv_answered_while_a_choice_waits";

std::vector<QPointer<QDialog>>& waitingChoices() {
  // This one list is shared by every call; QPointer becomes null when its dialog is destroyed,
  // which waitingChoice relies on.
  static std::vector<QPointer<QDialog>> choices;
  return choices;
}

}  // namespace

int runAsWaitingChoice(QDialog* dialog, QWidget* opener) {
  if (opener) cascadeFrom(dialog, opener);
  dialog->setWindowModality(Qt::NonModal);
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  waitingChoices().emplace_back(dialog);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // Choices opened inside this loop run their own nested loops and so stack on top of this dialog.
  loop.exec(QEventLoop::DialogExec);
  auto& choices = waitingChoices();
  // The dialog is removed by pointer wherever it stands, together with any duplicate entries.
  choices.erase(std::remove(choices.begin(), choices.end(), QPointer<QDialog>(dialog)), choices.end());
  return dialog->result();
}

QDialog* waitingChoice() {
  auto& choices = waitingChoices();
  while (!choices.empty() && !choices.back()) choices.pop_back();
  return choices.empty() ? nullptr : choices.back().data();
}

void markAnsweredWhileAChoiceWaits(QObject* actionOrButton) {
  actionOrButton->setProperty(kAnsweredWhileAChoiceWaits, true);
}

bool remindOfWaitingChoice(const QObject* actionOrButton) {
  QDialog* choice = waitingChoice();
  // With no waiting choice, or an action marked to work anyway, false is returned and the caller
  // runs the action.
  if (!choice || (actionOrButton && actionOrButton->property(kAnsweredWhileAChoiceWaits).toBool())) return false;
  choice->raise();
  choice->activateWindow();
  QApplication::beep();
  // The note is shown for 8000 ms, only when mainWindow() is a QMainWindow with a status bar.
  if (auto* main = qobject_cast<QMainWindow*>(mainWindow()))
    main->statusBar()->showMessage(QStringLiteral("Finish with \u201C") + choice->windowTitle() +
                                       QStringLiteral("\u201D first: choose from it or close it."),
                                   8000);
  return true;
}

}  // namespace qv::kit
