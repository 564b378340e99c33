// One writer session per run: tables held for the whole run, waited for
// when another run holds them, keys compared as they are stored, values cut
// to their column with the alert lines, and no record lost without a log
// line and a failing exit status. Also the clean CSV and XML outputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "parse/engine/engine.h"
#include "parse/entry_points.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "base/run_stop.h"
#include "base/state.h"
#include "platform/dbf/binary_file.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/secret.h"
#include "platform/odbc/sql_driver.h"
#include "program_runs.h"
#include "tables_helpers.h"

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

std::string parse(const std::string& source, const std::string& schema, const std::string& options = "") {
  return qv::CTLD61203("V7K2P612", "X12,ODBC", source, "", "SCHEMA=" + schema + (options.empty() ? "" : "," + options),
                       ".", ".", qv::RunnerMode::WithoutDialog, "");
}

void buildTables(const std::string& schema, int expected) {
  const std::string result = qv::CTL61201(schema);
  ASSERT_TRUE(contains(result, std::to_string(expected) + "  Tables Created.")) << result;
}

// Replaces every occurrence of a text in a file of the folder.
void replaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = readFile(file);
  ASSERT_NE(text.find(from), std::string::npos) << from;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  writeFile(file, text);
}

// The batch program run in the folder; the exit status in status.
std::string runProgram(const TablesFolder& folder, const std::string& arguments, int& status) {
  const fs::path program = fs::path(QV_BINARY_DIR) / "quorvane";
  const std::string command = "cd '" + folder.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                              "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + folder.path().string() + "' '" +
                              program.string() + "' " + arguments + " 2>&1";
  int raw = -1;
  std::string out = commandOutput(command, &raw);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string rightTrimmedForTest(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool haveProgram() { return fs::exists(fs::path(QV_BINARY_DIR) / "quorvane"); }

// The claims schema with its SQLite table moved to the test PostgreSQL
// server under a name of its own (tests run side by side on one server);
// empty when no server runs.
std::string postgresSchema(const TablesFolder& folder, const std::string& table) {
  const char* driver = std::getenv("QV_PG_DRIVER");
  const char* port = std::getenv("QV_PG_PORT");
  if (!driver || !port || !std::getenv("QV_PG_PASSWORD")) return {};
  std::string stored, error;
  if (!qv::encryptSecret(std::getenv("QV_PG_PASSWORD"), stored, error)) return {};
  std::string schema = folder.read("claims.dbs");
  const std::string sqlite = "DRIVER=SQLite3\r\nDSN=claims.db\r\nSERVER=\r\nUSER=\r\nPASSWORD=\r\n";
  schema.replace(schema.find(sqlite), sqlite.size(),
                 std::string("DRIVER=") + driver + "\r\nDSN=" + std::getenv("QV_PG_DATABASE") + "\r\nSERVER=" +
                     std::getenv("QV_PG_HOST") + ":" + port + "\r\nUSER=" + std::getenv("QV_PG_USER") +
                     "\r\nPASSWORD=" + stored + "\r\n");
  schema.replace(schema.find("TABLE=ICLAIMSQL"), 15, "TABLE=" + table);
  return schema;
}

// An 837I of one claim per (claim id, subscriber id), in that order.
std::string claimsOf(const std::vector<std::pair<std::string, std::string>>& claims) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDERID01     *ZZ*RECEIVERID     *240301*0900*^*00501*000000101*0*T*:~"
      "GS*HC*SENDERID01*RECEIVERID*20240301*0900*101*X*005010X223A2~ST*837*0001*005010X223A2~"
      "BHT*0019*00*BATCH0101*20240301*0900*CH~HL*1**20*1~";
  int segments = 3, hl = 1;
  for (const auto& [id, subscriber] : claims) {
    x12 += "HL*" + std::to_string(++hl) + "*1*22*0~NM1*IL*1*DOE*JANE****MI*" + subscriber + "~CLM*" + id +
           "*100***11:A:1**A*Y*Y~";
    segments += 3;
  }
  return x12 + "SE*" + std::to_string(segments + 1) + "*0001~GE*1*101~IEA*1*000000101~";
}

// The SQL engines a test can reach here: SQLite when its tools are
// installed, PostgreSQL when the test server is running.
std::vector<std::string> sqlEnginesHere() {
  std::vector<std::string> engines;
  if (haveSqlite3()) engines.push_back("SQLite");
  if (std::getenv("QV_PG_CONNSTR") != nullptr) engines.push_back("PostgreSQL");
  return engines;
}

// A table of a char(12) key CLAIMID and one more column, made anew on
// the engine: SQLite's claims.db in the folder, or the PostgreSQL test
// database (pg then stays open to read the table back). Gives the schema
// lines that name the table and reach it; empty when it could not be made.
std::string makeKeyedTable(const TablesFolder& folder, const std::string& engine, const std::string& name,
                           const qv::SqlColumn& other, std::unique_ptr<qv::SqlConnection>& pg) {
  if (engine != "PostgreSQL") {
    const std::string columns = "CLAIMID char(12) PRIMARY KEY, " + other.name + " " + other.type + "(" +
                                std::to_string(other.width) + ")";
    const std::string made = sqliteRows(folder / "claims.db", "CREATE TABLE " + name + " (" + columns + ")");
    EXPECT_EQ(made, "");
    return made.empty() ? "TABLE=" + name + "\r\nTRANSACTIONTYPE=837I\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\n"
                        : std::string();
  }
  const std::string schema = postgresSchema(folder, name);
  const std::size_t at = schema.find("DRIVER=", schema.find("TABLE=" + name));
  qv::SqlError error;
  pg = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error);
  EXPECT_TRUE(pg) << error.text;
  if (!pg) return {};
  pg->dropTable(name);
  const bool made = pg->createTable(name, {{"CLAIMID", "char", 12, true}, other});
  EXPECT_TRUE(made) << pg->lastError().text;
  return made ? "TABLE=" + name + "\r\nTRANSACTIONTYPE=837I\r\n" + schema.substr(at, schema.find("KEYFIELD=", at) - at)
              : std::string();
}

// The values of one column of the PostgreSQL claims table, one a line.
std::string postgresColumn(const std::string& table, const std::string& column) {
  qv::SqlError error;
  auto conn = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error);
  if (!conn) return "no connection: " + error.text;
  auto rows = conn->openQuery("SELECT \"" + column + "\" FROM \"" + table + "\" ORDER BY \"CLAIMID\"", {}, "rows");
  if (!rows) return "no rows: " + conn->lastError().text;
  std::string text;
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    std::string v = rows->get(1);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    text += v + "\n";
  }
  return text;
}

// Runs "a" and "b", each in its own folder under the folder, of the
// program on their claims.x12 into the tables of ../shared.dbs.
std::vector<qvtest::ProgramRuns::Run> twoRunsOnSharedSchema(const fs::path& folder) {
  return {{folder / "a", {"claims.x12", "../shared.dbs"}}, {folder / "b", {"claims.x12", "../shared.dbs"}}};
}

// Whether one run holds the SQLite table against the other runs (a lock on
// the database file beside SQLite's own, taken through a descriptor of its
// own) and the other has tried it too: it then has the file open as often
// as the holder.
bool sqliteRunHeldAndOtherTurnedAway(const qvtest::ProgramRuns& runs, const fs::path& db) {
  for (const std::size_t held : {std::size_t{0}, std::size_t{1}})
    if (runs.holdsOfdWriteLock(held, db) && runs.descriptorsOn(1 - held, db) >= runs.descriptorsOn(held, db))
      return true;
  return false;
}

// Whether one session of the PostgreSQL test database holds an advisory
// lock and another, whose last statement tried one, does not: the hold a
// run takes on its table and a run turned away from it.
bool postgresRunHeldAndOtherTurnedAway(qv::SqlConnection& watch) {
  auto turnedAway = watch.openQuery(
      "SELECT count(*) FROM pg_stat_activity a WHERE a.datname = current_database() "
      "AND a.pid <> pg_backend_pid() AND a.query LIKE '%pg_try_advisory_lock(%' "
      "AND NOT EXISTS (SELECT 1 FROM pg_locks l WHERE l.pid = a.pid AND l.locktype = 'advisory') "
      "AND EXISTS (SELECT 1 FROM pg_locks l WHERE l.pid <> a.pid AND l.locktype = 'advisory' AND l.granted)",
      {}, "waits");
  if (!turnedAway || turnedAway->recordCount() < 1) return false;
  turnedAway->goTop();
  return std::atoi(turnedAway->get(1).c_str()) > 0;
}

void dropPostgresTable(const std::string& table) {
  qv::SqlError error;
  if (auto conn = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error)) conn->dropTable(table);
}

}  // namespace

TEST(TableSession, ASecondRunWaitsForTheTableAnotherRunHoldsAndBothComplete) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  // The other run: holds the table and its index exclusively, adds its own
  // record, and lets go after a while.
  std::promise<void> holding;
  std::thread otherRun([&] {
    qv::DbfStatus status;
    auto table = qv::DbfTable::open(folder / "ICLAIMS.dbf", status);
    if (table) {
      table->openIndex(qv::IndexKind::Ntx, folder / "ICLAIMS.ntx");
      table->appendBlank();
      table->put("CLAIMID", "OTHER01");
    }
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (table) table->close();
  });
  holding.get_future().wait();
  const std::string log = parse("claims.837i", "claims.dbs");
  otherRun.join();
  EXPECT_EQ(countOf(log, "Table 1 - ICLAIMS Table in use by another run, waiting up to 300 seconds"), 1) << log;
  EXPECT_TRUE(contains(log, "Table 1 - ICLAIMS Table free after waiting ")) << log;
  EXPECT_FALSE(contains(log, "<ERROR>")) << log;
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"),
            "OTHER01|||||\n"
            "ICLM001|MBR10001|DOE|1250|0300|400\n"
            "ICLM002|MBR10002|JOHNSON|900|0320|300\n")
      << log;
}

// A stop asked (SIGTERM) while the run waits for a table another run holds
// ends the wait at once: the run stops and says so, instead of waiting out
// the other run or the limit.
TEST(TableSession, AStopAskedWhileWaitingForATableEndsTheWait) {
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  std::promise<void> holding, release;
  std::thread otherRun([&] {
    qv::DbfStatus status;
    auto table = qv::DbfTable::open(folder / "ICLAIMS.dbf", status);
    holding.set_value();
    release.get_future().wait();
    if (table) table->close();
  });
  holding.get_future().wait();
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    qv::requestRunStop(SIGTERM);
  });
  const auto started = std::chrono::steady_clock::now();
  const std::string log = parse("claims.837i", "claims.dbs");
  const auto waited = std::chrono::steady_clock::now() - started;
  stopper.join();
  release.set_value();
  otherRun.join();
  qv::clearRunStop();
  qv::state().exitStatus = 0;
  EXPECT_LT(waited, std::chrono::seconds(30)) << log;
  EXPECT_TRUE(contains(log, "Table 1 - ICLAIMS Table in use by another run, waiting up to 300 seconds")) << log;
  EXPECT_FALSE(contains(log, "Table free after waiting")) << log;
  EXPECT_TRUE(contains(log, "<ERROR> Run stopped by SIGTERM")) << log;
}

TEST(TableSession, TwoProgramRunsOnOneTableBothComplete) {
  if (!haveProgram() || !haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "program, dbfread or sqlite3 missing";
  TablesFolder folder;
  // Both runs write the tables of this folder, each from a folder of its
  // own (so that each keeps its own parse.log).
  std::string schema = folder.read("claims.dbs");
  const std::string here = folder.path().string();
  schema.replace(schema.find("DIRECTORY=\r\n"), 12, "DIRECTORY=" + here + "\r\n");
  schema.replace(schema.find("DSN=claims.db"), 13, "DSN=" + here + "/claims.db");
  writeFile(folder / "shared.dbs", schema);
  buildTables("shared.dbs", 2);
  for (const char* run : {"a", "b"}) {
    fs::create_directories(folder / run);
    std::string claims = folder.read("claims.837i");
    for (std::size_t at = claims.find("ICLM00"); at != std::string::npos; at = claims.find("ICLM00", at + 1))
      claims[at] = run[0] == 'a' ? 'A' : 'B';
    writeFile(folder / run / "claims.x12", claims);
    fs::copy_file(folder / "837i.cfg", folder / run / "837i.cfg");
  }
  // Held by a third party while both runs start, so that both must wait.
  qv::DbfStatus status;
  auto held = qv::DbfTable::open(folder / "ICLAIMS.dbf", status);
  ASSERT_TRUE(held) << status.message;
  qvtest::ProgramRuns runs(fs::path(QV_BINARY_DIR) / "quorvane", twoRunsOnSharedSchema(folder.path()), here);
  EXPECT_TRUE(runs.waitUntilEachHasOpen("claims.x12", std::chrono::seconds(60)));
  held->close();
  EXPECT_EQ(runs.finish(), (std::vector<int>{0, 0}));
  // A run that starts slowly may find the table free; every run that found
  // it held waited (the exact lines are checked above), none lost records.
  for (const char* run : {"a", "b"}) {
    const std::string log = readFile(folder / run / "parse.log");
    EXPECT_FALSE(contains(log, "<ERROR>")) << log;
    EXPECT_EQ(countOf(log, "Added Record Key="), 4) << log;
  }
  const std::string rows = dbfRows(folder / "ICLAIMS.dbf");
  for (const char* id : {"ACLM001|", "ACLM002|", "BCLM001|", "BCLM002|"}) EXPECT_EQ(countOf(rows, id), 1) << rows;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY CLAIMID"),
            "ACLM001\nACLM002\nBCLM001\nBCLM002\n");
}

TEST(TableSession, TwoProgramRunsIntoOneSqlTableStoreEachSharedClaimOnce) {
  // Two runs with one claim in common and one each of their own start while
  // a third party keeps the table from being written, so both have read the
  // table's keys before either stores a row: each claim must still be
  // stored once. The runs take turns; the second says it waited.
  if (!haveProgram()) GTEST_SKIP() << "program missing";
  for (const std::string& engine : sqlEnginesHere()) {
    SCOPED_TRACE(engine);
    TablesFolder folder;
    const std::string here = folder.path().string();
    const bool postgres = engine == "PostgreSQL";
    std::string schema = postgres ? postgresSchema(folder, "TWORUNS") : folder.read("claims.dbs");
    if (!postgres) schema.replace(schema.find("DSN=claims.db"), 13, "DSN=" + here + "/claims.db");
    // The SQL table alone: a DBF table first in the schema would make the
    // runs take turns by its own lock.
    schema = "837I=" + here + "/837i.cfg\r\n" + schema.substr(schema.find("[database]", schema.find("Database 2")));
    const std::string table = postgres ? "TWORUNS" : "ICLAIMSQL";
    writeFile(folder / "shared.dbs", schema);
    buildTables("shared.dbs", 1);
    for (const char* run : {"a", "b"}) {
      fs::create_directories(folder / run);
      std::string claims = folder.read("claims.837i");
      if (run[0] == 'b') claims.replace(claims.find("CLM*ICLM002*"), 12, "CLM*BCLM002*");
      writeFile(folder / run / "claims.x12", claims);
    }
    qv::SqlError error;
    auto third = postgres ? qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error)
                          : qv::SqlConnection::open("Driver={SQLite3};Database=" + here + "/claims.db;", error);
    ASSERT_TRUE(third) << error.text;
    // Outside any transaction, so that it sees the sessions as they are now.
    auto watch = postgres ? qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error) : nullptr;
    ASSERT_TRUE(watch || !postgres) << error.text;
    ASSERT_TRUE(third->begin());
    ASSERT_TRUE(postgres ? third->execute("LOCK TABLE \"TWORUNS\" IN EXCLUSIVE MODE")
                         : third->execute("INSERT INTO ICLAIMSQL (CLAIMID) VALUES ('THIRD01')"))
        << third->lastError().text;
    qvtest::ProgramRuns runs(fs::path(QV_BINARY_DIR) / "quorvane", twoRunsOnSharedSchema(folder.path()), here);
    // The runs take turns only if the second tries the table while the
    // first holds it, and the first holds it until it ends: the third party
    // lets go once one run holds the table (and waits to write it) and the
    // other has been turned away.
    const auto oneHoldsOtherTurnedAway = [&] {
      return postgres ? postgresRunHeldAndOtherTurnedAway(*watch)
                      : sqliteRunHeldAndOtherTurnedAway(runs, folder / "claims.db");
    };
    EXPECT_TRUE(runs.waitUntil(oneHoldsOtherTurnedAway, std::chrono::seconds(60)));
    ASSERT_TRUE(third->commit()) << third->lastError().text;
    EXPECT_EQ(runs.finish(), (std::vector<int>{0, 0}));
    const std::string logA = readFile(folder / "a" / "parse.log"), logB = readFile(folder / "b" / "parse.log");
    EXPECT_EQ(countOf(logA + logB, "Table in use by another run, waiting up to 300 seconds : " + table), 1)
        << logA << logB;
    EXPECT_EQ(countOf(logA + logB, "Added Record Key="), 3) << logA << logB;
    std::string stored;
    if (postgres) {
      stored = postgresColumn("TWORUNS", "CLAIMID");
      dropPostgresTable("TWORUNS");
    } else {
      stored = sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY CLAIMID");
    }
    EXPECT_EQ(stored, postgres ? "BCLM002\nICLM001\nICLM002\n" : "BCLM002\nICLM001\nICLM002\nTHIRD01\n")
        << logA << logB;
  }
}

TEST(TableSession, ARunInAFolderWhoseLogAnotherRunWritesKeepsBothLogsWhole) {
  // The other run holds parse.log while this one runs: this run writes its
  // log beside it and says where, and the other run's log is untouched. A
  // parse.log that is a symbolic link is replaced, its target untouched.
  if (!haveProgram() || !haveDbfread()) GTEST_SKIP() << "program or dbfread missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  const std::string otherLog = "Vexa Software Model ... the other run's log, still being written\r\n";
  writeFile(folder / "parse.log", otherLog);
  const int held = ::open((folder / "parse.log").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  int status = -1;
  const std::string out = runProgram(folder, "claims.837i claims.dbs", status);
  ::close(held);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(folder.read("parse.log"), otherLog);
  const std::string log = folder.read("parse-2.log");
  EXPECT_TRUE(log.starts_with("Vexa Software Model ")) << log;
  EXPECT_TRUE(contains(log, " - parse.log is in use by another run; this run's log is ")) << log;
  EXPECT_EQ(countOf(log, "Added Record Key="), 4) << log;
  EXPECT_TRUE(contains(out, "parse.log is in use by another run")) << out;

  // Once free, parse.log is the run's log again; a link in its place is
  // replaced and what it pointed at keeps its bytes.
  writeFile(folder / "users-file.txt", "keep me\n");
  fs::remove(folder / "parse.log");
  fs::create_symlink(folder / "users-file.txt", folder / "parse.log");
  runProgram(folder, "claims.837i claims.dbs", status);
  EXPECT_EQ(folder.read("users-file.txt"), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(folder / "parse.log"));
  EXPECT_TRUE(folder.read("parse.log").starts_with("Vexa Software Model "));
}

TEST(TableSession, AWaitForAnSqliteFileAnotherProgramHoldsIsSaidInTheLog) {
  // Another program holds the database's write lock for a while: the run
  // waits for it, says so with the time it may wait, and stores its rows.
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  const std::string schema = folder.read("claims.dbs");
  writeFile(folder / "sql.dbs", "[transactions]\r\n837I=837i.cfg\r\n" +
                                    schema.substr(schema.find("[database]", schema.find("Database 2"))));
  buildTables("sql.dbs", 1);
  qv::SqlError error;
  auto other = qv::SqlConnection::open("Driver={SQLite3};Database=" + (folder / "claims.db").string() + ";", error);
  ASSERT_TRUE(other) << error.text;
  ASSERT_TRUE(other->begin());
  ASSERT_TRUE(other->execute("INSERT INTO ICLAIMSQL (CLAIMID) VALUES ('OTHER01')")) << other->lastError().text;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    other->commit();
  });
  const std::string log = parse("claims.837i", "sql.dbs");
  release.join();
  EXPECT_EQ(countOf(log, "** Database in use by another program, waiting up to 100 seconds : claims.db\r\n"), 1)
      << log;
  EXPECT_FALSE(contains(log, "<ERROR>")) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY CLAIMID"),
            "ICLM001\nICLM002\nOTHER01\n");
}

TEST(TableSession, APostgreSqlConnectionLostMidRunIsOneErrorWithExactCounts) {
  // A folder run of two files; the server ends the run's session after the
  // first file's rows are committed. The second file's rows, logged as
  // added while gathered for one INSERT, are counted as not stored; the
  // log names the lost connection once and nothing is tried row by row.
  TablesFolder folder;
  std::string schema = postgresSchema(folder, "LOSTRUN");
  if (schema.empty()) GTEST_SKIP() << "no test PostgreSQL server";
  schema = "[transactions]\r\n837I=837i.cfg\r\n" + schema.substr(schema.find("[database]", schema.find("Database 2")));
  writeFile(folder / "lost.dbs", schema);
  buildTables("lost.dbs", 1);
  fs::create_directories(folder / "in");
  std::string claims = folder.read("claims.837i");
  writeFile(folder / "in" / "1.x12", claims);
  for (std::size_t at = claims.find("ICLM00"); at != std::string::npos; at = claims.find("ICLM00", at + 1)) claims[at] = 'J';
  writeFile(folder / "in" / "2.x12", claims);
  // The run's session is the one holding the table's advisory lock.
  std::uint32_t hash = 2166136261u;
  for (char c : std::string("LOSTRUN")) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  struct EndSessionAfterFirstFile : qv::TableSessionObserver {
    std::uint32_t objid = 0;
    int flushes = 0;
    std::string error;
    void flushed() override {
      if (++flushes != 1) return;
      qv::SqlError e;
      auto admin = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), e);
      if (!admin) {
        error = e.text;
        return;
      }
      auto ended = admin->openQuery(
          "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND objid = " +
              std::to_string(objid) + " AND pid <> pg_backend_pid()",
          {}, "ended");
      if (!ended || ended->recordCount() != 1) error = "no session ended: " + admin->lastError().text;
    }
  } watch;
  watch.objid = hash;
  qv::setTableSessionObserver(&watch);
  const std::string log = parse("in", "lost.dbs");
  qv::setTableSessionObserver(nullptr);
  ASSERT_EQ(watch.error, "");
  EXPECT_EQ(countOf(log, "<ERROR> Connection lost"), 1) << log;
  EXPECT_TRUE(contains(log, "<ERROR> Connection lost, 2 record(s) not committed were not stored : ")) << log;
  EXPECT_EQ(countOf(log, "Error Unable to Add Record"), 0) << log;
  EXPECT_TRUE(contains(log, "<ERROR> Records not written to the tables : 2 refused")) << log;
  // Every "Added Record" line names a row the table holds, and every row
  // has its line: the lost rows' lines were never written.
  const std::string stored = postgresColumn("LOSTRUN", "CLAIMID");
  EXPECT_EQ(stored, "ICLM001\nICLM002\n");
  std::vector<std::string> logged;
  const std::string added = "Added Record Key=";
  for (std::size_t at = log.find(added); at != std::string::npos; at = log.find(added, at + 1))
    logged.push_back(log.substr(at + added.size(), log.find(' ', at + added.size()) - at - added.size()));
  std::sort(logged.begin(), logged.end());
  std::string loggedLines;
  for (const std::string& key : logged) loggedLines += key + "\n";
  EXPECT_EQ(loggedLines, stored) << log;
  // The lines of the records read after the first file are still there, in
  // their place, and the error follows them.
  EXPECT_LT(log.find("Data=JCLM002\r\n"), log.find("<ERROR> Connection lost")) << log;
  dropPostgresTable("LOSTRUN");
}

TEST(TableSession, ALineWrittenWhileRowsAwaitTheirCommitKeepsItsPlaceInTheLog) {
  // The SQL rows of a file wait in their transaction, and their records'
  // lines with them, until the file's end; an error the walk meets after
  // those records (a second interchange that cannot be read) comes after
  // their lines in parse.log, not before them.
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  const std::string claims = folder.read("claims.837i");
  std::string commas = claims.substr(0, claims.find("GS*"));
  std::replace(commas.begin(), commas.end(), '*', ',');
  writeFile(folder / "two.837i", claims + commas + "IEA,1,000000101~\n");
  const std::string log = parse("two.837i", "claims.dbs");
  const std::size_t lastAdded = log.rfind("Added Record Key=ICLM002");
  const std::size_t comma = log.find("<ERROR> A delimiter of the interchange is a comma");
  ASSERT_NE(lastAdded, std::string::npos) << log;
  ASSERT_NE(comma, std::string::npos) << log;
  EXPECT_LT(lastAdded, comma) << log;
  EXPECT_EQ(countOf(log, "Added Record Key="), 4) << log;
  EXPECT_EQ(countOf(log, "<ERROR> A delimiter of the interchange is a comma"), 1) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY CLAIMID"), "ICLM001\nICLM002\n");
}

TEST(TableSession, TwoSchemaTablesOnOneDbfFileShareItsOpening) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  TablesFolder folder;
  const std::string block =
      "TABLE=ONEFILE\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\nFIELD=SUBLNAME\r\n";
  writeFile(folder / "twice.dbs", "837I=837i.cfg\r\n" + block + block);
  buildTables("twice.dbs", 2);
  // The run holds the file once; the second table must not wait for the
  // run's own lock.
  const std::string log = parse("claims.837i", "twice.dbs");
  EXPECT_FALSE(contains(log, "waiting")) << log;
  EXPECT_EQ(dbfRows(folder / "ONEFILE.dbf"), "ICLM001|DOE\nICLM001|DOE\nICLM002|JOHNSON\nICLM002|JOHNSON\n") << log;
}

TEST(TableSession, LookupComparesKeysAsStoredAndACutKeyFailsTheRun) {
  if (!haveProgram() || !haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "program, dbfread or sqlite3 missing";
  TablesFolder folder;
  // A 20-wide key and two claim ids that agree in their first 20 bytes.
  replaceInFile(folder / "837i.cfg", "FIELD=CLAIMID,12,", "FIELD=CLAIMID,20,");
  replaceInFile(folder / "claims.837i", "CLM*ICLM001*", "CLM*ABCDEFGHIJKLMNOPQRST-1*");
  replaceInFile(folder / "claims.837i", "CLM*ICLM002*", "CLM*ABCDEFGHIJKLMNOPQRST-2*");
  buildTables("claims.dbs", 2);
  for (int run = 1; run <= 2; ++run) {
    int status = 0;
    const std::string out = runProgram(folder, "claims.837i claims.dbs", status);
    const std::string log = folder.read("parse.log");
    EXPECT_NE(status, 0) << "run " << run << "\n" << out << log;
    // Each table, each claim: the alert that the key was cut.
    EXPECT_EQ(countOf(log, "** ALERT:(Truncated Data)- Field CLAIMID\r\n** Field Width=20 Data Width=22\r\n"), 4)
        << "run " << run << "\n" << log;
    EXPECT_TRUE(contains(log, "record key(s) longer than their key column were cut")) << log;
    // The second claim is the first one to both tables: stored once, ever.
    EXPECT_EQ(countOf(dbfRows(folder / "ICLAIMS.dbf"), "ABCDEFGHIJKLMNOPQRST|"), 1) << "run " << run << "\n" << log;
    EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL"), "ABCDEFGHIJKLMNOPQRST\n")
        << "run " << run << "\n" << log;
  }
}

TEST(TableSession, AFieldWithoutWidthIsCutToTheTenBytesOfItsColumn) {
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  replaceInFile(folder / "837i.cfg", "FIELD=SUBID,16,", "FIELD=SUBID,,");
  replaceInFile(folder / "claims.837i", "MI*MBR10001~", "MI*MBR10001XYZ99~");
  buildTables("claims.dbs", 2);
  EXPECT_TRUE(contains(folder.read("build.log"), "Adding Field 2 SUBID char(10)"));
  const std::string log = parse("claims.837i", "claims.dbs");
  EXPECT_TRUE(contains(log, "** ALERT:(Truncated Data)- Field SUBID\r\n** Field Width=10 Data Width=13\r\n")) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT SUBID FROM ICLAIMSQL ORDER BY rowid"), "MBR10001XY\nMBR10002\n");
}

TEST(TableSession, PostgreSqlTakesAFieldWithoutWidthCutToItsColumn) {
  TablesFolder folder;
  const std::string schema = postgresSchema(folder, "WIDTHLESS");
  if (schema.empty()) GTEST_SKIP() << "no test PostgreSQL server";
  writeFile(folder / "pg.dbs", schema);
  replaceInFile(folder / "837i.cfg", "FIELD=SUBID,16,", "FIELD=SUBID,,");
  replaceInFile(folder / "claims.837i", "MI*MBR10001~", "MI*MBR10001XYZ99~");
  buildTables("pg.dbs", 2);
  const std::string log = parse("claims.837i", "pg.dbs");
  EXPECT_TRUE(contains(log, "** ALERT:(Truncated Data)- Field SUBID\r\n** Field Width=10 Data Width=13\r\n")) << log;
  EXPECT_FALSE(contains(log, "Error Unable to Add Record")) << log;
  EXPECT_EQ(postgresColumn("WIDTHLESS", "SUBID"), "MBR10001XY\nMBR10002\n") << log;
  dropPostgresTable("WIDTHLESS");
}

TEST(TableSession, ARefusedInsertIsLoggedAndTheRowsAroundItAreKept) {
  // The table refuses a second row with the same key: the refusal is
  // logged and counted, and the row written before it in the same
  // transaction is still committed at the end.
  for (const std::string& engine : sqlEnginesHere()) {
    SCOPED_TRACE(engine);
    TablesFolder folder;
    replaceInFile(folder / "claims.837i", "CLM*ICLM002*", "CLM*ICLM001*");
    std::string table = "TABLE=KEYED\r\nTRANSACTIONTYPE=837I\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\n";
    std::unique_ptr<qv::SqlConnection> pg;
    if (engine == "PostgreSQL") {
      std::string schema = postgresSchema(folder, "KEYED");
      const std::size_t at = schema.find("DRIVER=", schema.find("TABLE=KEYED"));
      table = "TABLE=KEYED\r\nTRANSACTIONTYPE=837I\r\n" + schema.substr(at, schema.find("KEYFIELD=", at) - at);
      qv::SqlError error;
      pg = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), error);
      ASSERT_TRUE(pg) << error.text;
      pg->dropTable("KEYED");
      ASSERT_TRUE(pg->createTable("KEYED", {{"CLAIMID", "char", 12, true}, {"SUBID", "char", 16, false}}))
          << pg->lastError().text;
    } else {
      ASSERT_EQ(sqliteRows(folder / "claims.db", "CREATE TABLE KEYED (CLAIMID char(12) PRIMARY KEY, SUBID char(16))"),
                "");
    }
    writeFile(folder / "keyed.dbs", "837I=837i.cfg\r\n" + table + "OPTIONS=ADD\r\nFIELD=CLAIMID\r\nFIELD=SUBID\r\n");
    const std::string log = parse("claims.837i", "keyed.dbs");
    EXPECT_TRUE(contains(log, "Added Record Key=ICLM001 Record Number 1\r\n")) << log;
    EXPECT_TRUE(contains(log, "Error Unable to Add Record Key=ICLM001\r\n** ")) << log;
    EXPECT_TRUE(contains(log, "<ERROR> Table 1 - KEYED : 1 record(s) not written\r\n")) << log;
    std::string stored;
    if (pg) {
      auto rows = pg->openQuery("SELECT \"SUBID\" FROM \"KEYED\"", {}, "rows");
      ASSERT_TRUE(rows) << pg->lastError().text;
      for (rows->goTop(); !rows->eof(); rows->skip()) stored += rightTrimmedForTest(rows->get(1)) + "\n";
      pg->dropTable("KEYED");
    } else {
      stored = sqliteRows(folder / "claims.db", "SELECT SUBID FROM KEYED");
    }
    EXPECT_EQ(stored, "MBR10001\n") << log;
  }
}

TEST(TableSession, ARowRefusedInAFullBatchIsLoggedAndTheOtherRowsAreStored) {
  // 1,500 claims, the 700th repeating the 699th's id: PostgreSQL gets its
  // rows in multi-row INSERTs, so the refusal spoils a whole statement;
  // the rows of that statement are written again one by one, and only the
  // repeated one is lost (logged, counted). SQLite takes the same file in
  // smaller multi-row INSERTs, with the same outcome.
  constexpr int kClaims = 1500;
  for (const std::string& engine : sqlEnginesHere()) {
    SCOPED_TRACE(engine);
    TablesFolder folder;
    std::vector<std::pair<std::string, std::string>> claims;
    for (int n = 1; n <= kClaims; ++n)
      claims.push_back({"B" + std::to_string(n == 700 ? 699 : n), "MBR" + std::to_string(n)});
    writeFile(folder / "many.837i", claimsOf(claims));
    std::unique_ptr<qv::SqlConnection> pg;
    const std::string table = makeKeyedTable(folder, engine, "BATCHED", {"SUBID", "char", 16, false}, pg);
    ASSERT_FALSE(table.empty());
    writeFile(folder / "batched.dbs", "837I=837i.cfg\r\n" + table + "OPTIONS=ADD\r\nFIELD=CLAIMID\r\nFIELD=SUBID\r\n");
    qv::ScriptedUi ui;
    qv::UiScope scope{ui};
    const std::string log = parse("many.837i", "batched.dbs");
    qv::state().exitStatus = 0;
    // What the user is told (standard error in a batch run): the refused
    // record by its key, and the totals; no other record's lines.
    const std::vector<qv::ScriptedUi::Prompt> alerts = ui.promptsOf("alert");
    ASSERT_EQ(alerts.size(), 1u) << log.substr(0, 2000);
    EXPECT_TRUE(contains(alerts[0].text, "<ERROR> Records not written to the tables : 1 refused, 0 ")) << alerts[0].text;
    EXPECT_TRUE(contains(alerts[0].text, "refused : Table 1 - BATCHED Key=B699 : ")) << alerts[0].text;
    EXPECT_FALSE(contains(alerts[0].text, "Added Record")) << alerts[0].text;
    EXPECT_TRUE(contains(log, "Added Record Key=B1500 Record Number ")) << log.substr(0, 2000);
    EXPECT_TRUE(contains(log, "Error Unable to Add Record Key=B699\r\n** ")) << log.substr(0, 2000);
    EXPECT_FALSE(contains(log, "Error Unable to Add Record Key=B698\r\n")) << log.substr(0, 2000);
    // The refusal stands in the refused record's own lines, where its
    // "Added Record" line would be, not in those of the record that ran
    // the batch.
    const std::size_t refusal = log.find("Error Unable to Add Record Key=B699\r\n");
    ASSERT_NE(refusal, std::string::npos);
    const std::size_t lineBefore = log.rfind("\r\n", refusal - 3);
    EXPECT_EQ(log.substr(lineBefore + 2, 12), "Connection :") << log.substr(lineBefore - 300, 600);
    EXPECT_TRUE(contains(log, "<ERROR> Table 1 - BATCHED : 1 record(s) not written\r\n")) << log.substr(0, 2000);
    std::string stored;
    if (pg) {
      auto rows = pg->openQuery("SELECT \"SUBID\" FROM \"BATCHED\"", {}, "rows");
      ASSERT_TRUE(rows) << pg->lastError().text;
      for (rows->goTop(); !rows->eof(); rows->skip()) stored += rightTrimmedForTest(rows->get(1)) + "\n";
      pg->dropTable("BATCHED");
    } else {
      stored = sqliteRows(folder / "claims.db", "SELECT SUBID FROM BATCHED");
    }
    // Every claim but the repeated one, each once.
    int rows = 0;
    for (char c : stored) rows += c == '\n';
    EXPECT_EQ(rows, kClaims - 1);
    EXPECT_TRUE(contains(stored, "MBR699\n"));
    EXPECT_FALSE(contains(stored, "MBR700\n"));
    EXPECT_TRUE(contains(stored, "MBR1500\n"));
  }
}

TEST(TableSession, RowsAfterOneRefusedInItsBatchAreNumberedAsTheyStandInTheTable) {
  // B1..B10 with the 5th claim repeating B4's id: that row is refused when
  // its batch runs, and the rows after it stand one place higher in the
  // table than they would have been told when gathered.
  for (const std::string& engine : sqlEnginesHere()) {
    SCOPED_TRACE(engine);
    TablesFolder folder;
    std::vector<std::pair<std::string, std::string>> claims;
    for (int n = 1; n <= 10; ++n) claims.push_back({n == 5 ? "B4" : "B" + std::to_string(n), "MBR" + std::to_string(n)});
    writeFile(folder / "numbered.837i", claimsOf(claims));
    std::unique_ptr<qv::SqlConnection> pg;
    const std::string table = makeKeyedTable(folder, engine, "NUMBERED", {"SUBID", "char", 16, false}, pg);
    ASSERT_FALSE(table.empty());
    writeFile(folder / "numbered.dbs", "837I=837i.cfg\r\n" + table + "OPTIONS=ADD\r\nFIELD=CLAIMID\r\nFIELD=SUBID\r\n");
    const std::string log = parse("numbered.837i", "numbered.dbs");
    EXPECT_TRUE(contains(log, "Added Record Key=B4 Record Number 4\r\n")) << log;
    EXPECT_TRUE(contains(log, "Error Unable to Add Record Key=B4\r\n")) << log;
    for (int n = 6; n <= 10; ++n)
      EXPECT_TRUE(contains(log, "Added Record Key=B" + std::to_string(n) + " Record Number " + std::to_string(n - 1) +
                                    "\r\n"))
          << log;
    if (pg) pg->dropTable("NUMBERED");
  }
}

TEST(TableSession, ALookupKeyWhoseEarlierRowIsRefusedInItsBatchIsStillAdded) {
  // LOOKUP: the 3rd claim's row is refused when its batch runs (the table
  // will not take subscriber MBR3); the 5th claim has the same id and a
  // subscriber the table takes. It is new to the table, so it is added,
  // not turned away as found.
  for (const std::string& engine : sqlEnginesHere()) {
    SCOPED_TRACE(engine);
    TablesFolder folder;
    writeFile(folder / "lookup.837i", claimsOf({{"B1", "MBR1"}, {"B2", "MBR2"}, {"B3", "MBR3"}, {"B4", "MBR4"},
                                                {"B3", "MBR5"}, {"B6", "MBR6"}}));
    std::unique_ptr<qv::SqlConnection> pg;
    std::string table;
    if (engine == "PostgreSQL") {
      table = makeKeyedTable(folder, engine, "LOOKEDUP", {"SUBID", "char", 16, false}, pg);
      ASSERT_TRUE(pg && pg->execute("ALTER TABLE \"LOOKEDUP\" ADD CHECK (\"SUBID\" <> 'MBR3')"));
    } else {
      ASSERT_EQ(sqliteRows(folder / "claims.db",
                           "CREATE TABLE LOOKEDUP (CLAIMID char(12) PRIMARY KEY, SUBID char(16) CHECK (SUBID <> 'MBR3'))"),
                "");
      table = "TABLE=LOOKEDUP\r\nTRANSACTIONTYPE=837I\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\n";
    }
    ASSERT_FALSE(table.empty());
    writeFile(folder / "lookup.dbs",
              "837I=837i.cfg\r\n" + table + "OPTIONS=LOOKUP\r\nKEYFIELD=CLAIMID\r\nFIELD=CLAIMID\r\nFIELD=SUBID\r\n");
    const std::string log = parse("lookup.837i", "lookup.dbs");
    EXPECT_EQ(countOf(log, "Error Unable to Add Record Key=B3\r\n"), 1) << log;
    EXPECT_EQ(countOf(log, "Added Record Key=B3 "), 1) << log;  // the 5th claim's
    std::string stored;
    if (pg) {
      auto rows = pg->openQuery("SELECT \"CLAIMID\", \"SUBID\" FROM \"LOOKEDUP\" WHERE \"CLAIMID\" = 'B3'", {}, "rows");
      ASSERT_TRUE(rows) << pg->lastError().text;
      for (rows->goTop(); !rows->eof(); rows->skip())
        stored += rightTrimmedForTest(rows->get(1)) + "|" + rightTrimmedForTest(rows->get(2)) + "\n";
      pg->dropTable("LOOKEDUP");
    } else {
      stored = sqliteRows(folder / "claims.db", "SELECT trim(CLAIMID), trim(SUBID) FROM LOOKEDUP WHERE CLAIMID = 'B3'");
    }
    EXPECT_EQ(stored, "B3|MBR5\n") << log;
  }
}

TEST(TableSession, AwkwardValuesAreStoredByteForByteWhetherABatchIsTakenOrWrittenAgainRowByRow) {
  // Values that a batch's text form could bend: quotes, backslashes,
  // commas, braces, the word NULL, blanks at both ends, bytes above 0x7F
  // and an empty value (stored as empty text, not NULL). The rows go as
  // one batch; in the second case a repeated key makes the database refuse
  // that batch and the rows are written again one by one.
  // id, value in the X12 file, value stored (the walk turns a comma into a blank)
  struct Value {
    std::string id, sent, stored;
  };
  const std::vector<Value> values = {{"A01", "O\"BRIEN", "O\"BRIEN"},
                                     {"A02", "BACK\\SLASH", "BACK\\SLASH"},
                                     {"A03", "A,B,C", "A B C"},
                                     {"A04", "{BRACED}", "{BRACED}"},
                                     {"A05", "NULL", "NULL"},
                                     {"A06", "  BOTH ENDS  ", "  BOTH ENDS  "},
                                     {"A07", "\\\"\\\\\"\"", "\\\"\\\\\"\""},
                                     {"A08", "M\xC3\xBCLLER \xC3\xA9", "M\xC3\xBCLLER \xC3\xA9"},
                                     {"A09", "", ""},
                                     {"A10", "}{\",\\", "}{\" \\"},
                                     {"A11", "(x) 'y' ;--", "(x) 'y' ;--"}};
  for (const std::string& engine : sqlEnginesHere()) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(engine + (refused ? ", batch refused" : ", one batch"));
      TablesFolder folder;
      writeFile(folder / "awkward.cfg",
                "X12TRANSACTIONTYPE=837I\r\nKEYHEADERFIELD=HL,,,20\r\nKEYFIELD=HL,,,22\r\nKEYLINEFIELD=LX\r\n"
                "FIELD=CLAIMID,12,CLM,,,1\r\nFIELD=NAME,30,NM1,IL,2,3\r\n");
      std::string x12 =
          "ISA*00*          *00*          *ZZ*SENDERID01     *ZZ*RECEIVERID     *240301*0900*^*00501*000000101*0*T*:~"
          "GS*HC*SENDERID01*RECEIVERID*20240301*0900*101*X*005010X223A2~ST*837*0001*005010X223A2~"
          "BHT*0019*00*BATCH0101*20240301*0900*CH~HL*1**20*1~";
      int segments = 3, hl = 1;
      auto claim = [&](const std::string& id, const std::string& name) {
        x12 += "HL*" + std::to_string(++hl) + "*1*22*0~NM1*IL*1*" + name + "*JANE****MI*M" + id + "~CLM*" + id +
               "*100***11:A:1**A*Y*Y~";
        segments += 3;
      };
      for (const Value& v : values) claim(v.id, v.sent);
      if (refused) claim("A03", "REPEATED");
      x12 += "SE*" + std::to_string(segments + 1) + "*0001~GE*1*101~IEA*1*000000101~";
      writeFile(folder / "awkward.837i", x12);
      std::unique_ptr<qv::SqlConnection> pg;
      const std::string table = makeKeyedTable(folder, engine, "AWKWARD", {"NAME", "varchar", 30, false}, pg);
      ASSERT_FALSE(table.empty());
      writeFile(folder / "awkward.dbs",
                "837I=awkward.cfg\r\n" + table + "OPTIONS=ADD\r\nFIELD=CLAIMID\r\nFIELD=NAME\r\n");
      const std::string log = parse("awkward.837i", "awkward.dbs");
      EXPECT_EQ(countOf(log, "Added Record Key="), static_cast<int>(values.size())) << log;
      EXPECT_EQ(countOf(log, "Error Unable to Add Record Key="), refused ? 1 : 0) << log;
      // Each row as "id[value]", NULL shown as <NULL>.
      std::string stored, expected;
      for (const Value& v : values) expected += v.id + "[" + v.stored + "]\n";
      if (pg) {
        auto rows = pg->openQuery(
            "SELECT \"CLAIMID\", CASE WHEN \"NAME\" IS NULL THEN '<NULL>' ELSE '[' || \"NAME\" || ']' END "
            "FROM \"AWKWARD\" ORDER BY \"CLAIMID\"",
            {}, "rows");
        ASSERT_TRUE(rows) << pg->lastError().text;
        for (rows->goTop(); !rows->eof(); rows->skip())
          stored += rightTrimmedForTest(rows->get(1)) + rows->get(2) + "\n";
        pg->dropTable("AWKWARD");
      } else {
        auto conn = qv::SqlConnection::open("Driver=SQLite3;Database=" + (folder / "claims.db").string() + ";",
                                            *std::make_unique<qv::SqlError>());
        ASSERT_TRUE(conn);
        auto rows = conn->openQuery(
            "SELECT CLAIMID, CASE WHEN NAME IS NULL THEN '<NULL>' ELSE '[' || NAME || ']' END FROM AWKWARD "
            "ORDER BY CLAIMID",
            {}, "rows");
        ASSERT_TRUE(rows) << conn->lastError().text;
        for (rows->goTop(); !rows->eof(); rows->skip())
          stored += rightTrimmedForTest(rows->get(1)) + rows->get(2) + "\n";
      }
      EXPECT_EQ(stored, expected) << log;
    }
  }
}

TEST(TableSession, AFileSizeLimitCountsEveryRecordLoggedAsAddedThatIsNotInTheTable) {
  // 1,200 claims of 1,053-byte records: the first megabyte of records
  // reaches the file, the rest meets the file-size limit. Every record
  // logged as added but missing from the table is counted, in the lines and
  // the summary.
  constexpr int kClaims = 1200;
  constexpr rlim_t kLimit = 1152 * 1024;
  TablesFolder folder;
  replaceInFile(folder / "837i.cfg", "FIELD=SUBLNAME,7,", "FIELD=SUBLNAME,1000,");
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDERID01     *ZZ*RECEIVERID     *240301*0900*^*00501*000000101*0*T*:~"
      "GS*HC*SENDERID01*RECEIVERID*20240301*0900*101*X*005010X223A2~ST*837*0001*005010X223A2~"
      "BHT*0019*00*BATCH0101*20240301*0900*CH~HL*1**20*1~";
  int segments = 3;
  for (int n = 1; n <= kClaims; ++n) {
    x12 += "HL*" + std::to_string(n + 1) + "*1*22*0~NM1*IL*1*DOE*JANE****MI*MBR" + std::to_string(n) + "~CLM*F" +
           std::to_string(n) + "*" + std::to_string(n) + "***11:A:1**A*Y*Y~";
    segments += 3;
  }
  x12 += "SE*" + std::to_string(segments + 1) + "*0001~GE*1*101~IEA*1*000000101~";
  writeFile(folder / "many.837i", x12);
  const std::string schema = folder.read("claims.dbs");
  writeFile(folder / "dbf.dbs", schema.substr(0, schema.find("************************** Database 2")));
  buildTables("dbf.dbs", 1);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // as the program does at start
    rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string log = parse("many.837i", "dbf.dbs");
    for (std::size_t at = 0; at < log.size();) {
      const ssize_t put = write(pipeFds[1], log.data() + at, log.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string log;
  char buffer[65536];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) log.append(buffer, std::size_t(got));
  ::close(pipeFds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "the limit killed the run";
  // The records the table holds: the count in its header (bytes 4 to 7).
  const std::string table = readFile(folder / "ICLAIMS.dbf");
  ASSERT_GE(table.size(), 8u);
  const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(table[std::size_t(i)])); };
  const int stored = static_cast<int>(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24);
  ASSERT_GT(stored, 0) << log.substr(log.size() - std::min<std::size_t>(log.size(), 3000));
  ASSERT_LT(stored, kClaims);
  const std::string lost = std::to_string(kClaims - stored);
  const std::string tail = log.substr(log.size() - std::min<std::size_t>(log.size(), 3000));
  EXPECT_TRUE(contains(log, "<ERROR> Table 1 - ICLAIMS : " + lost + " record(s) logged as added were not stored " +
                                "(Record Number " + std::to_string(stored + 1) + " to " + std::to_string(kClaims) +
                                ")\r\n"))
      << tail;
  EXPECT_TRUE(contains(log, "<ERROR> Table 1 - ICLAIMS : " + lost + " record(s) not written\r\n")) << tail;
  EXPECT_TRUE(contains(log, "<ERROR> Records not written to the tables : " + lost + " refused")) << tail;
}

TEST(TableSession, AMissingDbfTableIsLoggedAndFailsTheRun) {
  if (!haveProgram() || !haveSqlite3()) GTEST_SKIP() << "program or sqlite3 missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  fs::remove(folder / "ICLAIMS.dbf");
  int status = 0;
  const std::string out = runProgram(folder, "claims.837i claims.dbs", status);
  const std::string log = folder.read("parse.log");
  EXPECT_NE(status, 0) << out << log;
  EXPECT_EQ(countOf(log, "<ERROR> Table 1 - ICLAIMS Table not found : "), 1) << log;
  EXPECT_TRUE(contains(log, "<ERROR> Table 1 - ICLAIMS : 2 record(s) not written\r\n")) << log;
  // The other table still gets every record.
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT COUNT(*) FROM ICLAIMSQL"), "2\n");
}

TEST(TableSession, ADbfTableNameWithFolderPartsIsRefusedAndWritesNothingOutside) {
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  // A table built under a good name, then renamed in the schema so that its
  // file would be looked for above the folder.
  const fs::path outside = folder.path().parent_path() / "ICLAIMS.dbf";
  std::error_code ec;
  fs::remove(outside, ec);
  fs::copy_file(folder / "ICLAIMS.dbf", outside, ec);
  const auto before = fs::file_size(outside);
  replaceInFile(folder / "claims.dbs", "TABLE=ICLAIMS\r\n", "TABLE=../ICLAIMS\r\n");
  const std::string log = parse("claims.837i", "claims.dbs");
  EXPECT_TRUE(contains(log, "Table name \"../ICLAIMS\" refused: only letters, digits and underscores are allowed"))
      << log;
  EXPECT_EQ(fs::file_size(outside), before);  // nothing written outside the folder
  fs::remove(outside, ec);
}

TEST(TableSession, ADownloadedSchemaKeepsItsTablesAndMapsInItsOwnFolder) {
  // A sample project's schema, run from the user's folder: its map and its
  // relative DBF folder and SQLite file are taken beside the schema, and a
  // DIRECTORY= or DSN= that leads out of it is refused naming the line.
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  TablesFolder folder;
  const fs::path project = folder / "samples" / "claims";
  fs::create_directories(project / "data");
  for (const char* name : {"claims.dbs", "837i.cfg", "claims.837i"})
    fs::rename(folder / name, project / name);
  replaceInFile(project / "claims.dbs", "DIRECTORY=\r\n", "DIRECTORY=data\r\n");
  // Built from the user's folder, as the dialog's Build Tables does.
  EXPECT_TRUE(contains(qv::buildSchemaTables(project / "claims.dbs", folder / "samples"), "2  Tables Created."));
  auto run = [&](const std::string& schema) {
    qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", (project / "claims.837i").string(), "", ""),
                    folder.path(), folder.path(), qv::RunnerMode::WithoutDialog, schema, "V7K2P612",
                    folder / "samples"});
    return folder.read("parse.log");
  };
  const std::string log = run((project / "claims.dbs").string());
  EXPECT_FALSE(contains(log, "<ERROR>")) << log;
  EXPECT_TRUE(contains(log, "Map File Set G to " + (project / "837i.cfg").string())) << log;
  EXPECT_EQ(dbfRows(project / "data" / "ICLAIMS.dbf"),
            "ICLM001|MBR10001|DOE|1250|0300|400\n"
            "ICLM002|MBR10002|JOHNSON|900|0320|300\n")
      << log;
  EXPECT_EQ(sqliteRows(project / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY CLAIMID"), "ICLM001\nICLM002\n");
  EXPECT_FALSE(fs::exists(folder / "claims.db"));

  const fs::path outside = folder / "outside";
  fs::create_directory(outside);
  fs::create_directory_symlink(outside, project / "link");
  struct Case {
    const char *name, *from, *to, *line;
  };
  const std::string out = outside.string();
  const Case cases[] = {
      {"AbsoluteDirectory", "DIRECTORY=data\r\n", "DIRECTORY=", "line \"DIRECTORY="},
      {"DirectoryClimbingOut", "DIRECTORY=data\r\n", "DIRECTORY=../../outside\r\n",
       "line \"DIRECTORY=../../outside\""},
      {"DirectoryThroughALink", "DIRECTORY=data\r\n", "DIRECTORY=link\r\n", "line \"DIRECTORY=link\""},
      {"AbsoluteSqliteFile", "DSN=claims.db\r\n", "DSN=", "line \"DSN="},
      {"SqliteFileThroughALink", "DSN=claims.db\r\n", "DSN=link/claims.db\r\n", "line \"DSN=link/claims.db\""},
  };
  const std::string schema = readFile(project / "claims.dbs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string to = c.to;
    if (to.back() == '=') to += out + (std::string(c.name) == "AbsoluteSqliteFile" ? "/claims.db\r\n" : "\r\n");
    std::string changed = schema;
    changed.replace(changed.find(c.from), std::string(c.from).size(), to);
    writeFile(project / "hostile.dbs", changed);
    const std::string refused = run((project / "hostile.dbs").string());
    const bool dbf = std::string(c.from).starts_with("DIRECTORY");
    EXPECT_TRUE(contains(refused, std::string("<ERROR> Schema table ") + (dbf ? "1 (ICLAIMS), " : "2 (ICLAIMSQL), ") +
                                      c.line))
        << refused;
    EXPECT_TRUE(contains(refused, "a downloaded schema keeps its tables inside its folder")) << refused;
    const std::string built = qv::buildSchemaTables(project / "hostile.dbs", folder / "samples");
    EXPECT_TRUE(contains(built, std::string("<ERROR> Unable to Create Tables : Schema table ") +
                                    (dbf ? "1 (ICLAIMS), " : "2 (ICLAIMSQL), ") + c.line))
        << built;
    EXPECT_FALSE(contains(refused, "Added Record")) << refused;
    EXPECT_TRUE(fs::is_empty(outside));
  }

  // Its maps come with it: a map name that is absolute, climbs out or leads
  // out through a link is refused naming the line, though a map lies there.
  fs::copy_file(project / "837i.cfg", outside / "837i.cfg");
  for (const std::string& name : {(outside / "837i.cfg").string(), std::string("../../outside/837i.cfg"),
                                  std::string("link/837i.cfg")}) {
    SCOPED_TRACE(name);
    std::string changed = schema;
    changed.replace(changed.find("837I=837i.cfg"), 13, "837I=" + name);
    writeFile(project / "hostile.dbs", changed);
    const std::string line = "Schema line \"837I=" + name + "\" : a downloaded schema keeps its maps inside its folder";
    const std::string refused = run((project / "hostile.dbs").string());
    EXPECT_TRUE(contains(refused, "<ERROR> " + line)) << refused;
    EXPECT_FALSE(contains(refused, "Mapping Load Complete")) << refused;
    EXPECT_FALSE(contains(refused, "Added Record")) << refused;
    const std::string built = qv::buildSchemaTables(project / "hostile.dbs", folder / "samples");
    EXPECT_TRUE(contains(built, "<ERROR> Unable to Create Tables : " + line)) << built;
  }

  // The user's own schema (no download folder) still names its places
  // from the current folder, as before.
  fs::copy_file(project / "837i.cfg", folder / "837i.cfg");
  writeFile(folder / "own.dbs", schema.substr(0, schema.find("************************** Database 2")));
  replaceInFile(folder / "own.dbs", "DIRECTORY=data\r\n", "DIRECTORY=" + (project / "data").string() + "\r\n");
  qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", (project / "claims.837i").string(), "", ""),
                  folder.path(), folder.path(), qv::RunnerMode::WithoutDialog, "own.dbs", "V7K2P612"});
  EXPECT_TRUE(contains(folder.read("parse.log"), "Map File Set B to 837i.cfg")) << folder.read("parse.log");
  EXPECT_FALSE(contains(folder.read("parse.log"), "<ERROR>")) << folder.read("parse.log");
}

TEST(TableSession, PerLineDbfRecordHoldsOnlyItsOwnLine) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  TablesFolder folder;
  writeFile(folder / "lines.dbs",
            "837I=837i.cfg\r\nTABLE=LINES\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\n"
            "FIELD=CLAIMID\r\nFIELD=REVCODE1\r\nFIELD=REVCODE2\r\nFIELD=CHARGE2\r\n");
  buildTables("lines.dbs", 1);
  const std::string log = parse("claims.837i", "lines.dbs", "SL");
  // Line n's code goes once, into the column named for line 1 (REVCODE2
  // stays empty); CHARGE2, which has no line-1 column, is filled in line
  // 2's record only.
  EXPECT_EQ(dbfRows(folder / "LINES.dbf"),
            "ICLM001|0300||\n"
            "ICLM001|0450||600\n"
            "ICLM001|0250||\n"
            "ICLM002|0320||\n"
            "ICLM002|0636||100\n"
            "ICLM002|0730||\n")
      << log;
}

// ---- Clean CSV and XML -------------------------------------------------------

namespace {

qv::ParseEngineResult runToFile(const std::string& type, const std::string& destination) {
  qv::ParseEngineArgs args = qv::engineArgsOf(qv::requestTexts(type, "claims.837i", destination, "HO"));
  args.productCode = "V7K2P612";
  args.options.map = "837i.cfg";
  return qv::runParseEngine(args);
}

}  // namespace

TEST(CleanOutputs, CsvValueWithAQuoteReadsBackWhole) {
  TablesFolder folder;
  replaceInFile(folder / "claims.837i", "NM1*IL*1*DOE*", "NM1*IL*1*\"DO\"E*");
  runToFile("X12,CSV", "out.csv");
  writeFile(folder / "read_csv.py",
            "import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='latin-1')))\n"
            "print(len(rows))\n"
            "for r in rows[1:]: print(len(r), r[0], r[2])\n");
  EXPECT_EQ(commandOutput("/usr/bin/python3 read_csv.py out.csv"),
            "3\n"
            "10 ICLM001 \"DO\"E\n"
            "10 ICLM002 JOHNSON\n")
      << folder.read("out.csv");
  // A value without a quote keeps its bytes: no quotes added.
  EXPECT_TRUE(contains(folder.read("out.csv"), "\r\nICLM002,MBR10002,JOHNSON,900,")) << folder.read("out.csv");
}

// An output name that is a symbolic link (to a file of the user's, or to
// a name not there yet) never has its target written: the run writes its
// own file or fails, and the target stays as it was.
TEST(CleanOutputs, OutputsAreNeverWrittenThroughASymbolicLink) {
  for (const char* type : {"X12,CSV", "X12,XML"}) {
    TablesFolder folder;
    fs::create_directory(folder / "elsewhere");
    writeFile(folder / "elsewhere/precious.txt", "keep");
    fs::create_symlink(folder / "elsewhere/precious.txt", folder / "linked.out");
    fs::create_symlink(folder / "elsewhere/new.out", folder / "dangling.out");
    runToFile(type, "linked.out");
    runToFile(type, "dangling.out");
    EXPECT_EQ(folder.read("elsewhere/precious.txt"), "keep") << type;
    EXPECT_FALSE(fs::exists(folder / "elsewhere/new.out")) << type;
    // The dangling name became the run's own file.
    EXPECT_FALSE(fs::is_symlink(folder / "dangling.out")) << type;
    EXPECT_TRUE(contains(folder.read("dangling.out"), "ICLM001")) << type;
  }
}

TEST(CleanOutputs, XmlWithAControlByteIsWellFormed) {
  TablesFolder folder;
  replaceInFile(folder / "claims.837i", "NM1*IL*1*DOE*", std::string("NM1*IL*1*D\x01O\x1f") + "E*");
  runToFile("X12,XML", "out.xml");
  writeFile(folder / "read_xml.py",
            "import sys, xml.etree.ElementTree as ET\n"
            "root = ET.parse(sys.argv[1]).getroot()\n"
            "print(len(root.findall('CLAIM')), repr(root.find('CLAIM/SUBLNAME').text))\n");
  EXPECT_EQ(commandOutput("/usr/bin/python3 read_xml.py out.xml 2>&1"), "2 'D O E'\n") << folder.read("out.xml");
}

namespace {

// The last write of a DBF run is its index's: that write alone fails (a
// full disk). Every record is in the table, so the run's failure names the
// index write that failed, not a record.
TEST(TableSession, OnlyTheIndexWriteFailingIsToldAsSuch) {
  TablesFolder folder;
  const std::string schema = folder.read("claims.dbs");
  writeFile(folder / "dbf.dbs", schema.substr(0, schema.find("************************** Database 2")));
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  buildTables("dbf.dbs", 1);
  qv::armWriteFault(1'000'000, qv::WriteFault::Count);
  parse("claims.837i", "dbf.dbs");
  const std::int64_t writes = qv::writesCounted();
  qv::disarmWriteFault();
  ASSERT_GT(writes, 0);
  buildTables("dbf.dbs", 1);
  qv::state().exitStatus = 0;
  ui.clear();
  qv::armWriteFault(writes, qv::WriteFault::FailWrite, ENOSPC);
  const std::string log = parse("claims.837i", "dbf.dbs");
  qv::disarmWriteFault();
  EXPECT_TRUE(contains(log, "holds every record added; its index is made again from the table when next opened"))
      << log;
  const std::vector<qv::ScriptedUi::Prompt> alerts = ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 1u) << log;
  EXPECT_TRUE(contains(alerts[0].text, "<ERROR> Table 1 - ICLAIMS Error ")) << alerts[0].text;
  EXPECT_TRUE(contains(alerts[0].text, ".ntx")) << alerts[0].text;
  EXPECT_FALSE(contains(alerts[0].text, "Record could not be written")) << alerts[0].text;
  EXPECT_NE(qv::state().exitStatus, 0);
  qv::state().exitStatus = 0;
  // Both records are in the table.
  if (haveDbfread()) {
    EXPECT_EQ(countOf(dbfRows(folder / "ICLAIMS.dbf"), "\n"), 2);
  }
}

}  // namespace

namespace {

// The advisory lock a run holds on a PostgreSQL table is keyed by this hash
// of the table's name; the backend holding it is the run's session.
std::uint32_t runHoldKey(const std::string& table) {
  std::uint32_t hash = 2166136261u;
  for (char c : table) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Ends the run's server session the moment its table is open: the
// connection is lost just before the first insert.
struct EndSessionWhenOpened : qv::TableSessionObserver {
  std::uint32_t objid = 0;
  std::string error;
  bool ended = false;
  void sqlTableOpened() override {
    if (ended) return;
    ended = true;
    qv::SqlError e;
    auto admin = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), e);
    if (!admin) {
      error = e.text;
      return;
    }
    auto done = admin->openQuery(
        "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND objid = " +
            std::to_string(objid) + " AND pid <> pg_backend_pid()",
        {}, "ended");
    if (!done || done->recordCount() != 1) error = "no session ended: " + admin->lastError().text;
    // The server takes a moment to close the session.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
};

TEST(TableSession, APostgreSqlConnectionLostBeforeTheFirstInsertIsOneErrorWithExactCounts) {
  TablesFolder folder;
  std::string schema = postgresSchema(folder, "LOSTFIRST");
  if (schema.empty()) GTEST_SKIP() << "no test PostgreSQL server";
  schema = "[transactions]\r\n837I=837i.cfg\r\n" + schema.substr(schema.find("[database]", schema.find("Database 2")));
  writeFile(folder / "lost.dbs", schema);
  buildTables("lost.dbs", 1);
  // 300 claims in one file.
  const std::string claims = folder.read("claims.837i");
  const std::size_t first = claims.find("HL*2*"), last = claims.find("SE*");
  const std::string block = claims.substr(first, last - first);
  std::string body;
  for (int n = 0; n < 150; ++n) {
    std::string copy = block;
    for (std::size_t at = copy.find("ICLM00"); at != std::string::npos; at = copy.find("ICLM00", at + 1))
      copy.replace(at, 6, "K" + std::to_string(1000 + n));
    body += copy;
  }
  writeFile(folder / "many.837i", claims.substr(0, first) + body + claims.substr(last));
  EndSessionWhenOpened watch;
  watch.objid = runHoldKey("LOSTFIRST");
  qv::setTableSessionObserver(&watch);
  const std::string log = parse("many.837i", "lost.dbs");
  qv::setTableSessionObserver(nullptr);
  ASSERT_EQ(watch.error, "");
  EXPECT_EQ(countOf(log, "<ERROR> Connection lost"), 1) << log.substr(0, 6000);
  EXPECT_EQ(countOf(log, "Error Unable to Add Record"), 0) << log.substr(0, 6000);
  EXPECT_EQ(countOf(log, "Added Record Key="), 0) << log.substr(0, 6000);
  EXPECT_LE(countOf(log, "the connection to the server was lost"), 1) << log.substr(0, 6000);
  EXPECT_TRUE(contains(log, "<ERROR> Table 1 - LOSTFIRST : 300 record(s) not written\r\n")) << log.substr(0, 6000);
  EXPECT_TRUE(contains(log, "<ERROR> Records not written to the tables : 300 refused, 0 ")) << log.substr(0, 6000);
  // The log stays small: no lines per record after the loss.
  EXPECT_LT(log.size(), 200'000u);
  EXPECT_EQ(postgresColumn("LOSTFIRST", "CLAIMID"), "");
  dropPostgresTable("LOSTFIRST");
}

}  // namespace
