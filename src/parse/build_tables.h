// Build Tables: creates, empty, every table that a database schema
// describes, so that the record writer can fill them. Column widths come
// from the parser maps of the schema's transaction list. The log goes to
// "build.log" in the current folder.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Builds every table and returns the result text:
// "Build Tables Complete." CR LF "Schema Used " + schema + "." CR LF +
// count + "  Tables Created.", or "Unable connect to server ..." when an SQL
// connection fails (the build stops there).
std::string CTL61201(const std::string& schemaFile, const std::string& pathSeparator);

// The number of tables of the schema (its "TABLE=" lines).
int CTL61201A(const std::string& schemaFile);
// Key k of table n: 1 TABLE, 2 TRANSACTIONTYPE, 3 DRIVER, 4 DSN or
// DIRECTORY, 5 SERVER or DRIVE, 6 USER, 7 PASSWORD, 8 OPTIONS, 9 KEYFIELD
// (trimmed); empty text when absent.
std::string CTL61201B(const std::string& schemaFile, int tableNumber, int key);
// The column names of table n.
std::vector<std::string> CTL61201C(const std::string& schemaFile, int tableNumber);
// The column's SQL type "char(" + width + ")" (what 1) or its width (what
// 2). The first type of the type list picks the map of the list (the
// twelve maps in code order 837I ... 820); without a map or a matching
// field the width is 10.
std::string CTL61201D(const std::string& column, const std::string& typeList, const std::vector<std::string>& maps,
                      int what);
// The width text of the column's field in a map: the FIELD= line of exactly
// that name (ignoring case), else the last FIELD= line whose name the
// column name begins with (ignoring case); empty text when none.
std::string CTL61201E(const std::string& column, const std::string& mapFile);
// The n-th comma-separated column of a text (1-based); the text after the
// last comma counts as the last column.
std::string CTL61201F(const std::string& text, int n);

inline constexpr int kDefaultColumnWidth = 10;

}  // namespace qv
