/*
 * Builds the log viewer's Qt dialogs and hands them to the log-viewer core through
 * installLogViewerDialogs, which registers the file-name prompt, text view, command-log grid and
 * ODBC browser as one set of callbacks. Each dialog is made from kit helpers, uses kit::follow to
 * stretch its list or text with the window and keep its buttons on the bottom edge, and runs
 * modally, so each function returns only after its dialog closes. Button lambdas capture locals by
 * reference, which holds because runModal blocks inside the same scope. chooseOdbcTable is given
 * to OdbcTableBrowser as its way to ask the user for a table.
 */
#include "tools/screens/log_viewer_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "tools/log_viewer.h"
#include "tools/odbc_browser.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The dialog of the modes 1, 2, 4, 5, 6 and 10: 480/1.6 by 640/1.2 pixels.
kit::KitDialog* viewerDialog(const std::string& title) {
  // The caller owns the returned dialog; every caller here wraps it in a unique_ptr. It can then
  // be resized down to 320 by 200.
  kit::KitDialog* dialog = kit::KitDialog::sized(kit::dialogParent(), "o64100", title, 1.6, 1.2);
  dialog->makeResizable(320, 200);
  return dialog;
}

void setLines(QListWidget* list, const std::vector<std::string>& lines) {
  // Clearing first makes each refresh replace the grid's lines rather than append to them.
  list->clear();
  for (const std::string& line : lines) list->addItem(kit::toQt(line));
}

std::string enterFileName() {
  std::unique_ptr<kit::KitDialog> dialog(
      kit::KitDialog::sized(kit::dialogParent(), "o64101", "Enter File Name", 4, 1.05));
  dialog->makeResizable(360, 100);
  kit::addLabel(dialog.get(), "oLabel", "View File:", {1, 1, 7, 2});
  QLineEdit* field = kit::addEdit(dialog.get(), "oFileName", "", {1, 13, 23, 2});
  // answer stays empty on Exit or when the window is closed, so "" tells the caller no file was
  // chosen; Continue hands over the field's text even when it is empty.
  std::string answer;
  kit::addButton(dialog.get(), "oBrowse", "Browse", {3.5, 13, 5, 2}, [&] {
    std::error_code ec;
    // If the current folder cannot be read, ec is set and the picker starts from an empty folder
    // path.
    const std::string chosen = ui().pickOpenFile("Select File", fs::current_path(ec).string(), "*.*");
    // The whole name, folder included: a file of another folder is found.
    if (!chosen.empty()) field->setText(kit::pathToQt(chosen));
  });
  kit::addButton(dialog.get(), "oContinue", "Continue", {3.5, 30, 5, 2}, [&] {
    answer = kit::pathFromQt(field->text());
    dialog->accept();
  });
  kit::addButton(dialog.get(), "oExit", "Exit", {3.5, 50, 5, 2}, [&] { dialog->reject(); });
  kit::follow(dialog.get(), field, kit::Follow::Width);
  dialog->runModal();
  return answer;
}

void showText(const std::string& title, const std::string& text) {
  std::unique_ptr<kit::KitDialog> dialog(viewerDialog(title));
  // Changes to the text are not saved.
  QPlainTextEdit* memo = kit::addMemo(dialog.get(), "oText", text, {0.5, 1, 31, 24});
  // close ends runModal; the unique_ptr then deletes the dialog when the function returns.
  QPushButton* exit = kit::addButton(dialog.get(), "oExit", "Exit", {16.5, 1, 4, 1.6}, [&] { dialog->close(); });
  kit::follow(dialog.get(), memo, kit::Follow::Width | kit::Follow::Height);
  kit::follow(dialog.get(), exit, kit::Follow::BottomEdge);
  dialog->runModal();
}

void searchCommandLog(const CommandLog& log, QListWidget* grid) {
  // Parenting on the grid's window keeps the search dialog over the command-log dialog rather than
  // the main window.
  kit::KitDialog dialog(grid->window(), "okvt64100a", "Command Log Search for String", 500, 120);
  dialog.makeResizable(300, 100);
  QLineEdit* field = kit::addEdit(&dialog, "oText", "", {1, 1, 20, 2});
  kit::Place locate{40.0 / 16, 110.0 / 9.6, 80.0 / 16, 11.0 / 9.6};
  kit::addButton(&dialog, "oLocate", "Locate", locate, [&] {
    // A grid with no current row (currentRow is -1) searches from record 0; an answer at or past
    // records.size() means nothing was found and the selection stays.
    const std::size_t current = grid->currentRow() < 0 ? 0 : std::size_t(grid->currentRow());
    const std::size_t found = locateInCommandLog(log, current, kit::fromQt(field->text()));
    if (found < log.records.size()) grid->setCurrentRow(int(found));
  });
  dialog.runModal();
}

void showCommandLog(const CommandLog& log) {
  std::unique_ptr<kit::KitDialog> dialog(viewerDialog(logTitle(LogKind::CommandLog)));
  std::vector<std::string> lines;
  // Every record's line is built before the dialog opens, one list item per record.
  for (std::size_t i = 0; i < log.records.size(); ++i) lines.push_back(log.line(i));
  QListWidget* grid = kit::addList(dialog.get(), "oGrid", lines, {0.5, 1, 31, 24});
  // A double-click pops up, at the cursor, a menu whose only entry is the line's text; exec blocks
  // until the menu is dismissed.
  QObject::connect(grid, &QListWidget::itemDoubleClicked, grid, [grid](QListWidgetItem* item) {
    QMenu menu(grid);
    menu.addAction(item->text());
    menu.exec(QCursor::pos());
  });
  QPushButton* search =
      kit::addButton(dialog.get(), "oSearch", "Search", {16.5, 1, 4, 1.6}, [&] { searchCommandLog(log, grid); });
  QPushButton* exit = kit::addButton(dialog.get(), "oExit", "Exit", {16.5, 7, 4, 1.6}, [&] { dialog->close(); });
  kit::follow(dialog.get(), grid, kit::Follow::Width | kit::Follow::Height);
  kit::follow(dialog.get(), search, kit::Follow::BottomEdge);
  kit::follow(dialog.get(), exit, kit::Follow::BottomEdge);
  dialog->runModal();
}

void showOdbcBrowser() {
  std::unique_ptr<kit::KitDialog> dialog(viewerDialog(logTitle(LogKind::OdbcData)));
  const std::vector<std::string> sources = odbcDataSourceNames();
  QComboBox* dsn = kit::addCombo(dialog.get(), "adsn", sources, {0.5, 1, 14, 2});
  // The last data source used is preselected when it is still listed; otherwise the combo keeps
  // its initial choice.
  const auto last = std::find(sources.begin(), sources.end(), lastOdbcDataSource());
  if (last != sources.end()) dsn->setCurrentIndex(int(last - sources.begin()));
  QListWidget* grid = kit::addList(dialog.get(), "oGrid", {}, {2.5, 1, 31, 19});
  QLabel* status = kit::addLabel(dialog.get(), "oStatus", "", {14.5, 1, 31, 1.6});
  status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OdbcTableBrowser browser(&chooseOdbcTable);
  // Every button below calls the browser and then refresh, so the grid and status always show the
  // browser's latest lines and message.
  auto refresh = [&] {
    setLines(grid, browser.lines());
    status->setText(kit::toQt(browser.status()));
  };
  // The source name is read when a button is clicked, so changing the combo between clicks takes
  // effect at once.
  auto chosen = [dsn] { return kit::fromQt(dsn->currentText()); };
  kit::addButton(dialog.get(), "oLoad", "Load Table", {0.5, 25, 6, 2}, [&] {
    browser.loadTable(chosen());
    refresh();
  });
  kit::addButton(dialog.get(), "oFields", "^", {0.5, 37, 2, 2}, [&] {
    browser.showFields();
    refresh();
  });
  kit::addButton(dialog.get(), "oPrevious", "<", {0.5, 41, 2, 2}, [&] {
    browser.previousRecord();
    refresh();
  });
  kit::addButton(dialog.get(), "oNext", ">", {0.5, 45, 2, 2}, [&] {
    browser.nextRecord();
    refresh();
  });
  QPushButton* purge = kit::addButton(dialog.get(), "oPurge", "Purge Table", {16.5, 1, 7, 1.6}, [&] {
    browser.purgeTable(chosen());
    refresh();
  });
  QPushButton* drop = kit::addButton(dialog.get(), "oDelete", "Delete Table", {16.5, 14, 7, 1.6}, [&] {
    browser.deleteTable(chosen());
    refresh();
  });
  QPushButton* exit = kit::addButton(dialog.get(), "oExit", "Exit", {16.5, 27, 4, 1.6}, [&] { dialog->close(); });
  kit::follow(dialog.get(), grid, kit::Follow::Width | kit::Follow::Height);
  // The status line and the three lower buttons keep their distance from the bottom edge as the
  // dialog grows.
  for (QWidget* below : {static_cast<QWidget*>(status), static_cast<QWidget*>(purge), static_cast<QWidget*>(drop),
                         static_cast<QWidget*>(exit)})
    kit::follow(dialog.get(), below, kit::Follow::BottomEdge);
  dialog->runModal();
}

}  // namespace

std::string chooseOdbcTable(const std::vector<std::string>& tables) {
  kit::KitDialog dialog(kit::dialogParent(), "oKVT64101a", "Select Table", 500, 180);
  dialog.makeResizable(300, 150);
  kit::addLabel(&dialog, "oHeading", "ODBC File", {0.3, 1, 10, 1.6});
  // An empty table list shows the single entry "Table Error", and Select then returns that text.
  QListWidget* list = kit::addList(&dialog, "oTables", tables.empty() ? std::vector<std::string>{"Table Error"} : tables,
                                   {1.5, 1, 20, 12});
  // Row 0 is current from the start, so Select without a click returns the first table.
  list->setCurrentRow(0);
  std::string answer;
  kit::addButton(&dialog, "oSelect", "Select", {2, 23, 5, 2}, [&] {
    // Select with no current item still closes the dialog, returning "".
    if (QListWidgetItem* item = list->currentItem()) answer = kit::fromQt(item->text());
    dialog.accept();
  });
  kit::addButton(&dialog, "oCancel", "Cancel", {5, 23, 5, 2}, [&] { dialog.reject(); });
  // A double-click chooses the clicked table and closes, like Select.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem* item) {
    answer = kit::fromQt(item->text());
    dialog.accept();
  });
  kit::follow(&dialog, list, kit::Follow::Width | kit::Follow::Height);
  dialog.runModal();
  return answer;
}

void installLogViewerDialogs() {
  setLogDialogs({&enterFileName, &showText, &showCommandLog, &showOdbcBrowser});
}

}  // namespace qv
