// The one place where an engine call's output is chosen. A new output
// format is a new RecordSink in its own file and one line in
// makeRecordSink.
#pragma once

#include <memory>

#include "parse/record_sink.h"

namespace qv {

// The sink of a request: the tables for "X12,ODBC", a CSV or XML file for
// "X12,CSV" and "X12,XML", the values only for any other type.
std::unique_ptr<RecordSink> makeRecordSink(const SinkChoice& choice);

}  // namespace qv
