/*
 * Hands back the values of the named fields for a request type that writes no output; nothing
 * reaches a file or table.
 */
#include "parse/sinks/values_sink.h"

#include "parse/records/record_output.h"

namespace qv {

ValuesSink::ValuesSink(const SinkChoice& choice) : perLine_(choice.options.perLine || choice.options.multiLine) {}

RecordOutputResult ValuesSink::write(ParserFieldTable& table) {
  RecordOutputResult result;
  if (!anyFieldHasValue(table)) return result;
  // In per-line mode no values are collected: the record is only marked written and its occurrence
  // counters reset.
  if (perLine_) {
    result.written = true;
    resetOccurrenceCounters(table);
    return result;
  }
  for (const auto& row : table.rows)
    if (fieldHasName(row)) result.values.push_back(row.value);
  endRecordWrite(table, true);
  return result;
}

WrittenClears ValuesSink::writtenClears(const ParserFieldTable& table) const {
  return WrittenClears(table, perLine_ ? WrittenClears::Kind::CountersOnly : WrittenClears::Kind::LevelZero);
}

}  // namespace qv
