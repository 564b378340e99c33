// The parse engine: one source file per call. It picks the parser map,
// loads it into the field table, reads the X12 file, decides records from
// the map's keys and hands each record to the record output (CSV, XML or
// tables), then runs the end steps (rename, delete, logs).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "base/parse_request.h"
#include "parse/schema.h"
#include "x12/delimiters.h"

namespace qv {

// The twenty arguments of one engine call (arguments 2 to 4 are not read).
struct ParseEngineArgs {
  std::string productCode;           // 1  first line of the map log
  ParseRequest request;              // 5  type, source, options, destination
  std::string debugText;             // 6  non-empty: debug mode
  std::string map;                   // 7  MAP= option, or empty
  std::string parseLogName;          // 8  not read
  int errorFileFlag = 0;             // 9  not read
  int mapLogFlag = 0;                // 10 1: write "v7map.log"
  int meterMode = 1;                 // 11 0 own meter, 2 caller's meter, else none
  std::string mapFolder;             // 12 MAPPATH= option, or empty
  int renameFlag = 0;                // 13 1: RPMN
  std::string pathSeparator = "\\";  // 14
  std::string destinationFolder;     // 15 folder of the output file
  std::string defaultMapFolder;      // 16 DEFAULTMAPPATH= option, or empty
  int deleteFlag = 0;                // 17 1: DS, erase the source after the run
  int segmentLineBreakFlag = 0;      // 18 X12 output: CR LF after every segment
  std::string mergeFlag;             // 19 "MF": add to an existing output file
  std::string schemaFile;            // 20 DatabaseSchema file, or empty
};

struct ParseEngineResult {
  std::string log;                  // the run's log lines
  bool ok = true;                   // false when an error was logged
  std::vector<std::string> errors;  // the error texts logged
  std::string mapFile;              // the map used (empty when none)
  std::size_t records = 0;          // records handed to the output
  int largestLineCount = 0;         // "Maximum Service Line Count"
};

// One engine call. CTL61100A returns the log text only.
ParseEngineResult runParseEngine(const ParseEngineArgs& args);
std::string CTL61100A(const ParseEngineArgs& args);

// ---- Map selection ---------------------------------------------------------

// The identifiers of the first functional group and set of a file.
struct GuideIdentifiers {
  std::string gs08, st01, st03, bht02;
};

// The GS08 text of the first functional group within the first 1,001
// bytes, or empty text. In debug mode (debugText non-empty) the trace is
// written to "tdebug.log" in the current folder.
std::string CTL61100K(const std::filesystem::path& source, const std::string& debugText);
// The map of the GS08 table for a GS08 text (".cfg" appended before the
// exact comparison), or empty text.
std::string CTL61100Y(std::string_view gs08);
// GS08 table first; when nothing matches exactly, the first ten characters
// of GS08 (version and guide) with request and response told apart by ST01
// (276/277, 270/271) and, for 278, by BHT02.
std::string mapForGuide(const GuideIdentifiers& ids);
// The 837 type of an implementation guide ("837I" for X223/X096, "837P"
// for X222/X098, "837D" for X224/X097), from ST03 or else GS08.
std::string claimTypeOfGuide(const GuideIdentifiers& ids);
// GS08, ST01, ST03 and BHT02 of the file's first group and set.
GuideIdentifiers readGuideIdentifiers(const std::filesystem::path& source);
// The map that the schema's transaction list gives for the file's set;
// currentMap when the schema file does not exist.
std::string CTLD61100AE(const std::filesystem::path& source, const std::string& currentMap,
                        const std::optional<std::vector<SchemaTable>>& tables, const std::filesystem::path& schemaFile);

// The n-th piece of a segment, counting the segment id as piece 1.
std::string CTL61100M(std::string_view segment, int n, char elementSeparator);

// ---- Multi-line expansion ----------------------------------------------------

// The largest number of line-key segments after one record-key segment
// (segment ids compared exactly).
int CTL61100AA(const std::filesystem::path& source, char terminator, char elementSeparator,
               const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey);
// The table with the line-1 block repeated for lines 2..count.
ParserFieldTable CTL61100Z(const ParserFieldTable& table, int count);

// ---- Reading ----------------------------------------------------------------

struct FileReadResult {
  std::string text;
  bool ok = false;
  std::string error;  // the "Cfile <ERROR> ..." text when not ok
};
// The file's whole text, read in reads of at most chunkSize bytes.
FileReadResult CTL61100X(const std::filesystem::path& file, std::size_t chunkSize);

// ---- Functions without a caller --------------------------------------------

// 1 when n is 1 and an option token, upper-cased, begins with "SO"; else 0.
int CTL61100L(std::string_view options, int n);
// Keeps one value in the "SERIES" tag of "v7.ctl" in the current folder.
std::string CTL61100R(int writeFlag, int readFlag, const std::string& value);
// The part when the text begins with it or holds it before its last
// character; else empty text.
std::string CTL61100O(std::string_view text, std::string_view part);
// The table with the value cleared in every row whose segment begins with
// the id.
ParserFieldTable CTL61100AC(ParserFieldTable table, std::string_view segmentId);

}  // namespace qv
