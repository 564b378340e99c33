// The table writer session: records (or their service lines) into every
// table of the run's schema that takes their transaction set, flushes at the
// end of each file, and the losses counted and logged.
#include "parse/tables/table_session.h"

#include "parse/logs/engine_log.h"
#include "parse/tables/table_session_parts.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

TableSessionObserver*& observerSlot() {
  static TableSessionObserver* observer = nullptr;
  return observer;
}

}  // namespace

void setTableSessionObserver(TableSessionObserver* observer) { observerSlot() = observer; }
TableSessionObserver* table_session_detail::sessionObserver() { return observerSlot(); }

std::string TableWriterSession::Impl::storedKey(Table& t, const std::string& key, int lineNumber, bool alertLogged,
                                               std::string& log) {
  if (t.keyWidth == 0 || key.size() <= t.keyWidth) return key;
  if (lineNumber <= 1) {
    if (!alertLogged) log += truncationAlert(t.keyColumn, t.keyWidth, key.size());
    ++counts_.cutKeys;
  }
  return key.substr(0, t.keyWidth);
}

RecordWriterResult TableWriterSession::Impl::store(ParserFieldTable& table, int lineNumber, int lineCount,
                                                  const std::optional<RecordTransactionType>& transaction) {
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
  takeBusyNotes(log);
  endOfCall(table, lineNumber, lineCount);
  return result;
}

bool TableWriterSession::Impl::flush(std::string& log) {
  bool ok = true;
  const std::size_t logStart = log.size();
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    if (!commitLink(*link, log)) ok = false;
  }
  for (auto& [path, file] : dbfFiles_) {
    (void)path;
    if (!file->table || file->flushFailed) continue;
    if (!file->table->flush()) {
      countRecordsNotStored(*file, log);
      ok = false;
    }
  }
  // Said before what the flush logged: the wait came first.
  if (!busyNotes_.empty()) {
    log.insert(logStart, busyNotes_);
    busyNotes_.clear();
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
  if (counts_.cutValues > cutValuesLogged_)
    log += "<ERROR> " + std::to_string(counts_.cutValues - cutValuesLogged_) +
           " value(s) longer than their column were cut (see the ALERT lines)" + kCrLf;
  cutValuesLogged_ = counts_.cutValues;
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

RecordWriterResult TableWriterSession::store(ParserFieldTable& table, int lineNumber, int lineCount,
                                             const std::optional<RecordTransactionType>& transaction) {
  return impl_->store(table, lineNumber, lineCount, transaction);
}

bool TableWriterSession::flush(std::string& log) { return finished_ || impl_->flush(log); }

void TableWriterSession::beginFile() { impl_->beginFile(); }

void TableWriterSession::logLosses(std::string& log) { impl_->logLosses(log); }

std::size_t TableWriterSession::tablesLosingRecords() const { return impl_->tablesLosingRecords(); }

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
  tablesLosingRecordsBefore_ += session_->tablesLosingRecords();
  session_.reset();
  if (!ok) ok_ = false;
  return ok;
}

bool RunTableSessions::finish(std::string& log) {
  finishOpenSession(log);
  return ok_;
}

std::size_t RunTableSessions::tablesLosingRecords() const {
  return tablesLosingRecordsBefore_ + (session_ ? session_->tablesLosingRecords() : 0);
}

}  // namespace qv
