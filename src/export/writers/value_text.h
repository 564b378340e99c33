// How a value is written into an export's text: the cleanings of CSV and
// XML values, RFC 4180 quotes where a CSV reader needs them, the XML
// declaration, and the names of exported DBF columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::exporting {

inline constexpr const char* kCrLf = "\r\n";

// The cleanings of values: CSV turns commas into blanks; XML turns "&",
// "<", ">", a double quote, "*" and control bytes into blanks.
std::string csvCleaned(std::string value);
std::string xmlCleaned(std::string value);
// A byte the XML cleaning turns into a blank.
constexpr bool xmlCleansByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '*' || u < 0x20 || u == 0x7f;
}

// A CSV value as RFC 4180 writes it: quoted, its quotes doubled, when it
// holds a double quote, the separator or a line break; else as it is.
bool needsCsvQuotes(std::string_view value, const std::string& separator);
std::string csvQuoted(std::string value, const std::string& separator);
// The same for the value that makes up text from `from` on, in place.
void quoteCsvValue(std::string& text, std::size_t from, const std::string& separator);

// The XML declaration and envelope opening, each ended by CR LF.
std::string xmlDeclaration(const std::string& encoding);
// An element: opening tag, content, closing tag.
std::string xmlElement(const std::string& name, const std::string& content);

// The name of the n-th column of an exported DBF table: "F_" and n in
// six digits (F_000001).
std::string dbfExportFieldName(std::size_t n);

}  // namespace qv::exporting
