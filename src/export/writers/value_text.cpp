/*
 * Turns values into export text: the CSV and XML cleanings, CSV quoting in place or on a copy, the
 * XML declaration and elements, and DBF column names. csvQuoted and quoteCsvValue both ask
 * needsCsvQuotes first, so a value without a quote, CR, LF or the separator comes back unchanged.
 */
#include "export/writers/value_text.h"

#include <cstdio>

namespace qv::exporting {

std::string csvCleaned(std::string value) {
  for (char& c : value)
    if (c == ',') c = ' ';
  return value;
}

bool needsCsvQuotes(std::string_view value, const std::string& separator) {
  // PERF: one pass over the bytes; find_first_of with a set of three calls
  // memchr on the set for every byte of the value.
  const bool oneByte = separator.size() == 1;
  // With a separator longer than one byte, the loop's separator test repeats the quote test, so
  // only the find after the loop looks for it; with ";;", a lone ';' needs no quotes.
  const char sep = oneByte ? separator[0] : '"';
  for (const char c : value)
    if (c == '"' || c == '\r' || c == '\n' || c == sep) return true;
  return separator.size() > 1 && value.find(separator) != std::string_view::npos;
}

void quoteCsvValue(std::string& text, std::size_t from, const std::string& separator) {
  if (!needsCsvQuotes(std::string_view(text).substr(from), separator)) return;
  std::string quoted = "\"";
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted += '"';
    quoted += text[i];
  }
  quoted += '"';
  // Everything from `from` to the end is replaced: from 3 in ab,x"y with separator "," gives
  // ab,"x""y".
  text.replace(from, std::string::npos, quoted);
}

std::string csvQuoted(std::string value, const std::string& separator) {
  quoteCsvValue(value, 0, separator);
  return value;
}

std::string xmlCleaned(std::string value) {
  for (char& c : value)
    if (xmlCleansByte(c)) c = ' ';
  return value;
}

std::string xmlDeclaration(const std::string& encoding) {
  return "<?xml version=\"1.0\"  encoding=\"" + encoding + "\"?>" + kCrLf + "<EXPORTDATA>" + kCrLf;
}

std::string xmlElement(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string dbfExportFieldName(std::size_t n) {
  char name[16];
  // The modulo keeps the number at six digits, so 1234567 gives F_234567.
  std::snprintf(name, sizeof name, "F_%06zu", n % 1000000);
  return name;
}

}  // namespace qv::exporting
