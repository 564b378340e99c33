/*
 * Picks the record sink for a request and writes a single record through it outside a run.
 * makeRecordSink tests the type in order: tables, then CSV, then XML, else the values sink.
 * writeOneRecord builds a merging choice, writes the record, then either finishes a table sink,
 * which commits the row, or flushes a file sink. A failure the sink reports only when finishing or
 * flushing is still marked in the result.
 */
#include "parse/sinks/record_sinks.h"

#include "parse/records/record_output.h"
#include "parse/sinks/csv_sink.h"
#include "parse/sinks/table_sink.h"
#include "parse/sinks/values_sink.h"
#include "parse/sinks/xml_sink.h"

namespace qv {

std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice) {
  if (writesTables(choice.type)) return std::make_unique<TableSink>(choice);
  if (writesCsv(choice.type)) return std::make_unique<CsvSink>(choice);
  if (writesXml(choice.type)) return std::make_unique<XmlSink>(choice);
  return std::make_unique<ValuesSink>(choice);
}

RecordOutputResult writeOneRecord(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                                  const std::vector<SchemaTable>& tables, const std::optional<std::string>& sourceFile,
                                  const std::optional<std::string>& destinationFile) {
  // A record with no field value writes nothing and returns an empty result, before any file name
  // field is filled.
  if (!anyFieldHasValue(table)) return {};
  if (sourceFile || destinationFile)
    fillFileNameFields(table, sourceFile.value_or(std::string()), destinationFile.value_or(std::string()));
  SinkChoice choice;
  choice.request = request;
  choice.request.destination = destination;
  choice.type = requestTypeOf(request.type);
  choice.options = readRequestOptions(request.options);
  choice.tables = &tables;
  choice.merge = true;
  std::unique_ptr<RecordSink> sink = makeRecordSink(choice);
  RecordOutputResult result = sink->write(table);
  // The tables are finished at once, which commits the row and gives back
  // any lines held for it; a file gets the record appended.
  if (writesTables(choice.type)) {
    // The lines held back for the commit, when there are any, replace the writer log as the text
    // finish adds its own lines to, so that text becomes the returned log.
    std::string log = result.logToWrite ? std::move(*result.logToWrite) : std::move(result.writerLog);
    sink->finish(log);
    result.writerLog = std::move(log);
    result.logToWrite.reset();
  } else {
    sink->flush();
  }
  if (sink->failed()) result.failed = true;
  return result;
}

}  // namespace qv
