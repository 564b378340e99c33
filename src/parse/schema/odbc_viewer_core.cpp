/*
 * Backs the SQL ODBC viewer with its non-window logic. The viewer builds a connection string from
 * the user's fields and options, opens a table into the current work area, and reads the table's
 * structure, counts and records from there. Every read takes a loaded flag and returns a
 * placeholder or 0 when it is false. Recent connections live in a profile file named after the
 * product code: one section per key, with slots numbered 1 to 21. Two self-test helpers create
 * scratch tables on a given connection and report each step in alerts.
 */
#include "parse/schema/odbc_viewer_core.h"

#include <algorithm>
#include <memory>

#include "base/recent_files.h"
#include "platform/dbf/work_areas.h"
#include "platform/files/files.h"
#include "platform/ini/profile.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/secret.h"
#include "platform/odbc/sql_driver.h"

namespace qv {

namespace {

// kRecentKeys is the number of recent ODBC slots. kKeptFileKeys is how many entries
// clearRecentLists keeps in each file list.
constexpr int kRecentKeys = 21;
constexpr int kKeptFileKeys = 25;

// The viewer's option tokens are compared as they stand (no change of case);
// a token matches a keyword when it begins with it.
bool hasToken(const std::string& options, std::string_view keyword) {
  // The loop runs while start <= size, so a trailing comma, or an empty options text, still yields
  // one final empty token.
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string::npos) comma = options.size();
    if (matchesKey(std::string_view(options).substr(start, comma - start), keyword)) return true;
    start = comma + 1;
  }
  return false;
}

std::string trimmed(std::string_view s) { return std::string(trimBlanks(s)); }

WorkArea* openArea() { return workAreas().current(); }

void showDriverError(const std::string& what, int number, const std::string& text) {
  ui().alert(what + "\n" + std::to_string(number) + "\n" + text);
}

}  // namespace

std::string odbcViewerConnectionString(const OdbcViewerConnection& c) {
  ConnectionParts parts;
  parts.driver = c.driver;
  // Without a driver and a server the other two forms name nothing to load
  // and cannot connect: what the user gave is a data source name, taken the
  // way the ODBC export takes it, whatever the options say.
  const bool dsnAlone = trimBlanks(c.driver).empty() && trimBlanks(c.server).empty() && !trimBlanks(c.dsn).empty();
  const bool conn0 = hasToken(c.options, "CONN0");
  if (dsnAlone || (!conn0 && hasToken(c.options, "CONN1"))) {
    parts.dsn = c.dsn;
    parts.user = c.user;
    parts.password = c.password;
    return buildConnectionString(ConnectionForm::Conn1, parts);
  }
  if (!conn0 && hasToken(c.options, "CONN2")) {
    // The CONN2 form passes the server field as the file and drops user, password and DSN.
    parts.file = c.server;
    return buildConnectionString(ConnectionForm::Conn2, parts);
  }
  parts.server = c.server;
  parts.user = c.user;
  parts.password = c.password;
  parts.dsn = c.dsn;
  return buildConnectionString(ConnectionForm::Conn0, parts);
}

bool openOdbcTable(const std::string& driver, const std::string& server, const std::string& user,
                   const std::string& password, const std::string& dsn, const std::string& table,
                   const std::string& options) {
  const OdbcViewerConnection c{driver, server, user, password, dsn, table, options};
  const int handle = sqlConnect(odbcViewerConnectionString(c));
  if (handle == 0) {
    showDriverError("Unable connect to server", sqlLastErrorNumber(), sqlLastErrorText());
    return false;
  }
  SqlConnection* conn = sqlConnection(handle);
  // The rows are read into memory when the query opens, so the connection
  // is not needed afterwards.
  std::unique_ptr<SqlQueryArea> area = conn->openTable(table);
  if (!area) {
    const SqlError error = conn->lastError();
    // The driver error is copied before the disconnect, so the message shown belongs to the failed
    // open.
    sqlDisconnect(handle);
    showDriverError("Unable to open table " + table, error.number, error.text);
    return false;
  }
  sqlDisconnect(handle);
  // The new area goes in through use(0, ...) and is then made the current one that openArea
  // returns.
  workAreas().select(workAreas().use(0, std::move(area)));
  return true;
}

// Each line reads like "Field=NAME  Type=C Len=10.0", listed in field order from 1.
std::vector<std::string> odbcTableStructure(bool loaded) {
  WorkArea* area = loaded ? openArea() : nullptr;
  if (!area) return {kTableNotLoaded};
  std::vector<std::string> lines;
  for (int i = 1; i <= area->fieldCount(); ++i) {
    const FieldInfo& f = area->field(i);
    lines.push_back("Field=" + f.name + "  Type=" + std::string(1, f.type) + " Len=" + std::to_string(f.width) +
                    "." + std::to_string(f.decimals));
  }
  return lines;
}

int64_t odbcCount(bool loaded, OdbcCount what) {
  WorkArea* area = loaded ? openArea() : nullptr;
  if (!area) return 0;
  if (what == OdbcCount::Fields) return area->fieldCount();
  if (what == OdbcCount::Records) {
    // This moves the area to the last record before counting, so the current record changes after
    // a record count.
    area->goBottom();
    return area->recordCount();
  }
  return 0;
}

std::vector<std::string> odbcRecordValues(bool loaded, int64_t record) {
  WorkArea* area = loaded ? openArea() : nullptr;
  if (!area) return {kTableNotLoaded};
  // Record numbers are 1-based. A value of zero or below returns the no-records placeholder and
  // does not move the area.
  if (record <= 0) return {kNoRecordsInTable};
  area->goTo(record);
  std::vector<std::string> values;
  for (int i = 1; i <= area->fieldCount(); ++i) values.push_back(area->get(i));
  return values;
}

std::string odbcStatusText(bool loaded, int64_t number, int64_t total, OdbcCount what) {
  if (!loaded) return {};
  if (what == OdbcCount::Fields) return "Field " + std::to_string(number) + " of " + std::to_string(total);
  if (what == OdbcCount::Records) {
    // Record 0 stands for no current record, and shows the total alone.
    if (number == 0) return std::to_string(total) + " Total Records";
    return "Record " + std::to_string(number) + " of " + std::to_string(total);
  }
  return {};
}

int64_t stepOdbcRecord(bool loaded, int64_t record, int64_t total, RecordStep step) {
  if (!loaded) return record;
  // Next stops at total, so record 5 of 5 stays 5. With total 0 and record 0 it gives 0.
  if (step == RecordStep::Next) return std::min(record + 1, total);
  if (total <= 0) return 0;
  // Back never goes below 1 unless the table is empty, so record 1 stays 1.
  return std::max<int64_t>(record - 1, 1);
}

std::string listItemAt(const std::vector<std::string>& list, int index) {
  if (index < 1 || static_cast<std::size_t>(index) > list.size()) return {};
  return list[static_cast<std::size_t>(index - 1)];
}

// Only the two file lists, up to 25 entries each, are carried over. Every other section, the ODBC
// sections included, is dropped when the file is replaced. It returns false when the user declines
// or the save fails.
bool clearRecentLists(const std::string& recentListName) {
  if (!ui().askYesNo("Clear MRU", "Are you sure?", false)) return false;
  const auto path = recentListPath(recentListName);
  const ProfileFile old = ProfileFile::load(path);
  // The kept lists are put together in memory and replace the file whole.
  ProfileFile kept = ProfileFile::parse("");
  for (const char* section : {kViewerFilesSection, kDatabaseFilesSection}) {
    for (int k = 1; k <= kKeptFileKeys; ++k) {
      const std::string value = old.get(section, std::to_string(k));
      if (!value.empty()) kept.set(section, std::to_string(k), value);
    }
  }
  std::error_code ec;
  return kept.save(path, ec);
}

void closeAllTables() { workAreas().closeAll(); }

std::vector<std::string> odbcRecentTables(const std::string& recentListName) {
  const ProfileFile f = ProfileFile::load(recentListPath(recentListName));
  std::vector<std::string> tables;
  // Empty slots are kept as empty strings, so index i + 1 is always slot number i + 1.
  for (int k = 1; k <= kRecentKeys; ++k) tables.push_back(f.get(kOdbcTableSection, std::to_string(k)));
  return tables;
}

OdbcViewerConnection odbcRecentConnection(const std::string& recentListName, int key) {
  const ProfileFile f = ProfileFile::load(recentListPath(recentListName));
  const std::string k = std::to_string(key);
  OdbcViewerConnection c;
  c.table = trimmed(f.get(kOdbcTableSection, k));
  c.dsn = trimmed(f.get(kOdbcDsnSection, k));
  c.user = trimmed(f.get(kOdbcUserSection, k));
  c.server = trimmed(f.get(kOdbcServerSection, k));
  c.options = trimmed(f.get(kOdbcOptionsSection, k));
  c.driver = trimmed(f.get(kOdbcDriverSection, k));
  // This program never writes a password here; one put in by hand (clear
  // or protected) is still read.
  c.password = trimmed(decryptSecret(f.get(kOdbcPasswordSection, k)));
  return c;
}

// A match compares trimmed text exactly, case included. The result is the slot number, or 0 when
// there is no match or the table is blank.
int findOdbcRecentTable(const std::string& recentListName, const std::string& table) {
  const std::string wanted = trimmed(table);
  if (wanted.empty()) return 0;
  const auto tables = odbcRecentTables(recentListName);
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (trimmed(tables[i]) == wanted) return static_cast<int>(i + 1);
  return 0;
}

void rememberOdbcConnection(const std::string& recentListName, const OdbcViewerConnection& c) {
  if (trimmed(c.table).empty()) return;
  int at = findOdbcRecentTable(recentListName, c.table);
  if (at == 0) {
    const auto tables = odbcRecentTables(recentListName);
    // A free slot must be exactly empty: a slot holding only blanks is not reused. When all 21
    // slots are in use, nothing is remembered.
    const auto free = std::find(tables.begin(), tables.end(), std::string());
    if (free == tables.end()) return;
    at = static_cast<int>(free - tables.begin() + 1);
  }
  const std::string key = std::to_string(at);
  const auto path = recentListPath(recentListName);
  ProfileFile f = ProfileFile::load(path);
  // A password put in by hand stays with the connection it was put in for;
  // a new or changed connection never gets one.
  const OdbcViewerConnection before = odbcRecentConnection(recentListName, at);
  const bool sameConnection = before.table == trimmed(c.table) && before.dsn == trimmed(c.dsn) &&
                              before.user == trimmed(c.user) && before.server == trimmed(c.server) &&
                              before.driver == trimmed(c.driver);
  // An unchanged connection with unchanged options writes nothing. A change of options alone
  // rewrites the slot but keeps its password.
  if (sameConnection && before.options == trimmed(c.options)) return;
  f.set(kOdbcTableSection, key, trimmed(c.table));
  f.set(kOdbcDsnSection, key, trimmed(c.dsn));
  f.set(kOdbcUserSection, key, trimmed(c.user));
  f.set(kOdbcServerSection, key, trimmed(c.server));
  f.set(kOdbcOptionsSection, key, trimmed(c.options));
  f.set(kOdbcDriverSection, key, trimmed(c.driver));
  if (!sameConnection) f.removeKey(kOdbcPasswordSection, key);
  std::error_code ec;
  f.save(path, ec);
}

bool odbcSelfTest(const std::string& connectionString) {
  const int handle = sqlConnect(connectionString);
  ui().alert("Handle " + std::to_string(handle));
  if (handle == 0) {
    showDriverError("Unable connect to server", sqlLastErrorNumber(), sqlLastErrorText());
    return false;
  }
  SqlConnection* conn = sqlConnection(handle);
  std::vector<SqlColumn> columns;
  // The test table "country" has 201 columns, NAME1 to NAME201, each char(10). It receives two
  // rows with values like "R1C1".
  for (int i = 1; i <= 201; ++i) columns.push_back({"NAME" + std::to_string(i), "char", 10, false});
  const bool dropped = conn->dropTable("country");
  ui().alert(std::string("Drop Table ") + (dropped ? "OK" : "Failed"));
  bool ok = conn->createTable("country", columns);
  ui().alert(std::string("Create Table ") + (ok ? "OK" : "Failed: " + conn->lastError().text));
  // Inserting stops at the first failure, so ok reports whether the create and both inserts
  // succeeded.
  for (int row = 1; ok && row <= 2; ++row) {
    std::vector<std::string> values;
    for (int i = 1; i <= 201; ++i) values.push_back("R" + std::to_string(row) + "C" + std::to_string(i));
    ok = conn->insertRow("country", values);
    ui().alert("Insert Row " + std::to_string(row) + (ok ? " OK" : " Failed: " + conn->lastError().text));
  }
  sqlDisconnect(handle);
  ui().alert("Disconnected");
  return ok;
}

// It returns -1 after any failed step, each one shown in an alert. Otherwise it returns the row
// count of the freshly created one-key table, read inside a transaction that is then committed.
int64_t odbcTestTableRows(const std::string& connectionString, const std::string& table) {
  SqlError error;
  auto conn = SqlConnection::open(connectionString, error);
  if (!conn) {
    showDriverError("Unable connect to server", error.number, error.text);
    return -1;
  }
  conn->dropTable(table);
  if (!conn->createTable(table, {{"KEY", "char", 4, true}})) {
    showDriverError("Unable to create table " + table, conn->lastError().number, conn->lastError().text);
    return -1;
  }
  conn->begin();
  auto area = conn->openTable(table);
  if (!area) {
    showDriverError("Unable to open table " + table, conn->lastError().number, conn->lastError().text);
    conn->rollback();
    return -1;
  }
  const int64_t rows = area->recordCount();
  conn->commit();
  area->close();
  return rows;
}

}  // namespace qv
