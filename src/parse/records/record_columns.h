// How a parsed record's fields become the columns of a table row, for DBF
// and SQL tables alike.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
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

// Which field row feeds each column of one table, worked out once per run
// (the rows of the field table do not change while a run writes records)
// instead of searching the rows by name for every record.
//
// lineNumber 0: every column takes the field of its exact name.
// lineNumber n >= 1 (one row per service line): a column named like a
// line-1 field takes the matching field of line n (paired by position inside
// the line's block, else by name: NAME + n, then NAME + two-digit n, where
// the line-1 name is NAME + "1" or NAME + "01": "REVCODE1" -> "REVCODE10",
// "PROCCODE01" -> "PROCCODE02"); other columns take their field's value.
// A field of line n feeds one column only, the first that asks for it: in a
// table with columns REVCODE1 and REVCODE2, line 2's row carries its code in
// REVCODE1 and leaves REVCODE2 empty, so no line's value shows twice.
class ColumnPlan {
 public:
  ColumnPlan(const ParserFieldTable& table, std::vector<std::string> columns);

  // The row of each column for a line number (nullopt: the column stays
  // empty); the columns' names for which a field exists are found().
  const std::vector<std::optional<std::size_t>>& sources(const ParserFieldTable& table, int lineNumber);
  bool found(std::size_t column) const { return named_[column].has_value(); }
  // The row of the field named exactly like the column (nullopt: none).
  const std::optional<std::size_t>& namedRow(std::size_t column) const { return named_[column]; }
  const std::vector<std::string>& columns() const { return columns_; }
  // False once the field table has another number of rows than when the
  // plan was made.
  bool fits(const ParserFieldTable& table) const { return table.rows.size() == rowCount_; }

  // The values of one record (or service line) of this table.
  std::vector<ColumnValue> values(const ParserFieldTable& table, int lineNumber);

 private:
  std::vector<std::string> columns_;
  std::size_t rowCount_;
  std::vector<std::optional<std::size_t>> named_;  // the row of the column's exact name
  std::map<int, std::vector<std::optional<std::size_t>>> byLine_;
};

// One value per column name, as ColumnPlan gives them.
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
