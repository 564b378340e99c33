// The parse engine: one source file per call. It picks the parser map,
// loads it into the field table, reads the X12 file, decides records from
// the map's keys and hands each record to the record output (CSV, XML or
// tables), then runs the end steps (rename, delete, logs).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "maps/parser_field_table.h"
#include "parse/engine/segment_reader.h"
#include "parse/logs/engine_ui.h"
#include "parse/records/record_output.h"
#include "parse/schema/schema.h"
#include "x12/delimiters.h"

namespace qv {

// One engine call: the run's settings, read once from the request by the
// run plan (parse/run_plan.h), and the file of this call. Paths are joined
// with "/" (a "\\" typed in a path is read as "/").
struct ParseEngineArgs {
  std::string productCode;                 // first line of the map log
  ParseRequest request;                    // type, source and destination as given (the options text is left out by the run plans)
  RequestType type = RequestType::Unknown; // request.type, read once
  // The request's options, read once by the run plan: MAP=, MAPPATH=,
  // DEFAULTMAPPATH=, DEBUG, MAPLOG, DS, RPMN, CR, MF, HO, SL and ML are
  // taken from here and nowhere else.
  RequestOptions options;
  MeterMode meterMode = MeterMode::None;
  std::string destinationFolder;           // folder of the output file (RPMN renames inside it)
  std::string schemaFile;                  // DatabaseSchema file, or empty
  // The folder of a downloaded project or example. A schema inside it
  // keeps its tables in its own folder and finds its relative map names
  // there; empty for a schema the user chose (names from the current folder).
  std::string downloadFolder;
  // When set, the run's log text is handed here as it is written, instead
  // of being gathered in ParseEngineResult::log (the runner writes
  // parse.log as the run goes, so a killed run keeps its log).
  std::function<void(std::string_view)> logSink;
  // Called as the meter moves on (each percent of the file): the log text
  // handed to logSink so far should now reach its file.
  std::function<void()> logCheckpoint;
  SegmentReaderOptions readerOptions;      // block size of the reads (tests cut segments across blocks)
  // The run's table sessions (not owned): a run over several files opens
  // its tables once. Null: the call opens and closes its own.
  RunTableSessions* tableSessions = nullptr;
  // Checks at every record's end that the list of the rows the walk filled
  // holds every row with a value or a count (ParserFieldTable::heldRows);
  // a row missing from it is an error of the run. For tests: it costs a
  // pass over the table per record.
  bool checkHeldRows = false;
};

// The arguments of a call made outside a run (tests, tools): the request's
// type and options read from its texts.
ParseEngineArgs engineArgsOf(ParseRequest request);

// Sources held whole in memory (up to 256 KB) are written straight through
// their sink; bigger ones through a writer thread. On: every source goes
// through the writer thread, as a big one does (for the fuzz target, which
// reaches the thread's hand-over with small files). Off by default; the
// setting holds for the whole process.
void setWriterThreadForHeldSources(bool on);

struct ParseEngineResult {
  std::string log;                  // the run's log lines
  bool ok = true;                   // false when an error was logged
  std::vector<std::string> errors;  // the error texts logged
  std::string mapFile;              // the map used (empty when none)
  std::size_t records = 0;          // records handed to the output
  int largestLineCount = 0;         // "Maximum Service Line Count"
  // Records that reached no table although the run wrote them out: the
  // output adds those a writer could not store. Above 0 the run failed.
  std::size_t recordsNotStored = 0;
  TableWriteCounts tableCounts;     // what the tables did with the records ("X12,ODBC")
  // Service lines of records that had more than the map holds: logged as an
  // error (linesBeyondMapError), the records themselves written.
  long long linesBeyondMap = 0;
  int mapLineCount = 0;             // the service lines the map holds
  bool stopped = false;             // a stop was asked (base/run_stop.h): the walk ended between two records
};

// One engine call.
ParseEngineResult runParseEngine(const ParseEngineArgs& args);

// The error logged for service lines beyond those the map holds.
std::string linesBeyondMapError(long long lines, int mapLines);

// ---- Map selection ---------------------------------------------------------

// The identifiers of the first functional group and set of a file.
struct GuideIdentifiers {
  std::string gs08, st01, st03, bht02;
  std::string ref87;  // REF*87 right after BHT: the guide of a 4010 837, which has no ST03
};

// The GS08 text of the first functional group within the first 1,001
// bytes, or empty text. With traceToFile the trace is written to
// "tdebug.log" in the current folder.
std::string detectGuideCode(const std::filesystem::path& source, bool traceToFile);
// The map of the GS08 table for a GS08 text (".cfg" appended before the
// exact comparison), or empty text.
std::string mapOfGuideCode(std::string_view gs08);
// GS08 table first; when nothing matches exactly, the first ten characters
// of GS08 (version and guide) with request and response told apart by ST01
// (276/277, 270/271) and, for 278, by BHT02.
std::string mapForGuide(const GuideIdentifiers& ids);
// The map a set needs, and whether its own header chose it: ST03 (or, in a
// 4010 837, REF*87) names the guide, and ST01 the transaction; when either
// disagrees with the map that GS08 names, the set decides.
struct SetMapChoice {
  std::string map;
  std::string groupMap;  // the map GS08 names (empty when none)
  std::string decidedBy; // what in the set chose another map than GS08 ("ST03 005010X223A2"); empty when GS08 did
};
SetMapChoice mapForSet(const GuideIdentifiers& ids);
// The 837 type of an implementation guide ("837I" for X223/X096, "837P"
// for X222/X098, "837D" for X224/X097), from ST03 or else GS08.
std::string claimTypeOfGuide(const GuideIdentifiers& ids);
// GS08, ST01, ST03, BHT02 and REF*87 of the file's first group and set.
GuideIdentifiers readGuideIdentifiers(const std::filesystem::path& source);
// The same from the file's first interchange, already found.
GuideIdentifiers readGuideIdentifiers(const std::filesystem::path& source, const InterchangeStart& start);
// The same over the bytes of a source read whole.
GuideIdentifiers guideIdentifiersOfBytes(std::string_view bytes, const InterchangeStart& start);
// The first interchange of a source read whole, as readInterchangeStart
// finds it in the file.
InterchangeStart interchangeStartOfBytes(std::string_view bytes);
// The transaction type that the schema chooses for a set: the first table
// whose type list names the set's guide type ("837I"), else the first whose
// TRANSACTIONTYPE, cut to the length of ST01, equals ST01 (upper-cased);
// ST01 itself when no table matches or there are no tables.
std::string schemaTransactionTypeFor(const std::vector<SchemaTable>* tables, const GuideIdentifiers& ids);
// The map that the schema's transaction list gives for a transaction type
// (the text after "TYPE=" of its first line), or empty text.
std::string schemaMapOfType(const std::filesystem::path& schemaFile, const std::string& type);
// The same, in a schema file's text as read.
std::string schemaTextMapOfType(std::string_view text, const std::string& type);
// The map that the schema's transaction list gives for the file's set;
// currentMap when the schema file does not exist.
std::string mapFromSchemaTransactions(const std::filesystem::path& source, const std::string& currentMap,
                                      const std::optional<std::vector<SchemaTable>>& tables,
                                      const std::filesystem::path& schemaFile);

// ---- Multi-line expansion ----------------------------------------------------

// The largest number of line-key segments after one record-key segment
// (segment ids compared exactly). The table grows to that many line blocks
// with repeatLineBlock (parse/records/record_output.h).
int mostLinesInOneRecord(const std::filesystem::path& source, char terminator, char elementSeparator,
                         const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey);

// ---- Reading ----------------------------------------------------------------

struct FileReadResult {
  std::string text;
  bool ok = false;
  std::string error;  // the "Cfile <ERROR> ..." text when not ok
};
// The file's whole text, read in reads of at most chunkSize bytes.
FileReadResult readFileInChunks(const std::filesystem::path& file, std::size_t chunkSize);

// ---- Functions without a caller --------------------------------------------

// 1 when n is 1 and an option token, upper-cased, begins with "SO"; else 0.
int startOffsetFlag(std::string_view options, int n);
// The value of the "SERIES" tag of "v7.ctl" in the current folder; with
// store, the value is stored first.
std::string seriesValue(bool store, const std::string& value);
// The part when the text begins with it or holds it before its last
// character; else empty text.
std::string partIfContained(std::string_view text, std::string_view part);
// The table with the value cleared in every row whose segment begins with
// the id.
ParserFieldTable clearSegmentValues(ParserFieldTable table, std::string_view segmentId);

}  // namespace qv
