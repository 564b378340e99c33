#include "parse/sinks/xml_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kXmlClose = "</EXPORTDATA>";

std::string xmlHeader() { return "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"; }

// Removes the closing element of an earlier run so that new records land
// inside the document. Returns false when the file cannot be changed.
bool reopenXmlDocument(const fs::path& path, std::string_view header, std::string& cutTail) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return false;
  if (size == 0) return replaceFile(path, header, ec);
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
  cutTail = last.substr(at);
  fs::resize_file(path, size - tail + at, ec);
  return !ec;
}

// The envelope of the X12 source as a BATCH block, so that the XML can be
// turned back into X12 with the same sender, receiver, version and control
// numbers. Empty when the source does not begin with an ISA.
std::string envelopeBatchOf(const fs::path& source) {
  std::ifstream in(source, std::ios::binary);
  // No more room than the file holds: a short source does not clear 64 KB.
  std::error_code sizeError;
  const std::uintmax_t size = fs::file_size(source, sizeError);
  std::string head(sizeError ? 65536 : static_cast<std::size_t>(std::min<std::uintmax_t>(size, 65536)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t start = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte order mark
  const std::size_t isa = head.find("ISA", start);
  if (isa == std::string::npos || head.find_first_not_of(" \t\r\n", start) != isa || head.size() < isa + 106) return {};
  const char element = head[isa + 3];
  const char terminator = head[isa + 105];
  std::vector<std::vector<std::string>> segments;  // ISA, GS, ST as found
  std::size_t at = isa;
  while (at < head.size() && segments.size() < 3) {
    const std::size_t end = head.find(terminator, at);
    if (end == std::string::npos) break;
    std::string_view text(head.data() + at, end - at);
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    std::vector<std::string> elements;
    for (std::size_t from = 0;;) {
      const std::size_t sep = text.find(element, from);
      elements.emplace_back(trimBlanks(text.substr(from, sep == std::string_view::npos ? sep : sep - from)));
      if (sep == std::string_view::npos) break;
      from = sep + 1;
    }
    const std::string_view id = elements.front();
    if ((segments.empty() && id == "ISA") || (segments.size() == 1 && id == "GS") || (segments.size() == 2 && id == "ST"))
      segments.push_back(std::move(elements));
    at = end + 1;
  }
  if (segments.size() < 3) return {};
  auto of = [&](std::size_t segment, std::size_t n) {
    return n < segments[segment].size() ? segments[segment][n] : std::string();
  };
  static constexpr struct {
    std::size_t segment, element;
    std::string_view tag;
  } kValues[] = {{0, 5, "ISA05"}, {0, 6, "ISA06"}, {0, 7, "ISA07"}, {0, 8, "ISA08"}, {0, 11, "ISA11"},
                 {0, 13, "ISA13"}, {0, 15, "ISA15"}, {1, 1, "GS01"},   {1, 2, "GS02"},   {1, 3, "GS03"},
                 {1, 6, "GS06"},  {1, 8, "GS08"},  {2, 2, "ST02"},  {2, 3, "ST03"}};
  std::string block = "<BATCH>\r\n";
  for (const auto& v : kValues)
    block += "<" + std::string(v.tag) + ">" + escapeXmlText(of(v.segment, v.element)) + "</" + std::string(v.tag) + ">\r\n";
  return block + "</BATCH>\r\n";
}

}  // namespace

void XmlSink::open(const ParserFieldTable&, std::string&, std::string* debugText) {
  const std::string& destination = choice_.request.destination;
  if (choice_.merge && destinationExists()) {
    std::string cutTail;
    if (!reopenXmlDocument(destinationPath(), xmlHeader(), cutTail))
      fail("<ERROR> Destination file could not be written : " + destination);
    else
      keepExistingOutput(std::move(cutTail));
    return;
  }
  if (!createDestination(xmlHeader() + envelopeBatchOf(resolveUserPath(choice_.request.source))))
    fail("<ERROR> Destination file could not be created : " + destination);
  if (debugText) *debugText += "-  Destination XML File Created = " + destination + "\r\n";
}

void XmlSink::finish(std::string& log) {
  append("</EXPORTDATA>\r\n");
  FileRecordSink::finish(log);
}

void XmlSink::rowsChanged(const ParserFieldTable& table) {
  open_.clear();
  close_.clear();
  for (std::size_t i : namedRows()) {
    open_.push_back('<' + std::string(table.rows[i].fieldName()) + '>');
    close_.push_back("</" + std::string(table.rows[i].fieldName()) + ">\r\n");
  }
}

// The element is sized first and filled in place; a value holding a
// character that needs an entity is escaped on its own.
void XmlSink::writeRecord(const ParserFieldTable& table) {
  static constexpr std::string_view kOpen = "<CLAIM>\r\n", kClose = "</CLAIM>\r\n";
  const auto& rows = table.rows;
  const auto& named = namedRows();
  std::size_t length = kOpen.size() + kClose.size();
  entities_.resize(named.size());
  for (std::size_t n = 0; n < named.size(); ++n) {
    const std::string& value = rows[named[n]].value;
    length += open_[n].size() + close_[n].size() + value.size();
    entities_[n] = xmlNeedsEntities(value);
    if (entities_[n]) length += escapeXmlText(value).size() - value.size();
  }
  appendInPlace(length, [&](char* out) {
    auto put = [&out](std::string_view text) {
      std::memcpy(out, text.data(), text.size());
      out += text.size();
    };
    put(kOpen);
    for (std::size_t n = 0; n < named.size(); ++n) {
      const std::string& value = rows[named[n]].value;
      put(open_[n]);
      if (entities_[n])
        put(escapeXmlText(value));
      else
        put(value);
      put(close_[n]);
    }
    put(kClose);
    return out;
  });
}

// One CLAIM element per service line: every named field, with the values
// of the line and of the claim (fields of no line), so that each line can
// be tied to its claim; other lines' fields are empty.
void XmlSink::writeLineRecords(ParserFieldTable& table, int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += "<CLAIM>\r\n";
    for (const auto& row : table.rows) {
      if (!fieldHasName(row)) continue;
      text += '<';
      text += row.fieldName();
      text += '>';
      if (rowBelongsToLine(row, n) || trimBlanks(row.serviceLineNumber()).empty()) text += escapeXmlText(row.value);
      text += "</";
      text += row.fieldName();
      text += ">\r\n";
    }
    text += "</CLAIM>\r\n";
    clearLineValues(table, n);
  }
  append(text);
}

}  // namespace qv
