// The DBF side of the table writer session: a table opened exclusively
// with its index at its first record (a table another run holds is waited
// for), and each record appended with its columns filled.
#include <chrono>
#include <thread>

#include "base/run_stop.h"
#include "parse/tables/table_session_parts.h"
#include "platform/dbf/table_name.h"

namespace qv {

namespace fs = std::filesystem;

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
    // A stop asked while waiting (SIGTERM) ends the wait: the run stops
    // now, not when the other run lets go or the limit passes.
    if (Clock::now() - start >= limit || runStopRequested()) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// What the table had to say about itself (a cut unfinished end, an index
// rebuilt or made again) goes into the run's log.
void logDbfNotices(DbfTable& dbf, std::string& log) {
  for (const std::string& notice : dbf.takeNotices()) log += "** " + notice + kCrLf;
}

// True when the table holds the key. A seek that failed (an index that
// could not be read nor rebuilt) is not "absent": adding the record then
// could store a claim twice, so the lookup fails instead.
bool dbfHoldsKey(DbfTable& dbf, const std::string& key, const std::string& label, std::string& log, bool& failed) {
  const std::string errorBefore = dbf.lastError();
  const bool found = dbf.seek(key);
  logDbfNotices(dbf, log);
  failed = !found && dbf.lastError() != errorBefore;
  if (failed) log += "<ERROR> " + label + " Lookup failed, record not written : " + dbf.lastError() + kCrLf;
  return found;
}

// Opens the index file beside the table: the kind the options name, else
// whichever index file exists. An index that another run still holds is
// waited for like the table.
void openDbfIndex(DbfTable& dbf, const SchemaTable& schema, TableOptions::IndexKind kindChosen, std::string& log) {
  if (dbf.hasIndex()) return;  // a structural CDX came with the table
  const std::string base = dbfIndexBase(schema);
  // An index the options name that has gone (deleted since Build Tables
  // made it) is made again from the table, with a notice, rather than
  // replaced by a scan of the keys.
  auto tryOpen = [&](IndexKind kind, const char* extension, bool named) {
    const ResolvedUserPath found = resolveUserPathWithInfo(base + extension);
    const fs::path& file = found.path;
    if (!found.exists) {
      const std::string keyField(trimBlanks(schema.keyField));
      if (!named || keyField.empty()) return false;
      if (dbf.openOrRecreateIndex(kind, file, keyField)) return true;
      log += "** Index not opened : " + file.string() + " " + dbf.lastError() + kCrLf;
      return false;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (dbf.openIndex(kind, file)) return true;
      if (dbf.lastErrorKind() != DbfError::Locked || runStopRequested() ||
          std::chrono::steady_clock::now() - start >= std::chrono::seconds(TableWriterSession::kLockWaitSeconds))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    log += "** Index not opened : " + file.string() + " " + dbf.lastError() + kCrLf;
    return false;
  };
  switch (kindChosen) {
    case TableOptions::IndexKind::IndexNtx:
      tryOpen(IndexKind::Ntx, ".ntx", true);
      break;
    case TableOptions::IndexKind::IndexCdx:
      tryOpen(IndexKind::Cdx, ".cdx", true);
      break;
    default:
      if (!tryOpen(IndexKind::Ntx, ".ntx", false)) tryOpen(IndexKind::Cdx, ".cdx", false);
      break;
  }
}

}  // namespace

std::unique_ptr<DbfFile>& TableWriterSession::Impl::dbfFileOf(const fs::path& file, const struct stat& info) {
  const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
  if (const auto known = dbfFileIds_.find(id); known != dbfFileIds_.end()) return dbfFiles_[known->second];
  dbfFileIds_.emplace(id, file);
  return dbfFiles_[file];
}

void TableWriterSession::Impl::openDbf(Table& t, std::string& log) {
  // The name becomes a file name: one with folder parts would reach (and
  // write) a table outside the data folder.
  const std::string nameProblem = dbfTableNameProblem(trimBlanks(t.schema->table));
  if (!nameProblem.empty()) {
    log += "<ERROR> " + t.label + " " + nameProblem + kCrLf;
    t.state = TableState::Missing;
    return;
  }
  const ResolvedUserPath found = resolveUserPathWithInfo(dbfTableFile(*t.schema));
  const fs::path& file = found.path;
  if (!found.isRegularFile()) {
    // Skipping it without a word would lose every record meant for it.
    log += "<ERROR> " + t.label + " Table not found : " + file.string() + " (Build Tables creates it)" + kCrLf;
    t.state = TableState::Missing;
    return;
  }
  std::unique_ptr<DbfFile>& shared = dbfFileOf(file, found.info);
  const bool first = !shared;
  if (first) {
    shared = std::make_unique<DbfFile>();
    shared->label = t.label;
    DbfStatus status;
    if (TableSessionObserver* observer = sessionObserver()) observer->dbfFileOpened(file);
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
      logDbfNotices(*shared->table, log);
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
  t.keyFieldNumber = keyField;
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

bool TableWriterSession::Impl::writeDbf(Table& t, ParserFieldTable& table, int lineNumber, const std::string& key,
                                        std::string& log) {
  if (t.state == TableState::NotOpened) openDbf(t, log);
  if (t.state != TableState::Open) {
    tellWhyNotOpen(t, log);
    countUnwritten(t);
    return false;
  }
  DbfTable& dbf = *t.dbf;
  // The first failed lookup or write ends writing to this table: what
  // follows would land behind a gap. The record is counted as not written.
  auto failTable = [&] {
    t.state = TableState::Unusable;
    ++t.notWritten;
    ++counts_.refused;
    if (dbf.writeFailed()) countRecordsNotStored(*t.file, log);
    return false;
  };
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
      bool lookupFailed = false;
      add = t.file->keysInMemory ? !t.file->keys.contains(rightTrimmedView(stored))
                                 : !dbfHoldsKey(dbf, stored, t.label, log, lookupFailed);
      if (lookupFailed) return failTable();
    }
  }
  rememberDecision(key, lineNumber, tableIndex, add);
  if (!add) {
    ++counts_.existing;
    return ok;
  }
  if (!dbf.appendBlank()) {
    noteRefusal(t, key, dbf.lastError());
    log += t.label + " Error Unable to Add Record Key=" + key + kCrLf;
    log += "** " + dbf.lastError() + kCrLf;
    return failTable();
  }
  log.append(t.label).append(" Added Record Key=").append(key).append(" Record Number ");
  log.append(std::to_string(dbf.recNo())).append(kCrLf);
  t.file->lastAdded = dbf.recNo();
  if (!t.plan || !t.plan->fits(table)) t.plan.emplace(table, t.columns);
  const auto& sources = t.plan->sources(table, lineNumber);
  const int fieldCount = dbf.fieldCount();
  for (std::size_t k = 0; k < sources.size() && static_cast<int>(k) < fieldCount; ++k) {
    if (!sources[k]) continue;
    const std::string& value = table.rows[*sources[k]].value;
    if (value.empty()) continue;
    // A character field keeps what fits; the cut is told and counted (the
    // key's own cut was counted with the key).
    const FieldInfo& field = dbf.field(static_cast<int>(k) + 1);
    if (field.type == 'C' && value.size() > static_cast<std::size_t>(field.width) &&
        static_cast<int>(k) + 1 != t.keyFieldNumber) {
      log += truncationAlert(std::string(table.rows[*sources[k]].fieldName()), static_cast<std::size_t>(field.width), value.size());
      ++counts_.cutValues;
    }
    if (!dbf.put(static_cast<int>(k) + 1, value)) {
      log += "** " + dbf.lastError() + kCrLf;
      return failTable();
    }
  }
  if (t.file->keysInMemory) t.file->keys.insert(rightTrimmedView(stored));
  ++counts_.added;
  return ok;
}

// After a failed write the table holds only the records its header counts
// (the rest was cut), so the records logged as added after those were not
// stored: they are counted as refused and the log says which, so that the
// summary and the exit status count every record missing from the table.
// A failure that lost no record (an index page not written) says that the
// table is whole and its index is made again when it is next opened.
void TableWriterSession::Impl::countRecordsNotStored(DbfFile& file, std::string& log) {
  if (file.flushFailed) return;
  // The table refuses every later write: the next records for it are
  // counted as not written instead of being tried one by one.
  file.flushFailed = true;
  Table* first = nullptr;
  for (Table& t : tables_) {
    if (t.file != &file) continue;
    t.state = TableState::Unusable;
    if (!first) first = &t;
  }
  log += "<ERROR> " + file.label + " Error " + file.table->lastError() + kCrLf;
  const int64_t stored = file.table->recordCount();
  if (file.lastAdded <= stored) {
    log += "** " + file.label + " holds every record added; its index is made again from the table when next opened" +
           kCrLf;
    return;
  }
  const auto lost = static_cast<std::size_t>(file.lastAdded - stored);
  log += "<ERROR> " + file.label + " : " + std::to_string(lost) + " record(s) logged as added were not stored (Record Number " +
         std::to_string(stored + 1) + " to " + std::to_string(file.lastAdded) + ")" + kCrLf;
  file.lastAdded = stored;
  if (first) first->notWritten += lost;
  counts_.refused += lost;
  counts_.added -= std::min(counts_.added, lost);
}

}  // namespace qv
