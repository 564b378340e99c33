// Column plans: which field row feeds which table column, per line.
#include "parse/records/record_columns.h"

#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace {

// A row belongs to a service line when its line-number column is not blank once trimmed; every
// other row is a claim-level field.
bool isLineRow(const ParserFieldTableRow& row) { return !trimBlanks(row.serviceLineNumber()).empty(); }

std::vector<std::size_t> rowsOfLine(const ParserFieldTable& table, int line) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (isLineRow(table.rows[i]) && table.rows[i].serviceLineNumberValue() == line) rows.push_back(i);
  return rows;
}

// The row of line n that stands for the line-1 field at index row1.
std::optional<std::size_t> lineCounterpart(const ParserFieldTable& table, std::size_t row1,
                                           const std::vector<std::size_t>& lineRows,
                                           const std::vector<std::size_t>& line1Rows, int line) {
  if (lineRows.size() == line1Rows.size()) {
    for (std::size_t k = 0; k < line1Rows.size(); ++k)
      if (line1Rows[k] == row1) return lineRows[k];
  }
  // By name: the line-1 name is NAME + "1" or, where lines are numbered
  // with two digits, NAME + "01"; line n is NAME + n, else NAME + two-digit
  // n. Only the "1" (or "01") that numbers the line is cut, so a NAME
  // ending in a digit ("ICD9" + "01") keeps it.
  const std::string name(table.rows[row1].fieldName());
  const std::string number = std::to_string(line);
  const std::string twoDigits = line < 10 ? "0" + number : number;
  std::vector<std::string> candidates;
  auto tryBase = [&](const std::string& suffix) {
    // The suffix must be strictly shorter than the name, so a name made only of the suffix yields
    // no stem.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    candidates.push_back(stem + number);
    candidates.push_back(stem + twoDigits);
  };
  tryBase("01");
  tryBase("1");
  // Older names: the last character replaced, or every trailing digit cut.
  std::string base = name;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  candidates.push_back(name.substr(0, name.size() - 1) + number);
  candidates.push_back(base + number);
  if (line < 10) candidates.push_back(base + "0" + number);
  // Each candidate is checked against every row of line n before the next one is tried, so an
  // earlier candidate wins even when a later one also exists.
  for (const std::string& candidate : candidates)
    for (std::size_t i : lineRows)
      if (table.rows[i].fieldName() == candidate) return i;
  return std::nullopt;
}

}  // namespace

// For each column, named_ holds the first row in table order whose non-empty field name equals the
// column name. A blank column name never matches. rowCount_ is kept for fits().
ColumnPlan::ColumnPlan(const ParserFieldTable& table, std::vector<std::string> columns)
    : columns_(std::move(columns)), rowCount_(table.rows.size()), named_(columns_.size()) {
  for (std::size_t k = 0; k < columns_.size(); ++k)
    for (std::size_t i = 0; i < table.rows.size() && !named_[k]; ++i)
      if (!table.rows[i].fieldName().empty() && table.rows[i].fieldName() == columns_[k]) named_[k] = i;
}

const std::vector<std::optional<std::size_t>>& ColumnPlan::sources(const ParserFieldTable& table, int lineNumber) {
  if (lineNumber <= 0) return named_;
  auto cached = byLine_.find(lineNumber);
  if (cached != byLine_.end()) return cached->second;
  std::vector<std::optional<std::size_t>> out(columns_.size());
  const std::vector<std::size_t> line1Rows = rowsOfLine(table, 1);
  const std::vector<std::size_t> lineRows = rowsOfLine(table, lineNumber);
  // Marks the line-n rows already given to a column during this one line's plan.
  std::vector<char> used(table.rows.size(), 0);
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    if (!named_[k]) continue;
    const std::size_t row = *named_[k];
    const ParserFieldTableRow& named = table.rows[row];
    std::optional<std::size_t> source;
    // A claim-level field feeds its column on every line.
    if (!isLineRow(named)) {
      source = row;
    } else if (named.serviceLineNumberValue() == 1) {
      source = lineNumber == 1 ? std::optional<std::size_t>(row)
                               : lineCounterpart(table, row, lineRows, line1Rows, lineNumber);
    } else if (named.serviceLineNumberValue() == lineNumber) {
      source = row;
    }
    // A line's field feeds the first column that asks for it, no other.
    if (source && isLineRow(table.rows[*source])) {
      if (used[*source]) source.reset();
      else used[*source] = 1;
    }
    out[k] = source;
  }
  // std::map nodes do not move, so the references already returned stay valid after this insert.
  return byLine_.emplace(lineNumber, std::move(out)).first->second;
}

// found is true for every column with an exact-name field. When the line gives no source, width
// and fieldName come from the named row, and value stays empty.
std::vector<ColumnValue> ColumnPlan::values(const ParserFieldTable& table, int lineNumber) {
  std::vector<ColumnValue> out(columns_.size());
  const auto& rows = sources(table, lineNumber);
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    if (!named_[k]) continue;
    ColumnValue& v = out[k];
    v.found = true;
    const ParserFieldTableRow& source = table.rows[rows[k].value_or(*named_[k])];
    v.width = source.width();
    v.fieldName = source.fieldName();
    if (rows[k]) v.value = source.value;
  }
  return out;
}

std::vector<ColumnValue> recordColumnValues(const ParserFieldTable& table, const std::vector<std::string>& columns,
                                            int lineNumber) {
  // A new plan is built on each call, so nothing cached carries over between records.
  ColumnPlan plan(table, columns);
  return plan.values(table, lineNumber);
}

bool fillDbfRecord(ParserFieldTable& table, const std::vector<std::string>& columns, bool, int lineNumber, int lineCount,
                   WorkArea& record) {
  const std::vector<ColumnValue> values = recordColumnValues(table, columns, lineNumber);
  bool ok = true;
  const int fieldCount = record.fieldCount();
  // Columns beyond the record's field count are skipped. DBF fields are numbered from 1, and empty
  // values leave their field blank.
  for (std::size_t k = 0; k < values.size() && static_cast<int>(k) < fieldCount; ++k)
    if (values[k].found && !values[k].value.empty()) ok = record.put(static_cast<int>(k) + 1, values[k].value) && ok;
  // Level-0 values are cleared only on the record's last call. In one-record mode both numbers are
  // 0, so the clear happens on that single call.
  endRecordWrite(table, lineNumber == lineCount);
  return ok;
}

void copyFieldTable(const ParserFieldTable& table, ParserFieldTable& copy) { copy = table; }

void restoreFieldTable(ParserFieldTable& table, const ParserFieldTable& copy) { table = copy; }

}  // namespace qv
