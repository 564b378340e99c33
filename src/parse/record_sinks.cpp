/*
 * Chooses the sink of one engine call from its request type, tested in order: tables first, then
 * CSV, then XML, and a values-only sink for any other type.
 */
#include "parse/record_sinks.h"

#include "parse/csv_sink.h"
#include "parse/table_sink.h"
#include "parse/values_sink.h"
#include "parse/xml_sink.h"

namespace qv {

std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice) {
  if (writesTables(choice.type)) return std::make_unique<TableSink>(choice);
  if (writesCsv(choice.type)) return std::make_unique<CsvSink>(choice);
  if (writesXml(choice.type)) return std::make_unique<XmlSink>(choice);
  return std::make_unique<ValuesSink>(choice);
}

}  // namespace qv
