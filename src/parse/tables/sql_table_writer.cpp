// The SQL side of the table writer session: one connection per connection
// string, the table's widths, row count and LOOKUP keys read once, a
// prepared INSERT (multi-row on engines reached over the network), commits
// every few thousand records and a failed transaction written again row by
// row so that only the rows at fault are lost.
#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include "base/progress_meter.h"
#include "parse/logs/engine_log.h"
#include "parse/tables/table_session_parts.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Holds the table against the other runs before its keys are read, waiting
// (up to the session's limit, with a line when the wait starts and one when
// it ends) while another run holds it: two runs then take turns, and the
// second reads the keys the first stored instead of storing them again.
// False, with the reason in whyNot, when the table was not held.
bool holdSqlTableWaiting(SqlConnection& conn, const std::string& table, const std::string& label,
                         const std::string& password, std::string& log, std::string& whyNot) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool waited = false;
  for (;;) {
    const RunHold hold = conn.holdTableForRun(table);
    if (hold == RunHold::Held || hold == RunHold::NotSupported) {
      if (waited) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        log += label + " Table free after waiting " + std::to_string(seconds) + " seconds : " + table + kCrLf;
      }
      return true;
    }
    if (hold == RunHold::Failed) {
      whyNot = "<ERROR> " + label + " Unable to hold the table against other runs : " +
               scrubPasswords(conn.lastError().text, password) + kCrLf;
      return false;
    }
    if (!waited) {
      log += label + " Table in use by another run, waiting up to " +
             std::to_string(TableWriterSession::kLockWaitSeconds) + " seconds : " + table + kCrLf;
      waited = true;
    }
    if (Clock::now() - start >= std::chrono::seconds(TableWriterSession::kLockWaitSeconds)) {
      whyNot = "<ERROR> " + label + " Unable to open " + table + " : still in use by another run" + kCrLf;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// True when a statement failed because the connection to the server is
// gone (a connection exception, the server shut down or the session ended
// by its administrator), not because of the row.
bool connectionIsGone(const SqlError& error) {
  if (error.state.starts_with("08") || error.state.starts_with("57P")) return true;
  const std::string text = toUpper(error.text);
  for (const char* sign : {"SERVER CLOSED THE CONNECTION", "NO CONNECTION TO THE SERVER", "COULD NOT SEND",
                           "CONNECTION TO SERVER WAS LOST", "TERMINATING CONNECTION", "COMMUNICATION LINK FAILURE"})
    if (text.find(sign) != std::string::npos) return true;
  return false;
}

// Engines that take a batch as one text array per column (unnest).
bool takesColumnArrays(const std::string& dbmsName) { return toUpper(dbmsName).find("POSTGRES") != std::string::npos; }

// Whether every named column of the table holds text (char, varchar or
// text) on a server whose unnest takes several arrays: only such a table
// takes its rows as text arrays (a number or date column would need a
// cast). False when the server's catalogue cannot tell (queryFailed: the
// question itself failed).
bool columnsHoldText(SqlConnection& conn, const std::string& table, const std::vector<std::string>& names,
                     bool& queryFailed) {
  std::unique_ptr<SqlQueryArea> found = conn.openQuery(
      "SELECT column_name, data_type, current_setting('server_version_num') FROM information_schema.columns "
      "WHERE table_schema = current_schema() AND table_name = ?",
      {table}, "columns");
  queryFailed = !found;
  if (!found || found->recordCount() == 0) return false;
  found->goTop();
  if (std::atoi(std::string(trimBlanks(found->get(3))).c_str()) < 90400) return false;
  std::size_t textColumns = 0;
  for (const std::string& name : names) {
    bool text = false;
    for (found->goTop(); !found->eof(); found->skip()) {
      if (trimBlanks(found->get(1)) != name) continue;
      const std::string type = toUpper(trimBlanks(found->get(2)));
      text = type == "CHARACTER" || type == "CHARACTER VARYING" || type == "TEXT";
      break;
    }
    if (!text) return false;
    ++textColumns;
  }
  return textColumns == names.size();
}

}  // namespace

// A connection that is gone ends the work on it: every row it held and had
// not committed (rowsInHand of them outside the link's lists, their lines
// dropped by the caller; rowsNotAdded more that were never counted as
// added) is counted as not written and loses its held "Added Record" line,
// one error line names the lost connection with that count, and its tables
// are closed for the rest of the run so that no record is tried again one
// by one. False when the error is not a lost connection.
bool TableWriterSession::Impl::loseConnectionIfGone(SqlLink& link, const SqlError& error, std::size_t rowsInHand,
                                                    std::string& log, std::size_t rowsNotAdded) {
  if (link.lost) return true;
  if (!connectionIsGone(error)) return false;
  link.lost = true;
  std::size_t notStored = rowsInHand;
  for (const auto& row : link.pending) {
    ++tables_[row.table].notWritten;
    dropAddedLine(row.addedLine);
  }
  notStored += link.pending.size();
  link.pending.clear();
  link.pendingValues.clear();
  const std::string why = scrubPasswords(error.text, link.password);
  for (Table& t : tables_) {
    if (t.link != &link) continue;
    for (const auto& row : t.batch) dropAddedLine(row.addedLine);
    t.notWritten += t.batch.size();
    notStored += t.batch.size();
    t.batch.clear();
    t.batchValues.clear();
    t.state = TableState::Unusable;
    t.whyNotOpen = "<ERROR> " + t.label + " not written : the connection to the server was lost" + kCrLf;
    t.whyToldInFile = true;  // this file's log has the line below
  }
  counts_.refused += notStored;
  counts_.added -= std::min(counts_.added, notStored);
  log += "<ERROR> Connection lost, " + std::to_string(notStored + rowsNotAdded) +
         " record(s) not committed were not stored : " + why + kCrLf;
  return true;
}

SqlLink& TableWriterSession::Impl::sqlLinkOf(const Table& t) {
  // Nothing can connect: the reason stands for the connection.
  auto unconnectable = [&](const std::string& key, const std::string& why) -> SqlLink& {
    auto& link = links_[key];
    if (!link) {
      link = std::make_unique<SqlLink>();
      link->connectError = "Unable connect to server - Error:(0)" + why + kCrLf;
    }
    return *link;
  };
  if (const std::string refused = tableDriverRefusal(*t.schema, t.number); !refused.empty())
    return unconnectable("\x01driver:" + t.label, refused);
  std::string passwordError;
  const std::optional<std::string> password = tablePassword(*t.schema, passwordError);
  if (!password) return unconnectable("\x01password:" + t.label, passwordError);
  const std::string connectionString = tableConnectionString(t.choice.connection, *t.schema, *password);
  auto& link = links_[connectionString];
  if (link) return *link;
  link = std::make_unique<SqlLink>();
  link->password = *password;
  if (TableSessionObserver* observer = sessionObserver()) observer->sqlConnected();
  link->handle = sqlConnect(connectionString);
  if (link->handle == 0) {
    link->connectError = "Unable connect to server ";
    const int number = sqlLastErrorNumber();
    const std::string text = scrubPasswords(sqlLastErrorText(), *password);
    if (number != 0 || !text.empty()) link->connectError += "- Error:(" + std::to_string(number) + ")" + text;
    link->connectError += kCrLf;
    return *link;
  }
  link->conn = sqlConnection(link->handle);
  // A wait for an SQLite file that another program holds is said in the log
  // and on the meter, with the time it may last.
  link->conn->setBusyReporter([this](const std::string& file, int seconds) {
    const std::string line =
        "** Database in use by another program, waiting up to " + std::to_string(seconds) + " seconds : " + file;
    busyNotes_ += line + kCrLf;
    setProgressStatus(line.substr(3));
  });
  return *link;
}

void TableWriterSession::Impl::openSql(Table& t, std::string& log) {
  t.link = &sqlLinkOf(t);
  if (!t.link->conn) return;
  settleLink(*t.link, log);  // another table's batch may be in flight on it
  if (t.link->lost) {
    t.whyNotOpen = "<ERROR> " + t.label + " not written : the connection to the server was lost" + kCrLf;
    tellWhyNotOpen(t, log);
    t.state = TableState::Unusable;
    return;
  }
  SqlConnection& conn = *t.link->conn;
  // An SQLite file another program holds: waited for (and said) once here;
  // past the wait the table takes nothing, told once, instead of every
  // record waiting again.
  if (!conn.waitUntilReadable()) {
    t.whyNotOpen = "<ERROR> " + t.label + " not written : " + conn.lastError().text + kCrLf;
    takeBusyNotes(log);
    tellWhyNotOpen(t, log);
    t.state = TableState::Unusable;
    return;
  }
  if (!holdSqlTableWaiting(conn, t.schema->table, t.label, t.link->password, log, t.whyNotOpen)) {
    recoverTransaction(*t.link);  // a refused statement may have spoilt the open transaction
    tellWhyNotOpen(t, log);
    t.state = TableState::Unusable;
    return;
  }
  // The table's declared column widths, its row count and, for LOOKUP, the
  // key lookup: once per run.
  readSqlTableShape(t, conn);
  if (t.choice.addRule == TableOptions::AddRule::Lookup && !readStoredKeys(t, conn, log)) return;
  t.state = TableState::Open;
  if (TableSessionObserver* observer = sessionObserver()) observer->sqlTableOpened();
}

void TableWriterSession::Impl::readSqlTableShape(Table& t, SqlConnection& conn) {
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
}

// The keys are kept current with the keys this run adds: INDEX1's
// temporary index, and for INDEX0 the same set in place of a query per
// record (a key column without an index in the database would make every
// look-up read the whole table).
bool TableWriterSession::Impl::readStoredKeys(Table& t, SqlConnection& conn, std::string& log) {
  std::unique_ptr<SqlQueryArea> all = conn.openTable(t.schema->table);
  const int keyField = all ? all->fieldNumber(t.keyColumn) : 0;
  if (!all) recoverTransaction(*t.link);
  if (!all || keyField <= 0) {
    t.whyNotOpen = "<ERROR> " + t.label + " Unable to Look Up Keys : " +
                   scrubPasswords(all ? "no column " + t.keyColumn : conn.lastError().text, t.link->password) + kCrLf;
    tellWhyNotOpen(t, log);
    t.state = TableState::Unusable;
    return false;
  }
  // Room for the keys a large file adds, so the set is not rebuilt as it grows.
  t.storedKeys.reserve(static_cast<std::size_t>(all->recordCount()) + kKeysExpectedPerRun);
  for (all->goTop(); !all->eof(); all->skip()) t.storedKeys.insert(rightTrimmedView(all->get(keyField)));
  t.index1 = t.choice.indexKind == TableOptions::IndexKind::Index1;
  return true;
}

int TableWriterSession::Impl::sqlWidth(const Table& t, const std::string& column, int fieldWidth) const {
  auto declared = t.widths.find(upperName(column));
  if (declared != t.widths.end() && declared->second > 0 && declared->second <= kLargestDeclaredWidth)
    return declared->second;
  return fieldWidth > 0 ? fieldWidth : kDefaultSqlWidth;
}

bool TableWriterSession::Impl::commitLink(SqlLink& link, std::string& log) {
  if (!link.conn) return true;
  bool ok = settleLink(link, log);
  for (Table& t : tables_)
    if (t.link == &link && !runBatch(t, log, false)) ok = false;
  if (link.lost) {
    link.lastCommit = std::chrono::steady_clock::now();
    return false;
  }
  if (link.conn->inTransaction() && !link.conn->commit() && !loseConnectionIfGone(link, link.conn->lastError(), 0, log)) {
    log += "<ERROR> Commit failed, " + std::to_string(link.pending.size()) + " record(s) not written : " +
           scrubPasswords(link.conn->lastError().text, link.password) + kCrLf;
    for (const auto& row : link.pending) {
      ++tables_[row.table].notWritten;
      dropAddedLine(row.addedLine);
    }
    counts_.refused += link.pending.size();
    counts_.added -= std::min(counts_.added, link.pending.size());
    ok = false;
  }
  if (link.lost) ok = false;
  link.pending.clear();
  link.pendingValues.clear();
  link.lastCommit = std::chrono::steady_clock::now();
  return ok;
}

// PERF NOTES: a commit waits for the disk (an SQLite file syncs its journal
// and its pages, some tens of milliseconds), so a commit is due after
// kCommitEvery rows only once kCommitInterval has passed since the last one,
// and always after kCommitEveryMost rows: a fast run pays a few waits
// instead of one per few thousand records, and the rows kept for a replay
// stay bounded.
bool TableWriterSession::Impl::commitDue(const SqlLink& link) const {
  const std::size_t rows = link.pending.size();
  if (rows < TableWriterSession::kCommitEvery) return false;
  if (rows >= TableWriterSession::kCommitEveryMost) return true;
  return std::chrono::steady_clock::now() - link.lastCommit >= TableWriterSession::kCommitInterval;
}

// The table's INSERT for these columns, prepared once (again when the
// columns change); with it, for an SQLite file and for engines reached over
// ODBC that take several rows in one INSERT, the statement for a whole batch.
bool TableWriterSession::Impl::prepareInsert(Table& t, const std::vector<std::string>& names, std::string& reason) {
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  if (names.empty()) {
    reason = "No column of table " + t.schema->table + " names a field of the map";
    return false;
  }
  // The row's names are compared once per column plan, not per row.
  const bool sameNames = &names == &t.rowNames ? t.rowNamesAsInsert : t.insertNames == names;
  if (t.insert && sameNames) return true;
  // Rows waiting for their commit may still name the old statement (they
  // are written again with it when a transaction must be replayed).
  if (t.insert) t.retiredInserts.push_back(std::move(t.insert));
  t.batchInsert.reset();
  t.batchRows = 0;
  t.insertNames = names;
  t.rowNamesAsInsert = &names == &t.rowNames;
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
  const std::string into = table ? "INSERT INTO " + *table + " (" + sql + ")" : std::string();
  const std::string head = into + " VALUES ";
  if (table) t.insert = conn.prepare(head + "(" + markers + ")");
  if (!t.insert) {
    rowError_ = conn.lastError();
    reason = scrubPasswords(conn.lastError().text, link.password);
    return false;
  }
  t.batchByColumns = false;
  bool queryFailed = false;
  const bool byColumns = !conn.runsDirect() && takesColumnArrays(conn.dbmsName()) &&
                         columnsHoldText(conn, t.schema->table, names, queryFailed);
  if (queryFailed) recoverTransaction(link);  // a refused query may have spoilt the open transaction
  if (byColumns) {
    // One text array per column, the rows unnested by the server: far less
    // work for it than parsing and planning thousands of markers.
    // Each array unnested in the select list: the columns are taken in
    // step, which costs the server less than one unnest of all of them.
    std::string arrays;
    for (std::size_t i = 0; i < names.size(); ++i) arrays += i ? ",unnest(?::text[])" : "unnest(?::text[])";
    t.batchInsert = conn.prepare(into + " SELECT " + arrays);
    if (t.batchInsert) {
      t.batchRows = kColumnArrayRowsMost;
      t.batchByColumns = true;
      return true;
    }
  }
  if (conn.runsDirect() || takesRowsInOneInsert(conn.dbmsName())) {
    const std::size_t rows = conn.runsDirect() ? std::min(kDirectBatchRowsMost, kDirectBatchValuesMost / names.size())
                                               : std::min(kBatchRowsMost, kBatchValuesMost / names.size());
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
// logged with its key and the driver's reason. With mayOverlap, a batch of
// column arrays is stored by the server while the next rows are gathered
// (settleLink waits for it before the connection is used again).
bool TableWriterSession::Impl::runBatch(Table& t, std::string& log, bool mayOverlap) {
  if (t.batch.empty()) return true;
  bool ok = settleLink(*t.link, log);
  if (t.batch.empty()) return ok;  // a lost connection took the gathered rows
  if (t.link->lost) return false;
  // Taken out first: a lost connection clears every batch of its tables.
  std::vector<Table::BatchRow> rows = std::move(t.batch);
  t.batch.clear();
  ValueRows stored = std::move(t.batchValues);
  t.batchValues.clear();
  SqlConnection& conn = *t.link->conn;
  if (!conn.inTransaction()) conn.begin();
  if (mayOverlap && t.batchByColumns && t.batchInsert && rows.size() > 1) {
    auto flight = std::make_unique<Table::InFlight>();
    flight->rows = std::move(rows);
    flight->stored = std::move(stored);
    batchStatementValues(t, flight->rows, flight->stored, flight->arrays, flight->values);
    try {
      flight->done = std::async(std::launch::async, [statement = t.batchInsert.get(), values = &flight->values] {
        return statement->runViews(*values);
      });
      t.inFlight = std::move(flight);
      return ok;
    } catch (const std::system_error&) {
      // No thread to be had: the batch runs here.
      rows = std::move(flight->rows);
      stored = std::move(flight->stored);
    }
  }
  if (!runBatchRows(t, rows, stored, log)) ok = false;
  // The store's room is used again by the next batch.
  stored.clear();
  if (t.batchValues.empty()) t.batchValues = std::move(stored);
  return ok;
}

// Waits for the batch the server is storing for a table of this connection,
// if any, and settles its rows as runBatchRows does.
bool TableWriterSession::Impl::settleLink(SqlLink& link, std::string& log) {
  bool ok = true;
  for (Table& t : tables_) {
    if (t.link != &link || !t.inFlight) continue;
    std::unique_ptr<Table::InFlight> flight = std::move(t.inFlight);
    const bool ran = flight->done.get();
    if (!afterBatchStatement(t, flight->rows, flight->stored, ran, log)) ok = false;
  }
  return ok;
}

// The bound values of a batch statement: one text array per column
// (arrays), or every value of every row.
void TableWriterSession::Impl::batchStatementValues(const Table& t, const std::vector<Table::BatchRow>& rows,
                                                    const ValueRows& stored, std::vector<std::string>& arrays,
                                                    std::vector<std::string_view>& values) const {
  const std::size_t columns = t.insertNames.size();
  values.clear();
  if (!t.batchByColumns) {
    values.reserve(rows.size() * columns);
    for (const auto& r : rows)
      for (std::size_t c = 0; c < columns; ++c) values.push_back(stored[r.firstValue + c]);
    return;
  }
  arrays.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    std::string& array = arrays[c];
    array.assign(1, '{');
    for (std::size_t n = 0; n < rows.size(); ++n) {
      if (n) array += ',';
      appendTextArrayElement(array, stored[rows[n].firstValue + c]);
    }
    array += '}';
  }
  for (const std::string& array : arrays) values.push_back(array);
}

bool TableWriterSession::Impl::runBatchRows(Table& t, const std::vector<Table::BatchRow>& rows,
                                            const ValueRows& stored, std::string& log) {
  // Column arrays take any number of rows; a multi-row INSERT its own.
  if (t.batchInsert && (t.batchByColumns ? rows.size() > 1 : rows.size() == t.batchRows)) {
    std::vector<std::string_view> values;
    batchStatementValues(t, rows, stored, t.columnArrays, values);
    return afterBatchStatement(t, rows, stored, t.batchInsert->runViews(values), log);
  }
  return runRowByRow(t, rows, stored, log);
}

// After a batch statement ran: its rows wait for the commit, or (refused)
// they are written again one by one.
bool TableWriterSession::Impl::afterBatchStatement(Table& t, const std::vector<Table::BatchRow>& rows,
                                                   const ValueRows& stored, bool ran, std::string& log) {
  SqlLink& link = *t.link;
  if (ran) {
    if (link.conn->inTransaction()) {
      // Kept for a replay in one copy (each row's key goes along unused).
      const std::size_t base = link.pendingValues.add(stored);
      const auto tableIndex = static_cast<std::size_t>(t.number - 1);
      for (const auto& r : rows) link.pending.push_back({t.insert.get(), base + r.firstValue, tableIndex, r.addedLine});
    }
    return true;
  }
  if (loseConnectionIfGone(link, t.batchInsert->lastError(), rows.size(), log)) {
    for (const auto& r : rows) dropAddedLine(r.addedLine);
    t.notWritten += rows.size();
    return false;
  }
  recoverTransaction(link);
  return runRowByRow(t, rows, stored, log);
}

bool TableWriterSession::Impl::runRowByRow(Table& t, const std::vector<Table::BatchRow>& rows,
                                           const ValueRows& stored, std::string& log) {
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  const auto tableIndex = static_cast<std::size_t>(t.number - 1);
  const std::size_t columns = t.insertNames.size();
  std::vector<std::string_view>& row = t.rowViews;
  bool ok = true;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const auto& r = rows[n];
    if (!conn.inTransaction()) conn.begin();
    stored.views(r.firstValue, columns, row);
    if (t.insert->runViews(row)) {
      if (conn.inTransaction()) keepPending(link, t.insert.get(), row, tableIndex, r.addedLine);
      continue;
    }
    if (loseConnectionIfGone(link, t.insert->lastError(), rows.size() - n, log)) {
      for (std::size_t k = n; k < rows.size(); ++k) dropAddedLine(rows[k].addedLine);
      t.notWritten += rows.size() - n;
      return false;
    }
    const std::string why = scrubPasswords(t.insert->lastError().text, link.password);
    noteRefusal(t, stored[r.firstValue + columns], why);
    std::string refusal = "Error Unable to Add Record Key=";
    refusal.append(stored[r.firstValue + columns]).append(kCrLf);
    refusal += "** " + why + kCrLf;
    refuseAddedLine(r.addedLine, refusal, log);
    // The rows told after it stand one place higher than they were told.
    for (std::size_t k = n + 1; k < rows.size(); ++k) renumberAddedLine(rows[k].addedLine);
    for (const Table::BatchRow& later : t.batch) renumberAddedLine(later.addedLine);
    if (t.rowCount > 0) --t.rowCount;
    recoverTransaction(link);
    ++t.notWritten;
    ++counts_.refused;
    counts_.added -= std::min<std::size_t>(counts_.added, 1);
    if (t.choice.addRule == TableOptions::AddRule::Lookup)
      t.storedKeys.erase(rightTrimmedView(stored[r.firstValue + columns + 1]));
    ok = false;
  }
  return ok;
}

// The row inserted on its own; awaitsCommit tells that it waits in the
// open transaction (the caller notes its line with the link's pending rows).
bool TableWriterSession::Impl::insertSqlRow(Table& t, const std::vector<std::string>& names, std::string& reason,
                                            bool& awaitsCommit) {
  SqlLink& link = *t.link;
  SqlConnection& conn = *link.conn;
  awaitsCommit = false;
  if (!prepareInsert(t, names, reason)) return false;
  if (!conn.inTransaction() && !conn.begin())
    reason = scrubPasswords(conn.lastError().text, link.password);  // rows are then committed one by one
  if (t.insert->runViews(t.rowValues)) {
    if (conn.inTransaction()) {
      keepPending(link, t.insert.get(), t.rowValues, static_cast<std::size_t>(t.number - 1), kNoAddedLine);
      awaitsCommit = true;
    }
    return true;
  }
  rowError_ = t.insert->lastError();
  reason = scrubPasswords(rowError_.text, link.password);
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
  ValueRows values = std::move(link.pendingValues);
  link.pendingValues.clear();
  std::vector<std::string_view> row;
  for (const auto& p : again) {
    values.views(p.firstValue, p.insert->parameterCount(), row);
    if (p.insert->runViews(row)) {
      keepPending(link, p.insert, row, p.table, p.addedLine);
    } else {
      dropAddedLine(p.addedLine);
      ++tables_[p.table].notWritten;
      ++counts_.refused;
      counts_.added -= std::min<std::size_t>(counts_.added, 1);
    }
  }
}

// The row: named columns in schema order (a name given twice counts once),
// worked out again only when the field table changes.
void TableWriterSession::Impl::planSqlRow(Table& t, const ParserFieldTable& table) {
  if (t.plan && t.plan->fits(table)) return;
  t.plan.emplace(table, t.columns);
  t.rowColumns.clear();
  t.rowNames.clear();
  for (std::size_t k = 0; k < t.columns.size(); ++k) {
    if (!t.plan->found(k)) continue;
    if (std::find(t.rowNames.begin(), t.rowNames.end(), t.columns[k]) != t.rowNames.end()) continue;
    t.rowColumns.push_back({k, -1, 0, upperName(t.columns[k]) == upperName(t.keyColumn)});
    t.rowNames.push_back(t.columns[k]);
  }
  t.rowNamesAsInsert = t.rowNames == t.insertNames;
}

// The row's values, each cut to the width its column was built with (an
// ALERT line per cut value); keyAlerted tells that the key was cut.
void TableWriterSession::Impl::sqlRowValues(Table& t, const ParserFieldTable& table, int lineNumber, bool& keyAlerted,
                                           std::string& log) {
  const auto& sources = t.plan->sources(table, lineNumber);
  std::vector<std::string_view>& values = t.rowValues;
  values.clear();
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
    std::string_view value = row ? std::string_view(field.value) : std::string_view("");
    if (value.size() > c.width) {
      log += truncationAlert(std::string(field.fieldName()), c.width, value.size());
      value = value.substr(0, c.width);
      if (c.isKey)
        keyAlerted = true;
      else
        ++counts_.cutValues;
    }
    values.push_back(value);
  }
}

bool TableWriterSession::Impl::keyAwaitsItsRow(const Table& t, std::string_view key) const {
  const std::size_t keyAt = t.insertNames.size() + 1;  // after the row's values and its key
  for (const Table::BatchRow& r : t.batch)
    if (rightTrimmedView(t.batchValues[r.firstValue + keyAt]) == key) return true;
  if (t.inFlight)
    for (const Table::BatchRow& r : t.inFlight->rows)
      if (rightTrimmedView(t.inFlight->stored[r.firstValue + keyAt]) == key) return true;
  return false;
}

// LOOKUP: whether the key is new to the table (a record's later service
// lines follow its first line's decision).
bool TableWriterSession::Impl::sqlKeyIsNew(Table& t, const std::string& key, const std::string& stored,
                                           int lineNumber, std::string& log) {
  if (t.choice.addRule != TableOptions::AddRule::Lookup) return true;
  bool add = true;
  const std::size_t tableIndex = static_cast<std::size_t>(t.number - 1);
  if (auto remembered = rememberedDecision(key, lineNumber, tableIndex)) {
    add = *remembered;
  } else {
    add = !t.storedKeys.contains(rightTrimmedView(stored));
    if (!add && keyAwaitsItsRow(t, rightTrimmedView(stored))) {
      // The row of that key may still be refused: its batch runs first, so
      // that a refused key does not turn this record away.
      settleLink(*t.link, log);
      runBatch(t, log, false);
      add = !t.storedKeys.contains(rightTrimmedView(stored));
    }
    log.append(t.index1 ? "xindex(1)" : "xindex(0)").append(" Select Field=").append(t.keyColumn);
    log.append("  Data=").append(key).append(kCrLf);
  }
  rememberDecision(key, lineNumber, tableIndex, add);
  if (!add) ++counts_.existing;
  return add;
}

// The row added: gathered into the table's batch, or inserted on its own;
// a commit when one is due (commitDue).
TableWriterSession::Impl::SqlOutcome TableWriterSession::Impl::addSqlRow(Table& t, const std::string& key,
                                                                        const std::string& stored, std::string& log) {
  SqlOutcome outcome = SqlOutcome::Written;
  const std::vector<std::string>& names = t.rowNames;
  std::string reason;
  // Gathered rows go first when the columns of this one differ from theirs.
  if (!t.rowNamesAsInsert || !t.insert || t.batchRows <= 1) {
    // The statements may change, or the row goes on its own: nothing may
    // be in flight on the connection.
    if (!settleLink(*t.link, log)) outcome = SqlOutcome::Failed;
    if (!t.rowNamesAsInsert && !t.batch.empty() && !runBatch(t, log, false)) outcome = SqlOutcome::Failed;
  }
  rowError_.clear();
  const bool prepared = prepareInsert(t, names, reason);
  auto noteAdded = [&] {
    ++t.rowCount;
    ++counts_.added;
    if (t.choice.addRule == TableOptions::AddRule::Lookup) t.storedKeys.insert(rightTrimmedView(stored));
    const std::size_t from = log.size();
    log.append("Added Record Key=").append(key).append(" Record Number ");
    log.append(std::to_string(t.rowCount)).append(kCrLf);
    return noteAddedLine(log, from);
  };
  bool awaitsCommit = false;
  if (prepared && t.batchRows > 1) {
    const std::size_t line = noteAdded();
    const std::size_t first = t.batchValues.add(t.rowValues);
    t.batchValues.add(key);
    t.batchValues.add(stored);
    t.batch.push_back({first, line});
    if (t.batch.size() >= t.batchRows && !runBatch(t, log, true)) outcome = SqlOutcome::Failed;
  } else if (prepared && insertSqlRow(t, names, reason, awaitsCommit)) {
    const std::size_t line = noteAdded();
    if (awaitsCommit) t.link->pending.back().addedLine = line;
  } else {
    if (t.link->conn && loseConnectionIfGone(*t.link, rowError_, 0, log, 1)) {
      ++t.notWritten;
      ++counts_.refused;
      return SqlOutcome::Failed;
    }
    noteRefusal(t, key, reason);
    log += "Error Unable to Add Record Key=" + key + kCrLf;
    log += "** " + reason + kCrLf;
    ++t.notWritten;
    ++counts_.refused;
    return SqlOutcome::Failed;
  }
  // Every connection commits with the one that is due: then no row waits
  // and the lines held back for them are written.
  if (commitDue(*t.link) && !commitAllLinks(log)) outcome = SqlOutcome::Failed;
  return outcome;
}

TableWriterSession::Impl::SqlOutcome TableWriterSession::Impl::writeSql(Table& t, ParserFieldTable& table,
                                                                       int lineNumber, const std::string& key,
                                                                       std::string& log) {
  // A table whose connection was lost takes no more rows: the loss was told
  // once, with its count (loseConnectionIfGone); each later row is counted,
  // not tried and told one by one.
  if (t.link && t.link->lost) {
    ++t.notWritten;
    ++counts_.refused;
    return SqlOutcome::Failed;
  }
  log.append(t.label).append(kCrLf);
  if (t.state == TableState::NotOpened) openSql(t, log);
  planSqlRow(t, table);
  bool keyAlerted = false;
  if (t.state == TableState::Open) sqlRowValues(t, table, lineNumber, keyAlerted, log);

  log.append("Connection :").append(rightAligned(t.link ? t.link->handle : 0, 10)).append(kCrLf);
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
  const std::size_t cutBefore = counts_.cutKeys;
  const std::string stored = storedKey(t, key, lineNumber, keyAlerted, log);
  const bool keyCut = counts_.cutKeys != cutBefore;
  if (!sqlKeyIsNew(t, key, stored, lineNumber, log)) return keyCut ? SqlOutcome::Failed : SqlOutcome::Written;
  const SqlOutcome added = addSqlRow(t, key, stored, log);
  return keyCut ? SqlOutcome::Failed : added;
}

}  // namespace qv
