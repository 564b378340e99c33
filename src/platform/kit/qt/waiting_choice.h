// A dialog the main window waits on for a choice (the interchange and set
// selectors): the main window stays usable while it waits, but only for
// what cannot get in the way of the choice.
#pragma once

class QDialog;
class QObject;
class QWidget;

namespace qv::kit {

// Shows the dialog and waits until it is closed. The main window is not
// blocked: its actions marked with markAnsweredWhileAChoiceWaits work (Exit
// ends the program, closing the dialog with every other window), and every
// other one brings the dialog to the front with a beep and a note in the
// main window's status bar (remindOfWaitingChoice). Cascaded from opener;
// where the dialog stands now when opener is null. Returns its result.
int runAsWaitingChoice(QDialog* dialog, QWidget* opener);

// The dialog a runAsWaitingChoice waits on (the latest), or nullptr.
QDialog* waitingChoice();
// Marks a main-window action or button that does its work even while a
// choice waits (Exit, Information).
void markAnsweredWhileAChoiceWaits(QObject* actionOrButton);
// For a main-window action about to run: when a choice waits and the
// action is not marked, brings the choice to the front, beeps, says in the
// main window's status bar what is waited on and returns true (the action
// is then not run).
bool remindOfWaitingChoice(const QObject* actionOrButton);

}  // namespace qv::kit
