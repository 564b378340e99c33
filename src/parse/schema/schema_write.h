// Writing database schemas (".dbs" files) and the schema helpers of the
// Schema Generator and Schema Editor that work on files.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "parse/schema/schema.h"

namespace qv {

inline constexpr std::size_t kSchemaTypeCount = 12;
// The twelve transaction types in code order 101..112, as the type list
// writes them.
extern const std::array<std::string, kSchemaTypeCount> kSchemaTypeNames;

// Writes the schema: the schema file when it exists, else the file the
// user names in "Enter File Name" (mask "*.dbs"); nothing when no name is
// given. Chosen types give their transaction-list lines; every table with a
// name gives its block, numbered by its position in the list. A password is
// stored protected. Shows "Schema Saved:" CR LF + file. Returns the file
// written, or empty text when nothing was written.
std::string saveSchema(const std::string& schemaFile, const std::array<bool, kSchemaTypeCount>& chosen,
                       const std::array<std::string, kSchemaTypeCount>& mapFiles,
                       const std::vector<SchemaTable>& tables);

// The text saveSchema writes (CR LF after every line, 0x1A at the end);
// nullopt with error set when a password cannot be protected.
std::optional<std::string> schemaFileText(const std::array<bool, kSchemaTypeCount>& chosen,
                                          const std::array<std::string, kSchemaTypeCount>& mapFiles,
                                          const std::vector<SchemaTable>& tables, std::string& error);

// The type list of the chosen types: joined by commas in code order.
// True when a TRANSACTIONTYPE list (comma-separated, blanks and case
// ignored) names the type at that position of the type order.
bool typeListNames(std::string_view typeList, std::size_t typeIndex);

std::string schemaTypeList(const std::array<bool, kSchemaTypeCount>& chosen);

// The field names of a type's map, in map order: every line beginning with
// "FIELD=" gives its text from the seventh character up to the first comma
// (or the end of the line).
std::vector<std::string> mapFieldNames(const std::string& type,
                                       const std::array<std::string, kSchemaTypeCount>& mapFiles);

// What editSchemaTableList does to the editor's table list.
enum class TableListEdit {
  Keep = 0,    // returns it as it is
  Load = 1,    // reads it from the schema file
  Append = 2,  // appends a table with the given values and no columns
  Remove = 3,  // removes table n and shows its name + " Table Deleted" (a list left empty holds one empty table)
};
std::vector<SchemaTable> editSchemaTableList(int tableNumber, std::vector<SchemaTable> tables,
                                             const std::filesystem::path& schemaFile, TableListEdit edit,
                                             const std::string& name = "", const std::string& typeList = "",
                                             const std::string& driver = "", const std::string& dataSetName = "",
                                             const std::string& server = "", const std::string& user = "",
                                             const std::string& password = "");

}  // namespace qv
