// The record writer: one parsed record (or one service line of it) into
// every table of the run's schema, DBF files directly and SQL tables
// through the SQL table driver.
#include "parse/record_writer.h"

#include <filesystem>
#include <optional>

#include "parse/engine_log.h"
#include "parse/record_columns.h"
#include "parse/record_output.h"
#include "parse/table_options.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/work_areas.h"
#include "platform/odbc/sql_driver.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kNoTablesText = "<ERROR> No tables to write: the database schema is missing or names no tables";

bool isLineRow(const ParserFieldTableRow& row) { return !trimBlanks(row.serviceLineNumber).empty(); }

std::vector<std::size_t> rowsOfLine(const ParserFieldTable& table, int line) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (isLineRow(table.rows[i]) && table.rows[i].serviceLineNumberValue() == line) rows.push_back(i);
  return rows;
}

// The row of line n that stands for the line-1 field at index row1.
std::optional<std::size_t> lineCounterpart(const ParserFieldTable& table, std::size_t row1, int line,
                                           const std::vector<std::size_t>& line1Rows) {
  const std::vector<std::size_t> lineRows = rowsOfLine(table, line);
  if (lineRows.size() == line1Rows.size()) {
    for (std::size_t k = 0; k < line1Rows.size(); ++k)
      if (line1Rows[k] == row1) return lineRows[k];
  }
  // By name: the line-1 name is NAME + "1" or, where lines are numbered
  // with two digits, NAME + "01"; line n is NAME + n, else NAME + two-digit
  // n. Only the "1" (or "01") that numbers the line is cut, so a NAME
  // ending in a digit ("ICD9" + "01") keeps it.
  const std::string& name = table.rows[row1].fieldName;
  const std::string number = std::to_string(line);
  const std::string twoDigits = line < 10 ? "0" + number : number;
  std::vector<std::string> candidates;
  auto tryBase = [&](const std::string& suffix) {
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
  for (const std::string& candidate : candidates)
    for (std::size_t i : lineRows)
      if (table.rows[i].fieldName == candidate) return i;
  return std::nullopt;
}

void endOfCall(ParserFieldTable& table, int lineNumber, int lineCount) {
  if (lineNumber == lineCount) clearLevelValues(table, 0);
  for (auto& row : table.rows) row.occurrenceCounter = 0;
}

std::string scrubbed(const std::string& text, const std::string& password) { return scrubPasswords(text, password); }

// The add decisions of the service lines after the first: a record's key is
// looked up once, at its first line, and every line of it follows that
// decision (otherwise line 2 would find the key that line 1 just added).
struct LineDecisions {
  std::string key;
  std::vector<std::optional<bool>> add;  // per table
};
LineDecisions& lineDecisions() {
  static LineDecisions decisions;
  return decisions;
}

std::optional<bool> rememberedDecision(const std::string& key, int lineNumber, std::size_t tableIndex) {
  const LineDecisions& d = lineDecisions();
  if (lineNumber <= 1 || d.key != key || tableIndex >= d.add.size()) return std::nullopt;
  return d.add[tableIndex];
}

void rememberDecision(const std::string& key, int lineNumber, std::size_t tableIndex, std::size_t tableCount,
                      bool add) {
  if (lineNumber != 1) return;
  LineDecisions& d = lineDecisions();
  if (d.key != key || d.add.size() != tableCount) {
    d.key = key;
    d.add.assign(tableCount, std::nullopt);
  }
  d.add[tableIndex] = add;
}

std::string rightTrimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

struct TableCall {
  ParserFieldTable& fields;
  const SchemaTable& table;
  int number;                   // 1-based
  std::size_t tableCount;
  const TableOptions& choice;
  bool mlFlag;
  int lineNumber;
  int lineCount;
  const std::string& key;
  std::string& log;
};

bool keyFoundByScan(WorkArea& area, const std::string& keyColumn, const std::string& key) {
  int field = keyColumn.empty() ? 1 : area.fieldNumber(keyColumn);
  if (field <= 0) field = 1;
  const std::string wanted = rightTrimmed(key);
  for (area.goTop(); !area.eof(); area.skip())
    if (!area.deleted() && rightTrimmed(area.get(field)) == wanted) return true;
  return false;
}

// Opens the table's index file: the kind the options name, else whichever
// index file exists beside the table.
void openDbfIndex(DbfTable& dbf, const TableCall& call) {
  if (dbf.hasIndex()) return;
  const std::string base = dbfIndexBase(call.table);
  std::error_code ec;
  auto tryOpen = [&](IndexKind kind, const char* extension) {
    const fs::path file = resolveUserPath(base + extension);
    if (!fs::exists(file, ec)) return false;
    if (dbf.openIndex(kind, file)) return true;
    call.log += "** Index not opened : " + file.string() + " " + dbf.lastError() + kCrLf;
    return false;
  };
  switch (call.choice.indexKind) {
    case TableOptions::IndexKind::IndexNtx:
      tryOpen(IndexKind::Ntx, ".ntx");
      break;
    case TableOptions::IndexKind::IndexCdx:
      tryOpen(IndexKind::Cdx, ".cdx");
      break;
    default:
      if (!tryOpen(IndexKind::Ntx, ".ntx")) tryOpen(IndexKind::Cdx, ".cdx");
      break;
  }
}

bool writeDbfTable(TableCall& call, const std::vector<std::string>& columns) {
  const fs::path file = resolveUserPath(dbfTableFile(call.table));
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return true;  // a table not built is skipped
  DbfStatus status;
  std::unique_ptr<DbfTable> opened = DbfTable::open(file, status);
  const std::string label = "Table " + std::to_string(call.number) + " - " + call.table.table;
  if (!opened) {
    call.log += label + " Unable to open " + file.string() + " : " + status.message + kCrLf;
    return false;
  }
  DbfTable* dbf = opened.get();
  WorkAreas& areas = workAreas();
  areas.use(1, std::move(opened));
  openDbfIndex(*dbf, call);

  bool add = true;
  const std::size_t tableIndex = static_cast<std::size_t>(call.number - 1);
  if (call.choice.addRule == TableOptions::AddRule::Lookup) {
    if (auto remembered = rememberedDecision(call.key, call.lineNumber, tableIndex)) {
      add = *remembered;
    } else {
      const bool found = dbf->hasIndex() ? dbf->seek(call.key)
                                         : keyFoundByScan(*dbf, std::string(trimBlanks(call.table.keyField)), call.key);
      add = !found;
    }
  }
  rememberDecision(call.key, call.lineNumber, tableIndex, call.tableCount, add);

  bool ok = true;
  if (add) {
    if (!dbf->appendBlank()) {
      call.log += label + " Error Unable to Add Record Key=" + call.key + kCrLf;
      call.log += "** " + dbf->lastError() + kCrLf;
      ok = false;
    } else {
      call.log += label + " Added Record Key=" + call.key + " Record Number " + std::to_string(dbf->recNo()) + kCrLf;
      ParserFieldTable copy;
      copyFieldTable(call.fields, copy);
      if (!fillDbfRecord(copy, columns, call.mlFlag, call.lineNumber, call.lineCount, *dbf)) {
        call.log += "** " + dbf->lastError() + kCrLf;
        ok = false;
      }
    }
  }
  if (!dbf->flush()) {
    call.log += label + " Error " + dbf->lastError() + kCrLf;
    ok = false;
  }
  areas.close(1);
  return ok;
}

// The row values of an SQL table: named columns in schema order (a name
// given twice counts once), each cut to its field's width.
void sqlRowValues(TableCall& call, const std::vector<std::string>& columns, std::vector<std::string>& names,
                  std::vector<std::string>& values) {
  const std::vector<ColumnValue> column = recordColumnValues(call.fields, columns, call.lineNumber);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (!column[k].found) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || n == columns[k];
    if (seen) continue;
    std::string value = column[k].value;
    if (column[k].width > 0 && value.size() > static_cast<std::size_t>(column[k].width)) {
      call.log += "** ALERT:(Truncated Data)- Field " + column[k].fieldName + kCrLf;
      call.log += "** Field Width=" + std::to_string(column[k].width) +
                  " Data Width=" + std::to_string(value.size()) + kCrLf;
      value.resize(static_cast<std::size_t>(column[k].width));
    }
    names.push_back(columns[k]);
    values.push_back(std::move(value));
  }
}

std::optional<long long> sqlRowCount(SqlConnection& conn, const std::string& table) {
  auto name = conn.quoteName(table, SqlNameKind::Table);
  if (!name) return std::nullopt;
  auto area = conn.openQuery("SELECT COUNT(*) FROM " + *name, {}, "count");
  if (!area || area->recordCount() < 1) return std::nullopt;
  area->goTop();
  return std::stoll("0" + std::string(trimBlanks(area->get(1))));
}

bool insertSqlRow(SqlConnection& conn, const std::string& table, const std::vector<std::string>& names,
                  const std::vector<std::string>& values) {
  if (names.empty()) return false;
  auto quotedTable = conn.quoteName(table, SqlNameKind::Table);
  if (!quotedTable) return false;
  std::string sql = "INSERT INTO " + *quotedTable + " (";
  std::string markers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto column = conn.quoteName(names[i], SqlNameKind::Column);
    if (!column) return false;
    sql += (i ? "," : "") + *column;
    markers += i ? ",?" : "?";
  }
  sql += ") VALUES (" + markers + ")";
  return conn.execute(sql, values);
}

enum class SqlOutcome { Written, Failed, NoConnection };

SqlOutcome writeSqlTable(TableCall& call, const std::vector<std::string>& columns, std::string& connectError) {
  call.log += "Table " + std::to_string(call.number) + " - " + call.table.table + kCrLf;
  std::vector<std::string> names, values;
  sqlRowValues(call, columns, names, values);

  std::string passwordError;
  const std::optional<std::string> password = tablePassword(call.table, passwordError);
  if (!password) {
    connectError = "Unable connect to server - Error:(0)" + passwordError + kCrLf;
    return SqlOutcome::NoConnection;
  }
  const int handle = sqlConnect(tableConnectionString(call.choice.connection, call.table, *password));
  call.log += "Connection :" + rightAligned(handle, 10) + kCrLf;
  if (handle == 0) {
    connectError = "Unable connect to server ";
    const int number = sqlLastErrorNumber();
    const std::string text = scrubbed(sqlLastErrorText(), *password);
    if (number != 0 || !text.empty()) connectError += "- Error:(" + std::to_string(number) + ")" + text;
    connectError += kCrLf;
    return SqlOutcome::NoConnection;
  }
  SqlConnection& conn = *sqlConnection(handle);
  SqlOutcome outcome = SqlOutcome::Written;

  bool add = true;
  const std::size_t tableIndex = static_cast<std::size_t>(call.number - 1);
  if (call.choice.addRule == TableOptions::AddRule::Lookup) {
    std::string keyColumn(trimBlanks(call.table.keyField));
    if (keyColumn.empty() && !columns.empty()) keyColumn = columns.front();
    if (auto remembered = rememberedDecision(call.key, call.lineNumber, tableIndex)) {
      add = *remembered;
    } else if (call.choice.indexKind == TableOptions::IndexKind::Index1) {
      auto area = conn.openTable(call.table.table);
      const bool indexed = area && area->createIndex("temp", keyColumn);
      if (!indexed) {
        call.log += "Error Unable to Look Up Key=" + call.key + kCrLf;
        call.log += "** " + scrubbed(area ? area->lastError() : conn.lastError().text, *password) + kCrLf;
        outcome = SqlOutcome::Failed;
        add = false;
      } else {
        add = !area->seek(rightTrimmed(call.key));
      }
      call.log += "xindex(1) Select Field=" + keyColumn + "  Data=" + call.key + kCrLf;
    } else {
      const KeyLookup found = conn.lookupKey(call.table.table, keyColumn, call.key);
      call.log += "xindex(0) Select Field=" + keyColumn + "  Data=" + call.key + kCrLf;
      if (found == KeyLookup::Failed) {
        call.log += "Error Unable to Look Up Key=" + call.key + kCrLf;
        call.log += "** " + scrubbed(conn.lastError().text, *password) + kCrLf;
        outcome = SqlOutcome::Failed;
        add = false;
      } else {
        add = found == KeyLookup::NotFound;
      }
    }
    if (outcome != SqlOutcome::Failed) rememberDecision(call.key, call.lineNumber, tableIndex, call.tableCount, add);
  }

  if (add) {
    if (insertSqlRow(conn, call.table.table, names, values)) {
      const std::optional<long long> count = sqlRowCount(conn, call.table.table);
      call.log += "Added Record Key=" + call.key + " Record Number " + (count ? std::to_string(*count) : "") + kCrLf;
    } else {
      call.log += "Error Unable to Add Record Key=" + call.key + kCrLf;
      const std::string reason =
          names.empty() ? "No column of table " + call.table.table + " names a field of the map" : conn.lastError().text;
      call.log += "** " + scrubbed(reason, *password) + kCrLf;
      outcome = SqlOutcome::Failed;
    }
  }
  sqlDisconnect(handle);
  return outcome;
}

}  // namespace

std::vector<ColumnValue> recordColumnValues(const ParserFieldTable& table, const std::vector<std::string>& columns,
                                            int lineNumber) {
  std::vector<ColumnValue> out(columns.size());
  const std::vector<std::size_t> line1Rows = lineNumber > 0 ? rowsOfLine(table, 1) : std::vector<std::size_t>{};
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::string& column = columns[k];
    std::optional<std::size_t> row;
    for (std::size_t i = 0; i < table.rows.size() && !row; ++i)
      if (!table.rows[i].fieldName.empty() && table.rows[i].fieldName == column) row = i;
    if (!row) continue;
    ColumnValue& v = out[k];
    v.found = true;
    const ParserFieldTableRow& named = table.rows[*row];
    v.width = named.width();
    v.fieldName = named.fieldName;
    if (lineNumber == 0 || !isLineRow(named)) {
      v.value = named.value;
      continue;
    }
    if (named.serviceLineNumberValue() != 1) {
      if (named.serviceLineNumberValue() == lineNumber) v.value = named.value;
      continue;
    }
    if (lineNumber == 1) {
      v.value = named.value;
      continue;
    }
    if (auto counterpart = lineCounterpart(table, *row, lineNumber, line1Rows)) {
      const ParserFieldTableRow& source = table.rows[*counterpart];
      v.value = source.value;
      v.width = source.width();
      v.fieldName = source.fieldName;
    }
  }
  return out;
}

bool fillDbfRecord(ParserFieldTable& table, const std::vector<std::string>& columns, bool, int lineNumber, int lineCount,
                   WorkArea& record) {
  const std::vector<ColumnValue> values = recordColumnValues(table, columns, lineNumber);
  bool ok = true;
  const int fieldCount = record.fieldCount();
  for (std::size_t k = 0; k < values.size() && static_cast<int>(k) < fieldCount; ++k)
    if (values[k].found && !values[k].value.empty()) ok = record.put(static_cast<int>(k) + 1, values[k].value) && ok;
  endOfCall(table, lineNumber, lineCount);
  return ok;
}

void copyFieldTable(const ParserFieldTable& table, ParserFieldTable& copy) { copy = table; }

void restoreFieldTable(ParserFieldTable& table, const ParserFieldTable& copy) { table = copy; }

RecordWriterResult storeParsedRecord(ParserFieldTable& table, const std::vector<SchemaTable>& tables,
                                     bool mlFlag, int lineNumber, int lineCount) {
  RecordWriterResult result;
  result.ok = true;
  std::string& log = result.log;
  log = "- Database Parser : " + logDate() + " " + logClock() + kCrLf;
  const std::string key = table.rows.empty() ? std::string() : table.rows.front().value;
  const std::optional<RecordTransactionType>& transaction = currentRecordTransaction();
  if (tables.empty()) {
    log += std::string(kNoTablesText) + kCrLf;
    result.ok = false;
    endOfCall(table, lineNumber, lineCount);
    return result;
  }
  TableOptions choice;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const SchemaTable& schemaTable = tables[i];
    applyTableOptions(choice, schemaTable.options);
    if (transaction && !tableTakesTransaction(schemaTable, *transaction)) continue;
    const int number = static_cast<int>(i) + 1;
    const std::vector<std::string> columns = tableColumnNames(tables, number);
    TableCall call{table, schemaTable, number, tables.size(), choice, mlFlag, lineNumber, lineCount,
                   key, log};
    if (isDbfDriver(schemaTable.driver)) {
      if (!writeDbfTable(call, columns)) result.ok = false;
      continue;
    }
    std::string connectError;
    const SqlOutcome outcome = writeSqlTable(call, columns, connectError);
    if (outcome == SqlOutcome::NoConnection) {
      log += connectError;
      result.ok = false;
      break;
    }
    if (outcome == SqlOutcome::Failed) result.ok = false;
  }
  endOfCall(table, lineNumber, lineCount);
  return result;
}

}  // namespace qv
