// The sink of an "X12,ODBC" run.
#include "parse/sinks/table_sink.h"

#include <algorithm>

#include "parse/records/record_output.h"

namespace qv {

TableSink::TableSink(const SinkChoice& choice)
    : tables_(choice.tables ? *choice.tables : std::vector<SchemaTable>{}),
      mlFlag_(choice.options.multiLine),
      runSessions_(choice.runSessions),
      transaction_(choice.transaction),
      perLine_(choice.options.perLine || choice.options.multiLine) {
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
  // What the session gives back to write now: usually the record's own
  // lines; while rows wait for their commit, the lines held back.
  auto take = [&](RecordWriterResult& r) {
    if (r.logToWrite && !result.logToWrite && result.writerLog.empty()) {
      result.logToWrite = std::move(r.logToWrite);
    } else if (r.logToWrite || result.logToWrite) {
      if (!result.logToWrite) result.logToWrite = result.writerLog;
      *result.logToWrite += r.logToWrite ? *r.logToWrite : r.log;
    }
    // Usually the whole log of the record: moved, not copied.
    if (result.writerLog.empty())
      result.writerLog = std::move(r.log);
    else
      result.writerLog += r.log;
  };
  if (perLine_) {
    const int count = perLineRecordCount(table);
    for (int n = 1; n <= count; ++n) {
      RecordWriterResult r = session_->store(table, n, count, transaction_);
      take(r);
      if (!r.ok) result.failed = true;
      clearLevelFourAfterLine(table, n);
    }
  } else {
    RecordWriterResult r = session_->store(table, 0, 0, transaction_);
    take(r);
    result.failed = !r.ok;
  }
  // Every store ends by setting the counters back to 0 (and clearing the
  // level-0 values after the last line): nothing is left to reset here.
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
  const std::size_t before = log.size();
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
    // The write that failed says what it was (an index, a header, a
    // commit): a failure that lost no record is told as itself.
    const std::size_t at = log.find("<ERROR>", before);
    error_ = at == std::string::npos ? std::string("<ERROR> Record could not be written to the tables")
                                     : log.substr(at, std::min(log.find("\r\n", at), log.size()) - at);
  }
  if (c.cutValues > 0 && !failed_) {
    failed_ = true;
    error_ = "<ERROR> " + std::to_string(c.cutValues) + " value(s) were cut to the width of their table column";
  }
  if (c.lostRecords()) {
    error_ = "<ERROR> Records not written to the tables : " + std::to_string(c.refused) + " refused, " +
             std::to_string(c.unopened) + " for tables not found or not opened, " + std::to_string(c.cutKeys) +
             " with a cut key";
    // The refused rows by name, so that the message says which they were.
    const std::vector<std::string>& refused = session_->refusals();
    for (std::size_t i = 0; i < refused.size(); ++i) error_ += (i ? " ; " : " ; refused : ") + refused[i];
    if (c.refused > refused.size() && !refused.empty()) error_ += " ; ...";
  }
}

RecordWriterResult storeParsedRecord(ParserFieldTable& table, const std::vector<SchemaTable>& tables, bool mlFlag,
                                     int lineNumber, int lineCount) {
  TableWriterSession session(tables, mlFlag);
  RecordWriterResult result = session.store(table, lineNumber, lineCount);
  // Finishing commits the row and gives back any lines held for it.
  std::string log = result.logToWrite ? std::move(*result.logToWrite) : std::move(result.log);
  if (!session.finish(log)) result.ok = false;
  result.log = std::move(log);
  result.logToWrite.reset();
  return result;
}

}  // namespace qv
