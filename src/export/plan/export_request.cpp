/*
 * Converts export formats to and from their letters, and request-type and set-type strings to
 * their enums. Each parser tests prefixes in a fixed order and takes the first match, so trailing
 * text after a known prefix is ignored; anything matching no prefix gives None or Other.
 */
#include "export/plan/export_request.h"

namespace qv::exporting {

std::string exportFormatLetter(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv: return "A";
    case ExportFormat::Xml: return "B";
    case ExportFormat::Dbf: return "C";
    case ExportFormat::Odbc: return "D";
    case ExportFormat::X835: return "E";
    case ExportFormat::CompactXml: return "ZZB";
    case ExportFormat::Nothing: return "F";
    case ExportFormat::None: break;
  }
  // None, and any value outside the listed cases, gives the empty string.
  return {};
}

ExportFormat exportFormatOfLetter(std::string_view letter) {
  if (letter.starts_with("ZZB")) return ExportFormat::CompactXml;
  if (letter.starts_with("A")) return ExportFormat::Csv;
  if (letter.starts_with("B")) return ExportFormat::Xml;
  if (letter.starts_with("C")) return ExportFormat::Dbf;
  if (letter.starts_with("D")) return ExportFormat::Odbc;
  if (letter.starts_with("E")) return ExportFormat::X835;
  if (letter.starts_with("F")) return ExportFormat::Nothing;
  // An empty or unknown letter matches no prefix and gives None, so a round trip from None through
  // its empty letter gives None again.
  return ExportFormat::None;
}

ExportSetType exportSetTypeOf(std::string_view setType) {
  if (setType.starts_with("837")) return ExportSetType::Claims837;
  if (setType.starts_with("277")) return ExportSetType::Statuses277;
  if (setType.starts_with("271")) return ExportSetType::Eligibility271;
  if (setType.starts_with("835")) return ExportSetType::Remittances835;
  return ExportSetType::Other;
}

// For example, "CSVFILE" gives Csv; no request type yields CompactXml or Nothing, which only the
// letters name.
ExportFormat exportFormatOfRequestType(std::string_view type) {
  if (type.starts_with("CSV")) return ExportFormat::Csv;
  if (type.starts_with("XML")) return ExportFormat::Xml;
  if (type.starts_with("DBF")) return ExportFormat::Dbf;
  if (type.starts_with("ODBC")) return ExportFormat::Odbc;
  if (type.starts_with("835")) return ExportFormat::X835;
  return ExportFormat::None;
}

}  // namespace qv::exporting
