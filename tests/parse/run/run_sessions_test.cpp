// A run over a folder writes through one session: each table is opened once
// for the run, every file's records are stored (and made safe before the
// next file starts, and before DS deletes the file), each file's log tells
// its own figures, a bad file does not spoil the files after it, and a run
// killed between files keeps the files before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <new>

#include "../tables/tables_helpers.h"
#include "base/progress_meter.h"
#include "base/run_stop.h"
#include "base/state.h"
#include "parse/engine/engine.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "parse/sinks/table_sink.h"
#include "parse/tables/table_session.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

// The folder-run fixtures: the 837P map and schema in the folder, the three
// source files (two claims, two claims of which PC101 repeats the first
// file's, one claim) under in/.
struct FolderRun {
  TablesFolder folder;
  qv::ProgramState saved = qv::state();
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  FolderRun() {
    const fs::path from = fixture("tables/folder_run");
    fs::create_directories(folder / "in");
    for (const char* name : {"837p.cfg", "run.dbs"}) fs::copy_file(from / name, folder / name);
    for (const char* name : {"p1.837", "p2.837", "p3.837"}) fs::copy_file(from / name, folder / "in" / name);
    const std::string built = qv::buildSchemaTables("run.dbs");
    EXPECT_TRUE(contains(built, "2  Tables Created.")) << built;
    qv::state().exitStatus = 0;
  }
  ~FolderRun() { qv::state() = saved; }

  std::string run(const std::string& schema = "run.dbs", const std::string& options = "") {
    return qv::runRequest({qv::RunKind::Tables,
                           qv::requestTexts("X12,ODBC", "in", "", "SCHEMA=" + schema + (options.empty() ? "" : "," + options)),
                           ".", ".", qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
  }
  std::string dbfClaims() { return dbfRows(folder / "PCLAIMS.dbf"); }
  std::string sqlClaims() { return sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM PCLAIMSQL ORDER BY rowid"); }
  int sqlCount() { return countOf(sqlClaims(), "\n"); }
};

// The DBF table after a run over the three files: each claim once.
constexpr const char* kEveryClaimOnce =
    "PC101|SUB101|150|99213\n"
    "PC102|SUB102|75|99214\n"
    "PC201|SUB201|60|87070\n"
    "PC301|SUB301|200|99215\n";

// Counts what the sessions do, and lets a test look at the tables each
// time a file's records have been made safe.
struct SessionWatch : qv::TableSessionObserver {
  int dbfOpens = 0, sqlConnects = 0, flushes = 0;
  std::function<void(int)> onFlush;
  SessionWatch() { qv::setTableSessionObserver(this); }
  ~SessionWatch() override { qv::setTableSessionObserver(nullptr); }
  void dbfFileOpened(const fs::path&) override { ++dbfOpens; }
  void sqlConnected() override { ++sqlConnects; }
  void flushed() override {
    ++flushes;
    if (onFlush) onFlush(flushes);
  }
};

// The part of a run's log that belongs to one source file.
std::string sectionOf(const std::string& log, const std::string& file) {
  const std::size_t start = log.find("Source file =in/" + file);
  if (start == std::string::npos) return {};
  const std::size_t end = log.find("Source file =in/", start + 1);
  return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(FolderRunSessions, EachTableOpensOnceAndEveryFilesRecordsAreStoredOnce) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  FolderRun r;
  SessionWatch watch;
  const std::string log = r.run();
  EXPECT_EQ(qv::state().exitStatus, 0) << log;
  EXPECT_FALSE(contains(log, "<ERROR>")) << log;
  EXPECT_EQ(watch.dbfOpens, 1) << log;
  EXPECT_EQ(watch.sqlConnects, 1) << log;
  // PC101 of the second file is found by LOOKUP in both tables: stored once.
  EXPECT_EQ(r.dbfClaims(), kEveryClaimOnce) << log;
  EXPECT_EQ(r.sqlClaims(), "PC101\nPC102\nPC201\nPC301\n") << log;
  // Each file's log tells its own records, numbered on from the file before.
  const std::string second = sectionOf(log, "p2.837"), third = sectionOf(log, "p3.837");
  EXPECT_EQ(countOf(second, "Added Record Key=PC201"), 2) << second;
  EXPECT_EQ(countOf(second, "Added Record Key=PC101"), 0) << second;
  EXPECT_EQ(countOf(second, "xindex(0) Select Field=CLAIMID  Data=PC101"), 1) << second;
  EXPECT_TRUE(contains(third, "Table 1 - PCLAIMS Added Record Key=PC301 Record Number 4\r\n")) << third;
  EXPECT_TRUE(contains(third, "Added Record Key=PC301 Record Number 4\r\n")) << third;
  EXPECT_EQ(countOf(log, "Added Record Key="), 8) << log;
}

TEST(FolderRunSessions, EachFilesLogTellsItsOwnLossesAndReason) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  // A third table that takes none of the records, for a reason found at
  // its first record: each file's log says why and counts its own records.
  struct Case {
    const char* name;
    const char* table;  // the schema block of the third table
    const char* label;
    const char* reason;
  } cases[] = {
      {"a DBF table never built", "TABLE=ABSENT\r\nTRANSACTIONTYPE=837P\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n",
       "Table 3 - ABSENT", "<ERROR> Table 3 - ABSENT Table not found : "},
      {"an SQL table without its key column",
       "TABLE=PCLAIMSQL\r\nTRANSACTIONTYPE=837P\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\nKEYFIELD=NOSUCH\r\n"
       "OPTIONS=LOOKUP\r\nFIELD=CLAIMID\r\n",
       "Table 3 - PCLAIMSQL", "<ERROR> Table 3 - PCLAIMSQL Unable to Look Up Keys : no column NOSUCH\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderRun r;
    writeFile(r.folder / "three.dbs", r.folder.read("run.dbs") + "[database]\r\n" + c.table);
    const std::string log = r.run("three.dbs");
    EXPECT_EQ(qv::state().exitStatus, 1) << log;
    const struct {
      const char* file;
      int records;
    } files[] = {{"p1.837", 2}, {"p2.837", 2}, {"p3.837", 1}};
    for (const auto& f : files) {
      const std::string section = sectionOf(log, f.file);
      const std::string n = std::to_string(f.records);
      EXPECT_EQ(countOf(section, c.reason), 1) << f.file << "\n" << section;
      EXPECT_EQ(countOf(section, "<ERROR> Table 3 - "), 2) << f.file << "\n" << section;
      EXPECT_TRUE(contains(section, "<ERROR> " + std::string(c.label) + " : " + n + " record(s) not written\r\n"))
          << f.file << "\n" << section;
    }
    // The other tables took every record.
    EXPECT_EQ(countOf(r.dbfClaims(), "\n"), 4) << log;
  }
}

TEST(FolderRunSessions, EngineCallsThatShareTheRunsSessionsCountEachFileOnItsOwn) {
  FolderRun r;
  SessionWatch watch;
  qv::RunTableSessions sessions;
  struct Expected {
    const char* file;
    std::size_t added, existing;
  } expected[] = {{"in/p1.837", 4, 0}, {"in/p2.837", 2, 2}, {"in/p3.837", 2, 0}};
  for (const Expected& e : expected) {
    qv::ParseEngineArgs args;
    args.productCode = "V7K2P612";
    args.request.type = "X12,ODBC";
    args.type = qv::RequestType::X12ToTables;
    args.request.source = e.file;
    args.schemaFile = "run.dbs";
    args.tableSessions = &sessions;
    const qv::ParseEngineResult result = qv::runParseEngine(args);
    EXPECT_TRUE(result.ok) << e.file << "\n" << result.log;
    EXPECT_EQ(result.tableCounts.added, e.added) << e.file;
    EXPECT_EQ(result.tableCounts.existing, e.existing) << e.file;
    EXPECT_FALSE(result.tableCounts.lostRecords()) << e.file;
  }
  EXPECT_EQ(watch.dbfOpens, 1);
  EXPECT_EQ(watch.flushes, 3);  // one per file, nothing closed yet
  std::string closing;
  EXPECT_TRUE(sessions.finish(closing));
  EXPECT_EQ(closing, "");
  // Closed: another run can open the table at once.
  qv::DbfStatus status;
  EXPECT_TRUE(qv::DbfTable::open(r.folder / "PCLAIMS.dbf", status)) << status.message;
}

TEST(FolderRunSessions, DeleteSourceRemovesEachFileOnlyAfterItsRecordsAreStored) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  FolderRun r;
  SessionWatch watch;
  // When a file's records have been made safe, an independent reader of
  // each table sees them, and the file itself is still there.
  const char* files[] = {"p1.837", "p2.837", "p3.837"};
  const int storedAfter[] = {2, 3, 4};
  std::vector<std::string> seen;
  watch.onFlush = [&](int n) {
    if (n > 3) return;  // the run's end
    const auto k = static_cast<std::size_t>(n - 1);
    std::string view = files[k];
    view += " dbf " + std::to_string(countOf(r.dbfClaims(), "\n"));
    view += " sql " + std::to_string(r.sqlCount());
    for (std::size_t i = 0; i < 3; ++i) view += fs::exists(r.folder / "in" / files[i]) ? " +" : " -";
    seen.push_back(view);
  };
  const std::string log = r.run("run.dbs", "DS");
  EXPECT_EQ(qv::state().exitStatus, 0) << log;
  std::vector<std::string> expected;
  const char* present[] = {" + + +", " - + +", " - - +"};
  for (std::size_t k = 0; k < 3; ++k)
    expected.push_back(std::string(files[k]) + " dbf " + std::to_string(storedAfter[k]) + " sql " +
                       std::to_string(storedAfter[k]) + present[k]);
  EXPECT_EQ(seen, expected) << log;
  for (const char* file : files) EXPECT_FALSE(fs::exists(r.folder / "in" / file)) << file;
}

TEST(FolderRunSessions, ABadFileInTheMiddleDoesNotStopTheFilesAfterIt) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  FolderRun r;
  SessionWatch watch;
  // In name order: p1, a file without ISA, a set the schema has no map
  // for, a file whose claim id is longer than its key column, p3.
  fs::remove(r.folder / "in/p2.837");
  writeFile(r.folder / "in/p2a.txt", "this is no X12 file\r\n");
  fs::copy_file(fixture("parse/remit.835"), r.folder / "in/p2b.835");
  std::string longKey = readFile(fixture("tables/folder_run/p2.837"));
  longKey.replace(longKey.find("CLM*PC201*"), 10, "CLM*PC201-LONGER-ID*");
  writeFile(r.folder / "in/p2c.837", longKey);
  const std::string log = r.run();
  EXPECT_EQ(qv::state().exitStatus, 1) << log;
  EXPECT_TRUE(contains(log, "<ERROR> No ISA segment found : in/p2a.txt")) << log;
  EXPECT_TRUE(contains(sectionOf(log, "p2b.835"), "Mapping Error")) << log;
  EXPECT_TRUE(contains(sectionOf(log, "p2c.837"), "record key(s) longer than their key column were cut")) << log;
  EXPECT_EQ(watch.dbfOpens, 1) << log;
  EXPECT_EQ(watch.sqlConnects, 1) << log;
  // The file after them is stored, and its log is clean: the losses before
  // it are not its own.
  EXPECT_EQ(r.sqlClaims(), "PC101\nPC102\nPC201-LONGER\nPC301\n") << log;
  EXPECT_EQ(countOf(r.dbfClaims(), "\n"), 4) << log;
  EXPECT_TRUE(contains(sectionOf(log, "p3.837"), "Added Record Key=PC301")) << log;
  EXPECT_FALSE(contains(sectionOf(log, "p3.837"), "<ERROR>")) << sectionOf(log, "p3.837");
}

// Two tables of one schema that reach one DBF file by two names (a hard
// link) share one open of it: a second exclusive open by the same run
// would wait for the first until its limit and lose the records.
TEST(FolderRunSessions, TwoTablesReachingOneFileByTwoNamesOpenItOnce) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  FolderRun r;
  SessionWatch watch;
  for (const char* extension : {".dbf", ".ntx"})
    fs::create_hard_link(r.folder / (std::string("PCLAIMS") + extension), r.folder / (std::string("PALIAS") + extension));
  std::string schema = r.folder.read("run.dbs");
  schema = schema.substr(0, schema.rfind("[database]", schema.find("TABLE=PCLAIMSQL")));
  const std::string section = schema.substr(schema.find("[database]"));
  std::string alias = section;
  alias.replace(alias.find("TABLE=PCLAIMS"), 13, "TABLE=PALIAS");
  writeFile(r.folder / "alias.dbs", schema + alias);
  const std::string log = r.run("alias.dbs");
  EXPECT_EQ(watch.dbfOpens, 1) << log;
  EXPECT_FALSE(contains(log, "waiting")) << log;
  EXPECT_FALSE(contains(log, "<ERROR>")) << log;
  // The second table finds each claim the first one added (LOOKUP).
  EXPECT_EQ(r.dbfClaims(), kEveryClaimOnce) << log;
}

TEST(FolderRunSessions, ASessionForOtherTablesClosesTheOpenOneFirst) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  FolderRun r;
  SessionWatch watch;
  // The same DBF table under other options: held by the first session, it
  // would be waited for by the second if the first stayed open.
  std::string other = r.folder.read("run.dbs");
  other.replace(other.find("OPTIONS=LOOKUP,INDEXNTX"), 23, "OPTIONS=ADD,INDEXNTX");
  writeFile(r.folder / "other.dbs", other);
  qv::RunTableSessions sessions;
  for (const char* schema : {"run.dbs", "other.dbs"}) {
    qv::ParseEngineArgs args;
    args.productCode = "V7K2P612";
    args.request.type = "X12,ODBC";
    args.type = qv::RequestType::X12ToTables;
    args.request.source = std::string("in/") + (schema[0] == 'r' ? "p1.837" : "p2.837");
    args.schemaFile = schema;
    args.tableSessions = &sessions;
    const qv::ParseEngineResult result = qv::runParseEngine(args);
    EXPECT_TRUE(result.ok) << schema << "\n" << result.log;
    EXPECT_FALSE(contains(result.log, "waiting")) << result.log;
  }
  std::string closing;
  EXPECT_TRUE(sessions.finish(closing)) << closing;
  EXPECT_EQ(watch.dbfOpens, 2);
  // ADD: the second file's PC101 is added again.
  EXPECT_EQ(r.dbfClaims(),
            "PC101|SUB101|150|99213\n"
            "PC102|SUB102|75|99214\n"
            "PC201|SUB201|60|87070\n"
            "PC101|SUB101|150|99213\n");
}

TEST(FolderRunSessions, ARunKilledAfterAFileKeepsThatFileAndTheNextRunAddsOnlyTheRest) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  FolderRun r;
  // The run is killed the moment the second file's records are made safe,
  // with the tables still open (no close, no last commit).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SessionWatch watch;
    watch.onFlush = [](int n) {
      if (n == 2) raise(SIGKILL);
    };
    r.run();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(r.dbfClaims(),
            "PC101|SUB101|150|99213\n"
            "PC102|SUB102|75|99214\n"
            "PC201|SUB201|60|87070\n");
  EXPECT_EQ(r.sqlClaims(), "PC101\nPC102\nPC201\n");
  // Run again over the same files: the index and the stored keys agree
  // with the tables, so only the third file's claim is added.
  const std::string log = r.run();
  EXPECT_EQ(qv::state().exitStatus, 0) << log;
  EXPECT_EQ(countOf(log, "Added Record Key="), 2) << log;
  EXPECT_EQ(countOf(r.dbfClaims(), "\n"), 4) << log;
  EXPECT_EQ(r.sqlClaims(), "PC101\nPC102\nPC201\nPC301\n") << log;
}

namespace {

// The last line of a log file (before its end-of-file byte).
std::string lastLineOf(const std::string& text) {
  std::string body = text;
  if (!body.empty() && body.back() == '\x1a') body.pop_back();
  if (body.ends_with("\r\n")) body.resize(body.size() - 2);
  const std::size_t from = body.rfind("\r\n");
  std::string line = from == std::string::npos ? body : body.substr(from + 2);
  // Without its time.
  const std::size_t dash = line.find(" - ");
  return dash == std::string::npos ? line : line.substr(dash + 3);
}

}  // namespace

// SIGTERM or SIGINT (raised for real) stops the run between records: what
// was handed to the tables is stored, no further file is begun, and
// parse.log ends with one line that says so with the counts; an exception
// thrown while a file is read (out of memory) ends parse.log the same way
// before it goes on to the caller.
TEST(FolderRunSessions, AStopOrAnExceptionEndsTheLogWithWhyAndTheCounts) {
  struct Case {
    const char* name;
    int signal;      // raised at the first file's flush; 0: bad_alloc thrown at the second's
    const char* last;
    const char* claims;  // the claims stored, in both tables
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "<ERROR> Run stopped by SIGTERM : 1 of 3 file(s) read, 4 record(s) added, 0 not written",
       "PC101\nPC102\n"},
      {"SIGINT", SIGINT, "<ERROR> Run stopped by SIGINT : 1 of 3 file(s) read, 4 record(s) added, 0 not written",
       "PC101\nPC102\n"},
      // The second file's records were committed before its flush threw.
      {"bad_alloc", 0,
       "<ERROR> Run ended by an error (std::bad_alloc) : 1 of 3 file(s) read, 6 record(s) added, 0 not written",
       "PC101\nPC102\nPC201\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderRun r;
    SessionWatch watch;
    watch.onFlush = [&](int flushes) {
      if (c.signal && flushes == 1) raise(c.signal);
      if (!c.signal && flushes == 2) throw std::bad_alloc();
    };
    if (c.signal) {
      r.run();
      EXPECT_NE(qv::state().exitStatus, 0);
    } else {
      EXPECT_THROW(r.run(), std::bad_alloc);
    }
    EXPECT_FALSE(qv::runStopRequested() && !c.signal);
    const std::string log = r.folder.read("parse.log");
    EXPECT_EQ(lastLineOf(log), c.last) << log;
    EXPECT_EQ(countOf(log, "Run stopped") + countOf(log, "Run ended"), 1) << log;
    // The meter's status line no longer names a file of this run.
    EXPECT_EQ(qv::progressMeterState().statusText, "");
    EXPECT_EQ(r.sqlClaims(), c.claims);
    if (haveDbfread()) {
      EXPECT_EQ(countOf(r.dbfClaims(), "\n"), countOf(c.claims, "\n"));
    }
    qv::clearRunStop();
  }
  // The handlers are given back after the run: a later SIGTERM is not
  // taken for a stop.
  EXPECT_EQ(signal(SIGTERM, SIG_DFL), SIG_DFL);
}
