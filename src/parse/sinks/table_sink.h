// The sink of an "X12,ODBC" run: records into the schema's tables through a
// table writer session.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parse/records/record_output.h"
#include "parse/records/record_sink.h"
#include "parse/schema/table_options.h"
#include "parse/tables/table_session.h"

namespace qv {

// The sink of an "X12,ODBC" run: each record (or each service line of it)
// goes to the session, its own or one borrowed from the run.
class TableSink final : public RecordSink {
 public:
  // The tables, SL and ML, the run's sessions to borrow one from (flushed,
  // not finished, at the end of the file; null: a session of the sink's
  // own) and the file's transaction set come from the choice.
  explicit TableSink(const SinkChoice& choice);
  void open(const ParserFieldTable&, std::string& log, std::string*) override;
  RecordOutputResult write(ParserFieldTable& table) override;
  WrittenClears writtenClears(const ParserFieldTable& table) const override {
    return recordWrittenClears(table, perLine_);
  }
  void finish(std::string& log) override;
  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }
  // This file's own counts (a borrowed session counts the whole run).
  TableWriteCounts tableCounts() const override;
  bool holdLog(std::string_view text) override { return session_ && !finished_ && session_->holdLog(text); }

 private:
  void borrowSession(std::string& log);
  std::vector<SchemaTable> tables_;  // a borrowed session's key
  bool mlFlag_;
  RunTableSessions* runSessions_;
  std::optional<RecordTransactionType> transaction_;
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
