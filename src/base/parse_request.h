// The request of one parse or conversion run, as the runners hand it to the
// engine, and the one reader of its options text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

struct ParseRequest {
  std::string type;         // 1 "X12,CSV", "X12,XML", "X12,ODBC", "CSV,X12", ...
  std::string source;       // 2 source file
  std::string slot3;        // 3 not read by the engine
  std::string options;      // 4 ParseOptions: comma-separated tokens
  std::string destination;  // 5 destination file
  std::string slot6;        // 6 not read by the engine
};

// The texts of a request in their slots.
inline ParseRequest requestTexts(std::string type, std::string source, std::string destination, std::string options) {
  return ParseRequest{std::move(type), std::move(source), std::string(), std::move(options), std::move(destination),
                      std::string()};
}

// The request types, each a source format and a target format, named by the
// request's type text ("X12,CSV"). The text is read once where a request
// enters a run (requestTypeOf: blanks around it dropped, case ignored,
// matched by its beginning); everything after asks the predicates below.
enum class RequestType {
  Unknown,      // no text, or a text that names no type
  X12ToTables,  // "X12,ODBC": records into the schema's tables
  X12ToCsv,     // "X12,CSV"
  X12ToXml,     // "X12,XML"
  CsvToX12,     // "CSV,X12"
  XmlToX12,     // "XML,X12"
  XmlToHl7,     // "XML,HL7" (not part of this build)
  CsvToHl7,     // "CSV,HL7" (not part of this build)
  Hl7ToCsv,     // "HL7,CSV" (not part of this build)
  Hl7ToXml,     // "HL7,XML" (not part of this build)
};

// The format a request reads, from the first three characters of its type
// text ("X12" walks an X12 file even when the target is not named).
enum class SourceFormat { Other, X12, Csv, Xml, Hl7 };

RequestType requestTypeOf(std::string_view typeText);
SourceFormat sourceFormatOf(std::string_view typeText);
// The type's text as requests name it ("X12,CSV"); empty for Unknown.
std::string_view requestTypeKey(RequestType type);

constexpr bool writesTables(RequestType t) { return t == RequestType::X12ToTables; }
constexpr bool writesCsv(RequestType t) { return t == RequestType::X12ToCsv; }
constexpr bool writesXml(RequestType t) { return t == RequestType::X12ToXml; }
constexpr bool readsX12(RequestType t) {
  return t == RequestType::X12ToTables || t == RequestType::X12ToCsv || t == RequestType::X12ToXml;
}
// CSV or XML records turned back into X12.
constexpr bool writesX12(RequestType t) { return t == RequestType::CsvToX12 || t == RequestType::XmlToX12; }
constexpr bool involvesHl7(RequestType t) {
  return t == RequestType::XmlToHl7 || t == RequestType::CsvToHl7 || t == RequestType::Hl7ToCsv ||
         t == RequestType::Hl7ToXml;
}
// A conversion writes files (CSV, XML, X12 or HL7), not tables.
constexpr bool isConversion(RequestType t) { return t != RequestType::Unknown && !writesTables(t); }

// The keywords of a request's options. The first five keep their numbers
// because the engine's option test has always been called with them.
enum class OptionKeyword {
  HeaderLine = 1,  // HO: the CSV output starts with a line of column captions
  Overwrite,       // OW: existing output files may be replaced
  Debug,           // DEBUG: the engine writes its debug log
  PerLine,         // SL: one record per line of a segment group
  MultiLine,       // ML: per line, repeating the line-1 block
  MapLog,          // MAPLOG: the engine writes its map log
  DeleteSource,    // DS: each source file is deleted after its run
  ErrorFiles,      // ERR: the request asks for error files
  DefaultMapPath,  // DEFAULTMAPPATH=folder of the default parser maps
  MapPath,         // MAPPATH=folder of the parser maps
  Map,             // MAP=the parser map for every file
  ParseLog,        // PARSELOG=the run's log file instead of parse.log
  Schema,          // SCHEMA=the database schema of the run
  NoBrowser,       // IC: the hub opens no raw segment browser
  StatusOnly,      // ST: the hub runs as a status-only run
  StartOffset,     // SO: recognised; nothing in this program acts on it
  RetainExtension, // RE: a conversion's output keeps the source's extension
  Merge,           // MF: outputs are added to an existing file
  RenameWithMap,   // RPMN: a conversion's output is renamed after its map
  ChangeExtension, // CE: a conversion's output takes the target's extension
  SegmentBreaks,   // CR: CR LF after every X12 segment written
  OutFile,         // OUTFILE=one output file for every source of a conversion
};

// The options text read once into named fields: the one grammar of every
// request's options, the Database Parser's and the conversion's alike (each
// run acts on and logs the keywords it knows, the others pass unused).
// A token is the text between commas without the blanks and tabs after it;
// it names a keyword when it begins with it, case ignored ("ERRORS" is ERR,
// "SLX" is SL). DS is the one keyword that must be the whole token, so
// "DSN=prod" deletes nothing. A token that begins with a blank or a tab
// names nothing: " DS", "HO, DS" and "HO,<tab>DS" delete nothing, " OW"
// replaces nothing. Values are the rest of the token, trimmed; when a
// keyword comes twice the last value counts. Tokens that name no keyword are
// ignored.
struct RequestOptions {
  bool headerLine = false;    // HO
  bool overwrite = false;     // OW
  bool debug = false;         // DEBUG
  bool perLine = false;       // SL
  bool multiLine = false;     // ML
  bool mapLog = false;        // MAPLOG
  bool deleteSource = false;  // DS
  bool errorFiles = false;    // ERR
  bool noBrowser = false;     // IC
  bool statusOnly = false;    // ST
  bool startOffset = false;   // SO
  bool retainExtension = false;  // RE
  bool merge = false;            // MF
  bool renameWithMap = false;    // RPMN
  bool changeExtension = false;  // CE
  bool segmentLineBreaks = false;  // CR
  std::string outFile;        // OUTFILE=
  std::string defaultMapPath; // DEFAULTMAPPATH=
  std::string mapPath;        // MAPPATH=
  std::string map;            // MAP=
  std::string parseLog;       // PARSELOG=
  bool schemaGiven = false;   // SCHEMA= came, even with an empty value
  std::string schema;         // SCHEMA=
};

// Called for every token that names a keyword, in the order of the text,
// with the token's value (empty for a flag).
using OptionTokenVisitor = std::function<void(OptionKeyword keyword, std::string_view value)>;

RequestOptions readRequestOptions(std::string_view options, const OptionTokenVisitor& onToken = {});
inline RequestOptions readRequestOptions(const ParseRequest& request) { return readRequestOptions(request.options); }

// True when the options name the keyword (a value keyword counts when given).
bool requestHasOption(const ParseRequest& request, OptionKeyword keyword);

}  // namespace qv
