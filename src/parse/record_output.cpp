#include "parse/record_output.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "parse/engine_log.h"
#include "parse/record_writer.h"
#include "parse/segment_matcher.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::string_view kXmlClose = "</EXPORTDATA>";

bool hasName(const ParserFieldTableRow& row) { return !isBlankValue(row.fieldName); }

bool belongsToLine(const ParserFieldTableRow& row, int n) {
  return !trimBlanks(row.serviceLineNumber).empty() && row.serviceLineNumberValue() == n;
}

void resetOccurrences(ParserFieldTable& table) {
  for (auto& row : table.rows) row.occurrenceCounter = 0;
}

bool createEmpty(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

std::string xmlHeader() {
  return "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n";
}

// Removes the closing element of an earlier run so that new records land
// inside the document. Returns false when the file cannot be changed.
bool reopenXmlDocument(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return false;
  if (size == 0) return createEmpty(path, xmlHeader());
  const std::uintmax_t tail = size < 4096 ? size : 4096;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(size - tail));
  std::string last(static_cast<std::size_t>(tail), '\0');
  in.read(last.data(), static_cast<std::streamsize>(tail));
  if (!in) return false;
  in.close();
  const std::size_t at = last.rfind(kXmlClose);
  if (at == std::string::npos) return true;  // not closed: records follow as they are
  fs::resize_file(path, size - tail + at, ec);
  return !ec;
}

// A control byte that XML 1.0 does not allow in a document (every one
// below 0x20 but TAB, LF and CR); the writer puts a blank in its place.
constexpr bool isForbiddenXmlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// True when the text holds "&", "<", ">", the double quote or a control
// byte that XML does not allow.
bool needsEntities(std::string_view text) {
  static constexpr auto kEntity = [] {
    std::array<bool, 256> table{};
    for (const char c : {'&', '<', '>', '"'}) table[static_cast<unsigned char>(c)] = true;
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = isForbiddenXmlByte(static_cast<char>(c));
    return table;
  }();
  for (char c : text)
    if (kEntity[static_cast<unsigned char>(c)]) return true;
  return false;
}

}  // namespace

std::string fieldCaption(const ParserFieldTableRow& row) {
  std::string_view description = trimBlanks(row.fieldDescription);
  if (!description.empty()) return std::string(description);
  return std::string(trimBlanks(row.fieldName));
}

std::string escapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += isForbiddenXmlByte(c) ? ' ' : c;
    }
  }
  return out;
}

bool isXmlElementName(std::string_view name) {
  if (name.empty()) return false;
  auto isLetter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; };
  if (!isLetter(static_cast<unsigned char>(name[0]))) return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!(isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  }
  return true;
}

void clearLevelValues(ParserFieldTable& table, int level) {
  for (auto& row : table.rows)
    if (row.levelNumber() == level) row.value.clear();
}

bool csvNeedsQuotes(std::string_view value) {
  // A byte test in place of find_first_of, which searches the four bytes
  // once per byte of the value: this runs for every value of every line.
  for (const char c : value)
    if (c == '"' || c == ',' || c == '\r' || c == '\n') return true;
  return false;
}

std::string csvField(std::string_view value) {
  if (!csvNeedsQuotes(value)) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// How many service lines a per-line record writes: the line groups of the
// map, counted in table order (a row with a higher line number than any
// before starts a group), up to the last group that holds a value; at
// least 1. Groups, not line numbers: a stray high number in a map must not
// write thousands of empty lines. Up to the last group with a value, not
// the number of groups with one: a line after an empty line is kept.
int perLineRecordCount(const ParserFieldTable& table) {
  int groups = 0, highest = 0, lastWithValue = 0;
  for (const auto& row : table.rows) {
    if (trimBlanks(row.serviceLineNumber).empty()) continue;
    const int number = row.serviceLineNumberValue();
    if (number > highest) {
      highest = number;
      ++groups;
    }
    if (groups > lastWithValue && !isBlankValue(row.value)) lastWithValue = groups;
  }
  return lastWithValue == 0 ? 1 : lastWithValue;
}

// Level 4 is written once per per-line record: after line n, the level-4
// values of line n and of the claim (rows without a line) are cleared; the
// rows of later lines keep theirs for their own line.
void clearLevelFourAfterLine(ParserFieldTable& table, int n) {
  for (auto& row : table.rows)
    if (row.levelNumber() == 4 && (trimBlanks(row.serviceLineNumber).empty() || belongsToLine(row, n)))
      row.value.clear();
}

std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice) {
  if (writesTables(choice.type))
    return std::make_unique<TableSink>(choice.tables, choice.options.perLine || choice.options.multiLine,
                                       choice.options.multiLine, choice.runSessions);
  return std::make_unique<RecordOutput>(choice);
}

TableWriteCounts TableWriteCounts::since(const TableWriteCounts& earlier) const {
  // A failed commit takes back rows counted as added: never below zero.
  auto after = [](std::size_t now, std::size_t before) { return now > before ? now - before : 0; };
  TableWriteCounts d;
  d.added = after(added, earlier.added);
  d.existing = after(existing, earlier.existing);
  d.refused = after(refused, earlier.refused);
  d.unopened = after(unopened, earlier.unopened);
  d.cutKeys = after(cutKeys, earlier.cutKeys);
  return d;
}

bool anyFieldHasValue(const ParserFieldTable& table) {
  for (const auto& row : table.rows)
    if (!isBlankValue(row.value)) return true;
  return false;
}

void fillFileNameFields(ParserFieldTable& table, const std::string& source, const std::string& destination) {
  for (auto& row : table.rows) {
    if (row.levelNumber() == 5) row.value = source;
    if (row.levelNumber() == 6) row.value = destination;
  }
}

// ---------------------------------------------------------------------------

RecordOutput::RecordOutput(const SinkChoice& choice)
    : request_(choice.request),
      options_(choice.options),
      type_(choice.type),
      tables_(choice.tables),
      merge_(choice.merge),
      perLine_(options_.perLine || options_.multiLine),
      mlFlag_(options_.multiLine) {}

RecordOutput::~RecordOutput() { flush(); }

void RecordOutput::fail(const std::string& message) {
  if (!failed_) error_ = message;
  failed_ = true;
}

char* RecordOutput::PendingBytes::reserveMore(std::size_t n) {
  if (capacity_ - size_ < n) {
    std::size_t capacity = capacity_ ? capacity_ * 2 : kFlushBytes + (kFlushBytes >> 2);
    while (capacity - size_ < n) capacity *= 2;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void RecordOutput::PendingBytes::append(std::string_view text) {
  char* out = reserveMore(text.size());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  size_ += text.size();
}

void RecordOutput::append(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kFlushBytes) flush();
}

bool RecordOutput::flush() {
  if (pending_.empty()) return !failed_;
  if (failed_) {
    pending_.clear();
    return false;
  }
  std::error_code ec;
  if (!appendToFile(resolveUserPath(request_.destination), pending_.view(), ec))
    fail("<ERROR> Destination file could not be written : " + request_.destination + " (" + ec.message() + ")");
  pending_.clear();
  return !failed_;
}

void RecordOutput::open(const ParserFieldTable& table, std::string& log, std::string* debugText) {
  const fs::path destination = resolveUserPath(request_.destination);
  std::error_code ec;
  const bool exists = fs::exists(destination, ec);
  if (writesXml(type_)) {
    if (merge_ && exists) {
      if (!reopenXmlDocument(destination))
        fail("<ERROR> Destination file could not be written : " + request_.destination);
      return;
    }
    if (!createEmpty(destination, xmlHeader()))
      fail("<ERROR> Destination file could not be created : " + request_.destination);
    if (debugText) *debugText += "-  Destination XML File Created = " + request_.destination + "\r\n";
    return;
  }
  if (writesCsv(type_)) {
    log += engineLogLine("Source : " + request_.source);
    log += engineLogLine("Destination : " + request_.destination);
    std::string header;
    bool first = true;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const auto& row = table.rows[i];
      if (!hasName(row)) continue;
      if (perLine_ && !(trimBlanks(row.serviceLineNumber).empty() || row.serviceLineNumberValue() == 1)) continue;
      if (!first) header += ',';
      first = false;
      header += csvField(fieldCaption(row));
    }
    if (merge_ && exists) {
      if (debugText) *debugText += "- Destination CSV File Created (Merge) = " + request_.destination + "\r\n";
      return;
    }
    if (!createEmpty(destination, options_.headerLine ? header + "\r\n" : std::string()))
      fail("<ERROR> Destination file could not be created : " + request_.destination);
    if (debugText) *debugText += "- Destination CSV File Created = " + request_.destination + "\r\n";
  }
}

void RecordOutput::finish(std::string&) { close(); }

void RecordOutput::close() {
  if (writesXml(type_)) append("</EXPORTDATA>\r\n");
  flush();
}

const std::vector<RecordOutput::RowFacts>& RecordOutput::factsOf(const ParserFieldTable& table) {
  if (facts_.size() != table.rows.size()) {
    facts_.assign(table.rows.size(), {});
    named_.clear();
    levelZero_.clear();
    xmlOpen_.clear();
    xmlClose_.clear();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const auto& row = table.rows[i];
      facts_[i] = {hasName(row), !trimBlanks(row.serviceLineNumber).empty(), row.serviceLineNumberValue(),
                   row.levelNumber()};
      if (facts_[i].named) {
        named_.push_back(i);
        xmlOpen_.push_back('<' + row.fieldName + '>');
        xmlClose_.push_back("</" + row.fieldName + ">\r\n");
      }
      if (facts_[i].level == 0) levelZero_.push_back(i);
    }
  }
  return facts_;
}

void RecordOutput::clearLevel(ParserFieldTable& table, int level) {
  const auto& facts = factsOf(table);
  if (level == 0) {
    for (std::size_t i : levelZero_) table.rows[i].value.clear();
    return;
  }
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (facts[i].level == level) table.rows[i].value.clear();
}

RecordOutputResult RecordOutput::write(ParserFieldTable& table) {
  RecordOutputResult result;
  if (!anyFieldHasValue(table)) return result;
  result.written = true;
  auto& rows = table.rows;
  factsOf(table);  // the named rows and their XML tags

  if (perLine_) {
    const int count = perLineRecordCount(table);
    if (writesXml(type_) || writesCsv(type_)) {
      const bool xml = writesXml(type_);
      std::string text;
      for (int n = 1; n <= count; ++n) {
        if (xml) text += "<CLAIM>\r\n";
        bool firstValue = true;  // a comma goes between values, as in the header
        for (std::size_t i = 0; i < rows.size(); ++i) {
          auto& row = rows[i];
          if (!hasName(row)) continue;
          const bool own = belongsToLine(row, n);
          if (xml) {
            text += '<' + row.fieldName + '>';
            if (own) text += escapeXmlText(row.value);
            text += "</" + row.fieldName + ">\r\n";
          } else if (own || trimBlanks(row.serviceLineNumber).empty()) {
            if (!firstValue) text += ',';
            firstValue = false;
            text += csvField(row.value);
          }
        }
        if (xml)
          text += "</CLAIM>\r\n";
        else
          text += "\r\n";
        for (auto& row : rows)
          if (belongsToLine(row, n) && row.levelNumber() == 0) row.value.clear();
        clearLevelFourAfterLine(table, n);
      }
      append(text);
      clearLevelValues(table, 0);
    }
    resetOccurrences(table);
    ++records_;
    return result;
  }

  if (writesXml(type_)) {
    // The element is sized first and filled in place; a value holding a
    // character that needs an entity is escaped on its own.
    static constexpr std::string_view kOpen = "<CLAIM>\r\n", kClose = "</CLAIM>\r\n";
    std::size_t length = kOpen.size() + kClose.size();
    entities_.resize(named_.size());
    for (std::size_t n = 0; n < named_.size(); ++n) {
      const std::string& value = rows[named_[n]].value;
      length += xmlOpen_[n].size() + xmlClose_[n].size() + value.size();
      entities_[n] = needsEntities(value);
      if (entities_[n]) length += escapeXmlText(value).size() - value.size();
    }
    char* out = pending_.reserveMore(length);
    auto put = [&out](std::string_view text) {
      std::memcpy(out, text.data(), text.size());
      out += text.size();
    };
    put(kOpen);
    for (std::size_t n = 0; n < named_.size(); ++n) {
      const std::string& value = rows[named_[n]].value;
      put(xmlOpen_[n]);
      if (entities_[n])
        put(escapeXmlText(value));
      else
        put(value);
      put(xmlClose_[n]);
    }
    put(kClose);
    pending_.commit(out);
    append({});
  } else if (writesCsv(type_)) {
    // The line is sized first and filled in place: a comma between the
    // named fields' values (none before the first, as in the header, even
    // when the table's first row has no name), CR LF at the end.
    // A value that needs quotes (rare: the walk has made commas blanks)
    // is sized and written in its quoted form.
    std::size_t length = 2;
    for (std::size_t i : named_) {
      const std::string& value = rows[i].value;
      length += 1 + value.size();
      if (csvNeedsQuotes(value)) length += csvField(value).size() - value.size();
    }
    char* out = pending_.reserveMore(length);
    bool firstValue = true;
    for (std::size_t i : named_) {
      if (!firstValue) *out++ = ',';
      firstValue = false;
      const std::string& value = rows[i].value;
      if (csvNeedsQuotes(value)) {
        const std::string quoted = csvField(value);
        std::memcpy(out, quoted.data(), quoted.size());
        out += quoted.size();
        continue;
      }
      std::memcpy(out, value.data(), value.size());
      out += value.size();
    }
    *out++ = '\r';
    *out++ = '\n';
    pending_.commit(out);
    append({});
  } else {
    for (const auto& row : rows)
      if (hasName(row)) result.values.push_back(row.value);
    result.written = false;
  }
  clearLevel(table, 0);
  resetOccurrences(table);
  ++records_;
  return result;
}

// ---------------------------------------------------------------------------

RecordOutputResult writeOneRecord(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                                  const std::vector<SchemaTable>& tables, const std::optional<std::string>& sourceFile,
                                  const std::optional<std::string>& destinationFile) {
  if (!anyFieldHasValue(table)) return {};
  if (sourceFile || destinationFile)
    fillFileNameFields(table, sourceFile.value_or(std::string()), destinationFile.value_or(std::string()));
  SinkChoice choice;
  choice.request = request;
  choice.request.destination = destination;
  choice.type = requestTypeOf(request.type);
  choice.options = readRequestOptions(request.options);
  choice.tables = &tables;
  choice.merge = true;
  if (writesTables(choice.type)) {
    std::unique_ptr<RecordSink> tablesSink = makeRecordSink(choice);
    RecordOutputResult result = tablesSink->write(table);
    tablesSink->finish(result.writerLog);
    if (tablesSink->failed()) result.failed = true;
    return result;
  }
  RecordOutput output(choice);
  RecordOutputResult result = output.write(table);
  output.flush();
  if (output.failed()) result.failed = true;
  return result;
}

std::string withExtension(const std::string& fileName, const std::string& extension, bool keepName) {
  if (keepName) return fileName;
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fileName + "." + extension;
  return fileName.substr(0, dot + 1) + extension;
}

std::vector<std::string> appendedList(const std::string& item, std::vector<std::string> list) {
  list.push_back(item);
  return list;
}

std::vector<std::string> appendedList(const std::vector<std::string>& items, std::vector<std::string> list) {
  list.insert(list.end(), items.begin(), items.end());
  return list;
}

}  // namespace qv
