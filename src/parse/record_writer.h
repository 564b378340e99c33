// The record writer to DBF and ODBC tables ("X12,ODBC" runs).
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

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/record_output.h"
#include "parse/schema.h"

namespace qv {

// The log text of one record and whether every table took it.
struct RecordWriterResult {
  std::string log;
  bool ok = false;
};

class TableWriterSession {
 public:
  TableWriterSession(std::vector<SchemaTable> tables, bool mlFlag);
  ~TableWriterSession();  // finishes when finish() was not called
  TableWriterSession(const TableWriterSession&) = delete;
  TableWriterSession& operator=(const TableWriterSession&) = delete;

  // Stores one parsed record. Line number 0 writes one record; n >= 1
  // writes the record of service line n, lineCount telling which call is
  // the last (level-0 values are cleared after it).
  RecordWriterResult store(ParserFieldTable& table, int lineNumber, int lineCount);
  // Makes what was stored safe without closing anything: SQL transactions
  // committed, DBF records, header and index written. The log gets a line
  // per failed commit or write; false when one failed.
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

  // How long a DBF table that another run holds is waited for.
  static constexpr int kLockWaitSeconds = 300;
  // Records written between two commits of an SQL connection.
  static constexpr std::size_t kCommitEvery = 5000;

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

 private:
  bool finishOpenSession(std::string& log);
  std::vector<SchemaTable> tables_;
  bool mlFlag_ = false;
  std::unique_ptr<TableWriterSession> session_;
  bool ok_ = true;  // sessions finished so far lost nothing new
};

// The sink of an "X12,ODBC" run: each record (or each service line of it)
// goes to the session, its own or one borrowed from the run.
class TableSink final : public RecordSink {
 public:
  // runSessions: the run's sessions, to borrow one from (flushed, not
  // finished, at the end of the file); null: a session of the sink's own.
  TableSink(const std::vector<SchemaTable>* tables, bool perLine, bool mlFlag,
            RunTableSessions* runSessions = nullptr);
  void open(const ParserFieldTable&, std::string& log, std::string*) override;
  RecordOutputResult write(ParserFieldTable& table) override;
  void finish(std::string& log) override;
  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }
  // This file's own counts (a borrowed session counts the whole run).
  TableWriteCounts tableCounts() const override;

 private:
  void borrowSession(std::string& log);
  std::vector<SchemaTable> tables_;  // a borrowed session's key
  bool mlFlag_;
  RunTableSessions* runSessions_;
  std::unique_ptr<TableWriterSession> ownSession_;
  TableWriterSession* session_ = nullptr;
  TableWriteCounts countsBefore_;  // the session's counts when this sink took it
  bool perLine_;
  bool failed_ = false;
  bool finished_ = false;
  std::string error_;
};

// Stores one parsed record in the tables on its own (a session opened and
// finished for this record alone) and returns the writer's log text.
RecordWriterResult storeParsedRecord(ParserFieldTable& table, const std::vector<SchemaTable>& tables,
                                     bool mlFlag, int lineNumber, int lineCount);

}  // namespace qv
