/*
 * Tests the parser dialog and the run entry point CTLD61203 in a temporary folder holding a copy
 * of the claims schema. A scripted UI answers the file pickers and records alerts. SetUp installs
 * the dialog so that a WithDialog run shows it modally; those tests queue a zero-delay timer that
 * fires inside the modal loop, finds the active modal widget and acts on it. The returned run log
 * is searched for "The source is" phrases to tell whether a run happened. TearDown unregisters the
 * dialog and the run-summary screen and zeroes the shared exit status, so no test inherits them.
 */
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "base/state.h"
#include "maps/mapping_tool.h"
#include "parse/run/run_summary.h"
#include "parse/run/runner.h"
#include "parse/screens/entry_points.h"
#include "parse/screens/parser_dialog.h"
#include "platform/ini/profile.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

// Also names the recent-list file "V7K2P612.mru" that the file-picker test reads.
constexpr const char* kCode = "V7K2P612";

struct ParserDialogTest : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  void SetUp() override {
    qvtest::writeFile(dir / "claims.dbs", qvtest::readFile(qvtest::fixture("screens/claims.dbs")));
    qv::installParserDialog();
  }
  void TearDown() override {
    qv::setParserDialog(nullptr);
    qv::setRunSummaryScreen(nullptr);
    qv::state().exitStatus = 0;
  }
  // Only the source (the second request field) is set. "/start" and the temporary folder are the
  // other two folders handed to the dialog.
  std::unique_ptr<qv::ParserDialog> dialog(const std::string& schema, const std::string& source = "") {
    return std::make_unique<qv::ParserDialog>(nullptr, "/start", dir.path().string(),
                                              qv::ParseRequest{"", source, "", "", "", ""}, schema, kCode);
  }
  // Both helpers use findChild results without a null check, so the named widgets must exist.
  std::string status(QWidget& d) { return d.findChild<QLabel*>("oStatus")->text().toStdString(); }
  // Flattens two levels: each top item, then its children indented by two spaces.
  std::vector<std::string> tree(QWidget& d) {
    std::vector<std::string> out;
    auto* t = d.findChild<QTreeWidget*>("oSchemaTree");
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      out.push_back(t->topLevelItem(i)->text(0).toStdString());
      for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c)
        out.push_back("  " + t->topLevelItem(i)->child(c)->text(0).toStdString());
    }
    return out;
  }
  void click(QWidget& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }
};

}  // namespace

TEST_F(ParserDialogTest, ShowsStatusAndSchemaTree) {
  auto d = dialog("claims.dbs");
  EXPECT_EQ(d->objectName(), "o61201");
  EXPECT_EQ(d->windowTitle(), "Quorvane");
  // The size is checked exactly, 427 by 343.
  EXPECT_EQ(d->size(), QSize(427, 343));
  EXPECT_EQ(status(*d), "claims.dbs Ready");
  EXPECT_EQ(tree(*d), (std::vector<std::string>{"Tables", "  CLAIMS", "  LINES"}));
  EXPECT_TRUE(d->findChild<QTreeWidget*>("oSchemaTree")->topLevelItem(0)->isExpanded());
  // Building a dialog sets the shared run mode to Parsing.
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::Parsing);

  auto none = dialog("");
  EXPECT_EQ(status(*none), "You will need to Generate a Schema.");
  EXPECT_EQ(tree(*none), (std::vector<std::string>{"Tables", "  No schema loaded."}));

  // Select Schema follows the new file.
  qvtest::writeFile(dir / "sub/empty.dbs", "[transactions]\r\n837P=x.cfg\r\n");
  // The next open-file prompt returns this path, as if the user picked it.
  ui.answerText((dir / "sub/empty.dbs").string());
  click(*none, "oSelectSchema");
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select a Schema");
  EXPECT_EQ(none->schema(), (dir / "sub/empty.dbs").string());
  // The mapping folder follows the schema's parent folder.
  EXPECT_EQ(none->mappingFolder(), (dir / "sub").string());
  EXPECT_EQ(status(*none), (dir / "sub/empty.dbs").string() + " Ready");
  // A schema with a transactions section but no tables gets its own placeholder child.
  EXPECT_EQ(tree(*none), (std::vector<std::string>{"Tables", "  No tables defined in schema."}));
}

TEST_F(ParserDialogTest, OutlineRowsCarryTheBlockValues) {
  // CTLD61201F reads one row per table block in the schema. CTLD61201A swaps "YES" and "NO".
  auto rows = qv::CTLD61201F("claims.dbs");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].directory, "DATA");
  EXPECT_EQ(rows[0].driver, "DBFNTX");
  EXPECT_EQ(rows[1].server, "DB.LOCAL");
  EXPECT_EQ(rows[1].password, "plainpw");
  EXPECT_EQ(qv::CTLD61201A("YES"), "NO");
  EXPECT_EQ(qv::CTLD61201A("NO"), "YES");
}

// A file or folder picked is only put in the field: the "Database-Files"
// list takes a source when a run has parsed it (see DialogRun).
TEST_F(ParserDialogTest, FileAndFolderFillTheSourceWithoutListingIt) {
  auto d = dialog("claims.dbs");
  ui.answerText("in/a.x12");
  click(*d, "oFile");
  EXPECT_EQ(d->findChild<QLineEdit*>("oSource")->text(), "in/a.x12");
  // A path longer than the field shows from its start.
  const std::string longPath = "/srv/clearinghouse/inbound/2026/december/" + std::string(120, 'x') + ".x12";
  ui.answerText(longPath);
  click(*d, "oFile");
  // The cursor at 0 keeps the start of the path in view.
  EXPECT_EQ(d->findChild<QLineEdit*>("oSource")->cursorPosition(), 0);
  // The folder answer is stored trimmed, and the later cancelled file pick leaves it as is.
  ui.answerText("  in  ");
  click(*d, "oFolder");
  ui.answerCancel();
  click(*d, "oFile");
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select X12 File");
  EXPECT_EQ(ui.promptsOf("folder")[0].title, "Source Folder");
  EXPECT_EQ(d->findChild<QLineEdit*>("oSource")->text(), "in");
  // No "Database-Files" entry at key 1 after picks alone.
  EXPECT_EQ(qv::profileGet(dir / "V7K2P612.mru", "Database-Files", "1"), "");
}

// Enter in a field begins the run, as "Begin" does; it never leaves the
// dialog with the run dropped.
TEST_F(ParserDialogTest, EnterInTheFieldsBegins) {
  // The file must exist for the run to report its source as a file.
  qvtest::writeFile(dir / "one.x12", "");
  for (const char* field : {"oOptions", "oSource"}) {
    QTimer::singleShot(0, [field] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      // Begin is the default button, which is how Return in a line edit reaches it.
      EXPECT_TRUE(w->findChild<QPushButton*>("oBegin")->isDefault());
      auto* edit = w->findChild<QLineEdit*>(field);
      edit->setFocus();
      edit->setText(std::string(field) == "oOptions" ? "DEBUG" : "one.x12");
      QTest::keyClick(edit, Qt::Key_Return);
    });
    // For oOptions the source comes from the argument "one.x12"; for oSource the text typed in the
    // field is used.
    const std::string log = qv::CTLD61203(kCode, "", "one.x12", "", "", dir.path().string(), "/start",
                                          qv::RunnerMode::WithDialog, "claims.dbs");
    EXPECT_NE(log.find("The source is a file."), std::string::npos) << field << log;
  }
}

// The schema a run was begun with is offered by the next dialog opened
// without one, as long as that file is there.
TEST_F(ParserDialogTest, TheSchemaLastUsedIsOffered) {
  EXPECT_EQ(status(*dialog("")), "You will need to Generate a Schema.");
  qvtest::writeFile(dir / "sub/other.dbs", qvtest::readFile(dir / "claims.dbs"));
  auto used = dialog((dir / "sub/other.dbs").string(), "x.x12");
  // begin() records the schema in use, and a later dialog opened with "" starts from it.
  used->begin();
  auto next = dialog("");
  EXPECT_EQ(next->schema(), (dir / "sub/other.dbs").string());
  EXPECT_EQ(next->mappingFolder(), (dir / "sub").string());
  EXPECT_EQ(status(*next), (dir / "sub/other.dbs").string() + " Ready");
  EXPECT_EQ(tree(*next), (std::vector<std::string>{"Tables", "  CLAIMS", "  LINES"}));
  // A schema given by the caller wins; a schema since removed is not offered.
  EXPECT_EQ(dialog("claims.dbs")->schema(), "claims.dbs");
  // Once the file is removed, the next dialog opened without a schema starts with none.
  std::filesystem::remove(dir / "sub/other.dbs");
  EXPECT_EQ(dialog("")->schema(), "");
}

TEST_F(ParserDialogTest, BeginComposesTheSchemaOptionAndRuns) {
  qvtest::writeFile(dir / "src/one.x12", "");
  // The options include PARSELOG=run1.log, so the log goes to that file and no parse.log is
  // written.
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    w->findChild<QLineEdit*>("oOptions")->setText("MAPLOG,PARSELOG=run1.log");
    w->findChild<QPushButton*>("oBegin")->click();
  });
  const std::string log = qv::CTLD61203(kCode, "", (dir / "src").string(), "", "", dir.path().string(), "/start",
                                        qv::RunnerMode::WithDialog, "claims.dbs");
  EXPECT_NE(log.find("The source is a Folder."), std::string::npos) << log;
  EXPECT_NE(log.find("Map Log ON."), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(dir / "run1.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "parse.log"));

  auto d = dialog("claims.dbs", "src");
  d->findChild<QLineEdit*>("oOptions")->setText("  DEBUG ");
  d->begin();
  // begin() sets the type to "X12,ODBC". It prefixes the options with SCHEMA=<schema> and appends
  // the trimmed text typed.
  EXPECT_EQ(d->request().type, "X12,ODBC");
  EXPECT_EQ(d->request().options, "SCHEMA=claims.dbs,DEBUG");

  auto blank = dialog("claims.dbs");
  // With no source, begin() raises an alert, yet the options are still composed.
  blank->begin();
  EXPECT_EQ(ui.promptsOf("alert").back().text, "Source File or Folder Required.");
  EXPECT_EQ(blank->request().options, "SCHEMA=claims.dbs");
}

// Leaving the dialog runs nothing and keeps the log of the last run.
TEST_F(ParserDialogTest, ExitAndTheCloseBoxRunNothing) {
  for (const char* how : {"exit", "close", "escape"}) {
    // Rewritten each round, so a run in any of the three ways would overwrite it and fail the read
    // below.
    qvtest::writeFile(dir / "parse.log", "the last run's log");
    QTimer::singleShot(0, [how] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      if (std::string(how) == "exit")
        w->findChild<QPushButton*>("oExit")->click();
      else if (std::string(how) == "escape")
        QTest::keyClick(w, Qt::Key_Escape);
      else
        w->close();
    });
    const std::string log =
        qv::CTLD61203(kCode, "X12,ODBC", "claims.dbs", "", "", dir.path().string(), "/start", qv::RunnerMode::WithDialog, "claims.dbs");
    EXPECT_EQ(log.find("The source is"), std::string::npos) << how << log;
    EXPECT_EQ(qvtest::readFile(dir / "parse.log"), "the last run's log") << how;
  }
}

TEST_F(ParserDialogTest, MappingToolButtonOpensTheRegisteredTool) {
  auto d = dialog("claims.dbs");
  click(*d, "oMappingTool");
  // With no tool window registered, the button only shows this alert.
  EXPECT_EQ(ui.promptsOf("alert").back().text, "Not available in this build.");

  std::vector<qv::MappingToolRequest> opened;
  // The callback only records requests, and it is reset right after so later tests see no window.
  qv::setMappingToolWindow([&](const qv::MappingToolRequest& r) { opened.push_back(r); });
  click(*d, "oMappingTool");
  qv::setMappingToolWindow(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].industryType, "X12N");
  // The tool opens on the same folder the dialog uses for its maps.
  EXPECT_EQ(opened[0].workingFolder, std::filesystem::path(d->mappingFolder()));
}
