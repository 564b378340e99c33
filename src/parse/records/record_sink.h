// The output of one engine call, chosen once when the call starts
// (record_sinks.h): a CSV or XML file, the tables of a schema, or for other
// request types only the values. The engine opens it before the walk,
// writes every completed record to it and finishes it after the walk.
//
//   std::unique_ptr<RecordSink> sink = makeRecordSink(choice);
//   sink->open(table, log, nullptr);
//   ... sink->write(table) at each record end ...
//   sink->finish(log);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "maps/parser_field_table.h"
#include "parse/records/written_clears.h"
#include "parse/schema/schema.h"
#include "parse/schema/table_options.h"

namespace qv {

// The result of writing one record.
struct RecordOutputResult {
  std::vector<std::string> values;  // filled only for request types without an output
  std::string writerLog;            // the table writer's log text of this record
  // When set, what to write to the log now in place of writerLog: a writer
  // that holds back the lines of rows not yet committed gives them later.
  std::optional<std::string> logToWrite;
  bool written = false;             // something was written (or handed on)
  bool failed = false;              // the output could not be written
  std::size_t recordsNotStored = 0; // records a writer dropped (the engine logs the count and fails the run)
};

// What a table run did with its records; every count but added and
// existing is a loss that fails the run.
struct TableWriteCounts {
  std::size_t added = 0;     // rows added to a table
  std::size_t existing = 0;  // LOOKUP found the key: nothing added, as asked
  std::size_t refused = 0;   // rows a table refused (failed append, insert or commit)
  std::size_t unopened = 0;  // rows for a table that is missing or could not be opened
  std::size_t cutKeys = 0;   // record keys longer than the column that stores them
  std::size_t cutValues = 0; // other values longer than their column, stored cut
  bool lostRecords() const { return refused + unopened + cutKeys > 0; }
  // What was counted after the earlier counts were taken (a file's share of
  // a run's counts).
  TableWriteCounts since(const TableWriteCounts& earlier) const;
  // These counts and the other's together (two sessions of one run).
  TableWriteCounts plus(const TableWriteCounts& other) const;
};

class RunTableSessions;

// The output of one run, chosen once when the run starts: a CSV or XML
// file, or the tables of a schema. The engine opens it before the walk,
// writes every completed record to it and finishes it after the walk.
//
// Threads. The engine wraps a file or table sink in a PipelinedSink
// (parse/sinks/pipelined_sink.h), which calls the sink it wraps from two
// threads, never from both at once for the same member:
//   - the engine's thread (the one that called runParseEngine): open(),
//     before the writer thread starts; writtenClears(), which therefore
//     reads only the table's shape, never what write() changes; finish(),
//     flush(), failed(), error() and tableCounts(), after the writer
//     thread has been joined;
//   - the writer thread: write() for every record, and holdLog() for the
//     engine's log lines that come between records, in their order.
// Without the wrapper (the debug trace, values only, a record written on
// its own) every call comes from the engine's thread. A sink therefore
// needs no lock of its own; what it shares with others (the run's table
// sessions, the log) it reaches only from these calls.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Prepares the destination before the walk; adds engine log lines and
  // debug lines. Engine's thread, before any write().
  virtual void open(const ParserFieldTable& table, std::string& log, std::string* debugText) = 0;
  // Writes one record and clears the values it used. The writer thread
  // when pipelined, else the engine's thread.
  virtual RecordOutputResult write(ParserFieldTable& table) = 0;
  // What write() leaves behind in a table of these rows (the values it
  // clears, the counters it resets): a caller that writes the record
  // elsewhere applies it and goes on with the same table. Engine's thread,
  // possibly while write() runs on the writer thread.
  virtual WrittenClears writtenClears(const ParserFieldTable& table) const = 0;
  // Completes the destination (closing element, commits, closing tables);
  // adds log lines for what went wrong. Engine's thread, after the last
  // write() has returned.
  virtual void finish(std::string& log) = 0;
  virtual bool failed() const = 0;
  virtual const std::string& error() const = 0;
  virtual TableWriteCounts tableCounts() const { return {}; }
  // Writes what is gathered without finishing the destination (a record
  // written on its own).
  virtual bool flush() { return !failed(); }
  // Takes a log line written while the sink holds back its records' lines
  // (rows not yet committed), so that it keeps its place among them; false
  // when nothing is held and the caller writes it. The thread that calls
  // write().
  virtual bool holdLog(std::string_view /*text*/) { return false; }
};

// What chooses and opens the sink of one engine call.
struct SinkChoice {
  ParseRequest request;                              // source and destination names
  RequestType type = RequestType::Unknown;
  RequestOptions options;                            // HO, SL, ML
  const std::vector<SchemaTable>* tables = nullptr;  // the schema's tables
  bool merge = false;                                // MF: add to an existing destination
  // The run's table sessions, lent to the table sink (null: the sink opens
  // and finishes its own).
  RunTableSessions* runSessions = nullptr;
  // The transaction set of the file: each table gets only records of its
  // own set. nullopt: every table receives every record.
  std::optional<RecordTransactionType> transaction;
};



}  // namespace qv
