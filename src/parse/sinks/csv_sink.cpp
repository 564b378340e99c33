#include "parse/sinks/csv_sink.h"

#include <cstring>

#include "parse/logs/engine_log.h"
#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

void CsvSink::open(const ParserFieldTable& table, std::string& log, std::string* debugText) {
  const std::string& destination = choice_.request.destination;
  const bool exists = destinationExists();
  log += engineLogLine("Source : " + choice_.request.source);
  log += engineLogLine("Destination : " + destination);
  if (choice_.merge && exists) {
    keepExistingOutput();
    if (debugText) *debugText += "- Destination CSV File Created (Merge) = " + destination + "\r\n";
    return;
  }
  // The header line is made only for a new file that asks for one.
  std::string header;
  if (choice_.options.headerLine) {
    bool first = true;
    for (const auto& row : table.rows) {
      if (!fieldHasName(row)) continue;
      if (perLine_ && !(trimBlanks(row.serviceLineNumber()).empty() || row.serviceLineNumberValue() == 1)) continue;
      if (!first) header += ',';
      first = false;
      appendCsvField(header, fieldCaption(row));
    }
    header += "\r\n";
  }
  if (!createDestination(header))
    fail("<ERROR> Destination file could not be created : " + destination);
  if (debugText) *debugText += "- Destination CSV File Created = " + destination + "\r\n";
}

// The line is sized first and filled in place: a comma between the named
// fields' values (none before the first, as in the header, even when the
// table's first row has no name), CR LF at the end. A value that needs
// quotes (rare: the walk has made commas blanks) is sized and written in
// its quoted form. Each value is looked up and tested once: the sizing
// pass keeps it (in a list reused from record to record) for the filling.
void CsvSink::writeRecord(const ParserFieldTable& table) {
  const auto& rows = table.rows;
  line_.clear();
  std::size_t length = 2;
  for (std::size_t i : namedRows()) {
    const std::string& value = rows[i].value;
    const bool quoted = csvNeedsQuotes(value);
    line_.push_back({&value, quoted});
    length += 1 + (quoted ? csvField(value).size() : value.size());
  }
  appendInPlace(length, [&](char* out) {
    bool firstValue = true;
    for (const LineValue& v : line_) {
      if (!firstValue) *out++ = ',';
      firstValue = false;
      if (v.quoted) {
        const std::string quoted = csvField(*v.value);
        std::memcpy(out, quoted.data(), quoted.size());
        out += quoted.size();
        continue;
      }
      std::memcpy(out, v.value->data(), v.value->size());
      out += v.value->size();
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
  });
}

// One line per service line: the claim's fields and the line's own, a
// comma between values as in the header.
void CsvSink::writeLineRecords(ParserFieldTable& table, int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    bool firstValue = true;
    for (const auto& row : table.rows) {
      if (!fieldHasName(row)) continue;
      if (!rowBelongsToLine(row, n) && !trimBlanks(row.serviceLineNumber()).empty()) continue;
      if (!firstValue) text += ',';
      firstValue = false;
      appendCsvField(text, row.value);
    }
    text += "\r\n";
    clearLineValues(table, n);
  }
  append(text);
}

}  // namespace qv
