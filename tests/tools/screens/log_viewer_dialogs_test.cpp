/*
 * Tests the log viewer dialogs that installLogViewerDialogs puts behind showLog. Each dialog is
 * modal, and showLog returns only after they have closed. Test steps are therefore queued on
 * zero-delay timers that fire inside the open dialog's event loop. A nested timer is set before
 * each click that opens the next modal, so it runs inside that modal's loop. Results are copied
 * into locals and checked after showLog returns. A screenshot test saves each dialog as a PNG file
 * when QV_SCREENSHOT_DIR is set.
 */
#include "tools/screens/log_viewer_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/log_viewer.h"

namespace {

QWidget* modal() { return QApplication::activeModalWidget(); }

void click(QWidget* dialog, const char* button) {
  // A null dialog or a missing button fails the test with the button's name; ASSERT returns from
  // this helper before any click.
  auto* b = dialog ? dialog->findChild<QPushButton*>(button) : nullptr;
  ASSERT_NE(b, nullptr) << button;
  b->click();
}

TEST(LogViewerDialogs, BrowseKeepsTheChosenFolderAndTheTextIsShown) {
  qvtest::TempDir dir, other;
  qvtest::CurrentDir here(dir.path());
  qvtest::writeFile(other / "notes.txt", "from another folder");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::installLogViewerDialogs();
  // Answers the picker opened by Browse with a file outside the current folder.
  ui.answerText((other / "notes.txt").string());
  std::string shownName, shownText, fieldText;
  QTimer::singleShot(0, [&] {
    QWidget* enter = modal();
    ASSERT_NE(enter, nullptr);
    shownName = enter->objectName().toStdString();
    click(enter, "oBrowse");
    fieldText = qv::kit::fromQt(enter->findChild<QLineEdit*>("oFileName")->text());
    QTimer::singleShot(0, [&] {
      QWidget* view = modal();
      ASSERT_NE(view, nullptr);
      shownName += " " + view->objectName().toStdString() + " " + qv::kit::fromQt(view->windowTitle());
      shownText = qv::kit::fromQt(view->findChild<QPlainTextEdit*>("oText")->toPlainText());
      click(view, "oExit");
    });
    // Continue opens the view modally; the timer queued just above is what runs inside it.
    click(enter, "oContinue");
  });
  qv::showLog(qv::LogKind::ViewFile);
  EXPECT_EQ(ui.promptsOf("open").at(0).title, "Select File");
  EXPECT_EQ(fieldText, (other / "notes.txt").string());
  // The names come from the enter dialog, then the view; the view's title follows.
  EXPECT_EQ(shownName, "o64101 o64100 View File");
  EXPECT_EQ(shownText, "from another folder");
}

TEST(LogViewerDialogs, EmptyCommandLogWithItsSearch) {
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::installLogViewerDialogs();
  // Starts at -1 so that a lambda that never ran cannot pass as an empty grid.
  int rows = -1;
  std::string searchName;
  QTimer::singleShot(0, [&] {
    QWidget* view = modal();
    ASSERT_NE(view, nullptr);
    rows = view->findChild<QListWidget*>("oGrid")->count();
    QTimer::singleShot(0, [&] {
      QWidget* search = modal();
      ASSERT_NE(search, nullptr);
      searchName = qv::kit::fromQt(search->windowTitle());
      search->findChild<QLineEdit*>("oText")->setText("parse");
      click(search, "oLocate");
      search->close();
      // View is captured by value: once search closes, the outer lambda returns and its local view
      // would be gone before this timer fires.
      QTimer::singleShot(0, [view] { click(view, "oExit"); });
    });
    click(view, "oSearch");
  });
  qv::showLog(qv::LogKind::CommandLog);
  // The temporary folder has no command log, so the grid is empty.
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(searchName, "Command Log Search for String");
}

}  // namespace

namespace {

// Saves pictures of the log viewer's dialogs when QV_SCREENSHOT_DIR names a
// folder (run under a display), so their layout can be looked at.
TEST(Screenshots, LogViewerDialogs) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  // Skips unless the variable names a folder; an empty value counts as unset.
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  // The status log that the first grab shows.
  qvtest::writeFile(dir / "status.log", "Run started 12/14/2026 18:00\r\n  claims.837p: 3 claims\r\nRun ended\r\n");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::installLogViewerDialogs();
  // Must be called before each blocking showLog. The 100 ms timer fires inside the dialog's loop,
  // lets before fill fields, paints, grabs and closes.
  auto grabModal = [out](const std::string& name, std::function<void(QWidget*)> before = {}) {
    QTimer::singleShot(100, [out, name, before] {
      QWidget* dialog = modal();
      ASSERT_NE(dialog, nullptr) << name;
      if (before) before(dialog);
      QApplication::processEvents();
      EXPECT_TRUE(dialog->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
      dialog->close();
    });
  };
  grabModal("x12tools-log-status");
  qv::showLog(qv::LogKind::Status);
  grabModal("x12tools-log-enter-file-name", [](QWidget* d) {
    d->findChild<QLineEdit*>("oFileName")->setText("/home/office/logs/status.log");
  });
  qv::showLog(qv::LogKind::ViewFile);
  grabModal("x12tools-log-odbc-browser");
  qv::showLog(qv::LogKind::OdbcData);
  grabModal("x12tools-log-select-table");
  // The table chooser is given three names to list.
  qv::chooseOdbcTable({"claims", "remits", "order"});
}

}  // namespace
