// Database schemas (".dbs" files): which parser map belongs to each
// transaction set, and into which tables the parsed records go.
//
// One reader serves the parse engine, Build Tables, the record writer and
// the schema screens. Reading rules: lines end at CR LF, CR or LF (a last
// line without a line end is read too); each line is trimmed; table keys are
// recognised upper-cased by their first characters; a "TABLE=" line starts a
// new table and every later key line belongs to it (key lines before the
// first TABLE= belong to no table); DSN= and DIRECTORY= fill one slot, and so
// do SERVER= and DRIVE= (a later line replaces an earlier one); FIELD= lines
// add column names. Transaction-list lines ("837I=" ... "820=") are
// recognised by their exact first characters ("278a=" in lower case).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One parsed table of a schema (ten slots).
struct SchemaTable {
  std::string table;            // 1 TABLE
  std::string transactionType;  // 2 TRANSACTIONTYPE (type list, e.g. "837I,837P")
  std::string driver;           // 3 DRIVER
  std::string dataSetName;      // 4 DSN or DIRECTORY
  std::string server;           // 5 SERVER or DRIVE
  std::string user;             // 6 USER
  std::string password;         // 7 PASSWORD (as stored in the file)
  std::vector<std::string> fields;  // 8 FIELD column names, in order
  std::string keyField;         // 9 KEYFIELD
  std::string options;          // 10 OPTIONS (the TableOptions tokens)

  // Slot 8 as the file layout joins it: every column name followed by CR LF.
  std::string joinedFields() const;

  bool operator==(const SchemaTable&) const = default;
};

// One transaction-list line: "837P=" + map file.
struct SchemaTransaction {
  std::string type;     // as written before "=" ("837I", "278a", ...)
  std::string mapFile;  // text after "="

  bool operator==(const SchemaTransaction&) const = default;
};

struct DatabaseSchema {
  std::vector<std::string> lines;  // every line, trimmed, in file order
  std::vector<SchemaTransaction> transactions;
  std::vector<SchemaTable> tables;
  std::string text;  // the bytes it was read from, as they were
};

// The twelve transaction-list keys in code order (codes 101..112).
extern const std::vector<std::string_view> kSchemaTransactionKeys;

// Reads a schema from its bytes (a final 0x1A is dropped).
DatabaseSchema parseDatabaseSchema(std::string_view bytes);
// Reads a schema file (path may use "\"; found ignoring case); nullopt when
// the file does not exist or cannot be read.
std::optional<DatabaseSchema> readDatabaseSchema(const std::filesystem::path& path);
// The same schema, shared and not copied, for lookups of a few values;
// null when readDatabaseSchema gives nullopt. The file is read every time
// (a changed file gives its new schema); the same bytes are parsed once.
std::shared_ptr<const DatabaseSchema> readSharedDatabaseSchema(const std::filesystem::path& path);
// Forgets the schemas kept by that reading, for a caller whose next piece
// of work must not find the schemas of the last.
void forgetReadDatabaseSchemas();

// The schema's tables, or nullopt when the schema file does not exist.
std::optional<std::vector<SchemaTable>> readSchemaTables(const std::filesystem::path& schemaFile);
// The map file that the schema's transaction list gives for code 101..112;
// empty text when none.
std::string schemaMapForCode(const std::filesystem::path& schemaFile, int code);
// The TABLE names in order (one empty name when there is none).
std::vector<std::string> schemaTableNames(const std::filesystem::path& schemaFile);
// The map files of the transaction-list lines, in file order.
std::vector<std::string> schemaMapFiles(const std::filesystem::path& schemaFile);
// The column names of table n (1-based); empty when there is no such table.
std::vector<std::string> tableColumnNames(const std::vector<SchemaTable>& tables, int tableNumber);

}  // namespace qv
