// The record writer to DBF and ODBC tables ("X12,ODBC" runs).
//
// A run writes through one TableWriterSession: each table of the schema is
// opened at its first record and stays open until the session finishes.
// DBF tables are held exclusively with their index for the whole run (a
// table that another run holds is waited for); SQL tables share one
// connection per connection string, with a prepared INSERT and key lookup,
// and a transaction committed every few thousand records and at the end.
#pragma once

#include <cstddef>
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
  // Commits and closes every table; the log gets a line per failed commit
  // and per table that left records unwritten. Returns false when records
  // were lost during the run.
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

// The sink of an "X12,ODBC" run: each record (or each service line of it)
// goes to the session.
class TableSink final : public RecordSink {
 public:
  TableSink(const std::vector<SchemaTable>* tables, bool perLine, bool mlFlag);
  void open(const ParserFieldTable&, std::string&, std::string*) override {}
  RecordOutputResult write(ParserFieldTable& table) override;
  void finish(std::string& log) override;
  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }
  TableWriteCounts tableCounts() const override { return session_.counts(); }

 private:
  TableWriterSession session_;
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
