// Inside the table writer session: the state of each table of a run, the
// shared DBF files and SQL connections, and the session's own class, whose
// work is spread over table_session.cpp (records to tables, flushes,
// losses), dbf_table_writer.cpp (DBF tables) and sql_table_writer.cpp (SQL
// tables). Only those files include this header.
//
// PERF NOTES: everything that does not change from one record to the next
// is done when a table receives its first record and kept until the run
// ends: the table file lookup, the exclusive open with its index, the
// column plan (which field row feeds which column), the SQL connection, the
// prepared INSERT, the keys for LOOKUP, the column widths and the row count. A
// record then costs the seek, the append or INSERT and its log lines; SQL
// work is committed every few thousand records (commitDue) instead of row
// by row.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "parse/records/record_columns.h"
#include "parse/records/record_output.h"
#include "parse/schema/table_options.h"
#include "parse/tables/key_set.h"
#include "parse/tables/table_session.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/odbc/sql_driver.h"

namespace qv::table_session_detail {

inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kNoTablesText = "<ERROR> No tables to write: the database schema is missing or names no tables";
// The width Build Tables gives a column that no map field sizes.
inline constexpr int kDefaultSqlWidth = 10;
// Rows per multi-row INSERT, and the most values one statement binds. The
// servers take up to 65535, but the PostgreSQL ODBC driver drops its
// connection on a statement of 8,000 (7,000 still pass); a few hundred rows
// per statement already keep the round trips to the server rare.
inline constexpr std::size_t kBatchRowsMost = 1000;
inline constexpr std::size_t kBatchValuesMost = 4000;
// Rows per INSERT of column arrays (PostgreSQL).
inline constexpr std::size_t kColumnArrayRowsMost = 1000;
// An SQLite file takes its rows in INSERTs of a few dozen: one statement
// run per row cost more than storing the row. 999 values is the most
// older SQLite libraries bind.
inline constexpr std::size_t kDirectBatchRowsMost = 64;
inline constexpr std::size_t kDirectBatchValuesMost = 999;
// Keys a LOOKUP table's in-memory key set makes room for beyond those stored.
inline constexpr std::size_t kKeysExpectedPerRun = 1u << 18;

// Engines that take several rows in one INSERT ... VALUES (...),(...).
inline bool takesRowsInOneInsert(const std::string& dbmsName) {
  const std::string name = toUpper(dbmsName);
  return name.find("POSTGRES") != std::string::npos || name.find("MYSQL") != std::string::npos ||
         name.find("MARIADB") != std::string::npos;
}
// Widths a driver reports above this are taken as "no width" (text
// columns without a declared size).
inline constexpr int kLargestDeclaredWidth = 65535;

// The key text without the blanks and tabs after it, as a view.
inline std::string_view rightTrimmedView(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}


inline std::string rightTrimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

inline std::string upperName(std::string_view name) { return toUpper(trimBlanks(name)); }

inline std::string truncationAlert(const std::string& name, std::size_t width, std::size_t length) {
  return "** ALERT:(Truncated Data)- Field " + name + kCrLf + "** Field Width=" + std::to_string(width) +
         " Data Width=" + std::to_string(length) + kCrLf;
}

inline void endOfCall(ParserFieldTable& table, int lineNumber, int lineCount) {
  endRecordWrite(table, lineNumber == lineCount);
}

// Rows of values kept in one text (a row may be written again, or waits
// for its batch): no allocation per row or per value.
class ValueRows {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Appends the values; the index of the first one.
  std::size_t add(const std::vector<std::string_view>& values) {
    const std::size_t first = ends_.size();
    for (std::string_view v : values) add(v);
    return first;
  }
  std::size_t add(std::string_view value) {
    text_.append(value);
    ends_.push_back(text_.size());
    return ends_.size() - 1;
  }
  // Appends every value of another store; the index of the first one.
  std::size_t add(const ValueRows& other) {
    const std::size_t first = ends_.size();
    const std::size_t shift = text_.size();
    text_.append(other.text_);
    for (std::size_t end : other.ends_) ends_.push_back(end + shift);
    return first;
  }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i ? ends_[i - 1] : 0;
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  // Values first .. first + count - 1, as views into this store.
  void views(std::size_t first, std::size_t count, std::vector<std::string_view>& out) const {
    out.clear();
    for (std::size_t i = first; i < first + count; ++i) out.push_back((*this)[i]);
  }
  void clear() {
    text_.clear();
    ends_.clear();
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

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
    SqlStatement* insert;   // it takes the row's values: insert->parameterCount() of them
    std::size_t firstValue;  // in pendingValues
    std::size_t table;
    std::size_t addedLine;  // its "Added Record" line among the session's held lines
  };
  std::vector<PendingRow> pending;
  ValueRows pendingValues;
  // When the last commit ended: commits are paced by time as well as by
  // rows, since each one waits for the disk.
  std::chrono::steady_clock::time_point lastCommit = std::chrono::steady_clock::now();
  // The server went away (reported once): the rows it had not committed
  // are counted as not written and nothing more is tried on it.
  bool lost = false;
};

// A DBF file of the run, opened once even when several tables of the schema
// name it (one claims table for 837I and 837P blocks): a second exclusive
// open by this same run would wait for itself.
struct DbfFile {
  std::unique_ptr<DbfTable> table;
  std::string label;          // of the first table that opened it
  bool flushFailed = false;   // logged once; its tables take no more records
  bool keysInMemory = false;  // LOOKUP without an index: the stored keys, read once
  KeySet keys;
  int64_t lastAdded = 0;      // the highest record number logged as added
};

// The observer a test installed, or null.
TableSessionObserver* sessionObserver();

}  // namespace qv::table_session_detail

namespace qv {

using namespace table_session_detail;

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
  int keyFieldNumber = 0;    // DBF: the key's field (its cut is counted as a cut key)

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
  bool rowNamesAsInsert = false;  // rowNames equal insertNames
  // The values of the row being written (views of the record's fields),
  // and those of a row read back from a store.
  std::vector<std::string_view> rowValues;
  std::vector<std::string_view> rowViews;
  // Rows gathered for one multi-row INSERT, on engines reached over the
  // network (one round trip per row made a run wait on the server for
  // every record) and on an SQLite file. Each row's "Added Record" line is written when it is
  // gathered, but held back with the session's lines until the row is
  // committed; a row the batch cannot store loses that line and is logged
  // with its error when the batch runs.
  struct BatchRow {
    std::size_t firstValue;  // in batchValues: the row's values, then its key and its stored key
    std::size_t addedLine;
  };
  std::vector<BatchRow> batch;
  ValueRows batchValues;
  std::size_t batchRows = 0;  // rows per batch statement; 0 or 1: no batches
  std::unique_ptr<SqlStatement> batchInsert;
  // The batch statement takes one text array per column (any number of
  // rows), built in columnArrays.
  bool batchByColumns = false;
  std::vector<std::string> columnArrays;
  // A batch of column arrays the server stores on another thread while the
  // next rows are gathered: its rows count as waiting for their commit.
  struct InFlight {
    std::vector<BatchRow> rows;
    ValueRows stored;
    std::vector<std::string> arrays;
    std::vector<std::string_view> values;  // views of arrays
    std::future<bool> done;
  };
  std::unique_ptr<InFlight> inFlight;
  std::vector<std::unique_ptr<SqlStatement>> retiredInserts;
  long long rowCount = 0;
  bool index1 = false;  // LOOKUP through INDEX1 (else INDEX0): only the log line differs
  KeySet storedKeys;  // the table's keys, read once (LOOKUP)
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

  RecordWriterResult store(ParserFieldTable& table, int lineNumber, int lineCount, const std::optional<RecordTransactionType>& transaction);
  bool flush(std::string& log);
  void beginFile();
  const std::vector<std::string>& refusals() const { return refusals_; }
  void logLosses(std::string& log);
  std::size_t tablesLosingRecords() const {
    std::size_t n = 0;
    for (const Table& t : tables_) n += t.notWritten > 0;
    return n;
  }
  bool finish(std::string& log);
  // Lines written by others while the session holds back its lines: kept
  // with them, in order. False when nothing is held (write them now).
  bool holdLog(std::string_view text) {
    if (held_.empty()) return false;
    held_.append(text);
    return true;
  }

 private:
  enum class SqlOutcome { Written, Failed, NoConnection };

  // The lines of the records whose SQL rows are not yet committed are held
  // back (held_), so that a row lost with its transaction never shows an
  // "Added Record" line: each such line is noted (addedLines_) and left
  // out when its row is not stored. Everything held is written once no row
  // waits for a commit; commits are due every few thousand rows, or when
  // the held lines grow past kHeldLogBytes, so the lines held stay bounded.
  struct AddedLine {
    std::size_t offset;
    std::size_t length;
    bool dropped = false;
    std::string instead;  // the lines that stand in its place (a refused row's error)
  };
  static constexpr std::size_t kHeldLogBytes = std::size_t{4} << 20;
  static constexpr std::size_t kHeldRoomAfterCommit = std::size_t{64} << 10;
  bool holdsUncommittedRows() const;
  // Notes the "Added Record" line just appended to log from `from` on
  // (kNoAddedLine when log is not the held lines).
  static constexpr std::size_t kNoAddedLine = static_cast<std::size_t>(-1);
  std::size_t noteAddedLine(const std::string& log, std::size_t from) {
    if (&log != &held_) return kNoAddedLine;
    addedLines_.push_back({from, held_.size() - from, false, {}});
    return addedLines_.size() - 1;
  }
  void dropAddedLine(std::size_t line) {
    if (line >= addedLines_.size()) return;
    addedLines_[line].dropped = true;
    addedLines_[line].instead.clear();  // a renumbered line goes too
    anyAddedLineDropped_ = true;
  }
  // The error lines of a row refused when its batch ran: in place of its
  // "Added Record" line while that is held (as a row refused on its own
  // is logged), else appended to log.
  // A refused row, kept for the run's failure text (the first few of a
  // file): its table, key and the database's reason.
  void noteRefusal(const Table& t, std::string_view key, std::string_view reason) {
    if (refusals_.size() >= kRefusalsKept) return;
    // One line, and short: the whole reason is in the log.
    std::string why(reason.substr(0, 160));
    for (char& c : why)
      if (c == '\r' || c == '\n') c = ' ';
    refusals_.push_back(t.label + " Key=" + std::string(key) + " : " + why);
  }
  static constexpr std::size_t kRefusalsKept = 3;
  std::vector<std::string> refusals_;  // since the file began (beginFile)
  void refuseAddedLine(std::size_t line, const std::string& lines, std::string& log) {
    if (line >= addedLines_.size()) {
      log += lines;
      return;
    }
    dropAddedLine(line);
    addedLines_[line].instead = lines;
  }
  // A held "Added Record" line given a number one lower: a row gathered
  // before it into the same table was refused when its batch ran, so the
  // rows after it stand one place higher in the table than they were told.
  void renumberAddedLine(std::size_t line) {
    if (line >= addedLines_.size()) return;
    AddedLine& added = addedLines_[line];
    // Once renumbered, the line stands in `instead`; a dropped or refused
    // row's line is left as it is.
    const std::string_view text = added.dropped ? std::string_view(added.instead)
                                                : std::string_view(held_.data() + added.offset, added.length);
    if (!text.starts_with("Added Record Key=")) return;
    static constexpr std::string_view kNumber = " Record Number ";
    const std::size_t at = text.rfind(kNumber);
    if (at == std::string_view::npos) return;
    const std::size_t digits = at + kNumber.size();
    std::size_t number = 0, end = digits;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
      number = number * 10 + static_cast<std::size_t>(text[end] - '0');
    if (end == digits || number == 0) return;
    std::string renumbered(text.substr(0, digits));
    renumbered.append(std::to_string(number - 1)).append(text.substr(end));
    added.instead = std::move(renumbered);
    added.dropped = true;
    anyAddedLineDropped_ = true;
  }
  // The held lines from..to without the dropped "Added Record" lines.
  std::string heldText(std::size_t from, std::size_t to) const;
  // After a record: its own lines, and everything held once nothing waits.
  void settleHeldLines(RecordWriterResult& result, std::size_t recordStart);
  std::string releaseHeldLines();
  bool commitAllLinks(std::string& log);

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
  void countRecordsNotStored(DbfFile& file, std::string& log);
  void openSql(Table& t, std::string& log);
  // LOOKUP: whether the key is that of a row gathered or in flight, not yet
  // known to be stored.
  bool keyAwaitsItsRow(const Table& t, std::string_view key) const;
  // The table's connection, made on first use of its connection string (or
  // a link that only carries why nothing can connect).
  SqlLink& sqlLinkOf(const Table& t);
  // The table's declared widths, row count and key column.
  void readSqlTableShape(Table& t, SqlConnection& conn);
  // LOOKUP: the table's keys read once into memory; false (the table
  // unusable, told in the log) when they cannot be read.
  bool readStoredKeys(Table& t, SqlConnection& conn, std::string& log);
  SqlOutcome writeSql(Table& t, ParserFieldTable& table, int lineNumber, const std::string& key, std::string& log);
  void planSqlRow(Table& t, const ParserFieldTable& table);
  void sqlRowValues(Table& t, const ParserFieldTable& table, int lineNumber, bool& keyAlerted, std::string& log);
  bool sqlKeyIsNew(Table& t, const std::string& key, const std::string& stored, int lineNumber, std::string& log);
  SqlOutcome addSqlRow(Table& t, const std::string& key, const std::string& stored, std::string& log);
  bool insertSqlRow(Table& t, const std::vector<std::string>& names, std::string& reason, bool& awaitsCommit);
  // The error of the last row insertSqlRow or prepareInsert could not
  // write, as the statement reported it (before a rollback replaced the
  // connection's own).
  SqlError rowError_;
  void keepPending(SqlLink& link, SqlStatement* insert, const std::vector<std::string_view>& values,
                   std::size_t table, std::size_t addedLine) {
    link.pending.push_back({insert, link.pendingValues.add(values), table, addedLine});
  }
  bool commitLink(SqlLink& link, std::string& log);
  bool commitDue(const SqlLink& link) const;
  bool prepareInsert(Table& t, const std::vector<std::string>& names, std::string& reason);
  bool runBatch(Table& t, std::string& log, bool mayOverlap);
  bool settleLink(SqlLink& link, std::string& log);
  void batchStatementValues(const Table& t, const std::vector<Table::BatchRow>& rows, const ValueRows& stored,
                            std::vector<std::string>& arrays, std::vector<std::string_view>& values) const;
  bool runBatchRows(Table& t, const std::vector<Table::BatchRow>& rows, const ValueRows& stored, std::string& log);
  bool afterBatchStatement(Table& t, const std::vector<Table::BatchRow>& rows, const ValueRows& stored, bool ran,
                           std::string& log);
  bool runRowByRow(Table& t, const std::vector<Table::BatchRow>& rows, const ValueRows& stored, std::string& log);
  void recoverTransaction(SqlLink& link);
  bool loseConnectionIfGone(SqlLink& link, const SqlError& error, std::size_t rowsInHand, std::string& log,
                            std::size_t rowsNotAdded = 0);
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
  std::map<std::filesystem::path, std::unique_ptr<DbfFile>> dbfFiles_;   // by the path that found them
  // The files of dbfFiles_ by device and inode: a file that two tables of
  // the schema name, or reach by two names, is one file. Known from the
  // stat that found it, not from a resolution of its path (a read of every
  // folder link on the way).
  std::map<std::pair<dev_t, ino_t>, std::filesystem::path> dbfFileIds_;
  std::unique_ptr<DbfFile>& dbfFileOf(const std::filesystem::path& file, const struct stat& info);
  LineDecisions decisions_;
  std::size_t cutKeysLogged_ = 0;
  std::size_t cutValuesLogged_ = 0;
  // Lines told while a statement waited (an SQLite file another program
  // holds), for the log of the record or flush that waited.
  std::string busyNotes_;
  std::string held_;
  std::vector<AddedLine> addedLines_;
  bool anyAddedLineDropped_ = false;
  void takeBusyNotes(std::string& log) {
    if (busyNotes_.empty()) return;
    log += busyNotes_;
    busyNotes_.clear();
  }
};

}  // namespace qv
