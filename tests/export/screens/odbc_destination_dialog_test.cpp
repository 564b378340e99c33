// "Select DSN": the dialog of an interactive ODBC export, driven by its
// controls over a SQLite data source set up for this process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include "export/writers/odbc_destination.h"
#include "export/screens/export_screens.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/sql_driver.h"
#include "screen_windows.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::topLevel;

// Writes the window's picture to QV_SCREENSHOT_DIR when that is set and not empty.
void saveShot(QWidget* w, const char* name) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) return;
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
}

// Each test gets an odbc.ini defining DSN qvdsn on the SQLite3 driver over a database in a
// temporary folder. ODBCINI points at it until TearDown. The test is skipped when no connection
// opens. The table remits is created so that Select Table has something to list.
class OdbcDestinationDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::writeFile(dir.path() / "odbc.ini", "[qvdsn]\nDriver=SQLite3\nDatabase=" + (dir.path() / "d.db").string() + "\n");
    setenv("ODBCINI", (dir.path() / "odbc.ini").c_str(), 1);
    SqlError error;
    auto connection = SqlConnection::open("DSN=qvdsn", error);
    if (!connection) GTEST_SKIP() << "SQLite ODBC driver not available: " << error.text;
    ASSERT_TRUE(connection->execute("CREATE TABLE remits (a char(2))"));
  }
  void TearDown() override { unsetenv("ODBCINI"); }
  // Runs the dialog; act drives it while it is open.
  std::string run(const std::function<void(QWidget*)>& act) {
    // runOdbcDestinationDialog blocks until the dialog closes. The zero-delay timer runs act once
    // the dialog's event loop is running, finding the dialog as the top-level widget "odlg".
    // Capturing by reference holds because run waits for the dialog.
    QTimer::singleShot(0, [&] {
      QWidget* dialog = topLevel("odlg");
      // The ASSERT returns only from the timer's lambda, so act is skipped, but the dialog still
      // waits to be closed.
      ASSERT_NE(dialog, nullptr);
      act(dialog);
    });
    return runOdbcDestinationDialog();
  }
  qvtest::TempDir dir;
};

TEST_F(OdbcDestinationDialogTest, ContinueCancelAndSelectTable) {
  std::vector<std::string> captions;
  std::string answer = run([&](QWidget* dialog) {
    EXPECT_EQ(kit::fromQt(dialog->windowTitle()), "Select DSN");
    EXPECT_TRUE(dialog->isModal());
    for (const char* name : {"oTableLabel", "oDsnLabel"})
      captions.push_back(kit::fromQt(dialog->findChild<QLabel*>(name)->text()));
    for (const char* name : {"oSelectTable", "oCancel", "oContinue"})
      captions.push_back(kit::fromQt(dialog->findChild<QPushButton*>(name)->text()));
    auto* dsn = dialog->findChild<QComboBox*>("oDsn");
    dsn->setCurrentIndex(dsn->findText("qvdsn"));
    // The typed table name carries surrounding spaces. The answer is "dsn:table" with them
    // trimmed, and odbcDestination with true then drops the dot, giving CLAIMSDBF.
    dialog->findChild<QLineEdit*>("oTable")->setText(" CLAIMS.DBF ");
    saveShot(dialog, "select_dsn");
    dialog->findChild<QPushButton*>("oContinue")->click();
  });
  EXPECT_EQ(captions, (std::vector<std::string>{"Table : ", "DSN : ", "Select Table", "Cancel", "Continue"}));
  EXPECT_EQ(answer, "qvdsn:CLAIMS.DBF");
  EXPECT_EQ(odbcDestination(answer, true).table, "CLAIMSDBF");

  answer = run([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("oTable")->setText("T");
    dialog->findChild<QPushButton*>("oCancel")->click();
  });
  // Cancel answers an empty string even with a table typed.
  EXPECT_EQ(answer, "");

  // "Select Table" lists the data source's tables and fills the field.
  ScriptedUi ui;
  UiScope scope(ui);
  // The first choice picks remits, the only table in the database.
  ui.answerChoice(0);
  answer = run([](QWidget* dialog) {
    auto* dsn = dialog->findChild<QComboBox*>("oDsn");
    dsn->setCurrentIndex(dsn->findText("qvdsn"));
    dialog->findChild<QPushButton*>("oSelectTable")->click();
    dialog->findChild<QPushButton*>("oContinue")->click();
  });
  EXPECT_EQ(answer, "qvdsn:remits");
  // Select Table raises exactly one choose prompt, titled after the button.
  ASSERT_EQ(ui.promptsOf("choose").size(), 1u);
  EXPECT_EQ(ui.promptsOf("choose")[0].title, "Select Table");
}

}  // namespace
}  // namespace qv::exporting
