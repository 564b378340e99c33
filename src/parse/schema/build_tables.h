// Build Tables: creates, empty, every table that a database schema
// describes, so that the record writer can fill them. Column widths come
// from the parser maps of the schema's transaction list. The log goes to
// "build.log" in the current folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// Builds every table and returns the result text:
// "Build Tables Complete." CR LF "Schema Used " + schema + "." CR LF +
// count + "  Tables Created.", or "Unable connect to server ..." when an SQL
// connection fails (the build stops there).
// A schema inside downloadFolder (it came with a download) makes its tables
// and reads its maps in its own folder; one whose tables would lie outside
// it makes none, and the result names the schema line.
std::string buildSchemaTables(const std::filesystem::path& schemaFile,
                              const std::filesystem::path& downloadFolder = {});

// The number of tables of the schema (its "TABLE=" lines).
int schemaTableCount(const std::filesystem::path& schemaFile);
// The keys of a schema table, numbered as the table block lists them.
enum class SchemaTableKey {
  Table = 1,
  TransactionType,
  Driver,
  DataSetName,  // DSN or DIRECTORY
  Server,       // SERVER or DRIVE
  User,
  Password,
  Options,
  KeyField,  // trimmed
};
// A key of table n; empty text when absent.
std::string schemaTableValue(const std::filesystem::path& schemaFile, int tableNumber, SchemaTableKey key);
// The column names of table n.
std::vector<std::string> schemaTableColumns(const std::filesystem::path& schemaFile, int tableNumber);
enum class ColumnText { SqlType = 1, Width = 2 };
// The column's SQL type "char(" + width + ")" or its width. The first type of the type list picks the map of the list (the
// twelve maps in code order 837I ... 820); without a map or a matching
// field the width is 10.
std::string columnTypeOrWidth(const std::string& column, const std::string& typeList,
                              const std::vector<std::string>& maps, ColumnText what);
// The width text of the column's field in a map: the FIELD= line of exactly
// that name (ignoring case), else the last FIELD= line whose name the
// column name begins with (ignoring case); empty text when none.
std::string mapFieldWidthText(const std::string& column, const std::string& mapFile);
// The n-th comma-separated column of a text (1-based); the text after the
// last comma counts as the last column.
std::string commaColumn(const std::string& text, int n);

inline constexpr int kDefaultColumnWidth = 10;

}  // namespace qv
