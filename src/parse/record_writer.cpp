// The record writer: parsed records (or their service lines) into every
// table of the run's schema, DBF files directly and SQL tables through the
// SQL table driver.
//
// PERF NOTES: everything that does not change from one record to the next
// is done when a table receives its first record and kept until the run
// ends: the table file lookup, the exclusive open with its index, the
// column plan (which field row feeds which column), the SQL connection, the
// prepared INSERT, the keys for LOOKUP, the column widths and the row count. A
// record then costs the seek, the append or INSERT and its log lines; SQL
// work is committed every kCommitEvery records instead of row by row.
#include "parse/record_writer.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <unordered_set>

#include "parse/engine_log.h"
#include "parse/record_columns.h"
#include "parse/table_options.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/table_name.h"
#include "platform/files/files.h"
#include "platform/odbc/sql_driver.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kNoTablesText = "<ERROR> No tables to write: the database schema is missing or names no tables";
// The width Build Tables gives a column that no map field sizes.
constexpr int kDefaultSqlWidth = 10;
// Rows per multi-row INSERT, and the most values one statement binds. The
// servers take up to 65535, but the PostgreSQL ODBC driver drops its
// connection on a statement of 8,000 (7,000 still pass); a few hundred rows
// per statement already keep the round trips to the server rare.
constexpr std::size_t kBatchRowsMost = 1000;
constexpr std::size_t kBatchValuesMost = 4000;
// Keys a LOOKUP table's in-memory key set makes room for beyond those stored.
constexpr std::size_t kKeysExpectedPerRun = 1u << 18;

// Engines that take several rows in one INSERT ... VALUES (...),(...).
bool takesRowsInOneInsert(const std::string& dbmsName) {
  const std::string name = toUpper(dbmsName);
  return name.find("POSTGRES") != std::string::npos || name.find("MYSQL") != std::string::npos ||
         name.find("MARIADB") != std::string::npos;
}
// Widths a driver reports above this are taken as "no width" (text
// columns without a declared size).
constexpr int kLargestDeclaredWidth = 65535;

std::string rightTrimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string upperName(std::string_view name) { return toUpper(trimBlanks(name)); }

std::string truncationAlert(const std::string& name, std::size_t width, std::size_t length) {
  return "** ALERT:(Truncated Data)- Field " + name + kCrLf + "** Field Width=" + std::to_string(width) +
         " Data Width=" + std::to_string(length) + kCrLf;
}

void endOfCall(ParserFieldTable& table, int lineNumber, int lineCount) {
  if (lineNumber == lineCount) clearLevelValues(table, 0);
  for (auto& row : table.rows) row.occurrenceCounter = 0;
}

enum class TableState {
  NotOpened,  // no record for it yet
  Open,
  Missing,    // the table does not exist (logged when first needed)
  Unusable,   // it could not be opened, or a write failed (logged)
};

// One SQL connection of the run, shared by the tables of one connection
// string. Rows inserted since the last commit are kept so that they can be
// written again when a failed statement has spoilt the open transaction
// (PostgreSQL refuses everything after an error until the rollback).
struct SqlLink {
  int handle = 0;
  SqlConnection* conn = nullptr;
  std::string password;  // only to keep it out of logged driver messages
  std::string connectError;
  bool connectErrorLogged = false;
  struct PendingRow {
    SqlStatement* insert;
    std::vector<std::string> values;
    std::size_t table;
  };
  std::vector<PendingRow> pending;
};

// A DBF file of the run, opened once even when several tables of the schema
// name it (one claims table for 837I and 837P blocks): a second exclusive
// open by this same run would wait for itself.
struct DbfFile {
  std::unique_ptr<DbfTable> table;
  std::string label;          // of the first table that opened it
  bool flushFailed = false;   // logged once; its tables take no more records
  bool keysInMemory = false;  // LOOKUP without an index: the stored keys, read once
  std::unordered_set<std::string> keys;
};

}  // namespace

struct TableWriterSession::Table {
  const SchemaTable* schema = nullptr;
  int number = 0;  // 1-based
  TableOptions choice;
  std::string label;  // "Table n - NAME"
  std::vector<std::string> columns;
  std::optional<ColumnPlan> plan;
  TableState state = TableState::NotOpened;
  std::size_t notWritten = 0;
  std::size_t notWrittenLogged = 0;  // of notWritten, already in a log line
  // The open error line of a table that stays unusable for the session: a
  // run's later files log it again, as each file's own reason.
  std::string whyNotOpen;
  bool whyToldInFile = false;
  std::string keyColumn;
  std::size_t keyWidth = 0;  // 0: the key is not cut

  // DBF
  DbfFile* file = nullptr;
  DbfTable* dbf = nullptr;

  // SQL
  SqlLink* link = nullptr;
  std::map<std::string, int> widths;  // upper-cased column name -> declared width
  std::unique_ptr<SqlStatement> insert;
  std::vector<std::string> insertNames;
  // The columns an SQL row fills, worked out once per column plan.
  struct RowColumn {
    std::size_t column;  // index into columns
    int fieldWidth;      // the feeding field's width the width below was worked out for
    std::size_t width;   // the column's width
    bool isKey;
  };
  std::vector<RowColumn> rowColumns;
  std::vector<std::string> rowNames;
  // Rows gathered for one multi-row INSERT, on engines reached over the
  // network: one round trip per row made a run wait on the server for
  // every record. Each row is logged as added when it is gathered; a row
  // the batch cannot store is logged with its error when the batch runs.
  struct BatchRow {
    std::vector<std::string> values;
    std::string key, stored;
  };
  std::vector<BatchRow> batch;
  std::size_t batchRows = 0;  // rows per batch statement; 0 or 1: no batches
  std::unique_ptr<SqlStatement> batchInsert;
  std::vector<std::unique_ptr<SqlStatement>> retiredInserts;
  long long rowCount = 0;
  bool index1 = false;  // LOOKUP through INDEX1 (else INDEX0): only the log line differs
  std::unordered_set<std::string> storedKeys;  // the table's keys, read once (LOOKUP)
};

// The add decisions of the service lines after the first: a record's key is
// looked up once, at its first line, and every line of it follows that
// decision (otherwise line 2 would find the key that line 1 just added).
struct TableWriterSession::LineDecisions {
  std::string key;
  std::vector<std::optional<bool>> add;  // per table
};

class TableWriterSession::Impl {
 public:
  // The ML flag changes nothing here: the field table already holds one
  // block per line, and the column plan pairs them.
  Impl(std::vector<SchemaTable> tables, bool /*mlFlag*/, TableWriteCounts& counts)
      : schema_(std::move(tables)), counts_(counts) {
    TableOptions choice;
    for (std::size_t i = 0; i < schema_.size(); ++i) {
      applyTableOptions(choice, schema_[i].options);
      Table t;
      t.schema = &schema_[i];
      t.number = static_cast<int>(i) + 1;
      t.choice = choice;
      t.label = "Table " + std::to_string(t.number) + " - " + schema_[i].table;
      t.columns = tableColumnNames(schema_, t.number);
      tables_.push_back(std::move(t));
    }
    decisions_.add.assign(tables_.size(), std::nullopt);
  }

  RecordWriterResult store(ParserFieldTable& table, int lineNumber, int lineCount);
  bool flush(std::string& log);
  void beginFile();
  void logLosses(std::string& log);
  bool finish(std::string& log);

 private:
  enum class SqlOutcome { Written, Failed, NoConnection };

  std::optional<bool> rememberedDecision(const std::string& key, int lineNumber, std::size_t tableIndex) const {
    if (lineNumber <= 1 || decisions_.key != key) return std::nullopt;
    return decisions_.add[tableIndex];
  }
  void rememberDecision(const std::string& key, int lineNumber, std::size_t tableIndex, bool add) {
    if (lineNumber != 1) return;
    if (decisions_.key != key) {
      decisions_.key = key;
      decisions_.add.assign(tables_.size(), std::nullopt);
    }
    decisions_.add[tableIndex] = add;
  }

  // The key as the table stores it; a longer key is cut, with the alert
  // lines, and counted (two records whose keys agree up to the width are
  // one record to the table).
  std::string storedKey(Table& t, const std::string& key, int lineNumber, bool alertLogged, std::string& log);

  void openDbf(Table& t, std::string& log);
  bool writeDbf(Table& t, ParserFieldTable& table, int lineNumber, const std::string& key, std::string& log);
  void openSql(Table& t, std::string& log);
  SqlOutcome writeSql(Table& t, ParserFieldTable& table, int lineNumber, const std::string& key, std::string& log);
  bool insertSqlRow(Table& t, const std::vector<std::string>& names, std::vector<std::string> values,
                    std::string& reason);
  bool commitLink(SqlLink& link, std::string& log);
  bool prepareInsert(Table& t, const std::vector<std::string>& names, std::string& reason);
  bool runBatch(Table& t, std::string& log);
  void recoverTransaction(SqlLink& link);
  int sqlWidth(const Table& t, const std::string& column, int fieldWidth) const;
  void countUnwritten(Table& t) {
    ++t.notWritten;
    ++counts_.unopened;
  }
  void tellWhyNotOpen(Table& t, std::string& log) {
    if (t.whyNotOpen.empty() || t.whyToldInFile) return;
    log += t.whyNotOpen;
    t.whyToldInFile = true;
  }

  std::vector<SchemaTable> schema_;
  TableWriteCounts& counts_;
  std::vector<Table> tables_;
  std::map<std::string, std::unique_ptr<SqlLink>> links_;  // by connection string
  std::map<fs::path, std::unique_ptr<DbfFile>> dbfFiles_;   // by resolved path
  LineDecisions decisions_;
  std::size_t cutKeysLogged_ = 0;
};

namespace {

TableSessionObserver*& observerSlot() {
  static TableSessionObserver* observer = nullptr;
  return observer;
}

}  // namespace

void setTableSessionObserver(TableSessionObserver* observer) { observerSlot() = observer; }

// ---------------------------------------------------------------- DBF

namespace {

// Opens a DBF table exclusively. A table that another run holds is waited
// for, up to the session's limit, with one log line when the wait starts
// and one when it ends, so that two runs on one table both complete
// instead of the second losing its records one by one.
std::unique_ptr<DbfTable> openDbfWaiting(const fs::path& file, DbfStatus& status, const std::string& label,
                                         std::string& log) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto limit = std::chrono::seconds(TableWriterSession::kLockWaitSeconds);
  bool waited = false;
  for (;;) {
    std::unique_ptr<DbfTable> table = DbfTable::open(file, status);
    if (table || status.error != DbfError::Locked) {
      if (waited && table) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        log += label + " Table free after waiting " + std::to_string(seconds) + " seconds : " + file.string() + kCrLf;
      }
      return table;
    }
    if (!waited) {
      log += label + " Table in use by another run, waiting up to " +
             std::to_string(TableWriterSession::kLockWaitSeconds) + " seconds : " + file.string() + kCrLf;
      waited = true;
    }
    if (Clock::now() - start >= limit) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Opens the index file beside the table: the kind the options name, else
// whichever index file exists. An index that another run still holds is
// waited for like the table.
void openDbfIndex(DbfTable& dbf, const SchemaTable& schema, TableOptions::IndexKind kindChosen, std::string& log) {
  if (dbf.hasIndex()) return;  // a structural CDX came with the table
  const std::string base = dbfIndexBase(schema);
  auto tryOpen = [&](IndexKind kind, const char* extension) {
    std::error_code ec;
    const fs::path file = resolveUserPath(base + extension);
    if (!fs::exists(file, ec)) return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (dbf.openIndex(kind, file)) return true;
      if (dbf.lastErrorKind() != DbfError::Locked ||
          std::chrono::steady_clock::now() - start >= std::chrono::seconds(TableWriterSession::kLockWaitSeconds))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    log += "** Index not opened : " + file.string() + " " + dbf.lastError() + kCrLf;
    return false;
  };
  switch (kindChosen) {
    case TableOptions::IndexKind::IndexNtx:
      tryOpen(IndexKind::Ntx, ".ntx");
      break;
    case TableOptions::IndexKind::IndexCdx:
      tryOpen(IndexKind::Cdx, ".cdx");
      break;
    default:
      if (!tryOpen(IndexKind::Ntx, ".ntx")) tryOpen(IndexKind::Cdx, ".cdx");
      break;
  }
}

}  // namespace

void TableWriterSession::Impl::openDbf(Table& t, std::string& log) {
  // The name becomes a file name: one with folder parts would reach (and
  // write) a table outside the data folder.
  const std::string nameProblem = dbfTableNameProblem(trimBlanks(t.schema->table));
  if (!nameProblem.empty()) {
    log += "<ERROR> " + t.label + " " + nameProblem + kCrLf;
    t.state = TableState::Missing;
    return;
  }
  const fs::path file = resolveUserPath(dbfTableFile(*t.schema));
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    // Skipping it without a word would lose every record meant for it.
    log += "<ERROR> " + t.label + " Table not found : " + file.string() + " (Build Tables creates it)" + kCrLf;
    t.state = TableState::Missing;
    return;
  }
  const fs::path key = fs::weakly_canonical(file, ec);
  auto& shared = dbfFiles_[ec ? file : key];
  const bool first = !shared;
  if (first) {
    shared = std::make_unique<DbfFile>();
    shared->label = t.label;
    DbfStatus status;
    if (TableSessionObserver* observer = observerSlot()) observer->dbfFileOpened(file);
    shared->table = openDbfWaiting(file, status, t.label, log);
    if (!shared->table) {
      t.whyNotOpen = "<ERROR> " + t.label + " Unable to open " + file.string() + " : " +
                     (status.ok() ? "still in use by another run" : status.message) + kCrLf;
    } else if (shared->table->readOnly()) {
      const std::string why =
          shared->table->lastError().empty() ? "the file can only be read" : shared->table->lastError();
      t.whyNotOpen = "<ERROR> " + t.label + " Unable to open " + file.string() + " : " + why + kCrLf;
      shared->table.reset();
    } else {
      openDbfIndex(*shared->table, *t.schema, t.choice.indexKind, log);
    }
  }
  if (!shared->table) {
    t.state = TableState::Unusable;
    return;
  }
  t.file = shared.get();
  t.dbf = shared->table.get();
  t.keyColumn = std::string(trimBlanks(t.schema->keyField));
  int keyField = t.keyColumn.empty() ? 1 : t.dbf->fieldNumber(t.keyColumn);
  if (keyField <= 0) keyField = 1;
  if (t.keyColumn.empty() && !t.columns.empty()) t.keyColumn = t.columns.front();
  if (t.dbf->fieldCount() > 0) {
    t.keyWidth = t.dbf->hasIndex() ? t.dbf->index()->keySize() : static_cast<std::size_t>(t.dbf->field(keyField).width);
    if (t.keyColumn.empty()) t.keyColumn = t.dbf->field(keyField).name;
  }
  if (t.choice.addRule == TableOptions::AddRule::Lookup && !t.dbf->hasIndex() && t.dbf->fieldCount() > 0 &&
      !t.file->keysInMemory) {
    // No index: the stored keys are read once, not scanned per record.
    t.file->keysInMemory = true;
    t.file->keys.reserve(static_cast<std::size_t>(t.dbf->recordCount()) + kKeysExpectedPerRun);
    for (t.dbf->goTop(); !t.dbf->eof(); t.dbf->skip())
      if (!t.dbf->deleted()) t.file->keys.insert(rightTrimmed(t.dbf->get(keyField)));
  }
  t.state = TableState::Open;
}

std::string TableWriterSession::Impl::storedKey(Table& t, const std::string& key, int lineNumber, bool alertLogged,
                                               std::string& log) {
  if (t.keyWidth == 0 || key.size() <= t.keyWidth) return key;
  if (lineNumber <= 1) {
    if (!alertLogged) log += truncationAlert(t.keyColumn, t.keyWidth, key.size());
    ++counts_.cutKeys;
  }
  return key.substr(0, t.keyWidth);
}

bool TableWriterSession::Impl::writeDbf(Table& t, ParserFieldTable& table, int lineNumber, const std::string& key,
                                        std::string& log) {
  if (t.state == TableState::NotOpened) openDbf(t, log);
  if (t.state != TableState::Open) {
    tellWhyNotOpen(t, log);
    countUnwritten(t);
    return false;
  }
  DbfTable& dbf = *t.dbf;
  bool ok = true;
  const std::size_t tableIndex = static_cast<std::size_t>(t.number - 1);
  const std::size_t cutBefore = counts_.cutKeys;
  const std::string stored = storedKey(t, key, lineNumber, false, log);
  if (counts_.cutKeys != cutBefore) ok = false;
  bool add = true;
  if (t.choice.addRule == TableOptions::AddRule::Lookup) {
    if (auto remembered = rememberedDecision(key, lineNumber, tableIndex)) {
      add = *remembered;
    } else {
      add = t.file->keysInMemory ? t.file->keys.count(rightTrimmed(stored)) == 0 : !dbf.seek(stored);
    }
  }
  rememberDecision(key, lineNumber, tableIndex, add);
  if (!add) {
    ++counts_.existing;
    return ok;
  }
  if (!dbf.appendBlank()) {
    log += t.label + " Error Unable to Add Record Key=" + key + kCrLf;
    log += "** " + dbf.lastError() + kCrLf;
    // The first failed write ends writing to this table: what follows
    // would land behind a gap.
    t.state = TableState::Unusable;
    ++t.notWritten;
    ++counts_.refused;
    return false;
  }
  log.append(t.label).append(" Added Record Key=").append(key).append(" Record Number ");
  log.append(std::to_string(dbf.recNo())).append(kCrLf);
  if (!t.plan || !t.plan->fits(table)) t.plan.emplace(table, t.columns);
  const auto& sources = t.plan->sources(table, lineNumber);
  const int fieldCount = dbf.fieldCount();
  for (std::size_t k = 0; k < sources.size() && static_cast<int>(k) < fieldCount; ++k) {
    if (!sources[k]) continue;
    const std::string& value = table.rows[*sources[k]].value;
    if (value.empty()) continue;
    if (!dbf.put(static_cast<int>(k) + 1, value)) {
      log += "** " + dbf.lastError() + kCrLf;
      t.state = TableState::Unusable;
      ++t.notWritten;
      ++counts_.refused;
      return false;
    }
  }
  if (t.file->keysInMemory) t.file->keys.insert(rightTrimmed(stored));
  ++counts_.added;
  return ok;
}

// ---------------------------------------------------------------- SQL

void TableWriterSession::Impl::openSql(Table& t, std::string& log) {
  std::string passwordError;
  const std::optional<std::string> password = tablePassword(*t.schema, passwordError);
  if (!password) {
    // Nothing can connect; the error stands for the connection.
    auto& link = links_["\x01password:" + t.label];
    if (!link) {
      link = std::make_unique<SqlLink>();
      link->connectError = "Unable connect to server - Error:(0)" + passwordError + kCrLf;
    }
    t.link = link.get();
    return;
  }
  const std::string connectionString = tableConnectionString(t.choice.connection, *t.schema, *password);
  auto& link = links_[connectionString];
  if (!link) {
    link = std::make_unique<SqlLink>();
    link->password = *password;
    if (TableSessionObserver* observer = observerSlot()) observer->sqlConnected();
    link->handle = sqlConnect(connectionString);
    if (link->handle == 0) {
      link->connectError = "Unable connect to server ";
      const int number = sqlLastErrorNumber();
      const std::string text = scrubPasswords(sqlLastErrorText(), *password);
      if (number != 0 || !text.empty()) link->connectError += "- Error:(" + std::to_string(number) + ")" + text;
      link->connectError += kCrLf;
    } else {
      link->conn = sqlConnection(link->handle);
    }
  }
  t.link = link.get();
  if (!t.link->conn) return;
  SqlConnection& conn = *t.link->conn;

  // The table's declared column widths, its row count and, for LOOKUP, the
  // key lookup: once per run.
  const std::optional<std::string> quoted = conn.quoteName(t.schema->table, SqlNameKind::Table);
  std::unique_ptr<SqlQueryArea> shape =
      quoted ? conn.openQuery("SELECT * FROM " + *quoted + " WHERE 1=0", {}, "shape") : nullptr;
  // A table that cannot be described keeps the map's widths; its inserts
  // then fail one by one with the driver's reason.
  if (shape)
    for (int f = 1; f <= shape->fieldCount(); ++f) t.widths[upperName(shape->field(f).name)] = shape->field(f).width;
  else
    recoverTransaction(*t.link);
  if (auto count = quoted ? conn.openQuery("SELECT COUNT(*) FROM " + *quoted, {}, "count") : nullptr;
      count && count->recordCount() > 0) {
    count->goTop();
    t.rowCount = std::stoll("0" + std::string(trimBlanks(count->get(1))));
  }
  t.keyColumn = std::string(trimBlanks(t.schema->keyField));
  if (t.keyColumn.empty() && !t.columns.empty()) t.keyColumn = t.columns.front();
  t.keyWidth = static_cast<std::size_t>(sqlWidth(t, t.keyColumn, 0));
  if (t.choice.addRule == TableOptions::AddRule::Lookup) {
    // The table's keys are read once into memory and kept current with the
    // keys this run adds: INDEX1's temporary index, and for INDEX0 the same
    // set in place of a query per record (a key column without an index in
    // the database would make every look-up read the whole table).
    std::unique_ptr<SqlQueryArea> all = conn.openTable(t.schema->table);
    const int keyField = all ? all->fieldNumber(t.keyColumn) : 0;
    if (!all) recoverTransaction(*t.link);
    if (!all || keyField <= 0) {
      t.whyNotOpen = "<ERROR> " + t.label + " Unable to Look Up Keys : " +
                     scrubPasswords(all ? "no column " + t.keyColumn : conn.lastError().text, t.link->password) +
                     kCrLf;
      tellWhyNotOpen(t, log);
      t.state = TableState::Unusable;
      return;
    }
    // Room for the keys a large file adds, so the set is not rebuilt as it grows.
    t.storedKeys.reserve(static_cast<std::size_t>(all->recordCount()) + kKeysExpectedPerRun);
    for (all->goTop(); !all->eof(); all->skip()) t.storedKeys.insert(rightTrimmed(all->get(keyField)));
    t.index1 = t.choice.indexKind == TableOptions::IndexKind::Index1;
  }
  t.state = TableState::Open;
}

int TableWriterSession::Impl::sqlWidth(const Table& t, const std::string& column, int fieldWidth) const {
  auto declared = t.widths.find(upperName(column));
  if (declared != t.widths.end() && declared->second > 0 && declared->second <= kLargestDeclaredWidth)
    return declared->second;
  return fieldWidth > 0 ? fieldWidth : kDefaultSqlWidth;
}

bool TableWriterSession::Impl::commitLink(SqlLink& link, std::string& log) {
  if (!link.conn) return true;
  bool ok = true;
  for (Table& t : tables_)
    if (t.link == &link && !runBatch(t, log)) ok = false;
  if (link.conn->inTransaction() && !link.conn->commit()) {
    log += "<ERROR> Commit failed, " + std::to_string(link.pending.size()) + " record(s) not written : " +
           scrubPasswords(link.conn->lastError().text, link.password) + kCrLf;
    for (const auto& row : link.pending) ++tables_[row.table].notWritten;
    counts_.refused += link.pending.size();
    counts_.added -= std::min(counts_.added, link.pending.size());
    ok = false;
  }
  link.pending.clear();
  return ok;
}

// The table's INSERT for these columns, prepared once (again when the
// columns change); with it, for engines reached over ODBC that take several
// rows in one INSERT, the statement for a whole batch.
bool TableWriterSession::Impl::prepareInsert(Table& t, const std::vector<std::string>& names, std::string& reason) {
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  if (names.empty()) {
    reason = "No column of table " + t.schema->table + " names a field of the map";
    return false;
  }
  if (t.insert && t.insertNames == names) return true;
  // Rows waiting for their commit may still name the old statement (they
  // are written again with it when a transaction must be replayed).
  if (t.insert) t.retiredInserts.push_back(std::move(t.insert));
  t.batchInsert.reset();
  t.batchRows = 0;
  t.insertNames = names;
  std::optional<std::string> table = conn.quoteName(t.schema->table, SqlNameKind::Table);
  std::string sql, markers;
  for (std::size_t i = 0; table && i < names.size(); ++i) {
    const std::optional<std::string> column = conn.quoteName(names[i], SqlNameKind::Column);
    if (!column) {
      table.reset();
      break;
    }
    sql += (i ? "," : "") + *column;
    markers += i ? ",?" : "?";
  }
  const std::string head = table ? "INSERT INTO " + *table + " (" + sql + ") VALUES " : std::string();
  if (table) t.insert = conn.prepare(head + "(" + markers + ")");
  if (!t.insert) {
    reason = scrubPasswords(conn.lastError().text, link.password);
    return false;
  }
  if (!conn.runsDirect() && takesRowsInOneInsert(conn.dbmsName())) {
    const std::size_t rows = std::min(kBatchRowsMost, kBatchValuesMost / names.size());
    if (rows > 1) {
      std::string all = head;
      for (std::size_t r = 0; r < rows; ++r) all += (r ? ",(" : "(") + markers + ")";
      t.batchInsert = conn.prepare(all);
      if (t.batchInsert) t.batchRows = rows;  // else row by row
    }
  }
  return true;
}

// Runs the gathered rows of a table. A batch the database refuses is
// written again row by row, so that only the rows at fault are lost, each
// logged with its key and the driver's reason.
bool TableWriterSession::Impl::runBatch(Table& t, std::string& log) {
  if (t.batch.empty()) return true;
  std::vector<Table::BatchRow> rows = std::move(t.batch);
  t.batch.clear();
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  const auto tableIndex = static_cast<std::size_t>(t.number - 1);
  if (!conn.inTransaction()) conn.begin();
  if (rows.size() == t.batchRows && t.batchInsert) {
    std::vector<std::string_view> values;
    values.reserve(rows.size() * t.insertNames.size());
    for (const auto& row : rows)
      for (const auto& v : row.values) values.push_back(v);
    if (t.batchInsert->runViews(values)) {
      if (conn.inTransaction())
        for (auto& row : rows) link.pending.push_back({t.insert.get(), std::move(row.values), tableIndex});
      return true;
    }
    recoverTransaction(link);
  }
  bool ok = true;
  for (auto& row : rows) {
    if (!conn.inTransaction()) conn.begin();
    if (t.insert->run(row.values)) {
      if (conn.inTransaction()) link.pending.push_back({t.insert.get(), std::move(row.values), tableIndex});
      continue;
    }
    log += "Error Unable to Add Record Key=" + row.key + kCrLf;
    log += "** " + scrubPasswords(t.insert->lastError().text, link.password) + kCrLf;
    recoverTransaction(link);
    ++t.notWritten;
    ++counts_.refused;
    counts_.added -= std::min<std::size_t>(counts_.added, 1);
    if (t.choice.addRule == TableOptions::AddRule::Lookup) t.storedKeys.erase(rightTrimmed(row.stored));
    ok = false;
  }
  return ok;
}

bool TableWriterSession::Impl::insertSqlRow(Table& t, const std::vector<std::string>& names,
                                            std::vector<std::string> values, std::string& reason) {
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  if (!prepareInsert(t, names, reason)) return false;
  if (!conn.inTransaction() && !conn.begin())
    reason = scrubPasswords(conn.lastError().text, link.password);  // rows are then committed one by one
  if (t.insert->run(values)) {
    if (conn.inTransaction())
      link.pending.push_back({t.insert.get(), std::move(values), static_cast<std::size_t>(t.number - 1)});
    return true;
  }
  reason = scrubPasswords(t.insert->lastError().text, link.password);
  recoverTransaction(link);
  return false;
}

void TableWriterSession::Impl::recoverTransaction(SqlLink& link) {
  if (!link.conn || !link.conn->inTransaction()) return;
  // A failed statement may have spoilt the transaction (PostgreSQL refuses
  // everything after an error until the rollback): start it again and
  // write the rows it held once more.
  link.conn->rollback();
  link.conn->begin();
  std::vector<SqlLink::PendingRow> again = std::move(link.pending);
  link.pending.clear();
  for (auto& row : again) {
    if (row.insert->run(row.values)) {
      link.pending.push_back(std::move(row));
    } else {
      ++tables_[row.table].notWritten;
      ++counts_.refused;
      counts_.added -= std::min<std::size_t>(counts_.added, 1);
    }
  }
}

TableWriterSession::Impl::SqlOutcome TableWriterSession::Impl::writeSql(Table& t, ParserFieldTable& table,
                                                                       int lineNumber, const std::string& key,
                                                                       std::string& log) {
  log += t.label + kCrLf;
  if (t.state == TableState::NotOpened) openSql(t, log);

  // The row: named columns in schema order (a name given twice counts
  // once), each cut to the width its column was built with.
  if (!t.plan || !t.plan->fits(table)) {
    t.plan.emplace(table, t.columns);
    t.rowColumns.clear();
    t.rowNames.clear();
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
      if (!t.plan->found(k)) continue;
      if (std::find(t.rowNames.begin(), t.rowNames.end(), t.columns[k]) != t.rowNames.end()) continue;
      t.rowColumns.push_back({k, -1, 0, upperName(t.columns[k]) == upperName(t.keyColumn)});
      t.rowNames.push_back(t.columns[k]);
    }
  }
  const auto& sources = t.plan->sources(table, lineNumber);
  std::vector<std::string> values;
  bool keyAlerted = false;
  if (t.state == TableState::Open) {
    values.reserve(t.rowColumns.size());
    for (Table::RowColumn& c : t.rowColumns) {
      const std::optional<std::size_t>& row = sources[c.column];
      const ParserFieldTableRow& field = table.rows[row.value_or(*t.plan->namedRow(c.column))];
      // The column's width, worked out again only when its field's width
      // changes (a service line's field may differ from line 1's).
      const int fieldWidth = field.width();
      if (fieldWidth != c.fieldWidth) {
        c.fieldWidth = fieldWidth;
        c.width = static_cast<std::size_t>(sqlWidth(t, t.columns[c.column], fieldWidth));
      }
      std::string_view value = row ? std::string_view(field.value) : std::string_view();
      if (value.size() > c.width) {
        log += truncationAlert(field.fieldName, c.width, value.size());
        value = value.substr(0, c.width);
        if (c.isKey) keyAlerted = true;
      }
      values.emplace_back(value);
    }
  }
  const std::vector<std::string>& names = t.rowNames;

  log += "Connection :" + rightAligned(t.link ? t.link->handle : 0, 10) + kCrLf;
  if (!t.link || !t.link->conn) {
    if (t.link && !t.link->connectErrorLogged) {
      log += t.link->connectError;
      t.link->connectErrorLogged = true;
    }
    countUnwritten(t);
    return SqlOutcome::NoConnection;
  }
  if (t.state != TableState::Open) {
    tellWhyNotOpen(t, log);
    countUnwritten(t);
    return SqlOutcome::Failed;
  }
  SqlOutcome outcome = SqlOutcome::Written;

  const std::size_t cutBefore = counts_.cutKeys;
  const std::string stored = storedKey(t, key, lineNumber, keyAlerted, log);
  if (counts_.cutKeys != cutBefore) outcome = SqlOutcome::Failed;
  bool add = true;
  const std::size_t tableIndex = static_cast<std::size_t>(t.number - 1);
  if (t.choice.addRule == TableOptions::AddRule::Lookup) {
    if (auto remembered = rememberedDecision(key, lineNumber, tableIndex)) {
      add = *remembered;
    } else {
      add = t.storedKeys.count(rightTrimmed(stored)) == 0;
      log += std::string(t.index1 ? "xindex(1)" : "xindex(0)") + " Select Field=" + t.keyColumn + "  Data=" + key +
             kCrLf;
    }
    rememberDecision(key, lineNumber, tableIndex, add);
    if (!add) ++counts_.existing;
  }
  if (!add) return outcome;

  std::string reason;
  // Gathered rows go first when the columns of this one differ from theirs.
  if (!t.batch.empty() && t.insertNames != names && !runBatch(t, log)) outcome = SqlOutcome::Failed;
  const bool prepared = prepareInsert(t, names, reason);
  auto noteAdded = [&] {
    ++t.rowCount;
    ++counts_.added;
    if (t.choice.addRule == TableOptions::AddRule::Lookup) t.storedKeys.insert(rightTrimmed(stored));
    log.append("Added Record Key=").append(key).append(" Record Number ");
    log.append(std::to_string(t.rowCount)).append(kCrLf);
  };
  if (prepared && t.batchRows > 1) {
    noteAdded();
    t.batch.push_back({std::move(values), key, stored});
    if (t.batch.size() >= t.batchRows && !runBatch(t, log)) outcome = SqlOutcome::Failed;
  } else if (prepared && insertSqlRow(t, names, std::move(values), reason)) {
    noteAdded();
  } else {
    log += "Error Unable to Add Record Key=" + key + kCrLf;
    log += "** " + reason + kCrLf;
    ++t.notWritten;
    ++counts_.refused;
    return SqlOutcome::Failed;
  }
  if (t.link->pending.size() >= kCommitEvery && !commitLink(*t.link, log)) outcome = SqlOutcome::Failed;
  return outcome;
}

// ---------------------------------------------------------------- session

RecordWriterResult TableWriterSession::Impl::store(ParserFieldTable& table, int lineNumber, int lineCount) {
  RecordWriterResult result;
  result.ok = true;
  std::string& log = result.log;
  log.reserve(160);
  log.append("- Database Parser : ").append(logDate()).append(" ").append(logClock()).append(kCrLf);
  const std::string key = table.rows.empty() ? std::string() : table.rows.front().value;
  if (tables_.empty()) {
    log += std::string(kNoTablesText) + kCrLf;
    ++counts_.unopened;
    result.ok = false;
    endOfCall(table, lineNumber, lineCount);
    return result;
  }
  const std::optional<RecordTransactionType>& transaction = currentRecordTransaction();
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    Table& t = tables_[i];
    if (transaction && !tableTakesTransaction(*t.schema, *transaction)) continue;
    if (isDbfDriver(t.schema->driver)) {
      if (!writeDbf(t, table, lineNumber, key, log)) result.ok = false;
      continue;
    }
    const SqlOutcome outcome = writeSql(t, table, lineNumber, key, log);
    if (outcome == SqlOutcome::NoConnection) {
      // A connection failure ends the record: the tables after it do not
      // get it either, and say so in the counts.
      for (std::size_t j = i + 1; j < tables_.size(); ++j)
        if (!transaction || tableTakesTransaction(*tables_[j].schema, *transaction)) countUnwritten(tables_[j]);
      result.ok = false;
      break;
    }
    if (outcome == SqlOutcome::Failed) result.ok = false;
  }
  endOfCall(table, lineNumber, lineCount);
  return result;
}

bool TableWriterSession::Impl::flush(std::string& log) {
  bool ok = true;
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    if (!commitLink(*link, log)) ok = false;
  }
  for (auto& [path, file] : dbfFiles_) {
    (void)path;
    if (!file->table || file->flushFailed) continue;
    if (!file->table->flush()) {
      log += "<ERROR> " + file->label + " Error " + file->table->lastError() + kCrLf;
      ++counts_.refused;
      ok = false;
      // The table refuses every later write: the next records for it are
      // counted as not written instead of being tried one by one.
      file->flushFailed = true;
      for (Table& t : tables_)
        if (t.file == file.get()) t.state = TableState::Unusable;
    }
  }
  if (TableSessionObserver* observer = observerSlot()) observer->flushed();
  return ok;
}

void TableWriterSession::Impl::beginFile() {
  for (Table& t : tables_) {
    if (t.state == TableState::Missing) t.state = TableState::NotOpened;
    t.whyToldInFile = false;
  }
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    link->connectErrorLogged = false;
  }
}

void TableWriterSession::Impl::logLosses(std::string& log) {
  for (Table& t : tables_) {
    if (t.notWritten > t.notWrittenLogged)
      log += "<ERROR> " + t.label + " : " + std::to_string(t.notWritten - t.notWrittenLogged) +
             " record(s) not written" + kCrLf;
    t.notWrittenLogged = t.notWritten;
  }
  if (counts_.cutKeys > cutKeysLogged_)
    log += "<ERROR> " + std::to_string(counts_.cutKeys - cutKeysLogged_) +
           " record key(s) longer than their key column were cut (see the ALERT lines)" + kCrLf;
  cutKeysLogged_ = counts_.cutKeys;
}

bool TableWriterSession::Impl::finish(std::string& log) {
  flush(log);
  // Statements go before the connections they belong to.
  for (Table& t : tables_) {
    t.insert.reset();
    t.batchInsert.reset();
    t.retiredInserts.clear();
    t.dbf = nullptr;
  }
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    link->pending.clear();  // they name the statements just freed
  }
  for (auto& [path, file] : dbfFiles_) {
    (void)path;
    if (!file->table) continue;
    file->table->close();
    file->table.reset();
  }
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    if (link->handle != 0) sqlDisconnect(link->handle);
    link->handle = 0;
    link->conn = nullptr;
  }
  logLosses(log);
  return !counts_.lostRecords();
}

TableWriterSession::TableWriterSession(std::vector<SchemaTable> tables, bool mlFlag)
    : impl_(std::make_unique<Impl>(std::move(tables), mlFlag, counts_)) {}

TableWriterSession::~TableWriterSession() {
  if (finished_) return;
  std::string ignored;
  finish(ignored);
}

RecordWriterResult TableWriterSession::store(ParserFieldTable& table, int lineNumber, int lineCount) {
  return impl_->store(table, lineNumber, lineCount);
}

bool TableWriterSession::flush(std::string& log) { return finished_ || impl_->flush(log); }

void TableWriterSession::beginFile() { impl_->beginFile(); }

void TableWriterSession::logLosses(std::string& log) { impl_->logLosses(log); }

bool TableWriterSession::finish(std::string& log) {
  if (finished_) return !counts_.lostRecords();
  finished_ = true;
  return impl_->finish(log);
}

// ---------------------------------------------------------------- run sessions

RunTableSessions::~RunTableSessions() {
  std::string ignored;
  finishOpenSession(ignored);
}

TableWriterSession& RunTableSessions::sessionFor(const std::vector<SchemaTable>& tables, bool mlFlag,
                                                 std::string& log) {
  if (session_ && (tables_ != tables || mlFlag_ != mlFlag)) finishOpenSession(log);
  if (!session_) {
    tables_ = tables;
    mlFlag_ = mlFlag;
    session_ = std::make_unique<TableWriterSession>(tables, mlFlag);
  }
  return *session_;
}

bool RunTableSessions::finishOpenSession(std::string& log) {
  if (!session_) return true;
  // Every file's end flushed and reported its own losses: what finishing
  // loses now (a failed last write or close) is news.
  const TableWriteCounts before = session_->counts();
  session_->finish(log);
  const bool ok = !session_->counts().since(before).lostRecords();
  session_.reset();
  if (!ok) ok_ = false;
  return ok;
}

bool RunTableSessions::finish(std::string& log) {
  finishOpenSession(log);
  return ok_;
}

// ---------------------------------------------------------------- sink

TableSink::TableSink(const std::vector<SchemaTable>* tables, bool perLine, bool mlFlag, RunTableSessions* runSessions)
    : tables_(tables ? *tables : std::vector<SchemaTable>{}),
      mlFlag_(mlFlag),
      runSessions_(runSessions),
      perLine_(perLine) {
  if (!runSessions_) {
    ownSession_ = std::make_unique<TableWriterSession>(tables_, mlFlag_);
    session_ = ownSession_.get();
  }
}

void TableSink::open(const ParserFieldTable&, std::string& log, std::string*) {
  if (!session_) borrowSession(log);
}

void TableSink::borrowSession(std::string& log) {
  session_ = &runSessions_->sessionFor(tables_, mlFlag_, log);
  session_->beginFile();
  countsBefore_ = session_->counts();
}

TableWriteCounts TableSink::tableCounts() const {
  return session_ ? session_->counts().since(countsBefore_) : TableWriteCounts{};
}

RecordOutputResult TableSink::write(ParserFieldTable& table) {
  RecordOutputResult result;
  if (!anyFieldHasValue(table)) return result;
  if (!session_) borrowSession(result.writerLog);
  result.written = true;
  if (perLine_) {
    const int count = perLineRecordCount(table);
    for (int n = 1; n <= count; ++n) {
      RecordWriterResult r = session_->store(table, n, count);
      result.writerLog += r.log;
      if (!r.ok) result.failed = true;
      clearLevelFourAfterLine(table, n);
    }
  } else {
    RecordWriterResult r = session_->store(table, 0, 0);
    // Usually the whole log of the record: moved, not copied.
    if (result.writerLog.empty())
      result.writerLog = std::move(r.log);
    else
      result.writerLog += r.log;
    result.failed = !r.ok;
  }
  for (auto& row : table.rows) row.occurrenceCounter = 0;
  if (result.failed && !failed_) {
    failed_ = true;
    error_ = "<ERROR> Record could not be written to the tables";
  }
  return result;
}

void TableSink::finish(std::string& log) {
  if (finished_) return;
  finished_ = true;
  if (!session_) return;  // borrowed, and no record came
  bool stored = true;
  if (ownSession_) {
    stored = ownSession_->finish(log);
  } else {
    // The run goes on with the session: this file's records are made safe
    // (committed, header and index written) and its own losses logged.
    stored = session_->flush(log);
    session_->logLosses(log);
  }
  const TableWriteCounts c = tableCounts();
  if ((!stored || c.lostRecords()) && !failed_) {
    failed_ = true;
    error_ = "<ERROR> Record could not be written to the tables";
  }
  if (c.lostRecords())
    error_ = "<ERROR> Records not written to the tables : " + std::to_string(c.refused) + " refused, " +
             std::to_string(c.unopened) + " for tables not found or not opened, " + std::to_string(c.cutKeys) +
             " with a cut key";
}

RecordWriterResult storeParsedRecord(ParserFieldTable& table, const std::vector<SchemaTable>& tables, bool mlFlag,
                                     int lineNumber, int lineCount) {
  TableWriterSession session(tables, mlFlag);
  RecordWriterResult result = session.store(table, lineNumber, lineCount);
  if (!session.finish(result.log)) result.ok = false;
  return result;
}

}  // namespace qv
