// Record output of the parse engine: a completed record becomes a CSV line,
// an XML element or table rows, once per record or once per service line
// (SL and ML options), and the fields it used are cleared.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "base/parse_request.h"
#include "parse/schema.h"

namespace qv {

// The result of writing one record.
struct RecordOutputResult {
  std::vector<std::string> values;  // filled only for request types without an output
  std::string writerLog;            // the table writer's log text
  bool written = false;             // something was written (or handed on)
  bool failed = false;              // the output could not be written
  std::size_t recordsNotStored = 0; // records a writer dropped (the engine logs the count and fails the run)
};

// CSV header caption of a field: its description when not blank, else its
// name (both trimmed).
std::string fieldCaption(const ParserFieldTableRow& row);
// The text with "&", "<", ">" and the double quote as character entities.
std::string escapeXmlText(std::string_view text);
// True when the text can stand as an XML element name.
bool isXmlElementName(std::string_view name);
// Clears the value of every row of a level (empty level counts as 0).
void clearLevelValues(ParserFieldTable& table, int level);
// True when some row holds a non-blank value.
bool anyFieldHasValue(const ParserFieldTable& table);

// What a table run did with its records; every count but added and
// existing is a loss that fails the run.
struct TableWriteCounts {
  std::size_t added = 0;     // rows added to a table
  std::size_t existing = 0;  // LOOKUP found the key: nothing added, as asked
  std::size_t refused = 0;   // rows a table refused (failed append, insert or commit)
  std::size_t unopened = 0;  // rows for a table that is missing or could not be opened
  std::size_t cutKeys = 0;   // record keys longer than the column that stores them
  bool lostRecords() const { return refused + unopened + cutKeys > 0; }
  // What was counted after the earlier counts were taken (a file's share of
  // a run's counts).
  TableWriteCounts since(const TableWriteCounts& earlier) const;
};

class RunTableSessions;

// The output of one run, chosen once when the run starts: a CSV or XML
// file, or the tables of a schema. The engine opens it before the walk,
// writes every completed record to it and finishes it after the walk.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Prepares the destination before the walk; adds engine log lines and
  // debug lines.
  virtual void open(const ParserFieldTable& table, std::string& log, std::string* debugText) = 0;
  // Writes one record and clears the values it used.
  virtual RecordOutputResult write(ParserFieldTable& table) = 0;
  // Completes the destination (closing element, commits, closing tables);
  // adds log lines for what went wrong.
  virtual void finish(std::string& log) = 0;
  virtual bool failed() const = 0;
  virtual const std::string& error() const = 0;
  virtual TableWriteCounts tableCounts() const { return {}; }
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
};

// The sink of a request: the tables for "X12,ODBC", else the destination
// file (CSV, XML, or nothing for other types).
std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice);

// The number of per-line records of a record: the map's line groups (in
// table order, a row with a higher line number than any before starts a
// group) up to the last group that holds a value; at least 1.
int perLineRecordCount(const ParserFieldTable& table);
// After the per-line record of line n: the level-4 values of line n and of
// the claim (rows without a line) are cleared, so a claim's level-4 value is
// written once and never reaches the next claim.
void clearLevelFourAfterLine(ParserFieldTable& table, int n);

// A value as a CSV field: unchanged unless it holds a double quote, CR, LF
// or the separator, in which case it is put in double quotes with every
// inner quote doubled.
std::string csvField(std::string_view value);
// True when the value must be quoted in a CSV line.
bool csvNeedsQuotes(std::string_view value);

// Destination file of one engine call (CSV, XML or none). Appends are
// gathered and written in blocks; flush() writes what is gathered.
class RecordOutput final : public RecordSink {
 public:
  explicit RecordOutput(const SinkChoice& choice);
  ~RecordOutput() override;
  RecordOutput(const RecordOutput&) = delete;
  RecordOutput& operator=(const RecordOutput&) = delete;

  void open(const ParserFieldTable& table, std::string& log, std::string* debugText) override;
  RecordOutputResult write(ParserFieldTable& table) override;
  void finish(std::string& log) override;
  // Finishes the destination after the walk.
  void close();
  bool flush();

  bool failed() const override { return failed_; }
  const std::string& error() const override { return error_; }
  std::size_t recordsWritten() const { return records_; }

 private:
  void append(std::string_view text);
  void fail(const std::string& message);

  // Name, line and level of each row, read once from its columns.
  struct RowFacts {
    bool named = false, hasLine = false;
    int line = 0, level = 0;
  };
  const std::vector<RowFacts>& factsOf(const ParserFieldTable& table);
  void clearLevel(ParserFieldTable& table, int level);

  std::vector<RowFacts> facts_;
  std::vector<std::size_t> named_;      // rows with a name, in order
  std::vector<std::size_t> levelZero_;  // rows of level 0
  std::vector<std::string> xmlOpen_, xmlClose_;  // "<NAME>" and "</NAME>" CR LF per named row
  ParseRequest request_;
  RequestOptions options_;  // the request's options, read once
  RequestType type_;
  const std::vector<SchemaTable>* tables_;
  bool merge_;
  bool perLine_;
  bool mlFlag_;
  // Bytes gathered for the destination: a buffer that grows without
  // zero-filling what is about to be written over.
  class PendingBytes {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Room for n more bytes; commit(end) sets the end of what was written.
    char* reserveMore(std::size_t n);
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view text);

   private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
  };
  PendingBytes pending_;
  std::vector<char> entities_;  // per named row: the value needs entities (XML)
  bool failed_ = false;
  std::string error_;
  std::size_t records_ = 0;
};

// One record written on its own (the destination is appended to at once).
// sourceFile and destinationFile, when given, fill the level-5 and level-6
// fields first.
RecordOutputResult writeOneRecord(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                                  const std::vector<SchemaTable>& tables,
                                  const std::optional<std::string>& sourceFile = std::nullopt,
                                  const std::optional<std::string>& destinationFile = std::nullopt);

// keepName: the name unchanged; otherwise everything after the last "." is
// replaced by the extension, and a name without "." gets "." + extension.
std::string withExtension(const std::string& fileName, const std::string& extension, bool keepName);

// The list with the item (or the items) appended.
std::vector<std::string> appendedList(const std::string& item, std::vector<std::string> list);
std::vector<std::string> appendedList(const std::vector<std::string>& items, std::vector<std::string> list);

// Puts the source file name into level-5 fields and the destination name
// into level-6 fields.
void fillFileNameFields(ParserFieldTable& table, const std::string& source, const std::string& destination);

}  // namespace qv
