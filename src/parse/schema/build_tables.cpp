/*
 * Builds empty tables from a database schema and writes a run log to build.log in the current
 * folder. buildSchemaTables reads the table list and the twelve parser maps. For each table it
 * logs the table's keys, reports duplicate and cut column names, and takes each column width from
 * the map picked by the first transaction type. It then hands the table to buildDbfTable or
 * buildSqlTable. A failed SQL connection sets the result text, which ends the loop. The key,
 * column and width lookups below are also public, so callers can ask about one table or column
 * without a build.
 */
#include "parse/schema/build_tables.h"

#include <array>
#include <filesystem>

#include "maps/parser_map.h"
#include "parse/logs/engine_log.h"
#include "parse/schema/schema.h"
#include "parse/schema/table_options.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/table_name.h"
#include "platform/files/files.h"
#include "platform/odbc/sql_driver.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";

// The types of the map list, in code order 101..112.
constexpr std::array<std::string_view, 12> kMapListTypes = {"837I", "837P", "837D", "835",  "270",  "271",
                                                            "276",  "277",  "278A", "278B", "834", "820"};

// A schema that cannot be read gives an empty list, so schemaTableCount reports 0 and
// buildSchemaTables creates nothing.
std::vector<SchemaTable> schemaTables(const std::filesystem::path& schemaFile) {
  auto tables = readSchemaTables(schemaFile);
  return tables ? std::move(*tables) : std::vector<SchemaTable>{};
}

// Entry i holds the map for code 101 + i, the same order as kMapListTypes. columnTypeOrWidth pairs
// the two lists by index, so the loop bounds and the type list must stay in step.
std::vector<std::string> mapList(const std::filesystem::path& schemaFile) {
  std::vector<std::string> maps;
  for (int code = 101; code <= 112; ++code) maps.push_back(schemaMapForCode(schemaFile, code));
  return maps;
}

// A map width of zero or less falls back to kDefaultColumnWidth, so every column gets a positive
// width.
int widthNumber(const std::string& text) {
  const int width = mapColumnNumber(text);
  return width > 0 ? width : kDefaultColumnWidth;
}

std::string stamp() { return logClock() + " " + logDate(); }

// DBF field names hold at most ten bytes: columns whose names agree in
// their first ten bytes end up with one name in the table.
void logCutNameCollisions(const std::vector<std::string>& columns, std::string& log) {
  // Each pair is compared once (j starts after k), in upper case and on the first ten bytes only.
  // For example, "PatientName1" and "PATIENTNAME2" both cut to "PATIENTNAM" and are reported.
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::string cut = toUpper(std::string_view(columns[k]).substr(0, 10));
    for (std::size_t j = k + 1; j < columns.size(); ++j) {
      if (toUpper(std::string_view(columns[j]).substr(0, 10)) != cut) continue;
      if (columns[k].size() <= 10 && columns[j].size() <= 10) continue;  // a plain duplicate, reported above
      log += "**** ERROR (DBF Field Name Cut to 10 Characters) : " + columns[k] + " and " + columns[j] +
             " are both stored as " + cut + kCrLf;
    }
  }
}

// The steps run in this order: the name check, the field check, erasing the old .dbf and both
// index files, creating the table, then the key index. A failed index is logged but still returns
// true, because the table itself exists.
bool buildDbfTable(const SchemaTable& table, const std::vector<std::string>& columns, const std::vector<int>& widths,
                   const TableOptions& choice, std::string& log) {
  // The name becomes a file name: a name with folder parts would create
  // (and first erase) files outside the data folder.
  const std::string nameProblem = dbfTableNameProblem(trimBlanks(table.table));
  if (!nameProblem.empty()) {
    log += "Unable to Create Table : " + table.table + kCrLf;
    log += "** " + nameProblem + kCrLf;
    return false;
  }
  const fs::path file = resolveUserPath(dbfTableFile(table));
  const std::string base = dbfIndexBase(table);
  std::vector<FieldInfo> fields;
  // Every field is character type, with the width taken from the maps and zero decimals.
  for (std::size_t k = 0; k < columns.size(); ++k) fields.push_back({columns[k], 'C', widths[k], 0});
  // Fields that make no table are found before the old table is erased:
  // the table and its records stay as they were.
  if (const std::string problem = DbfTable::fieldsProblem(fields, file.string()); !problem.empty()) {
    log += "Unable to Create Table : " + table.table + kCrLf;
    log += "** " + problem + " (the existing table is kept)" + kCrLf;
    return false;
  }
  std::error_code ec;
  // Removal errors land in ec and are ignored, so a missing old file does not stop the build.
  fs::remove(file, ec);
  fs::remove(resolveUserPath(base + ".ntx"), ec);
  fs::remove(resolveUserPath(base + ".cdx"), ec);
  logCutNameCollisions(columns, log);
  DbfStatus status;
  // An empty field list skips the create call, and the log then says the table has no fields
  // instead of a driver message.
  std::unique_ptr<DbfTable> dbf = fields.empty() ? nullptr : DbfTable::create(file, fields, status);
  if (!dbf) {
    log += "Unable to Create Table : " + table.table + kCrLf;
    log += "** " + (fields.empty() ? std::string("The table has no fields") : status.message) + kCrLf;
    return false;
  }
  log += "Create Table : " + file.string() + kCrLf;
  const std::string keyField(trimBlanks(table.keyField));
  if (!keyField.empty()) {
    // The index kind comes from choice, the one TableOptions object that applyTableOptions updates
    // for each table in turn.
    const IndexKind kind = choice.indexKind == TableOptions::IndexKind::IndexCdx ? IndexKind::Cdx : IndexKind::Ntx;
    const std::string indexFile = base + (kind == IndexKind::Cdx ? ".cdx" : ".ntx");
    if (dbf->createIndex(kind, resolveUserPath(indexFile), keyField))
      log += "Index Created : " + indexFile + " On " + keyField + kCrLf;
    else
      log += "Unable to Create Index : " + indexFile + " On " + keyField + " " + dbf->lastError() + kCrLf;
  }
  dbf->close();
  return true;
}

enum class SqlBuild { Created, NotCreated, NoConnection };

// Only NoConnection sets result, and a non-empty result stops buildSchemaTables. NotCreated is
// logged, and the build moves on to the next table.
SqlBuild buildSqlTable(const SchemaTable& table, int tableNumber, const std::vector<std::string>& columns,
                       const std::vector<int>& widths, const TableOptions& choice,
                       std::string& log, std::string& result) {
  // A refused driver is logged as connection handle 0 and ends the build the same way as a failed
  // connect.
  if (const std::string refused = tableDriverRefusal(table, tableNumber); !refused.empty()) {
    log += "Connection :" + rightAligned(0, 10) + kCrLf;
    result = "Unable connect to server - Error:(0)" + refused + kCrLf;
    return SqlBuild::NoConnection;
  }
  std::string passwordError;
  // When the password cannot be had, sqlConnect is never called and handle stays 0. The error then
  // reports number 0 with passwordError as its text.
  const std::optional<std::string> password = tablePassword(table, passwordError);
  int handle = 0;
  if (password) handle = sqlConnect(tableConnectionString(choice.connection, table, *password));
  log += "Connection :" + rightAligned(handle, 10) + kCrLf;
  if (handle == 0) {
    result = "Unable connect to server ";
    const int number = password ? sqlLastErrorNumber() : 0;
    // The password is scrubbed from driver text before it reaches the result, so it does not show
    // up in the returned text.
    const std::string text = password ? scrubPasswords(sqlLastErrorText(), *password) : passwordError;
    // When the number is 0 and the text is empty, the result is only "Unable connect to server "
    // and CR LF.
    if (number != 0 || !text.empty()) result += "- Error:(" + std::to_string(number) + ")" + text;
    result += kCrLf;
    return SqlBuild::NoConnection;
  }
  SqlConnection& conn = *sqlConnection(handle);
  // Every name is checked before the table is dropped: a name the CREATE
  // would refuse must not leave the data source without the table and its
  // rows.
  std::string refused = conn.checkName(table.table, SqlNameKind::Table);
  // A table with no columns is refused here, before the drop, just like a bad name.
  if (refused.empty() && columns.empty()) refused = "Table " + table.table + " has no columns";
  for (std::size_t k = 0; k < columns.size() && refused.empty(); ++k)
    refused = conn.checkName(columns[k], SqlNameKind::Column);
  if (!refused.empty()) {
    log += "Unable to Create Table : " + table.table + kCrLf;
    log += "** " + refused + " (the existing table is kept)" + kCrLf;
    log += sqlDisconnect(handle) ? "Disconnect OK" : "Disconnect Error";
    log += kCrLf;
    return SqlBuild::NotCreated;
  }
  // The drop result is only logged. Create runs whether or not an old table existed.
  log += std::string("Drop Table : ") + (conn.dropTable(table.table) ? "True" : "False") + kCrLf;
  std::vector<SqlColumn> sqlColumns;
  long long capacity = 0;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    log += "Adding Field " + std::to_string(k + 1) + " " + columns[k] + " char(" + std::to_string(widths[k]) + ")" +
           kCrLf;
    sqlColumns.push_back({columns[k], "char", widths[k], false});
    // capacity is the sum of all widths, so widths 10 and 25 log "Field Capacity 35". It is a long
    // long so a wide table does not overflow the sum.
    capacity += widths[k];
  }
  log += "----------- Field Capacity " + std::to_string(capacity) + kCrLf;
  SqlBuild built = SqlBuild::Created;
  if (conn.createTable(table.table, sqlColumns)) {
    log += "Create Table : " + table.table + kCrLf;
  } else {
    log += "Unable to Create Table : " + table.table + kCrLf;
    // password always has a value here, because the connect above only ran when it did.
    log += "** " + scrubPasswords(conn.lastError().text, *password) + kCrLf;
    built = SqlBuild::NotCreated;
  }
  log += sqlDisconnect(handle) ? "Disconnect OK" : "Disconnect Error";
  log += kCrLf;
  return built;
}

}  // namespace

int schemaTableCount(const std::filesystem::path& schemaFile) { return static_cast<int>(schemaTables(schemaFile).size()); }

// tableNumber is 1-based. A number of zero, below zero or past the last table gives empty text,
// and so does a schema that cannot be read.
std::string schemaTableValue(const std::filesystem::path& schemaFile, int tableNumber, SchemaTableKey key) {
  const std::shared_ptr<const DatabaseSchema> schema = readSharedDatabaseSchema(schemaFile);
  if (!schema || tableNumber < 1 || static_cast<std::size_t>(tableNumber) > schema->tables.size()) return {};
  const SchemaTable& t = schema->tables[static_cast<std::size_t>(tableNumber - 1)];
  switch (key) {
    case SchemaTableKey::Table: return t.table;
    case SchemaTableKey::TransactionType: return t.transactionType;
    case SchemaTableKey::Driver: return t.driver;
    case SchemaTableKey::DataSetName: return t.dataSetName;
    case SchemaTableKey::Server: return t.server;
    case SchemaTableKey::User: return t.user;
    case SchemaTableKey::Password: return t.password;
    case SchemaTableKey::Options: return t.options;
    case SchemaTableKey::KeyField: return std::string(trimBlanks(t.keyField));
  }
  return {};
}

std::vector<std::string> schemaTableColumns(const std::filesystem::path& schemaFile, int tableNumber) {
  const std::shared_ptr<const DatabaseSchema> schema = readSharedDatabaseSchema(schemaFile);
  return schema ? tableColumnNames(schema->tables, tableNumber) : std::vector<std::string>{};
}

// commaColumn("837I,ODBC", 2) finds the comma at 4, moves start to 5, and then returns "ODBC"
// because there is no further comma. With n = 3 it returns empty text. An empty text with n = 1
// returns empty text too.
std::string commaColumn(const std::string& text, int n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int column = 1;; ++column) {
    const std::size_t comma = text.find(',', start);
    if (column == n) return text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) return {};
    start = comma + 1;
  }
}

// An exact name returns at once. Among prefix matches the last one in the map wins: for column
// "CLAIMAMT2" with fields "CLAIM" and "CLAIMAMT", the width of "CLAIMAMT" is used.
std::string mapFieldWidthText(const std::string& column, const std::string& mapFile) {
  if (trimBlanks(mapFile).empty()) return {};
  // Asked once per column: the kept map is read without a copy.
  const std::shared_ptr<const ParserMapResult> read = readKeptParserMap(mapFile);
  if (!read->ok()) return {};
  const std::string upperColumn = toUpper(column);
  std::optional<std::string> prefixWidth;
  for (const ParserMapField& field : read->map.fields) {
    const std::string name = toUpper(trimBlanks(field.fieldName()));
    if (name.empty()) continue;
    if (name == upperColumn) return std::string(trimBlanks(field.fieldWidth()));
    if (matchesKey(upperColumn, name)) prefixWidth = std::string(trimBlanks(field.fieldWidth()));
  }
  return prefixWidth.value_or(std::string());
}

std::string columnTypeOrWidth(const std::string& column, const std::string& typeList,
                              const std::vector<std::string>& maps, ColumnText what) {
  // Only the first type counts: for "835,ODBC" the type "835" is index 3, so maps[3] (code 104)
  // supplies the width. An unknown type leaves widthText empty for widthNumber.
  const std::string first = toUpper(trimBlanks(commaColumn(typeList, 1)));
  std::string widthText;
  for (std::size_t i = 0; i < kMapListTypes.size() && i < maps.size(); ++i)
    if (first == kMapListTypes[i]) widthText = mapFieldWidthText(column, maps[i]);
  const std::string width = std::to_string(widthNumber(widthText));
  return what == ColumnText::SqlType ? "char(" + width + ")" : width;
}

std::string buildSchemaTables(const std::filesystem::path& schemaFile, const std::filesystem::path& downloadFolder) {
  std::string log = "Parse Log Started : " + stamp() + kCrLf;
  std::vector<std::string> maps = mapList(schemaFile);
  std::vector<SchemaTable> tables = schemaTables(schemaFile);
  TableOptions choice;
  int created = 0;
  std::string result;
  // A downloaded schema builds its tables in its own folder, or none.
  if (const fs::path folder = downloadedSchemaFolder(schemaFile, downloadFolder); !folder.empty()) {
    for (std::string& map : maps) map = mapBesideSchema(map, folder);
    std::string refused = keepTablesInSchemaFolder(tables, folder);
    if (refused.empty()) refused = mapsOutsideSchemaFolder(schemaFile, folder);
    if (!refused.empty()) {
      result = "<ERROR> Unable to Create Tables : " + refused;
      log += result + kCrLf;
      tables.clear();
    }
  }
  // The result.empty() test stops the loop after a NoConnection. Tables not yet reached are
  // neither built nor counted.
  for (std::size_t i = 0; i < tables.size() && result.empty(); ++i) {
    const SchemaTable& table = tables[i];
    const int n = static_cast<int>(i) + 1;
    applyTableOptions(choice, table.options);
    const std::vector<std::string> columns = tableColumnNames(tables, n);
    log += "Table " + rightAligned(n, 10) + " : " + stamp() + kCrLf;
    log += "Table Name :" + table.table + kCrLf;
    log += "Transaction Type :" + table.transactionType + kCrLf;
    log += "Driver :" + table.driver + kCrLf;
    log += "DSN :" + table.dataSetName + kCrLf;
    log += "Server :" + table.server + kCrLf;
    log += "User :" + table.user + kCrLf;
    std::vector<int> widths;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      log += "Field " + std::to_string(k + 1) + " : " + columns[k] + kCrLf;
      // j runs over every other column, so a duplicated pair is logged twice, once from each side.
      // Its width is still pushed, so widths stays the same length as columns.
      for (std::size_t j = 0; j < columns.size(); ++j) {
        if (j == k || trimBlanks(columns[j]) != trimBlanks(columns[k])) continue;
        log += std::string("**** ERROR (Duplicate Field) ****") + kCrLf;
        log += "     : TFC = " + std::to_string(k + 1) + kCrLf;
        log += "     : FA[tfc] = " + columns[k] + kCrLf;
        log += "     : F = " + std::to_string(j + 1) + kCrLf;
        log += "     : TFLD = " + columns[k] + kCrLf;
        log += "     : TFLD Len = " + std::to_string(columns[k].size()) + kCrLf;
        log += "     : FA[f] = " + columns[j] + kCrLf;
        log += "     : FA[f] Len= = " + std::to_string(columns[j].size()) + kCrLf;
        log += std::string("**********************************") + kCrLf;
      }
      // The width text is made from widthNumber's int, so stoi always gets a plain number.
      widths.push_back(std::stoi(columnTypeOrWidth(columns[k], table.transactionType, maps, ColumnText::Width)));
    }
    if (isDbfDriver(table.driver)) {
      if (buildDbfTable(table, columns, widths, choice, log)) ++created;
      continue;
    }
    switch (buildSqlTable(table, n, columns, widths, choice, log, result)) {
      case SqlBuild::Created: ++created; break;
      case SqlBuild::NotCreated: break;
      case SqlBuild::NoConnection: break;  // result is set: the build stops
    }
  }
  if (result.empty()) {
    result = "Build Tables Complete.\r\nSchema Used " + schemaFile.string() + ".\r\n" + std::to_string(created) +
             "  Tables Created.";
    // A table that could not be made must not read like a success.
    const std::size_t failed = tables.size() - static_cast<std::size_t>(created);
    if (failed > 0) result += "\r\n" + std::to_string(failed) + "  Tables failed: see build.log.";
  }
  log += kCrLf + result + kCrLf + "Parse Log Ended : " + stamp() + kCrLf;
  std::error_code ec;
  // The log is written with a trailing '\x1a' byte, and any write error in ec is ignored. The
  // caller still gets the result text.
  replaceFile(fs::current_path(ec) / "build.log", log + '\x1a', ec);
  return result;
}

}  // namespace qv
