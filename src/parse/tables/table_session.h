// The table writer session of an "X12,ODBC" run: DBF and SQL tables.
//
// A run writes through one TableWriterSession: each table of the schema is
// opened at its first record and stays open until the session finishes.
// DBF tables are held exclusively with their index for the whole run (a
// table that another run holds is waited for); SQL tables share one
// connection per connection string, with a prepared INSERT and key lookup,
// and a transaction committed every few thousand records and at the end.
// A run over a folder keeps its sessions in RunTableSessions, so the tables
// are opened once for all its files; each file ends with a flush, so its
// records are stored before the next file starts (and before DS deletes it).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/records/record_sink.h"
#include "parse/schema/schema.h"

namespace qv {

// The log text of one record and whether every table took it.
//
// While rows of an SQL transaction wait for their commit, the session holds
// back the lines of their records; once the commit has stored them they
// are given back, and a row that was not stored keeps no "Added Record"
// line. log is always this record's own text; logToWrite, when set, is
// what to write to the log now in its place (empty while lines are held,
// else the lines held back followed by this record's).
struct RecordWriterResult {
  std::string log;
  bool ok = false;
  std::optional<std::string> logToWrite;
};

class TableWriterSession {
 public:
  TableWriterSession(std::vector<SchemaTable> tables, bool mlFlag);
  ~TableWriterSession();  // finishes when finish() was not called
  TableWriterSession(const TableWriterSession&) = delete;
  TableWriterSession& operator=(const TableWriterSession&) = delete;

  // Stores one parsed record in the tables that take its transaction set
  // (every table when transaction is nullopt). Line number 0 writes one
  // record; n >= 1 writes the record of service line n, lineCount telling
  // which call is the last (level-0 values are cleared after it).
  RecordWriterResult store(ParserFieldTable& table, int lineNumber, int lineCount,
                           const std::optional<RecordTransactionType>& transaction = std::nullopt);
  // While the session holds back the lines of rows not yet committed,
  // takes other lines written meanwhile, to be written with them in order;
  // false when nothing is held (the caller writes the text itself).
  bool holdLog(std::string_view text);
  // Makes what was stored safe without closing anything: SQL transactions
  // committed, DBF records, header and index written. The log gets the
  // lines held back, then a line per failed commit or write; false when
  // one failed.
  bool flush(std::string& log);
  // Starts the next source file of a run that keeps the session open: each
  // file's log says again why a table takes none of its records (a table
  // not found is looked for again, a connection or open error is repeated).
  void beginFile();
  // A line per table that left records unwritten, and one for cut keys,
  // counting what happened since the last call (a run's session reports
  // each file's own losses).
  void logLosses(std::string& log);
  // Flushes, closes every table and connection and logs the losses not yet
  // logged. Returns false when records were lost during the session.
  bool finish(std::string& log);

  const TableWriteCounts& counts() const { return counts_; }
  // The first rows refused since the file began, each as its table, key and
  // the database's reason ("Table 1 - CLAIMS Key=C7 : ... check constraint").
  const std::vector<std::string>& refusals() const;
  // The tables that left at least one record unwritten in this session.
  std::size_t tablesLosingRecords() const;

  // How long a DBF table that another run holds is waited for.
  static constexpr int kLockWaitSeconds = 300;
  // Records written between two commits of an SQL connection: at least
  // kCommitEvery and kCommitInterval, at most kCommitEveryMost.
  static constexpr std::size_t kCommitEvery = 5000;
  static constexpr std::size_t kCommitEveryMost = 50000;
  static constexpr std::chrono::milliseconds kCommitInterval{1000};

 private:
  struct Table;
  struct LineDecisions;
  class Impl;
  TableWriteCounts counts_;
  std::unique_ptr<Impl> impl_;
  bool finished_ = false;
};

// Test hook: told what the sessions do, so that a test sees a table opened
// once per run and a file's records stored before the next file starts.
class TableSessionObserver {
 public:
  virtual ~TableSessionObserver() = default;
  virtual void dbfFileOpened(const std::filesystem::path& /*file*/) {}
  virtual void sqlConnected() {}
  // An SQL table is open for writing (held, its shape and keys read); its
  // first row comes next.
  virtual void sqlTableOpened() {}
  virtual void flushed() {}
};
// Installs the observer (null: none); the caller keeps it alive meanwhile.
void setTableSessionObserver(TableSessionObserver* observer);

// The writer sessions of one run over its source files. The runner owns
// them and lends them to each engine call: the session for the run's
// schema tables and ML flag is opened at the first file that writes, kept
// for the next files (flushed at the end of each) and finished when the run
// ends.
class RunTableSessions {
 public:
  RunTableSessions() = default;
  ~RunTableSessions();  // finishes when finish() was not called
  RunTableSessions(const RunTableSessions&) = delete;
  RunTableSessions& operator=(const RunTableSessions&) = delete;

  // The session for these tables and ML flag. An open session for other
  // tables is finished first, its lines going to log: two sessions holding
  // one DBF table would wait for each other.
  TableWriterSession& sessionFor(const std::vector<SchemaTable>& tables, bool mlFlag, std::string& log);
  // Finishes the open session (closes its tables and connections); the log
  // gets the lines of what went wrong. False when records were lost that no
  // file's end had reported.
  bool finish(std::string& log);
  // The tables that left records unwritten, over every session of the run
  // (a table counted once per session that held it).
  std::size_t tablesLosingRecords() const;
  // What the tables did with the records, over every session of the run.
  TableWriteCounts counts() const;

 private:
  bool finishOpenSession(std::string& log);
  std::vector<SchemaTable> tables_;
  bool mlFlag_ = false;
  std::unique_ptr<TableWriterSession> session_;
  bool ok_ = true;  // sessions finished so far lost nothing new
  std::size_t tablesLosingRecordsBefore_ = 0;  // of the sessions finished so far
  TableWriteCounts countsBefore_;               // of the sessions finished so far
};

}  // namespace qv
