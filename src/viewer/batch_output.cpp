/*
 * Joins the part files of a batch export or .835 run into one file, and rebuilds the option text
 * of CSV set parts. The constructor sets the output type only for a matching request type and
 * mode; with no type, joins() is false and mayWrite, partWritten and join do nothing but return
 * true. The calls go in order: construct, mayWrite, then partName and partWritten once per pass,
 * then join. join keeps the recorded parts to be joined and hands them to the writer for the type.
 * Part files are erased only after the joined file has been written.
 */
#include "viewer/batch_output.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {
namespace {

constexpr const char* kCrLf = "\r\n";

std::string trimmedText(std::string_view text) {
  // Strips blanks, tabs, CR, LF and the 0x1A character at both ends; text made only of these gives
  // an empty string.
  const std::size_t first = text.find_first_not_of(" \t\r\n\x1a");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n\x1a");
  return std::string(text.substr(first, last - first + 1));
}

// The text between <EXPORTDATA> and </EXPORTDATA>, found ignoring case.
std::string envelopeContent(const std::string& text) {
  // Positions found in the upper-cased copy cut the original text, so the content keeps its case.
  const std::string upper = toUpper(text);
  const std::string open = "<EXPORTDATA>", close = "</EXPORTDATA>";
  const std::size_t begin = upper.find(open);
  if (begin == std::string::npos) return {};
  const std::size_t from = begin + open.size();
  const std::size_t end = upper.find(close, from);
  // A missing open tag gives empty content; a missing close tag takes the content to the end of
  // the text.
  return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
}

// The option text of a CSV export over sets, rebuilt (see partOptions).
std::string rebuiltCsvOptions(const std::string& text) {
  constexpr std::array<std::string_view, 6> kRebuilt = {"OW", "HO", "FL", "PO", "SO", "MF"};
  constexpr std::array<std::string_view, 3> kKept = {"SL", "MO", "MN"};
  std::array<bool, kRebuilt.size()> given{};
  std::vector<std::string> kept, inputControl;
  std::vector<std::string> pieces;
  // Splits at every comma and keeps empty pieces: "OW,,HO" gives "OW", "" and "HO", and a trailing
  // comma gives a last empty piece.
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    pieces.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    const std::string upper = toUpper(piece);
    if (upper.starts_with("IC")) {
      inputControl.push_back(piece);
      continue;
    }
    // One piece may hold several two-letter tokens run together, so "OWHO" flags both OW and HO;
    // the scan stops at the first text that is no token.
    for (std::size_t at = 0; at < piece.size();) {
      const std::string_view rest = std::string_view(upper).substr(at);
      if (rest.starts_with("FILTER=")) {
        // The filter's field is the rest of this piece, its value the next.
        std::string filter = piece.substr(at);
        // The value piece is consumed by ++i so it is not scanned again; the trailing comma makes
        // add() append the next token without another comma.
        if (i + 1 < pieces.size()) filter += "," + pieces[++i] + ",";
        kept.push_back(filter);
        break;
      }
      if (rest.starts_with("MAP=") || rest.starts_with("DEBUG=")) {
        kept.push_back(piece.substr(at));
        break;
      }
      // Matched on the upper-cased text, so "ow" counts as OW. These tokens are only flagged and
      // written later once each in kRebuilt order, whatever their order or repeats in the input.
      const auto rebuilt = std::find(kRebuilt.begin(), kRebuilt.end(), rest.substr(0, 2));
      if (rebuilt != kRebuilt.end()) {
        given[static_cast<std::size_t>(rebuilt - kRebuilt.begin())] = true;
        at += 2;
        continue;
      }
      if (std::find(kKept.begin(), kKept.end(), rest.substr(0, 2)) != kKept.end()) {
        // Added from the upper-cased view, so these tokens come out upper-case.
        kept.push_back(std::string(rest.substr(0, 2)));
        at += 2;
        continue;
      }
      kept.push_back(piece.substr(at));  // not a token: kept as written
      break;
    }
  }
  std::string result;
  // Empty tokens are skipped, so empty pieces leave no double comma. "ho,ow,SL,ICX" comes out as
  // "OW,HO,SL,ICX".
  auto add = [&result](std::string_view token) {
    if (token.empty()) return;
    if (!result.empty() && result.back() != ',') result += ',';
    result += token;
  };
  for (std::size_t k = 0; k < kRebuilt.size(); ++k)
    if (given[k]) add(kRebuilt[k]);
  for (const std::string& token : kept) add(token);
  for (const std::string& token : inputControl) add(token);
  return result;
}

}  // namespace

BatchOutputType batchOutputTypeOf(std::string_view requestType) {
  // Matched by prefix after trimming and upper-casing, so "csv2" counts as Csv; only an exact
  // "835" gives Remit835.
  const std::string type = toUpper(trimBlanks(requestType));
  if (type.starts_with("CSV")) return BatchOutputType::Csv;
  if (type.starts_with("XML")) return BatchOutputType::Xml;
  if (type.starts_with("DBF")) return BatchOutputType::Dbf;
  if (type.starts_with("ODBC")) return BatchOutputType::Odbc;
  if (type == "835") return BatchOutputType::Remit835;
  return BatchOutputType::None;
}

BatchOutput::BatchOutput(const ParseRequest* request, ViewerOutputMode mode, bool setsKeptApart)
    : setsKeptApart_(setsKeptApart) {
  // A null request leaves type_ None, so the object joins nothing.
  if (!request) return;
  // Mode 109 joins the export outputs, mode 113 the .835 files.
  const BatchOutputType type = batchOutputTypeOf(request->type);
  const bool remit = type == BatchOutputType::Remit835;
  // An 835 request needs Write835Files and every other type needs Export; a CSV request in mode
  // 113 leaves type_ None.
  if (mode != (remit ? ViewerOutputMode::Write835Files : ViewerOutputMode::Export)) return;
  request_ = *request;
  type_ = type;
  const RequestOptions options = readRequestOptions(*request);
  overwrite_ = options.overwrite;
  header_ = options.headerLine;
}

std::string BatchOutput::extension() const {
  switch (type_) {
    case BatchOutputType::Csv: return "csv";
    case BatchOutputType::Xml: return "xml";
    case BatchOutputType::Dbf: return "dbf";
    case BatchOutputType::Remit835: return "835";
    // None and Odbc have no extension.
    default: return {};
  }
}

std::filesystem::path BatchOutput::folder() const {
  const std::string slot3(trimBlanks(request_.slot3));
  std::error_code ec;
  // The slot3 folder is used only when it names an existing directory; an is_directory error
  // counts as none, and the current folder is used.
  if (!slot3.empty() && std::filesystem::is_directory(resolveUserPath(slot3), ec)) return resolveUserPath(slot3);
  return ".";
}

std::filesystem::path BatchOutput::partFile(const std::string& partName) const {
  return folder() / (partName + "." + extension());
}

std::string BatchOutput::partOptions(PartKind kind) const {
  // Only set parts of a CSV run get rebuilt options; every other case returns the request's text
  // unchanged.
  if (type_ != BatchOutputType::Csv || kind != PartKind::Set) return request_.options;
  return rebuiltCsvOptions(request_.options);
}

std::filesystem::path BatchOutput::joinedFile() const {
  std::string base = request_.destination;
  // A DBF table's name may not begin with a digit.
  if (type_ == BatchOutputType::Dbf && !base.empty() && std::isdigit(static_cast<unsigned char>(base.front())))
    base = "a_" + base;
  return folder() / (base + "." + extension());
}

bool BatchOutput::mayWrite() {
  // Writing goes ahead when nothing is joined, OW is given, or no regular file exists at the
  // joined path.
  if (!joins() || overwrite_ || !isRegularFile(joinedFile())) return true;
  ui().alert(joinedFile().string() + " already exists. Nothing was written.", "File Exists");
  return false;
}

std::string BatchOutput::partName(PartKind kind, std::size_t n) const {
  // Destination "out" with a Set part and n 1 gives "out_ST1".
  return request_.destination + (kind == PartKind::Interchange ? "_ISA" : "_ST") + std::to_string(n);
}

void BatchOutput::partWritten(const std::string& partName, PartKind kind) {
  if (!joins()) return;
  // The part is looked up ignoring case and recorded only when it exists as a regular file, so a
  // pass that wrote nothing adds no part.
  const std::filesystem::path file = findIgnoringCase(folder(), partName + "." + extension());
  if (isRegularFile(file)) parts_.push_back({file, kind});
}

bool BatchOutput::join() {
  if (!joins() || parts_.empty()) return true;
  std::vector<Part> joined;
  for (const Part& p : parts_)
    if (!(p.kind == PartKind::Set && setsKeptApart_ && type_ != BatchOutputType::Dbf)) joined.push_back(p);
  // Cleared whatever the outcome, so a later call never joins the same parts again.
  parts_.clear();
  if (joined.empty()) return true;
  switch (type_) {
    case BatchOutputType::Csv: return joinCsv(joined);
    case BatchOutputType::Xml: return joinXml(joined);
    case BatchOutputType::Dbf: return joinDbf(joined);
    case BatchOutputType::Remit835: return joinRemit835(joined);
    default: return true;
  }
}

bool BatchOutput::joinCsv(const std::vector<Part>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part;
    std::error_code ec;
    if (!readWholeFile(parts[i].file, part, ec)) {
      ui().alert("Error CSV Multi ST Open");
      return false;
    }
    // Trimming drops trailing line ends and 0x1A, so each body ends with exactly one CR LF.
    std::string body = trimmedText(part);
    // One header line: the first part's (each part begins with the same
    // names when HO is set). Without HO a part's first line is a record
    // and stays.
    if (i > 0 && header_) {
      const std::size_t lineEnd = body.find('\n');
      // A one-line part after the first holds only the header, so its body becomes empty and is
      // skipped.
      body = lineEnd == std::string::npos ? std::string() : body.substr(lineEnd + 1);
    }
    if (body.empty()) continue;
    text += body;
    text += kCrLf;
  }
  std::error_code ec;
  // Failing here returns before the removal below, so the parts stay on disk.
  if (!replaceFile(joinedFile(), text, ec)) {
    ui().alert("Error CSV Multi ST Create");
    return false;
  }
  // Errors of removal land in ec and are not reported.
  for (const Part& p : parts) std::filesystem::remove(p.file, ec);
  return true;
}

// The .835 parts are whole interchanges: the joined file holds them one
// after the other, in the order of the passes.
bool BatchOutput::joinRemit835(const std::vector<Part>& parts) {
  std::string text;
  for (const Part& p : parts) {
    std::string part;
    std::error_code ec;
    if (!readWholeFile(p.file, part, ec)) {
      ui().alert(p.file.string() + " cannot be read: " + ec.message());
      return false;
    }
    // Appended byte for byte, without trimming.
    text += part;
  }
  std::error_code ec;
  if (!replaceFile(joinedFile(), text, ec)) {
    ui().alert(joinedFile().string() + " cannot be written: " + ec.message());
    return false;
  }
  for (const Part& p : parts) std::filesystem::remove(p.file, ec);
  return true;
}

bool BatchOutput::joinDbf(const std::vector<Part>& parts) {
  const std::filesystem::path joinedPath = joinedFile();
  std::error_code ec;
  std::size_t first = 0;
  // The first part becomes the joined table when there is none yet.
  if (!isRegularFile(joinedPath)) {
    std::filesystem::copy_file(parts[0].file, joinedPath, ec);
    if (ec) {
      ui().alert(joinedPath.string() + " cannot be created: " + ec.message());
      return false;
    }
    first = 1;
  }
  DbfStatus status;
  std::unique_ptr<DbfTable> joined = DbfTable::open(joinedPath, status);
  if (!joined || !status.ok()) {
    ui().alert(joinedPath.string() + " cannot be opened: " + status.message);
    return false;
  }
  for (std::size_t i = first; i < parts.size(); ++i) {
    DbfStatus partStatus;
    std::unique_ptr<DbfTable> part = DbfTable::openReadOnly(parts[i].file, partStatus);
    if (!part || !partStatus.ok()) {
      ui().alert(parts[i].file.string() + " cannot be opened: " + partStatus.message);
      return false;
    }
    // Fields are copied by position up to the smaller field count; extra fields of the part are
    // dropped and extra fields of the table stay blank.
    const int columns = std::min(part->fieldCount(), joined->fieldCount());
    for (part->goTop(); !part->eof(); part->skip()) {
      // When no blank record can be appended, the rest of this part is skipped and the next part
      // is still tried.
      if (!joined->appendBlank()) break;
      for (int c = 1; c <= columns; ++c) joined->put(c, part->get(c));
    }
    part->close();
  }
  const bool ok = !joined->writeFailed() && joined->flush();
  const std::string error = joined->lastError();
  joined->close();
  if (!ok) {
    ui().alert(joinedPath.string() + " could not be written completely: " + error);
    return false;
  }
  for (const Part& p : parts) std::filesystem::remove(p.file, ec);
  return true;
}

bool BatchOutput::joinXml(const std::vector<Part>& parts) {
  // Each part adds only the text inside its own envelope, so the joined file holds one EXPORTDATA
  // element; a part without an envelope adds nothing.
  std::string text = std::string("<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>") + kCrLf + "<EXPORTDATA>";
  for (const Part& p : parts) {
    std::string part;
    std::error_code ec;
    if (!readWholeFile(p.file, part, ec)) {
      ui().alert("Error XML Multi ST Open");
      return false;
    }
    text += envelopeContent(part);
  }
  text += "</EXPORTDATA>";
  std::error_code ec;
  if (!replaceFile(joinedFile(), text, ec)) {
    ui().alert("Error XML Multi ST Create");
    return false;
  }
  for (const Part& p : parts) std::filesystem::remove(p.file, ec);
  return true;
}

}  // namespace qv
