// What the CSV and XML readers hand to the conversion: one record per CSV
// line or XML claim, its values by field-table row.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/convert/conversion_envelope.h"
#include "parse/convert/convert_text.h"

namespace qv {

// The field-table rows by their upper-cased trimmed names, the first row of
// a name winning: how the readers and the templates find a field.
using FieldRowIndex = std::unordered_map<std::string, std::size_t>;
inline FieldRowIndex fieldRowIndexOf(const ParserFieldTable& table) {
  FieldRowIndex rows;
  rows.reserve(table.rows.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    rows.emplace(convert_text::upperTrimmed(table.rows[i].fieldName()), i);
  return rows;
}

// One record read from a source: values by field-table row.
struct SourceRecord {
  std::vector<std::pair<std::size_t, std::string>> values;
};

// Every record of a source read whole (readCsvRecords, readXmlRecords).
struct SourceRecords {
  std::vector<SourceRecord> records;
  EnvelopeValues envelope;      // from the XML BATCH block (empty for CSV)
  bool headerSkipped = false;   // CSV: the first line was the column captions
  std::string error;            // not empty: the source could not be read
};

}  // namespace qv
