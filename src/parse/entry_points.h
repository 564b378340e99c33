// The issue names of this folder's functions, each a one-line forward to the
// readable function that does the work. Code outside this file calls the
// readable names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/build_tables.h"
#include "parse/odbc_viewer_core.h"
#include "parse/record_writer.h"
#include "parse/runner.h"
#include "parse/schema.h"
#include "parse/schema_write.h"
#include "parse/table_options.h"

namespace qv {

// ---- Tables, schemas and runs

// runParseRequest: the Database Parser run of one request; returns its log.
std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options, const std::string& workingFolder,
                      const std::string& startFolder, RunnerMode mode = RunnerMode::NotGiven,
                      const std::string& schema = "");
// folderFileNames: the regular files of a folder, sorted by name.
std::vector<std::string> CTLD61103A(const std::string& folder);

// readSchemaTables: the tables of a schema file.
std::optional<std::vector<SchemaTable>> CTLD61100AD(const std::filesystem::path& schemaFile);
// schemaMapForCode: the map the transaction list gives for code 101..112.
std::string CTLD63200H(const std::filesystem::path& schemaFile, int code);
// schemaTableNames: the TABLE names in order.
std::vector<std::string> CTLD63200I(const std::filesystem::path& schemaFile);
// schemaMapFiles: the map files of the transaction list.
std::vector<std::string> CTL61200E(const std::filesystem::path& schemaFile);
// tableColumnNames: the column names of table n.
std::vector<std::string> CTL61200B(const std::vector<SchemaTable>& tables, int tableNumber);

// buildSchemaTables: Build Tables, every table of a schema created empty.
std::string CTL61201(const std::string& schemaFile);
// schemaTableCount: the number of tables of a schema.
int CTL61201A(const std::string& schemaFile);
// schemaTableValue: one key of table n.
std::string CTL61201B(const std::string& schemaFile, int tableNumber, SchemaTableKey key);
// schemaTableColumns: the column names of table n of a schema file.
std::vector<std::string> CTL61201C(const std::string& schemaFile, int tableNumber);
// columnTypeOrWidth: a column's SQL type or width from the schema's maps.
std::string CTL61201D(const std::string& column, const std::string& typeList, const std::vector<std::string>& maps,
                      ColumnText what);
// mapFieldWidthText: the width of a column's field in a map.
std::string CTL61201E(const std::string& column, const std::string& mapFile);
// commaColumn: the n-th comma-separated column of a text.
std::string CTL61201F(const std::string& text, int n);

// storeParsedRecord: the record writer to DBF and SQL tables.
RecordWriterResult CTL61200A(ParserFieldTable& table, const std::vector<SchemaTable>& tables, bool mlFlag,
                             int lineNumber, int lineCount);
// tableOptionNamed: a keyword of a table's OPTIONS value.
bool CTL61200C(std::string_view options, TableOptionKeyword which);

// schemaTypeList: the type list of the chosen transaction types.
std::string CTLD63200B(const std::array<bool, kSchemaTypeCount>& chosen);
// saveSchema: writes the schema file.
std::string CTLD63200G(const std::string& schemaFile, const std::array<bool, kSchemaTypeCount>& chosen,
                       const std::array<std::string, kSchemaTypeCount>& mapFiles,
                       const std::vector<SchemaTable>& tables);
// mapFieldNames: the field names of a type's map.
std::vector<std::string> CTLD63200O(const std::string& type, const std::array<std::string, kSchemaTypeCount>& mapFiles);
// editSchemaTableList: loads, appends to or removes from the editor's table list.
std::vector<SchemaTable> CTLD63200K(int tableNumber, std::vector<SchemaTable> tables, const std::string& schemaFile,
                                    TableListEdit edit, const std::string& name = "", const std::string& typeList = "",
                                    const std::string& driver = "", const std::string& dataSetName = "",
                                    const std::string& server = "", const std::string& user = "",
                                    const std::string& password = "");

// listItemAt: a list's element at a 1-based index.
std::string CTLD63100A(const std::vector<std::string>& list, int index);
// odbcStatusText: "Field n of total", "Record n of total".
std::string CTLD63100B(bool loaded, int64_t number, int64_t total, OdbcCount what);
// stepOdbcRecord: the next or previous record number.
int64_t CTLD63100C(bool loaded, int64_t record, int64_t total, RecordStep step);
// clearRecentLists: "Clear MRU".
bool CTLD63100D(const std::string& recentListName);
// odbcSelfTest: a self-test through the SQL driver.
bool CTL63100A(const std::string& connectionString);
// odbcTestTableRows: creates and counts a one-column test table.
int64_t CTL63100B(const std::string& connectionString, const std::string& table = "QVTEST");
// openOdbcTable: connects and opens a table for the viewer.
bool CTL63100C(const std::string& driver, const std::string& server, const std::string& user,
               const std::string& password, const std::string& dsn, const std::string& table,
               const std::string& options);
// odbcTableStructure: the structure lines of the open table.
std::vector<std::string> CTL63100D(bool loaded);
// odbcCount: the number of fields or records of the open table.
int64_t CTL63100E(bool loaded, OdbcCount what);
// odbcRecordValues: the field values of a record.
std::vector<std::string> CTL63100F(bool loaded, int64_t record);

}  // namespace qv
