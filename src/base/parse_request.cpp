/*
 * Reads a request's type text and its options text. Options are split at commas, and each token
 * has its trailing blanks cut and is matched against a table of keyword spellings. A token that
 * matches sets its field in a RequestOptions and is reported to an optional visitor.
 * requestHasOption is built on this same reader, and one type table serves both the text-to-type
 * and the type-to-text lookups.
 */
#include "base/parse_request.h"

#include "platform/files/files.h"

namespace qv {

namespace {

struct RequestTypeSpelling {
  std::string_view text;
  RequestType type;
};
// Each type appears once, so requestTypeKey's reverse search finds exactly one text per known
// type; in requestTypeOf the first entry whose key matches wins.
constexpr RequestTypeSpelling kRequestTypes[] = {
    {"X12,ODBC", RequestType::X12ToTables}, {"X12,CSV", RequestType::X12ToCsv}, {"X12,XML", RequestType::X12ToXml},
    {"CSV,X12", RequestType::CsvToX12},     {"XML,X12", RequestType::XmlToX12}, {"XML,HL7", RequestType::XmlToHl7},
    {"CSV,HL7", RequestType::CsvToHl7},     {"HL7,CSV", RequestType::Hl7ToCsv}, {"HL7,XML", RequestType::Hl7ToXml},
};

struct KeywordSpelling {
  std::string_view text;
  OptionKeyword keyword;
  bool wholeToken;  // the token must be the keyword itself, not begin with it
};

// No spelling begins with another, so a token names at most one keyword.
constexpr KeywordSpelling kSpellings[] = {
    {"HO", OptionKeyword::HeaderLine, false},
    {"OW", OptionKeyword::Overwrite, false},
    {"DEBUG", OptionKeyword::Debug, false},
    {"SL", OptionKeyword::PerLine, false},
    {"ML", OptionKeyword::MultiLine, false},
    {"MAPLOG", OptionKeyword::MapLog, false},
    {"DS", OptionKeyword::DeleteSource, true},
    {"ERR", OptionKeyword::ErrorFiles, false},
    {"DEFAULTMAPPATH=", OptionKeyword::DefaultMapPath, false},
    {"MAPPATH=", OptionKeyword::MapPath, false},
    {"MAP=", OptionKeyword::Map, false},
    {"PARSELOG=", OptionKeyword::ParseLog, false},
    {"SCHEMA=", OptionKeyword::Schema, false},
    {"IC", OptionKeyword::NoBrowser, false},
    {"ST", OptionKeyword::StatusOnly, false},
    {"SO", OptionKeyword::StartOffset, false},
    {"RE", OptionKeyword::RetainExtension, false},
    {"MF", OptionKeyword::Merge, false},
    {"RPMN", OptionKeyword::RenameWithMap, false},
    {"CE", OptionKeyword::ChangeExtension, false},
    {"CR", OptionKeyword::SegmentBreaks, false},
    {"OUTFILE=", OptionKeyword::OutFile, false},
};

// Returns the first spelling that is no longer than the token and equals its start, case ignored.
// wholeToken spellings also need the same length, so "ds" matches DS but "DSN=prod" is skipped.
const KeywordSpelling* keywordOf(std::string_view token) {
  for (const KeywordSpelling& s : kSpellings) {
    if (token.size() < s.text.size() || (s.wholeToken && token.size() != s.text.size())) continue;
    if (equalsIgnoreCase(token.substr(0, s.text.size()), s.text)) return &s;
  }
  return nullptr;
}

void apply(RequestOptions& out, OptionKeyword keyword, std::string_view value) {
  switch (keyword) {
    case OptionKeyword::HeaderLine: out.headerLine = true; break;
    case OptionKeyword::Overwrite: out.overwrite = true; break;
    case OptionKeyword::Debug: out.debug = true; break;
    case OptionKeyword::PerLine: out.perLine = true; break;
    case OptionKeyword::MultiLine: out.multiLine = true; break;
    case OptionKeyword::MapLog: out.mapLog = true; break;
    case OptionKeyword::DeleteSource: out.deleteSource = true; break;
    case OptionKeyword::ErrorFiles: out.errorFiles = true; break;
    case OptionKeyword::DefaultMapPath: out.defaultMapPath = value; break;
    case OptionKeyword::MapPath: out.mapPath = value; break;
    case OptionKeyword::Map: out.map = value; break;
    case OptionKeyword::ParseLog: out.parseLog = value; break;
    // schemaGiven is set apart from the value, so "SCHEMA=" with nothing after it still counts as
    // given.
    case OptionKeyword::Schema:
      out.schemaGiven = true;
      out.schema = value;
      break;
    case OptionKeyword::NoBrowser: out.noBrowser = true; break;
    case OptionKeyword::StatusOnly: out.statusOnly = true; break;
    case OptionKeyword::StartOffset: out.startOffset = true; break;
    case OptionKeyword::RetainExtension: out.retainExtension = true; break;
    case OptionKeyword::Merge: out.merge = true; break;
    case OptionKeyword::RenameWithMap: out.renameWithMap = true; break;
    case OptionKeyword::ChangeExtension: out.changeExtension = true; break;
    case OptionKeyword::SegmentBreaks: out.segmentLineBreaks = true; break;
    case OptionKeyword::OutFile: out.outFile = value; break;
  }
}

}  // namespace

RequestOptions readRequestOptions(std::string_view options, const OptionTokenVisitor& onToken) {
  RequestOptions out;
  // The <= bound reads one token after the last comma, so "HO," yields "HO" and then an empty
  // token, which no spelling matches. After the last token, start is size+1 and the loop ends. An
  // empty options text yields one empty token.
  for (std::size_t start = 0; start <= options.size();) {
    const std::size_t comma = options.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? options.size() : comma;
    // Blanks and tabs after a token are ignored; a token that begins with
    // one names no keyword (" DS" does not delete the source).
    std::string_view token = options.substr(start, end - start);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
    start = end + 1;
    const KeywordSpelling* spelling = keywordOf(token);
    if (!spelling) continue;
    // Trailing blanks were cut above and leading ones are cut here, so "MAP= x.map " gives the
    // value "x.map". A flag's value is the rest of its token, so "ERRORS" passes "ORS", which
    // apply ignores.
    const std::string_view value = trimBlanks(token.substr(spelling->text.size()));
    apply(out, spelling->keyword, value);
    // The visitor sees each matching token after its field is set, including repeated keywords
    // whose field keeps only the last value.
    if (onToken) onToken(spelling->keyword, value);
  }
  return out;
}

bool requestHasOption(const ParseRequest& request, OptionKeyword keyword) {
  bool found = false;
  // found stays true once any token names the keyword, so later tokens cannot undo it.
  readRequestOptions(request.options, [&](OptionKeyword k, std::string_view) { found = found || k == keyword; });
  return found;
}

RequestType requestTypeOf(std::string_view typeText) {
  const std::string upper = toUpper(trimBlanks(typeText));
  // An empty or all-blank text returns Unknown before the table is searched.
  if (upper.empty()) return RequestType::Unknown;
  for (const RequestTypeSpelling& spelling : kRequestTypes)
    if (matchesKey(upper, spelling.text)) return spelling.type;
  return RequestType::Unknown;
}

SourceFormat sourceFormatOf(std::string_view typeText) {
  // Unlike requestTypeOf, this does no trimming, so " X12,CSV" gives Other. A text shorter than
  // three characters is compared whole and also gives Other.
  const std::string head = toUpper(typeText.substr(0, 3));
  if (head == "X12") return SourceFormat::X12;
  if (head == "CSV") return SourceFormat::Csv;
  if (head == "XML") return SourceFormat::Xml;
  if (head == "HL7") return SourceFormat::Hl7;
  return SourceFormat::Other;
}

std::string_view requestTypeKey(RequestType type) {
  for (const RequestTypeSpelling& spelling : kRequestTypes)
    if (spelling.type == type) return spelling.text;
  return {};
}

}  // namespace qv
