// The table writer session: records (or their service lines) into every
// table of the run's schema that takes their transaction set, flushes at the
// end of each file, and the losses counted and logged.
#include "parse/tables/table_session.h"

#include <algorithm>

#include "parse/logs/engine_log.h"
#include "parse/tables/table_session_parts.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The installed observer lives in this function-local static, null until setTableSessionObserver
// stores one; both the setter and sessionObserver read and write through this slot.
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

// The result starts ok and becomes false when any table that takes the record fails; writing still
// goes on to the other tables.
RecordWriterResult TableWriterSession::Impl::store(ParserFieldTable& table, int lineNumber, int lineCount,
                                                  const std::optional<RecordTransactionType>& transaction) {
  RecordWriterResult result;
  result.ok = true;
  // The record's lines join those held back, if any.
  const std::size_t recordStart = held_.size();
  // log is an alias of held_. Every line this record writes therefore lands in the held text,
  // which is how noteAddedLine recognises a held "Added Record" line (&log == &held_).
  std::string& log = held_;
  if (recordStart == 0) log.reserve(160);
  log.append("- Database Parser : ").append(logDate()).append(" ").append(logClock()).append(kCrLf);
  // The record's key is the value of the field table's first row, or empty when it has no rows.
  const std::string key = table.rows.empty() ? std::string() : table.rows.front().value;
  // With no tables, the error is logged and the record is counted as unopened. The call is still
  // ended and the lines settled, so level-0 values and held text behave as on any other record.
  if (tables_.empty()) {
    log += std::string(kNoTablesText) + kCrLf;
    ++counts_.unopened;
    result.ok = false;
    endOfCall(table, lineNumber, lineCount);
    settleHeldLines(result, recordStart);
    return result;
  }
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    Table& t = tables_[i];
    // A table skips a record whose transaction set it does not take. Such a skip is not counted as
    // a loss.
    if (transaction && !tableTakesTransaction(*t.schema, *transaction)) continue;
    if (isDbfDriver(t.schema->driver)) {
      // A DBF write failure marks the result false but never stops the tables after it, unlike a
      // lost SQL connection.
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
  // Notes told while a statement waited go after the tables' own lines for this record.
  takeBusyNotes(log);
  endOfCall(table, lineNumber, lineCount);
  // Lines held back past their bound: the rows they wait for are committed.
  if (held_.size() >= kHeldLogBytes && holdsUncommittedRows() && !commitAllLinks(log)) result.ok = false;
  settleHeldLines(result, recordStart);
  return result;
}

// Rows count as uncommitted while any link has pending rows, or any table has a gathered batch or
// a batch in flight.
bool TableWriterSession::Impl::holdsUncommittedRows() const {
  for (const auto& [connectionString, link] : links_) {
    (void)connectionString;
    if (!link->pending.empty()) return true;
  }
  for (const Table& t : tables_)
    if (!t.batch.empty() || t.inFlight) return true;
  return false;
}

std::string TableWriterSession::Impl::heldText(std::size_t from, std::size_t to) const {
  // When nothing was dropped, the text is a plain slice. Otherwise, with from=0 and to=100 and a
  // dropped line at offset 40 of length 20 whose instead is "X", the text is held_[0,40) + "X" +
  // held_[60,100).
  if (!anyAddedLineDropped_) return held_.substr(from, to - from);
  std::string text;
  text.reserve(to - from);
  std::size_t at = from;
  // The lines are noted as the held text grows, so in offset order: only
  // those inside [from, to) are looked at.
  auto line = std::lower_bound(addedLines_.begin(), addedLines_.end(), from,
                               [](const AddedLine& l, std::size_t offset) { return l.offset < offset; });
  for (; line != addedLines_.end() && line->offset < to; ++line) {
    if (!line->dropped) continue;
    text.append(held_, at, line->offset - at);
    text += line->instead;
    at = line->offset + line->length;
  }
  text.append(held_, at, to - at);
  return text;
}

std::string TableWriterSession::Impl::releaseHeldLines() {
  // The held text is moved out when no line was dropped and rebuilt otherwise. The clear that
  // follows leaves held_ empty either way, since a moved-from string's contents are unspecified.
  std::string text = anyAddedLineDropped_ ? heldText(0, held_.size()) : std::move(held_);
  held_.clear();
  // Lines held while rows awaited their commit: the next such stretch
  // gets its room at once instead of growing (and copying) step by step.
  if (text.size() >= kHeldRoomAfterCommit) held_.reserve(std::min(text.size(), kHeldLogBytes) + kHeldRoomAfterCommit);
  addedLines_.clear();
  anyAddedLineDropped_ = false;
  return text;
}

// There are three cases. While rows await a commit, log is the record's own text and logToWrite is
// an empty string, so nothing is written now. When nothing was held before this record, log is
// everything released and logToWrite stays unset. Otherwise log is the record's own text and
// logToWrite is all the released lines, this record's included.
void TableWriterSession::Impl::settleHeldLines(RecordWriterResult& result, std::size_t recordStart) {
  if (holdsUncommittedRows()) {
    result.log = heldText(recordStart, held_.size());
    result.logToWrite.emplace();
    return;
  }
  if (recordStart == 0) {
    result.log = releaseHeldLines();
    return;
  }
  result.log = heldText(recordStart, held_.size());
  result.logToWrite = releaseHeldLines();
}

bool TableWriterSession::Impl::commitAllLinks(std::string& log) {
  bool ok = true;
  // Every link is committed even after one fails; the result is false if any failed.
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    if (!commitLink(*link, log)) ok = false;
  }
  return ok;
}

bool TableWriterSession::Impl::flush(std::string& log) {
  // What the flush itself says comes after the records' lines it makes
  // safe, and after any wait it met.
  std::string flushLog;
  bool ok = commitAllLinks(flushLog);
  for (auto& [path, file] : dbfFiles_) {
    (void)path;
    // Files never opened, or whose flush already failed and was logged, are skipped.
    if (!file->table || file->flushFailed) continue;
    if (!file->table->flush()) {
      countRecordsNotStored(*file, flushLog);
      ok = false;
    }
  }
  log += releaseHeldLines();
  log += busyNotes_;
  busyNotes_.clear();
  log += flushLog;
  // The observer is told after the log is complete, whether or not the flush succeeded.
  if (TableSessionObserver* observer = observerSlot()) observer->flushed();
  return ok;
}

// Losses found in one file are told again in the next. Missing tables are looked up again,
// whyToldInFile is reset so tellWhyNotOpen repeats the open error, and each link's connect error
// is logged anew.
void TableWriterSession::Impl::beginFile() {
  refusals_.clear();
  for (Table& t : tables_) {
    if (t.state == TableState::Missing) t.state = TableState::NotOpened;
    t.whyToldInFile = false;
  }
  for (auto& [connectionString, link] : links_) {
    (void)connectionString;
    link->connectErrorLogged = false;
  }
}

// Only what accrued since the last call is reported. For example, notWritten 7 with 4 already
// logged gives "3 record(s) not written".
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
  // The flush's own result is not used here; the verdict comes from the loss counts at the end.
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
    // A handle of 0 means the link never connected, so there is nothing to disconnect.
    if (link->handle != 0) sqlDisconnect(link->handle);
    link->handle = 0;
    link->conn = nullptr;
  }
  logLosses(log);
  return !counts_.lostRecords();
}

// counts_ is declared before impl_, so it already exists when Impl keeps a reference to it. Impl's
// updates land in the session's counts.
TableWriterSession::TableWriterSession(std::vector<SchemaTable> tables, bool mlFlag)
    : impl_(std::make_unique<Impl>(std::move(tables), mlFlag, counts_)) {}

TableWriterSession::~TableWriterSession() {
  // When finish() has already run, the destructor does nothing.
  if (finished_) return;
  std::string ignored;
  finish(ignored);
}

RecordWriterResult TableWriterSession::store(ParserFieldTable& table, int lineNumber, int lineCount,
                                             const std::optional<RecordTransactionType>& transaction) {
  return impl_->store(table, lineNumber, lineCount, transaction);
}

// After finish, holdLog answers false, so callers write their lines themselves. flush then returns
// true without touching the closed tables.
bool TableWriterSession::holdLog(std::string_view text) { return !finished_ && impl_->holdLog(text); }

bool TableWriterSession::flush(std::string& log) { return finished_ || impl_->flush(log); }

void TableWriterSession::beginFile() { impl_->beginFile(); }

const std::vector<std::string>& TableWriterSession::refusals() const { return impl_->refusals(); }

void TableWriterSession::logLosses(std::string& log) { impl_->logLosses(log); }

std::size_t TableWriterSession::tablesLosingRecords() const { return impl_->tablesLosingRecords(); }

bool TableWriterSession::finish(std::string& log) {
  // Repeated calls give the same verdict without closing anything again.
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
  // Any difference in the tables or the ML flag finishes the open session before a new one opens,
  // even when the two share a table.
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
  // since(before) keeps only what finishing itself lost, because each file's end already reported
  // its own losses.
  const bool ok = !session_->counts().since(before).lostRecords();
  // The session's totals are folded into the run's before it is destroyed; counts() and
  // tablesLosingRecords() then rely on these sums alone.
  tablesLosingRecordsBefore_ += session_->tablesLosingRecords();
  countsBefore_ = countsBefore_.plus(session_->counts());
  session_.reset();
  if (!ok) ok_ = false;
  return ok;
}

bool RunTableSessions::finish(std::string& log) {
  finishOpenSession(log);
  return ok_;
}

TableWriteCounts RunTableSessions::counts() const {
  // While a session is open, its live counts are added to those of the sessions already finished.
  return session_ ? countsBefore_.plus(session_->counts()) : countsBefore_;
}

std::size_t RunTableSessions::tablesLosingRecords() const {
  return tablesLosingRecordsBefore_ + (session_ ? session_->tablesLosingRecords() : 0);
}

}  // namespace qv
