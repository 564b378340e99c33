// What the CSV and XML readers hand to the conversion: one record per CSV
// line or XML claim, its values by field-table row.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "parse/convert/conversion_envelope.h"

namespace qv {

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
