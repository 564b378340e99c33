#include "parse/sinks/xml_sink.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kXmlClose = "</EXPORTDATA>";

std::string xmlHeader() { return "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"; }

// Removes the closing element of an earlier run so that new records land
// inside the document. Returns false when the file cannot be changed.
bool reopenXmlDocument(const fs::path& path, std::string_view header) {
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
  fs::resize_file(path, size - tail + at, ec);
  return !ec;
}

}  // namespace

void XmlSink::open(const ParserFieldTable&, std::string&, std::string* debugText) {
  const std::string& destination = choice_.request.destination;
  if (choice_.merge && destinationExists()) {
    if (!reopenXmlDocument(destinationPath(), xmlHeader()))
      fail("<ERROR> Destination file could not be written : " + destination);
    return;
  }
  if (!createDestination(xmlHeader())) fail("<ERROR> Destination file could not be created : " + destination);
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
    open_.push_back('<' + table.rows[i].fieldName + '>');
    close_.push_back("</" + table.rows[i].fieldName + ">\r\n");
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

// One CLAIM element per service line: every named field, with a value only
// where the field is the line's own.
void XmlSink::writeLineRecords(ParserFieldTable& table, int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += "<CLAIM>\r\n";
    for (const auto& row : table.rows) {
      if (!fieldHasName(row)) continue;
      text += '<' + row.fieldName + '>';
      if (rowBelongsToLine(row, n)) text += escapeXmlText(row.value);
      text += "</" + row.fieldName + ">\r\n";
    }
    text += "</CLAIM>\r\n";
    clearLineValues(table, n);
  }
  append(text);
}

}  // namespace qv
