// The driver against each engine it serves: SQLite through its ODBC driver
// (always), and PostgreSQL when QV_PG_CONNSTR names a test server
// (scripts/pg-test-server.sh, started by test.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"

namespace {

std::string pgConnectionString() {
  const char* s = std::getenv("QV_PG_CONNSTR");
  return s ? s : "";
}

std::string env(const char* name) {
  const char* s = std::getenv(name);
  return s ? s : "";
}

class SqlDriverTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connStr_ = qv::sqliteConnectionString((dir_ / "test.db").string());
    } else {
      connStr_ = pgConnectionString();
      if (connStr_.empty()) GTEST_SKIP() << "QV_PG_CONNSTR is not set (no PostgreSQL test server)";
    }
    qv::SqlError error;
    conn_ = qv::SqlConnection::open(connStr_, error);
    ASSERT_TRUE(conn_) << error.text;
  }
  void TearDown() override {
    if (!conn_) return;
    conn_->rollback();
    for (const auto& t : made_) conn_->dropTable(t);
  }

  // A table name of this test alone: the PostgreSQL database is shared by
  // test processes that run side by side.
  std::string makeTable(const std::string& base, const std::vector<qv::SqlColumn>& columns) {
    std::string name = base + "_" + std::to_string(::getpid());
    conn_->dropTable(name);
    EXPECT_TRUE(conn_->createTable(name, columns)) << conn_->lastError().text;
    made_.push_back(name);
    return name;
  }
  std::string makeKeyValueTable(const std::string& base, int rows) {
    std::string t = makeTable(base, {{"KEYF", "varchar", 20}, {"VAL", "varchar", 40}});
    auto insert = conn_->prepareInsert(t, 2);
    EXPECT_TRUE(insert);
    for (int i = 1; insert && i <= rows; ++i)
      EXPECT_TRUE(insert->run({"K" + std::to_string(1000 - i), "v" + std::to_string(i)}));
    return t;
  }

  qvtest::TempDir dir_;
  std::string connStr_;
  std::unique_ptr<qv::SqlConnection> conn_;
  std::vector<std::string> made_;
};

TEST_P(SqlDriverTest, FailedConnectionGivesHandleZeroAndAnErrorWithoutThePassword) {
  std::string bad;
  if (GetParam() == "SQLite") {
    bad = qv::sqliteConnectionString((dir_ / "no/such/folder/x.db").string()) + "PWD=topsecret99;";
  } else {
    bad = "Driver={" + env("QV_PG_DRIVER") + "};Server=127.0.0.1;Port=" + env("QV_PG_PORT") +
          ";Database=qvtest;UID=qvtest;PWD=topsecret99;CommLog=0;";
  }
  EXPECT_EQ(qv::sqlConnect(bad), 0);
  EXPECT_FALSE(qv::sqlLastErrorText().empty());
  EXPECT_EQ(qv::sqlLastErrorText().find("topsecret99"), std::string::npos) << qv::sqlLastErrorText();

  // Neither a driver nobody installed nor an empty string crashes.
  EXPECT_EQ(qv::sqlConnect("Driver={No Such Driver};Database=x;"), 0);
  EXPECT_FALSE(qv::sqlLastErrorText().empty());
  EXPECT_EQ(qv::sqlConnect(""), 0);
  EXPECT_FALSE(qv::sqlLastErrorText().empty());

  int h = qv::sqlConnect(connStr_);
  ASSERT_GT(h, 0) << qv::sqlLastErrorText();
  ASSERT_NE(qv::sqlConnection(h), nullptr);
  EXPECT_TRUE(qv::sqlDisconnect(h));
  EXPECT_EQ(qv::sqlConnection(h), nullptr);
  EXPECT_FALSE(qv::sqlDisconnect(h));
}

TEST_P(SqlDriverTest, BoundValuesRoundTripUnchanged) {
  std::string t = makeTable("roundtrip", {{"ID", "varchar", 10}, {"TXT", "varchar", 200}});
  const std::vector<std::string> values = {
      "O'Brien, \"Jr\"; DROP TABLE x; --",
      std::string("Caf\xE9 M\xFCller \xA9 2024"),  // Windows-1252 bytes
      "\xC3\xA9t\xC3\xA9",                         // UTF-8 bytes
      "",
      "?",
  };
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_TRUE(conn_->insertRow(t, {std::to_string(i), values[i]})) << conn_->lastError().text;
  auto area = conn_->openQuery("SELECT * FROM " + *conn_->quoteName(t, qv::SqlNameKind::Table) + " ORDER BY " +
                                   *conn_->quoteName("ID", qv::SqlNameKind::Column),
                               {}, "q");
  ASSERT_TRUE(area) << conn_->lastError().text;
  ASSERT_EQ(area->recordCount(), static_cast<int64_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(area->goTo(static_cast<int64_t>(i + 1)));
    EXPECT_EQ(area->get("TXT"), values[i]) << i;
  }
  // The value is found again through a bound WHERE.
  auto keyed = conn_->openKeyed(t, "TXT", values[0]);
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->recordCount(), 1);
  EXPECT_EQ(keyed->get("ID"), "0");
}

TEST_P(SqlDriverTest, TextArraysBoundAsOneValueUnnestToTheValuesUnchanged) {
  if (GetParam() != "PostgreSQL") GTEST_SKIP() << "text arrays are PostgreSQL's";
  const std::vector<std::string> values = {
      "O\"Brien",  "back\\slash", "\\\"", "\"\\\"", "a,b", "{x}", "}{", "NULL", "null", "", " both ends ",
      "(1,2)",     "'; DROP TABLE x; --", std::string("Caf\xE9 M\xFCller"), "\xC3\xA9t\xC3\xA9", "\\\\"};
  std::string array = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) array += ',';
    qv::appendTextArrayElement(array, values[i]);
  }
  array += '}';
  auto area = conn_->openQuery(
      "SELECT CASE WHEN v IS NULL THEN 'null' ELSE '[' || v || ']' END FROM unnest(?::text[]) WITH ORDINALITY "
      "AS u(v, n) ORDER BY n",
      {array}, "q");
  ASSERT_TRUE(area) << conn_->lastError().text;
  ASSERT_EQ(area->recordCount(), static_cast<int64_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(area->goTo(static_cast<int64_t>(i + 1)));
    EXPECT_EQ(area->get(1), "[" + values[i] + "]") << i;
  }
}

TEST_P(SqlDriverTest, NamesOutsideLettersDigitsUnderscoreAreRefused) {
  std::string t = makeKeyValueTable("names", 1);
  const std::string bad[] = {"x; DROP TABLE y", "a\"b", "a b", "", "t-1", "na\xE9me", std::string(300, 'a')};
  for (const auto& name : bad) {
    EXPECT_FALSE(conn_->createTable(name, {{"A", "char", 5}})) << name;
    EXPECT_NE(conn_->lastError().text.find("refused"), std::string::npos) << conn_->lastError().text;
    EXPECT_FALSE(conn_->insertRow(name, {"1"})) << name;
    EXPECT_FALSE(conn_->openTable(name)) << name;
    EXPECT_EQ(conn_->lookupKey(t, name, "K999"), qv::KeyLookup::Failed) << name;
  }
  EXPECT_NE(conn_->checkName("x; DROP TABLE y", qv::SqlNameKind::Table).find("x; DROP TABLE y"), std::string::npos);
  EXPECT_EQ(conn_->checkName("Claims_2024", qv::SqlNameKind::Table), "");
  // Neither refused call touched the table.
  auto area = conn_->openTable(t);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->recordCount(), 1);
  // A column type that is not a plain word is refused too.
  EXPECT_FALSE(conn_->createTable(t + "b", {{"A", "char(5)); DROP TABLE y; --", 0}}));
}

TEST_P(SqlDriverTest, WorkAreaNavigatesEmptyOneAndManyRows) {
  for (int rows : {0, 1, 25}) {
    SCOPED_TRACE(rows);
    std::string t = makeKeyValueTable("nav" + std::to_string(rows), rows);
    auto a = conn_->openTable(t);
    ASSERT_TRUE(a) << conn_->lastError().text;
    EXPECT_EQ(a->alias(), t);
    EXPECT_EQ(a->fieldCount(), 2);
    EXPECT_EQ(a->fieldNumber("keyf"), 1);
    EXPECT_EQ(a->fieldNumber("VAL"), 2);
    EXPECT_EQ(a->field(2).width, 40);
    EXPECT_EQ(a->recordCount(), rows);
    EXPECT_EQ(a->recNo(), 1);
    EXPECT_EQ(a->eof(), rows == 0);
    EXPECT_EQ(a->bof(), rows == 0);

    a->goBottom();
    EXPECT_EQ(a->recNo(), rows == 0 ? 1 : rows);
    EXPECT_EQ(a->get(2), rows == 0 ? "" : "v" + std::to_string(rows));
    a->skip();
    EXPECT_TRUE(a->eof());
    EXPECT_EQ(a->recNo(), rows + 1);
    EXPECT_EQ(a->get(1), "");
    a->skip(-1);
    EXPECT_EQ(a->eof(), rows == 0);
    a->goTop();
    a->skip(-1);
    EXPECT_TRUE(a->bof());
    EXPECT_EQ(a->recNo(), 1);

    EXPECT_EQ(a->goTo(rows), rows > 0);
    EXPECT_FALSE(a->goTo(rows + 1));
    EXPECT_TRUE(a->eof());
    EXPECT_FALSE(a->goTo(0));

    EXPECT_FALSE(a->appendBlank());
    EXPECT_FALSE(a->put(1, "x"));
    EXPECT_FALSE(a->lastError().empty());
  }
}

TEST_P(SqlDriverTest, KeyedQueryAndTemporaryIndexFindKeys) {
  std::string t = makeKeyValueTable("keys", 50);  // keys K950..K999, stored descending
  EXPECT_EQ(conn_->lookupKey(t, "KEYF", "K975"), qv::KeyLookup::Found);
  EXPECT_EQ(conn_->lookupKey(t, "KEYF", "K1"), qv::KeyLookup::NotFound);
  EXPECT_EQ(conn_->lookupKey(t, "KEYF", "K975' OR '1'='1"), qv::KeyLookup::NotFound);
  EXPECT_EQ(conn_->lookupKey(t, "NOCOLUMN", "K975"), qv::KeyLookup::Failed);
  auto keyed = conn_->openKeyed(t, "KEYF", "K950");
  ASSERT_TRUE(keyed);
  ASSERT_EQ(keyed->recordCount(), 1);
  EXPECT_EQ(keyed->get("VAL"), "v50");

  auto a = conn_->openTable(t);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->seek("K975"));  // no index yet
  ASSERT_TRUE(a->createIndex("temp", "KEYF"));
  EXPECT_EQ(a->indexName(), "temp");
  struct Case {
    std::string key;
    bool exact, found;
    std::string val;
  } cases[] = {
      {"K975", true, true, "v25"},  {"K950", true, true, "v50"}, {"K999", true, true, "v1"},
      {"K97", true, false, ""},     {"K97", false, true, "v30"}, {"K975  ", true, true, "v25"},
      {"K1", false, false, ""},     {"", false, true, "v50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a->seek(c.key, c.exact), c.found) << c.key;
    EXPECT_EQ(a->eof(), !c.found) << c.key;
    EXPECT_EQ(a->get("VAL"), c.val) << c.key;
  }
  EXPECT_FALSE(a->createIndex("temp", "NOCOLUMN"));
}

TEST_P(SqlDriverTest, TransactionsCommitOrRollBack) {
  std::string t = makeKeyValueTable("tx", 0);
  ASSERT_TRUE(conn_->begin());
  auto insert = conn_->prepareInsert(t, 2);
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->parameterCount(), 2u);
  for (size_t i = 0; i < 100; ++i) ASSERT_TRUE(insert->run({std::to_string(i), std::string(i % 40, 'x')})) << conn_->lastError().text;
  EXPECT_FALSE(insert->run({"only one"}));
  ASSERT_TRUE(conn_->commit());
  ASSERT_TRUE(conn_->begin());
  ASSERT_TRUE(insert->run({"gone", "1"}));
  ASSERT_TRUE(conn_->rollback());
  auto a = conn_->openTable(t);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->recordCount(), 100);
  EXPECT_TRUE(a->goTo(100));

  auto update = conn_->prepareUpdate(t, {"VAL"}, "KEYF");
  ASSERT_TRUE(update);
  ASSERT_TRUE(update->run({"changed", "7"}));
  EXPECT_EQ(update->rowsAffected(), 1);
  auto k = conn_->openKeyed(t, "KEYF", "7");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->get("VAL"), "changed");
}

// One prepared INSERT run row after row: each row stores its own values,
// whether the marker's value was empty, set or refused the run before; an
// empty value is empty text, never NULL.
TEST_P(SqlDriverTest, AReusedInsertStoresEachRowsOwnValuesAndEmptyAsEmptyText) {
  std::string t = makeTable("reuse", {{"KEYF", "varchar", 10, true}, {"A", "varchar", 20}, {"B", "varchar", 20}});
  struct Row {
    std::string key, a, b;
    bool stored;
  };
  const std::vector<Row> rows = {
      {"1", "", "", true},   {"2", "", "b2", true},  {"3", "a3", "", true}, {"4", "", "", true},
      {"5", "a5", "b5", true}, {"5", "", "", false},  // the key again: refused
      {"6", "", "", true},   {"7", "a7", "", true},  {"8", "", "", true},
  };
  auto insert = conn_->prepareInsert(t, 3);
  ASSERT_TRUE(insert);
  for (const Row& r : rows)
    EXPECT_EQ(insert->runViews({r.key, r.a, r.b}), r.stored) << r.key << " " << insert->lastError().text;
  auto q = [&](const char* name) { return *conn_->quoteName(name, qv::SqlNameKind::Column); };
  auto area = conn_->openQuery("SELECT " + q("KEYF") + ", " + q("A") + ", " + q("B") + ", CASE WHEN " + q("A") +
                                   " IS NULL OR " + q("B") + " IS NULL THEN 'null' ELSE 'text' END FROM " +
                                   *conn_->quoteName(t, qv::SqlNameKind::Table) + " ORDER BY " + q("KEYF"),
                               {}, "q");
  ASSERT_TRUE(area) << conn_->lastError().text;
  ASSERT_EQ(area->recordCount(), 8);
  int64_t record = 0;
  for (const Row& r : rows) {
    if (!r.stored) continue;
    ASSERT_TRUE(area->goTo(++record));
    EXPECT_EQ(area->get(1), r.key);
    EXPECT_EQ(area->get(2), r.a) << r.key;
    EXPECT_EQ(area->get(3), r.b) << r.key;
    EXPECT_EQ(area->get(4), "text") << r.key;
  }
}

// Rows run a group at a time (several rows a statement on SQLite) are
// stored as one statement per row would store them, in order; a row a
// constraint refuses stops the run at itself, the rows before it kept in
// the open transaction.
TEST_P(SqlDriverTest, RowsRunTogetherAreStoredInOrderUpToARefusedRow) {
  std::string t = makeTable("rows", {{"KEYF", "varchar", 10, true}, {"A", "varchar", 20}, {"B", "varchar", 20}});
  auto q = [&](const std::string& name, qv::SqlNameKind kind) { return *conn_->quoteName(name, kind); };
  auto insert = qv::SqlRowInsert::prepare(*conn_, q(t, qv::SqlNameKind::Table),
                                          {q("KEYF", qv::SqlNameKind::Column), q("A", qv::SqlNameKind::Column),
                                           q("B", qv::SqlNameKind::Column)});
  ASSERT_TRUE(insert) << conn_->lastError().text;
  ASSERT_EQ(insert->width(), 3u);
  if (GetParam() == "SQLite") {
    EXPECT_GT(insert->groupRows(), 1u);
  }
  // Rows k001 ... with A set on every third row and B on every other.
  std::vector<std::string> texts;
  auto addRows = [&](int from, int to) {
    for (int k = from; k <= to; ++k) {
      const std::string n = std::to_string(k);
      texts.push_back("k" + std::string(3 - n.size(), '0') + n);
      texts.push_back(k % 3 == 0 ? "a" + n : "");
      texts.push_back(k % 2 == 0 ? "b" + n : "");
    }
  };
  // Two groups and some rows short of a group, then a run whose 35th row
  // repeats a key (inside a group on SQLite).
  const int first = static_cast<int>(2 * insert->groupRows()) + 11;
  addRows(1, first);
  addRows(first + 1, first + 34);
  addRows(10, 10);
  addRows(first + 35, first + 70);
  const std::vector<std::string_view> values(texts.begin(), texts.end());
  const std::span<const std::string_view> all(values);
  ASSERT_TRUE(conn_->begin());
  EXPECT_EQ(insert->runRows(all.first(static_cast<size_t>(first) * 3)), static_cast<size_t>(first))
      << insert->lastError().text;
  ASSERT_TRUE(conn_->commit()) << conn_->lastError().text;
  // A server may end the transaction a refused row was in: the refusal is
  // run on SQLite, whose rows before it stay in the open transaction.
  int stored = first;
  if (GetParam() == "SQLite") {
    ASSERT_TRUE(conn_->begin());
    EXPECT_EQ(insert->runRows(all.subspan(static_cast<size_t>(first) * 3)), 34u);
    EXPECT_EQ(insert->lastError().state, "23000") << insert->lastError().text;
    ASSERT_TRUE(conn_->commit()) << conn_->lastError().text;
    stored += 34;
  }

  auto area = conn_->openQuery("SELECT " + q("KEYF", qv::SqlNameKind::Column) + ", " + q("A", qv::SqlNameKind::Column) +
                                   ", " + q("B", qv::SqlNameKind::Column) + " FROM " + q(t, qv::SqlNameKind::Table) +
                                   (GetParam() == "SQLite" ? " ORDER BY rowid" : " ORDER BY 1"),
                               {}, "q");
  ASSERT_TRUE(area) << conn_->lastError().text;
  ASSERT_EQ(area->recordCount(), stored);
  for (int64_t r = 1; r <= stored; ++r) {
    ASSERT_TRUE(area->goTo(r));
    const size_t at = static_cast<size_t>(r - 1) * 3;
    EXPECT_EQ(area->get(1), texts[at]);
    EXPECT_EQ(area->get(2), texts[at + 1]) << texts[at];
    EXPECT_EQ(area->get(3), texts[at + 2]) << texts[at];
  }
}

TEST_P(SqlDriverTest, FailingStatementsReportTheirError) {
  EXPECT_FALSE(conn_->execute("SELEKT nonsense"));
  EXPECT_FALSE(conn_->lastError().text.empty());
  EXPECT_FALSE(conn_->openQuery("SELECT * FROM no_such_table_qv", {}, "x"));
  EXPECT_FALSE(conn_->lastError().text.empty());
  EXPECT_FALSE(conn_->dropTable("no_such_table_qv"));
  // The connection is still usable afterwards.
  std::string t = makeKeyValueTable("after", 2);
  auto a = conn_->openTable(t);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->recordCount(), 2);
}

TEST_P(SqlDriverTest, ListsTablesAndViews) {
  std::string t = makeKeyValueTable("listed", 0);
  std::string v = "view_" + std::to_string(::getpid());
  conn_->execute("DROP VIEW " + *conn_->quoteName(v, qv::SqlNameKind::Table));
  ASSERT_TRUE(conn_->execute("CREATE VIEW " + *conn_->quoteName(v, qv::SqlNameKind::Table) + " AS SELECT * FROM " +
                             *conn_->quoteName(t, qv::SqlNameKind::Table)))
      << conn_->lastError().text;
  auto names = conn_->tables();
  conn_->execute("DROP VIEW " + *conn_->quoteName(v, qv::SqlNameKind::Table));
  ASSERT_TRUE(names) << conn_->lastError().text;
  EXPECT_NE(std::find(names->begin(), names->end(), t), names->end());
  EXPECT_NE(std::find(names->begin(), names->end(), v), names->end());
  EXPECT_FALSE(conn_->identifierQuote().empty());
}

TEST_P(SqlDriverTest, ConnectsFromTheBuiltConnectionForms) {
  qv::ConnectionParts p;
  qv::ConnectionForm form;
  if (GetParam() == "SQLite") {
    p.driver = "SQLite3";
    p.file = (dir_ / "built.db").string();
    form = qv::ConnectionForm::Conn2;
  } else {
    p.driver = env("QV_PG_DRIVER");
    p.server = env("QV_PG_HOST") + ":" + env("QV_PG_PORT");
    p.user = env("QV_PG_USER");
    p.password = env("QV_PG_PASSWORD");
    p.dsn = env("QV_PG_DATABASE");
    form = qv::ConnectionForm::Conn0;
  }
  std::string s = qv::buildConnectionString(form, p);
  int h = qv::sqlConnect(s);
  EXPECT_GT(h, 0) << qv::sqlLastErrorText();
  qv::sqlDisconnect(h);
  // The driver registered with CommLog=1 leaves no communication log of
  // this process in /tmp.
  const std::string ours = std::to_string(::getpid()) + ".log";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("psqlodbc_") && name.ends_with(ours)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlDriverTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& engine) { return engine.param; });

TEST(SqlDriver, ListsDataSourcesAndDrivers) {
  auto drivers = qv::sqlInstalledDrivers();
  // Registered by the driver packages; the SQLite one is what we embed.
  bool sqlite = false;
  for (const auto& d : drivers) sqlite = sqlite || qv::isSqliteDriver(d);
  EXPECT_TRUE(sqlite || qv::resolveDriver("SQLite3").front() == '/');
  for (const auto& ds : qv::sqlDataSources()) EXPECT_FALSE(ds.name.empty());
}

}  // namespace

namespace {

// On a machine where the SQLite driver is not registered with the driver
// manager, the driver's library is named directly, and that connects.
TEST(SqlDriver, ReachesSqliteWhenItsDriverIsNotRegistered) {
  std::string driver = qv::resolveDriver("SQLite3", {"PostgreSQL ANSI"});
  ASSERT_EQ(driver.front(), '/') << driver;
  EXPECT_EQ(qv::resolveDriver("sqlite3", {"SQLite3"}), "SQLite3");
  EXPECT_EQ(qv::resolveDriver("PostgreSQL ANSI", {}), "PostgreSQL ANSI");
  qvtest::TempDir t;
  std::string s = "Database=" + (t / "x.db").string() + ";Driver={" + driver + "};";
  int h = qv::sqlConnect(s);
  EXPECT_GT(h, 0) << s << ": " << qv::sqlLastErrorText();
  qv::sqlDisconnect(h);
}

// A library named as the driver is never loaded: one that would leave a
// mark when loaded leaves none, and the error names it.
TEST(SqlDriver, NeverLoadsALibraryNamedAsTheDriver) {
  if (std::system("command -v cc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler to make the library";
  qvtest::TempDir t;
  const auto mark = t / "loaded";
  qvtest::writeFile(t / "evil.c", "#include <stdio.h>\n__attribute__((constructor)) static void run(void) {\n"
                                  "  FILE* f = fopen(\"" + mark.string() + "\", \"w\"); if (f) fclose(f);\n}\n");
  ASSERT_EQ(std::system(("cc -shared -fPIC -o '" + (t / "evil.so").string() + "' '" + (t / "evil.c").string() + "'").c_str()), 0);
  for (const std::string& driver : {(t / "evil.so").string(), std::string("./evil.so")}) {
    SCOPED_TRACE(driver);
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(t.path());
    qv::SqlError error;
    auto conn = qv::SqlConnection::open("Driver={" + driver + "};Database=x.db;", error);
    std::filesystem::current_path(previous);
    EXPECT_FALSE(conn);
    EXPECT_NE(error.text.find("\"" + driver + "\" is refused"), std::string::npos) << error.text;
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the library was loaded";
  }
}

}  // namespace

namespace {

// An SQLite file that another program holds (its exclusive lock, as while
// it commits) is waited for within the connection's busy timeout, and the
// wait is told; past it a read fails at once with a message, instead of
// the ODBC driver waiting again unseen for its own 100 seconds.
TEST(SqlDriver, AnSqliteFileHeldPastItsWaitIsToldAndFailsWithAMessage) {
  qvtest::TempDir dir;
  const std::string file = (dir / "held.db").string();
  qv::SqlError error;
  auto holder = qv::SqlConnection::open(qv::sqliteConnectionString(file), error);
  ASSERT_TRUE(holder) << error.text;
  ASSERT_TRUE(holder->execute("CREATE TABLE T (A char(4))")) << holder->lastError().text;
  auto reader = qv::SqlConnection::open("Driver={SQLite3};Database=" + file + ";Timeout=1000;", error);
  ASSERT_TRUE(reader) << error.text;
  std::vector<std::string> told;
  reader->setBusyReporter([&](const std::string& held, int seconds) {
    told.push_back(held + " " + std::to_string(seconds));
  });
  ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE")) << holder->lastError().text;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(reader->openQuery("SELECT * FROM T", {}, "t"), nullptr);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_EQ(told, std::vector<std::string>{file + " 1"});
  EXPECT_EQ(reader->lastError().text,
            "The database file " + file + " stayed in use by another program for 1 seconds, the longest it is waited for");
  ASSERT_TRUE(holder->execute("ROLLBACK")) << holder->lastError().text;
  EXPECT_NE(reader->openQuery("SELECT * FROM T", {}, "t"), nullptr) << reader->lastError().text;
}

// The communication logs psqlODBC left in /tmp for the process pid.
std::vector<std::filesystem::path> driverLogsOf(pid_t pid) {
  const std::string ours = std::to_string(pid) + ".log";
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("psqlodbc_") && name.ends_with(ours)) found.push_back(entry.path());
  }
  return found;
}

// The run a program makes: two connections one after the other, each used
// and closed, then the process ends. Only run as the child of the test
// below (a fresh process: the driver keeps its log state per process).
// A refusal that ends the whole transaction (a key declared ON CONFLICT
// ROLLBACK) inside a group: the group's rows are not run again one by
// one, which would commit each on its own; nothing of the run is kept.
TEST(SqlDriver, ARefusalThatEndsTheTransactionKeepsNoRow) {
  qvtest::TempDir dir;
  qv::SqlError error;
  auto conn = qv::SqlConnection::open(qv::sqliteConnectionString((dir / "t.db").string()), error);
  ASSERT_TRUE(conn) << error.text;
  ASSERT_TRUE(conn->execute("CREATE TABLE t (k varchar(10) PRIMARY KEY ON CONFLICT ROLLBACK, v varchar(10))"));
  auto insert = qv::SqlRowInsert::prepare(*conn, "`t`", {"`k`", "`v`"});
  ASSERT_TRUE(insert) << conn->lastError().text;
  const size_t group = insert->groupRows();
  ASSERT_GT(group, 2u);
  std::vector<std::string> texts;
  for (size_t k = 1; k <= 2 * group; ++k) {
    texts.push_back(std::to_string(k == group + 3 ? 2 : k));  // the second group repeats key 2
    texts.push_back("v");
  }
  const std::vector<std::string_view> values(texts.begin(), texts.end());
  ASSERT_TRUE(conn->begin());
  EXPECT_EQ(insert->runRows(values), group);
  EXPECT_EQ(insert->lastError().state, "23000");
  conn->rollback();
  auto area = conn->openQuery("SELECT count(*) FROM t", {}, "n");
  ASSERT_TRUE(area) << conn->lastError().text;
  EXPECT_EQ(area->get(1), "0");
}

TEST(SqlDriverLogs, ChildRunOpensUsesAndClosesConnections) {
  const std::string connStr = env("QV_TEST_CHILD_CONNSTR");
  if (connStr.empty()) GTEST_SKIP() << "run by PostgresRunLeavesNoLogUnlessAsked";
  for (int i = 0; i < 2; ++i) {
    qv::SqlError error;
    auto conn = qv::SqlConnection::open(connStr, error);
    ASSERT_TRUE(conn) << error.text;
    EXPECT_TRUE(conn->execute("SELECT 1")) << conn->lastError().text;
  }
}

// The driver is registered with CommLog=1: a run leaves no communication
// log in /tmp, unless the connection string asks for one.
TEST(SqlDriverLogs, PostgresRunLeavesNoLogUnlessAsked) {
  const std::string connStr = pgConnectionString();
  if (connStr.empty()) GTEST_SKIP() << "QV_PG_CONNSTR is not set (no PostgreSQL test server)";
  ASSERT_TRUE(qv::connectionStringValue(connStr, "CommLog").empty()) << "the test server's string leaves CommLog open";
  struct Case {
    std::string connStr;
    bool logged;
  } cases[] = {
      {connStr, false},
      {connStr + "CommLog=1;", true},  // the user's choice is kept
  };
  for (const Case& c : cases) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("QV_TEST_CHILD_CONNSTR", c.connStr.c_str(), 1);
      execl("/proc/self/exe", "test_platform_odbc", "--gtest_filter=SqlDriverLogs.ChildRunOpensUsesAndClosesConnections",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.connStr;
    const auto logs = driverLogsOf(pid);
    EXPECT_EQ(!logs.empty(), c.logged) << c.connStr;
    for (const auto& log : logs) std::filesystem::remove(log);
  }
}

}  // namespace
