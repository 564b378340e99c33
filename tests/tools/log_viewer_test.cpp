/*
 * Tests the log viewer and the ODBC table browser. RecordedDialogs swaps the viewer's four dialogs
 * for recorders, so showLog is checked by what it would show or open. The ODBC tests build a
 * SQLite data source through an odbc.ini named by ODBCINI, then drive OdbcTableBrowser: its table
 * choice comes from a callback and its purge and delete answers from the scripted UI. The last
 * test copies a table to testdata.dbf and, when the Python dbfread module is present, reads it
 * back.
 */
#include "tools/log_viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "listings/common/claim_list_services.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"
#include "tools/odbc_browser.h"

namespace fs = std::filesystem;

namespace {

// Records the dialogs the viewer opens.
struct RecordedDialogs {
  RecordedDialogs() {
    // Callbacks in the order setLogDialogs takes them: the name to enter, the shown title and
    // text, the command log window (recording its record count) and the ODBC browser.
    qv::setLogDialogs({[this] { return nameToEnter; },
                       [this](const std::string& title, const std::string& text) { shown.push_back({title, text}); },
                       [this](const qv::CommandLog& log) { commandLogs.push_back(log.records.size()); },
                       [this] { ++odbcBrowsers; }});
  }
  // Removes the callbacks so none of them is called through this object after it is gone.
  ~RecordedDialogs() { qv::setLogDialogs({}); }
  std::string nameToEnter;
  std::vector<std::pair<std::string, std::string>> shown;
  std::vector<std::size_t> commandLogs;
  int odbcBrowsers = 0;
};

TEST(LogViewer, TextLogsOfTheCurrentFolderPresentAndMissing) {
  qvtest::TempDir dir;
  // Logs are looked up in the current folder, so it is switched to the temporary folder for the
  // test.
  qvtest::CurrentDir here(dir.path());
  RecordedDialogs dialogs;
  struct Case {
    qv::LogKind kind;
    const char* file;
    const char* title;
  };
  const Case cases[] = {{qv::LogKind::Status, "status.log", "View Status Log"},
                        {qv::LogKind::Suspend, "suspend.log", "View Suspend Log"},
                        {qv::LogKind::Conversion, "conv.log", "Conversion Log"}};
  for (const Case& c : cases) {
    dialogs.shown.clear();
    qv::showLog(c.kind);
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.file;
    EXPECT_EQ(dialogs.shown[0].first, c.title);
    // Missing: empty, but conv.log says where it was looked for.
    EXPECT_EQ(dialogs.shown[0].second,
              c.kind == qv::LogKind::Conversion ? "conv.log  Not found " + dir.path().string() : "") << c.file;
    // The file ends in a 0x1A byte, which the viewer leaves out of the shown text.
    qvtest::writeFile(dir / c.file, std::string("line one\r\nline two\r\n\x1a"));
    qv::showLog(c.kind);
    // Index 1 is the second show of this case, since shown was cleared at its start.
    EXPECT_EQ(dialogs.shown.at(1).second, "line one\r\nline two\r\n") << c.file;
  }
}

TEST(LogViewer, ViewFileFromAnotherFolderAndCommandLogEmpty) {
  qvtest::TempDir dir, other;
  qvtest::CurrentDir here(dir.path());
  qvtest::writeFile(other / "notes.txt", "elsewhere");
  RecordedDialogs dialogs;
  // A full path reaches a file outside the current folder.
  dialogs.nameToEnter = (other / "notes.txt").string();
  qv::showLog(qv::LogKind::ViewFile);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0], (std::pair<std::string, std::string>{"View File", "elsewhere"}));
  dialogs.nameToEnter = "missing.txt";
  qv::showLog(qv::LogKind::ViewFile);
  EXPECT_EQ(dialogs.shown.at(1).second, "");
  dialogs.nameToEnter = "";  // "Exit"
  qv::showLog(qv::LogKind::ViewFile);
  // An empty name shows nothing, so the count stays at two.
  EXPECT_EQ(dialogs.shown.size(), 2u);
  qv::showLog(qv::LogKind::CommandLog);
  // The command log window is opened once, with no records.
  EXPECT_EQ(dialogs.commandLogs, std::vector<std::size_t>{0});
  qv::showLog(qv::LogKind::OdbcData);
  EXPECT_EQ(dialogs.odbcBrowsers, 1);
}

TEST(LogViewer, CommandLogSearch) {
  const qv::CommandLog log{{"RUN claims", "parse Remits", "build tables", "parse claims"}};
  // line takes a 0-based index but numbers the shown text from 1.
  EXPECT_EQ(log.line(1), "2>parse Remits");
  struct Case {
    std::size_t from;
    const char* text;
    std::size_t found;
  };
  const Case cases[] = {{0, "PARSE", 1},         {2, "parse  ", 3},  // upper case, trailing blanks dropped
                        {3, "remits", 3},        // only onward: back where it began
                        {1, "   ", 1},           // blank: unchanged
                        {0, "ables", 2}};
  // The search ignores case and trailing blanks and moves only forward; with no match, or blank
  // text, the starting index comes back.
  for (const Case& c : cases) EXPECT_EQ(qv::locateInCommandLog(log, c.from, c.text), c.found) << c.text;
  // An empty log gives 0 whatever the text.
  EXPECT_EQ(qv::locateInCommandLog(qv::loadCommandLog(), 0, "x"), 0u);
}

TEST(LogViewer, OdbcLinesGoToTheRegisteredLinePrinter) {
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  auto& services = qv::listings::claimListServices();
  const auto saved = services.printLines;
  // With no line printer registered, printing only alerts.
  services.printLines = nullptr;
  qv::printOdbcLines({"a"});
  EXPECT_EQ(ui.promptsOf("alert").at(0).text, "Not available in this build.");
  std::vector<std::string> printed;
  std::string title;
  services.printLines = [&](const std::vector<std::string>& lines, std::size_t count, const std::string& t,
                             qv::listings::PrintOrientation, bool) {
    // Only the first count lines are taken, since the printer gets a buffer and a count.
    printed.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
    title = t;
  };
  qv::printOdbcLines({"1  > CLAIMID", "2  > AMOUNT"});
  services.printLines = saved;
  EXPECT_EQ(printed, (std::vector<std::string>{"1  > CLAIMID", "2  > AMOUNT"}));
  EXPECT_EQ(title, " ODBC View ");
}

// A SQLite data source named qvtest for the driver manager of this process.
class OdbcBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::writeFile(dir / "odbc.ini", "[qvtest]\nDriver=SQLite3\nDatabase=" + (dir / "data.db").string() + "\n");
    // ODBCINI points the driver manager at this file, so DSN=qvtest opens data.db in the temporary
    // folder; without the SQLite driver the test is skipped.
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    qv::SqlError error;
    auto connection = qv::SqlConnection::open("DSN=qvtest", error);
    if (!connection) GTEST_SKIP() << "SQLite ODBC driver not available: " << error.text;
    ASSERT_TRUE(connection->execute("CREATE TABLE claims (claimid varchar(10), amount varchar(8))"));
    ASSERT_TRUE(connection->execute("INSERT INTO claims VALUES ('A1', '100.50'), ('B2   ', '7')"));
    // order is an SQL keyword, so this table can be reached only by its quoted name.
    ASSERT_TRUE(connection->execute("CREATE TABLE \"order\" (n varchar(4))"));
    ASSERT_TRUE(connection->execute("INSERT INTO \"order\" VALUES ('1')"));
  }
  // Unsets ODBCINI so later tests see the default driver configuration.
  void TearDown() override { unsetenv("ODBCINI"); }
  int rows(const std::string& table) {
    qv::SqlError error;
    auto connection = qv::SqlConnection::open("DSN=qvtest", error);
    auto area = connection->openQuery("SELECT * FROM " + table, {}, "t");
    // Gives -1 when the query fails, as it does once the table is dropped.
    return area ? int(area->recordCount()) : -1;
  }
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  std::string choice = "claims";
  // The browser asks this callback to choose among the listed tables; an empty choice cancels.
  qv::OdbcTableBrowser browser{[this](const std::vector<std::string>& tables) {
    EXPECT_EQ(tables, (std::vector<std::string>{"claims", "order"}));
    return choice;
  }};
};

TEST_F(OdbcBrowserTest, LoadShowsFieldsAndStepsThroughRecordsWithinBounds) {
  EXPECT_EQ(qv::odbcDataSourceNames(), std::vector<std::string>{"qvtest"});
  ASSERT_TRUE(browser.loadTable("qvtest"));
  EXPECT_EQ(browser.status(), "claims   2 Fields.  2 Records");
  ASSERT_EQ(browser.lines().size(), 2u);
  EXPECT_EQ(browser.lines()[0].substr(0, 41), "1  > claimid                      Type=C ");
  EXPECT_EQ(qv::fieldListLine(12, "AMOUNT", 'N', 8), "12 > AMOUNT                       Type=N Len=8");
  // Stepping is clamped: back from 0 stays at 0, and past the last record stays at 2.
  browser.previousRecord();
  EXPECT_EQ(browser.recordNumber(), 0);
  browser.nextRecord();
  browser.nextRecord();
  EXPECT_EQ(browser.status(), "claims  Record 2  of  2 Records");
  // The value stored as 'B2   ' is shown without its trailing blanks.
  EXPECT_EQ(browser.lines().at(0), "1  > claimid                      B2");
  browser.nextRecord();
  EXPECT_EQ(browser.recordNumber(), 2);
  browser.showFields();
  EXPECT_EQ(browser.status(), "claims   2 Fields.  2 Records");
  EXPECT_EQ(qv::lastOdbcDataSource(), "qvtest");
}

TEST_F(OdbcBrowserTest, PurgeAndDeleteAskFirstAndQuoteTheName) {
  ui.answerNo();
  // Each destructive action asks first, and a No leaves the rows in place.
  EXPECT_FALSE(browser.purgeTable("qvtest"));
  EXPECT_EQ(rows("claims"), 2);
  EXPECT_EQ(ui.promptsOf("yesno").at(0).text, "Remove every row of the table claims?");
  ui.answerYes();
  EXPECT_TRUE(browser.purgeTable("qvtest"));
  EXPECT_EQ(rows("claims"), 0);
  EXPECT_EQ(browser.status(), "Complete");
  choice = "order";  // a keyword: works only quoted
  ui.answerNo();
  EXPECT_FALSE(browser.deleteTable("qvtest"));
  EXPECT_EQ(rows("\"order\""), 1);
  ui.answerYes();
  EXPECT_TRUE(browser.deleteTable("qvtest"));
  EXPECT_EQ(browser.status(), "Delete order Complete");
  EXPECT_EQ(rows("\"order\""), -1);
  // Index 2 is the first delete question, after the two purge questions.
  EXPECT_EQ(ui.promptsOf("yesno").at(2).text, "Delete the table order and all its rows?");
}

TEST_F(OdbcBrowserTest, FailedConnectionAndCancelledChoice) {
  EXPECT_FALSE(browser.loadTable("nosuchsource"));
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].title, "ODBC Error");
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "session not successfully initialized");
  choice = "";
  // An empty choice ends both load and delete with false and leaves the rows.
  EXPECT_FALSE(browser.loadTable("qvtest"));
  EXPECT_FALSE(browser.deleteTable("qvtest"));
  EXPECT_EQ(rows("claims"), 2);
}

TEST_F(OdbcBrowserTest, TestDataCopyReadBackByDbfread) {
  std::string error;
  ASSERT_TRUE(qv::copyTableToTestData("DSN=qvtest", "claims", dir.path(), error)) << error;
  // No .tmp file is left in the folder after the copy.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
  // dbfread is optional; without it only the copy itself is checked.
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbfread";
  const std::string command = "/usr/bin/python3 -c 'import dbfread,sys\nt=dbfread.DBF(sys.argv[1])\n"
                              "print([(f.name,f.type,f.length) for f in t.fields])\n"
                              "for r in t: print(list(r.values()))' " + (dir / "testdata.dbf").string();
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  // Column names come out upper case, varchar lengths carry over as C fields, and trailing blanks
  // are dropped from B2.
  EXPECT_EQ(out, "[('CLAIMID', 'C', 10), ('AMOUNT', 'C', 8)]\n['A1', '100.50']\n['B2', '7']\n");
}

}  // namespace
