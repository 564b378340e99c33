/*
 * Exercises the ODBC viewer in two layers: pure helpers that build connection strings, status
 * texts and record steps, and the dialog loaded against a SQLite file the fixture creates. Each
 * fixture test runs with its temporary folder as the current directory and a scripted UI that
 * records every prompt, so alerts are checked without a display. Loads write their connection to a
 * profile file named after the code. Tests seed that file with profileSet before opening a dialog,
 * then read it back with profileGet. TearDown closes all work areas so a table one test opened is
 * not still open in the next.
 */
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>

#include "parse/schema/odbc_viewer.h"
#include "parse/screens/odbc_viewer_dialog.h"
#include "platform/dbf/work_areas.h"
#include "platform/ini/profile.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"

namespace {

// Passed to every dialog; the recent-list file that mru() returns carries this same name.
constexpr const char* kCode = "V7K2P612";

// Members are built in declaration order, and the later ones depend on the earlier: the folder
// exists before it becomes the current directory, and the scripted UI exists before the scope that
// installs it. Destruction runs in reverse.
struct OdbcViewerFixture : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // SetUp creates this file, and sqlite() passes the same path as the server, so every dialog
  // reads the tables SetUp made.
  std::string db = (dir / "claims.db").string();

  void SetUp() override {
    qv::SqlError error;
    // A fatal ASSERT here ends SetUp, and gtest then skips the test body, so no test runs against
    // a half-built database.
    auto conn = qv::SqlConnection::open(qv::sqliteConnectionString(db), error);
    ASSERT_TRUE(conn) << error.text;
    // The widths 5 and 8 come back in the structure grid as "Len=5.0" and "Len=8.0".
    ASSERT_TRUE(conn->createTable("CLAIMS", {{"A", "char", 5}, {"B", "char", 8}}));
    ASSERT_TRUE(conn->insertRow("CLAIMS", {"a1", "b1"}));
    ASSERT_TRUE(conn->insertRow("CLAIMS", {"a2", "b2"}));
    ASSERT_TRUE(conn->insertRow("CLAIMS", {"a3", "b3"}));
    ASSERT_TRUE(conn->createTable("EMPTY", {{"A", "char", 5}}));
  }
  // Runs after each test, pass or fail, so a table left open by a load is closed before the
  // temporary folder goes away.
  void TearDown() override { qv::workAreas().closeAll(); }

  std::filesystem::path mru() const { return dir / "V7K2P612.mru"; }
  // The brace order is driver, server, user, password, DSN, table, options, as the other tests use
  // it. With "CONN2", the server path goes out as DBQ with only the driver, as the first core test
  // expects.
  qv::OdbcViewerConnection sqlite(const std::string& table) const {
    return {"SQLite3", db, "", "", "", table, "CONN2"};
  }
  // Searches children at any depth by object name. EXPECT_NE reports a missing name but lets the
  // test go on.
  template <class W>
  W* find(QWidget& w, const char* name) {
    W* found = w.findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  std::string label(QWidget& w, const char* name) { return find<QLabel>(w, name)->text().toStdString(); }
  // The cast is static, so only views whose model is an ArrayGridModel may be passed. Only column
  // 0 of each row is collected.
  std::vector<std::string> gridLines(QWidget& w, const char* name) {
    std::vector<std::string> out;
    auto* model = static_cast<qv::kit::ArrayGridModel*>(find<QTableView>(w, name)->model());
    for (const auto& row : model->rows()) out.push_back(row.at(0));
    return out;
  }
  // Only fills the fields; nothing connects until oLoadTable is clicked.
  void fill(qv::OdbcViewerDialog& v, const qv::OdbcViewerConnection& c) { v.setFields(c); }
};

}  // namespace

// The options string picks the form. Empty options, lowercase "conn1" and "CONN1,CONN0" all give
// the Server/UID/PWD/Database form. "LOOKUP,CONN1" gives the DSN form, and "CONN2" gives DBQ with
// the driver alone.
TEST(OdbcViewerCore, ConnectionStringFollowsTheFirstConnToken) {
  qv::OdbcViewerConnection c{"PostgreSQL Unicode", "db.local", "ann", "pw", "claims", "T", ""};
  struct Case {
    const char* options;
    const char* expected;
  } cases[] = {
      {"", "Server=db.local;Driver={PostgreSQL Unicode};UID=ann;PWD=pw;Database=claims;"},
      {"LOOKUP,CONN1", "Driver={PostgreSQL Unicode};DSN=claims;UID=ann;PWD=pw;"},
      {"CONN2", "DBQ=db.local;Driver={PostgreSQL Unicode};"},
      {"CONN1,CONN0", "Server=db.local;Driver={PostgreSQL Unicode};UID=ann;PWD=pw;Database=claims;"},
      {"conn1", "Server=db.local;Driver={PostgreSQL Unicode};UID=ann;PWD=pw;Database=claims;"},
  };
  // The same connection is reused, and only its options change from case to case.
  for (const auto& k : cases) {
    c.options = k.options;
    // The driver name may resolve differently where it is not registered;
    // compare with the driver value the helper picks.
    std::string expected = k.expected;
    const std::string resolved = qv::resolveDriver(c.driver);
    // 18 is the length of "PostgreSQL Unicode", so exactly that name is swapped. The find always
    // succeeds because every expected string contains the name.
    expected.replace(expected.find("PostgreSQL Unicode"), 18, resolved);
    EXPECT_EQ(qv::odbcViewerConnectionString(c), expected) << k.options;
  }
}

// With no driver and no server, a DSN gives "DSN=...;UID;PWD" whatever the options say. A server
// switches to the Server form, and with nothing at all only UID and PWD remain.
TEST(OdbcViewerCore, ADsnWithoutDriverAndServerIsADataSourceName) {
  struct Case {
    const char* driver;
    const char* server;
    const char* dsn;
    const char* options;
    const char* expected;
  } cases[] = {
      {"", "", "claims", "", "DSN=claims;UID=ann;PWD=pw;"},
      {"", "", "claims", "CONN0", "DSN=claims;UID=ann;PWD=pw;"},
      {"", "", "claims", "CONN2", "DSN=claims;UID=ann;PWD=pw;"},
      {"", "", "claims", "LOOKUP,CONN1", "DSN=claims;UID=ann;PWD=pw;"},
      // A server or a driver keeps the form the options choose.
      {"", "db.local", "claims", "", "Server=db.local;UID=ann;PWD=pw;Database=claims;"},
      {"", "", "", "", "UID=ann;PWD=pw;"},
  };
  for (const auto& k : cases) {
    const qv::OdbcViewerConnection c{k.driver, k.server, "ann", "pw", k.dsn, "T", k.options};
    EXPECT_EQ(qv::odbcViewerConnectionString(c), k.expected) << k.dsn << " / " << k.options;
  }
}

// CTLD63100B gives "Field n of t" or "Record n of t". Record 0 gives "t Total Records", and not
// loaded gives "". In the step cases, the int cast to RecordStep moves forward for 1 and back for
// 0. Steps stay within 1..total once moved: 3 of 3 forward stays at 3, 1 back stays at 1, and 2
// back becomes 1. A total of 0 stays at 0, and an unloaded table never moves.
TEST(OdbcViewerCore, StatusTextsAndRecordSteps) {
  EXPECT_EQ(qv::CTLD63100B(true, 2, 7, qv::OdbcCount::Fields), "Field 2 of 7");
  EXPECT_EQ(qv::CTLD63100B(true, 3, 9, qv::OdbcCount::Records), "Record 3 of 9");
  EXPECT_EQ(qv::CTLD63100B(true, 0, 9, qv::OdbcCount::Records), "9 Total Records");
  EXPECT_EQ(qv::CTLD63100B(false, 3, 9, qv::OdbcCount::Records), "");
  struct Step {
    bool loaded;
    int64_t record, total;
    int direction;
    int64_t expected;
  } steps[] = {{true, 0, 3, 1, 1}, {true, 3, 3, 1, 3}, {true, 1, 3, 0, 1}, {true, 0, 0, 0, 0},
               {true, 0, 0, 1, 0}, {true, 2, 3, 0, 1}, {false, 2, 3, 1, 2}, {false, 2, 3, 0, 2}};
  for (const auto& s : steps)
    EXPECT_EQ(qv::CTLD63100C(s.loaded, s.record, s.total, static_cast<qv::RecordStep>(s.direction)), s.expected)
        << s.record << " of " << s.total << " dir " << s.direction;
  // The index here is 1-based: 2 picks "y", and 3 is past the end, giving "". Unloaded, the grid
  // lines are the single placeholder and the count is 0.
  EXPECT_EQ(qv::CTLD63100A({"x", "y"}, 2), "y");
  EXPECT_EQ(qv::CTLD63100A({"x", "y"}, 3), "");
  EXPECT_EQ(qv::CTL63100D(false), std::vector<std::string>{"Table Not Loaded"});
  EXPECT_EQ(qv::CTL63100E(false, qv::OdbcCount::Records), 0);
}

// Runs the load, structure view and record stepping as a user would, through button clicks on one
// dialog.
TEST_F(OdbcViewerFixture, LoadsATableShowsStructureAndStepsWithinBounds) {
  qv::OdbcViewerDialog v(nullptr, kCode);
  EXPECT_EQ(v.objectName(), "oKVT63100");
  EXPECT_EQ(v.windowTitle(), "SQL ODBC Viewer");
  fill(v, sqlite("CLAIMS"));
  find<QPushButton>(v, "oLoadTable")->click();
  ASSERT_TRUE(v.loaded()) << (ui.prompts().empty() ? "" : ui.prompts()[0].text);
  // Before any step the grid shows one line per field, with its type and its width from SetUp.
  EXPECT_EQ(gridLines(v, "oGrid"), (std::vector<std::string>{"Field=A  Type=C Len=5.0", "Field=B  Type=C Len=8.0"}));
  EXPECT_EQ(label(v, "oFieldStatus"), "Field 1 of 2");
  EXPECT_EQ(label(v, "oRecordStatus"), "3 Total Records");

  auto* next = find<QPushButton>(v, "oNext");
  auto* previous = find<QPushButton>(v, "oPrevious");
  // The first Next leaves the record-0 total view for record 1. Each grid row then begins with
  // that record's value for one field: row 0 is A (a1) and row 1 is B (b3 on the last record).
  next->click();
  EXPECT_EQ(gridLines(v, "oGrid")[0].substr(0, 2), "a1");
  EXPECT_EQ(label(v, "oRecordStatus"), "Record 1 of 3");
  // Four more clicks from record 1 stop at 3, the last record.
  for (int i = 0; i < 4; ++i) next->click();
  EXPECT_EQ(v.recordNumber(), 3);
  EXPECT_EQ(gridLines(v, "oGrid")[1].substr(0, 2), "b3");
  // Five Previous clicks stop at 1; stepping back never returns to the record-0 total view.
  for (int i = 0; i < 5; ++i) previous->click();
  EXPECT_EQ(v.recordNumber(), 1);
  EXPECT_EQ(label(v, "oRecordStatus"), "Record 1 of 3");

  // Moving in the grid shows the field number.
  find<QPushButton>(v, "oFields")->click();
  auto* grid = find<QTableView>(v, "oGrid");
  // Row 1 of the model is the second field, so the 1-based label reads "Field 2 of 2".
  grid->setCurrentIndex(grid->model()->index(1, 0));
  EXPECT_EQ(label(v, "oFieldStatus"), "Field 2 of 2");
  EXPECT_TRUE(ui.prompts().empty());
}

// With no records, both directions keep record 0, and the grid shows a single placeholder line.
TEST_F(OdbcViewerFixture, EmptyTableHasNoRecordsAndStaysAtZero) {
  qv::OdbcViewerDialog v(nullptr, kCode);
  fill(v, sqlite("EMPTY"));
  find<QPushButton>(v, "oLoadTable")->click();
  ASSERT_TRUE(v.loaded());
  EXPECT_EQ(label(v, "oRecordStatus"), "0 Total Records");
  find<QPushButton>(v, "oPrevious")->click();
  EXPECT_EQ(v.recordNumber(), 0);
  EXPECT_EQ(gridLines(v, "oGrid"), std::vector<std::string>{"No Records In Table"});
  find<QPushButton>(v, "oNext")->click();
  EXPECT_EQ(v.recordNumber(), 0);
  EXPECT_EQ(label(v, "oRecordStatus"), "0 Total Records");
}

TEST_F(OdbcViewerFixture, BadConnectionAndBadTableShowTheDriversError) {
  qv::OdbcViewerDialog v(nullptr, kCode);
  qv::OdbcViewerConnection bad = sqlite("CLAIMS");
  // A path inside a folder that does not exist makes the SQLite open fail.
  bad.server = (dir / "no/such/folder/x.db").string();
  bad.password = "hush-secret";
  fill(v, bad);
  find<QPushButton>(v, "oLoadTable")->click();
  EXPECT_FALSE(v.loaded());
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  const auto alert = ui.promptsOf("alert")[0];
  EXPECT_EQ(alert.title, "Alert");
  // rfind(prefix, 0) == 0 tests that the text starts with the prefix: the fixed line, the driver's
  // last error number, and a newline. The driver's error text must follow somewhere, and the
  // password typed must never appear.
  EXPECT_EQ(alert.text.rfind("Unable connect to server\n" + std::to_string(qv::sqlLastErrorNumber()) + "\n", 0), 0u)
      << alert.text;
  EXPECT_NE(alert.text.find(qv::sqlLastErrorText()), std::string::npos);
  EXPECT_EQ(alert.text.find("hush-secret"), std::string::npos);
  // A failed connect leaves the same texts the unloaded helpers give: the placeholder line and an
  // empty record status.
  EXPECT_EQ(gridLines(v, "oGrid"), std::vector<std::string>{"Table Not Loaded"});
  EXPECT_EQ(label(v, "oRecordStatus"), "");

  // A table the data source lacks, and a name that is no identifier: the
  // query's error is shown and nothing reaches SQL unquoted.
  for (const char* table : {"NOSUCH", "CLAIMS; DROP TABLE CLAIMS"}) {
    // Clearing before each round makes promptsOf count only that round's alert.
    ui.clear();
    fill(v, sqlite(table));
    find<QPushButton>(v, "oLoadTable")->click();
    EXPECT_FALSE(v.loaded()) << table;
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u) << table;
    // The alert starts with the table name exactly as typed, followed by a newline.
    EXPECT_EQ(ui.promptsOf("alert")[0].text.rfind(std::string("Unable to open table ") + table + "\n", 0), 0u)
        << ui.promptsOf("alert")[0].text;
  }
  // The earlier failures leave nothing that stops the same dialog from loading a good table.
  fill(v, sqlite("CLAIMS"));
  find<QPushButton>(v, "oLoadTable")->click();
  EXPECT_TRUE(v.loaded());
  EXPECT_EQ(label(v, "oRecordStatus"), "3 Total Records");
}

// Key 1 is already taken in two sections, so the new entry goes to key 2. The stale values seeded
// at key 2 must not survive once the entry is written there.
TEST_F(OdbcViewerFixture, LoadRemembersEachConnectionOnceOnParallelKeysWithoutPassword) {
  qv::profileSet(mru(), "ODBC-Table", "1", "OTHER");
  qv::profileSet(mru(), "ODBC-Driver", "1", "SomeDriver");
  // A stale value at key 2 of one section must not stick to the new entry.
  qv::profileSet(mru(), "ODBC-User", "2", "stale");
  qv::profileSet(mru(), "ODBC-Password", "2", "stalepw");
  qv::OdbcViewerDialog v(nullptr, kCode);
  auto c = sqlite("CLAIMS");
  c.password = "pw-not-kept";
  fill(v, c);
  find<QPushButton>(v, "oLoadTable")->click();
  // The second identical load must not add a third key; the key list stays {"1","2"}.
  find<QPushButton>(v, "oLoadTable")->click();
  EXPECT_EQ(qv::profileKeys(mru(), "ODBC-Table"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-Table", "2"), "CLAIMS");
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-Server", "2"), db);
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-Options", "2"), "CONN2");
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-Driver", "2"), "SQLite3");
  // The empty user is written at key 2 and overwrites "stale". The password is never written, and
  // the stale one at key 2 is gone from the file.
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-User", "2"), "");
  EXPECT_EQ(qvtest::readFile(mru()).find("pw-not-kept"), std::string::npos);
  EXPECT_EQ(qvtest::readFile(mru()).find("stalepw"), std::string::npos);
  // The recent grid lists tables in key order, including the seeded entry that has only a table
  // and a driver.
  EXPECT_EQ(gridLines(v, "oMru"), (std::vector<std::string>{"OTHER", "CLAIMS"}));
}

// Entry 1's table only starts with "CLAIMS", so the exact match is entry 2. Its server is padded
// with spaces in the file, and the field shows it trimmed.
TEST_F(OdbcViewerFixture, OpeningWithATableFindsTheExactRecentEntry) {
  qv::profileSet(mru(), "ODBC-Table", "1", "CLAIMSX");
  qv::profileSet(mru(), "ODBC-Server", "1", "/nowhere.db");
  qv::profileSet(mru(), "ODBC-Table", "2", "CLAIMS");
  qv::profileSet(mru(), "ODBC-Server", "2", "  " + db + "  ");
  qv::profileSet(mru(), "ODBC-Driver", "2", "SQLite3");
  qv::profileSet(mru(), "ODBC-Options", "2", "CONN2");
  qv::profileSet(mru(), "ODBC-Password", "2", "typedbyhand");
  auto v = qv::openOdbcViewer(kCode, "CLAIMS", {});
  EXPECT_TRUE(v->loaded());
  EXPECT_EQ(v->fields().server, db);
  // A password found in the profile is placed in the field and shown masked.
  EXPECT_EQ(find<QLineEdit>(*v, "oPassword")->text(), "typedbyhand");
  EXPECT_EQ(find<QLineEdit>(*v, "oPassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(label(*v, "oRecordStatus"), "3 Total Records");
  EXPECT_TRUE(ui.prompts().empty());

  // All eight arguments: loaded as given; a table nobody remembers: shown,
  // not loaded.
  v = qv::openOdbcViewer(kCode, "EMPTY", {"SQLite3", db, "", "", "x", "EMPTY", "CONN2"});
  EXPECT_TRUE(v->loaded());
  // "CLAIM" is a prefix of remembered tables but equals none, so the name is only shown.
  v = qv::openOdbcViewer(kCode, "CLAIM", {});
  EXPECT_FALSE(v->loaded());
  EXPECT_EQ(v->fields().table, "CLAIM");

  // A double click on a recent table fills the fields without loading.
  v = qv::openOdbcViewer(kCode, "", {});
  auto* recent = find<QTableView>(*v, "oMru");
  // Row 1 is the second listed entry, which is key 2 ("CLAIMS") here.
  emit recent->doubleClicked(recent->model()->index(1, 0));
  EXPECT_FALSE(v->loaded());
  EXPECT_EQ(v->fields().table, "CLAIMS");
  EXPECT_EQ(v->fields().options, "CONN2");
}

TEST_F(OdbcViewerFixture, ClearMruKeepsOnlyTheTwoFileLists) {
  qv::profileSet(mru(), "Database-Files", "1", "in.x12");
  qv::profileSet(mru(), "Viewer-Files", "1", "a.x12");
  qv::profileSet(mru(), "Viewer-Files", "3", "c.x12");
  qv::profileSet(mru(), "ODBC-Table", "1", "CLAIMS");
  qv::profileSet(mru(), "ODBC-DSN", "1", "claims");
  qv::profileSet(mru(), "Other", "1", "x");
  qv::OdbcViewerDialog v(nullptr, kCode);
  const std::string before = qvtest::readFile(mru());
  // Answering No must leave the file byte for byte as it was.
  ui.answerNo();
  find<QPushButton>(v, "oClearMru")->click();
  EXPECT_EQ(qvtest::readFile(mru()), before);
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Clear MRU");
  EXPECT_EQ(ui.promptsOf("yesno")[0].text, "Are you sure?");

  ui.answerYes();
  find<QPushButton>(v, "oClearMru")->click();
  // Yes drops every other section but keeps all keys of the two lists. The sections come back with
  // "Viewer-Files" first, though "Database-Files" was written first.
  EXPECT_EQ(qv::profileSections(mru()), (std::vector<std::string>{"Viewer-Files", "Database-Files"}));
  EXPECT_EQ(qv::profileGet(mru(), "Viewer-Files", "3"), "c.x12");
  EXPECT_EQ(qv::profileGet(mru(), "Database-Files", "1"), "in.x12");
  EXPECT_TRUE(gridLines(v, "oMru").empty());
}

TEST_F(OdbcViewerFixture, SelfTestsBuildTheirTables) {
  const std::string conn = qv::sqliteConnectionString(db);
  // CTL63100A returns true and ends with a "Disconnected" alert. CTL63100B returns 0, and
  // afterwards the database holds a "country" table with the counts checked below.
  EXPECT_TRUE(qv::CTL63100A(conn));
  EXPECT_EQ(ui.promptsOf("alert").back().text, "Disconnected");
  EXPECT_EQ(qv::CTL63100B(conn), 0);
  qv::SqlError error;
  auto c = qv::SqlConnection::open(conn, error);
  auto country = c->openTable("country");
  ASSERT_TRUE(country);
  EXPECT_EQ(country->fieldCount(), 201);
  EXPECT_EQ(country->recordCount(), 2);
}

// A data source the driver manager knows by name, as the ODBC export reaches
// it: typed alone it loads, and its recent entry reopens it.
TEST_F(OdbcViewerFixture, ADsnAloneLoadsAndItsRecentEntryReopensIt) {
  // A driver-manager ini in the temporary folder defines the DSN "qvclaims" over the fixture's
  // database. ODBCINI points the driver manager at it.
  qvtest::writeFile(dir / "odbc.ini", "[qvclaims]\nDriver=SQLite3\nDatabase=" + db + "\n");
  const char* before = std::getenv("ODBCINI");
  // The earlier value is copied now, so the end of the test can restore or unset it.
  const std::string saved = before ? before : "";
  setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
  // An entry an earlier load left with what could not connect.
  qv::profileSet(mru(), "ODBC-Table", "1", "CLAIMS");
  qv::profileSet(mru(), "ODBC-Server", "1", "/nowhere/claims.db");
  qv::profileSet(mru(), "ODBC-Password", "1", "byhand");
  {
    qv::OdbcViewerDialog v(nullptr, kCode);
    // A load that fails is not remembered.
    fill(v, {"", "", "", "", "nosuchdsn", "EMPTY", ""});
    find<QPushButton>(v, "oLoadTable")->click();
    EXPECT_FALSE(v.loaded());
    // A failed load writes no new key.
    EXPECT_EQ(qv::profileGet(mru(), "ODBC-Table", "2"), "");

    ui.clear();
    // Only a DSN and a table; no driver or server, so the string takes the DSN form.
    fill(v, {"", "", "", "", "qvclaims", "CLAIMS", ""});
    find<QPushButton>(v, "oLoadTable")->click();
    EXPECT_TRUE(v.loaded());
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_EQ(label(v, "oRecordStatus"), "3 Total Records");
  }
  // The listed entry now holds what loaded, and the password typed for the
  // old connection is gone with it.
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-DSN", "1"), "qvclaims");
  EXPECT_EQ(qv::profileGet(mru(), "ODBC-Server", "1"), "");
  EXPECT_EQ(qvtest::readFile(mru()).find("byhand"), std::string::npos);
  // Reopening by table alone now connects through the stored DSN.
  auto v = qv::openOdbcViewer(kCode, "CLAIMS", {});
  EXPECT_TRUE(v->loaded());
  EXPECT_EQ(label(*v, "oRecordStatus"), "3 Total Records");
  // Puts the variable back the way it was found so later tests see the original driver-manager
  // setup.
  if (before)
    setenv("ODBCINI", saved.c_str(), 1);
  else
    unsetenv("ODBCINI");
}
