// How a parsed record's fields become the columns of a table row, for DBF
// and SQL tables alike.
#pragma once

#include <string>
#include <vector>

#include "maps/parser_field_table.h"
#include "platform/dbf/work_area.h"

namespace qv {

// The value a column receives from the field table.
struct ColumnValue {
  bool found = false;  // a field of that name feeds the column
  std::string value;
  int width = 0;       // the feeding field's width (map column 2)
  std::string fieldName;
};

// One value per column name. lineNumber 0: every column takes the field of
// its exact name. lineNumber n >= 1 (one row per service line): a column
// named like a line-1 field takes the matching field of line n (paired by
// position inside the line's block, else by its name: NAME + n, then
// NAME + two-digit n, where the line-1 name is NAME + "1" or NAME + "01":
// "REVCODE1" -> "REVCODE10", "PROCCODE01" -> "PROCCODE02"); a column named
// like a field of another line stays empty; other columns take their
// field's value.
std::vector<ColumnValue> recordColumnValues(const ParserFieldTable& table, const std::vector<std::string>& columns,
                                            int lineNumber);

// Fills the record just appended to a DBF table: the k-th column name is
// the table's k-th field; a column without a field stays blank. The DBF
// engine cuts a value longer than its field. When lineNumber equals
// lineCount (the last call of a record; 0 in one-record mode) the level-0
// values are cleared; every occurrence counter is set to 0. False when a
// value could not be stored.
bool fillDbfRecord(ParserFieldTable& table, const std::vector<std::string>& columns, bool mlFlag, int lineNumber,
                   int lineCount, WorkArea& record);

// A copy of the field table with every column of every row.
void copyFieldTable(const ParserFieldTable& table, ParserFieldTable& copy);
// The field table restored from the copy.
void restoreFieldTable(ParserFieldTable& table, const ParserFieldTable& copy);

}  // namespace qv
