// The one place where an engine call's output is chosen. A new output
// format is a new RecordSink in its own file and one line in
// makeRecordSink.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parse/records/record_sink.h"

namespace qv {

// The sink of a request: the tables for "X12,ODBC", a CSV or XML file for
// "X12,CSV" and "X12,XML", the values only for any other type.
std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice);

// One record written on its own (the destination is appended to at once).
// sourceFile and destinationFile, when given, fill the level-5 and level-6
// fields first.
RecordOutputResult writeOneRecord(ParserFieldTable& table, const ParseRequest& request, const std::string& destination,
                                  const std::vector<SchemaTable>& tables,
                                  const std::optional<std::string>& sourceFile = std::nullopt,
                                  const std::optional<std::string>& destinationFile = std::nullopt);

}  // namespace qv
