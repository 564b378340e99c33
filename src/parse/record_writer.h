// The record writer to DBF and ODBC tables ("X12,ODBC" runs).
#pragma once

#include <string>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/schema.h"

namespace qv {

// Stores one parsed record in the tables of the run's schema and returns the
// writer's log text. Line number 0 writes one record; n >= 1 writes the
// record of service line n, lineCount telling which call is the last.
// The result says whether the record was stored.
struct RecordWriterResult {
  std::string log;
  bool ok = false;
};

RecordWriterResult storeParsedRecord(ParserFieldTable& table, const std::vector<SchemaTable>& tables,
                                     bool mlFlag, int lineNumber, int lineCount);

}  // namespace qv
