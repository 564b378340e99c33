/*
 * Builds and saves schema files and provides the file-based helpers of the schema screens.
 * schemaFileText turns the chosen transaction types, their map files and a table list into text
 * that parseDatabaseSchema reads back. saveSchema picks a file, builds that text and writes it,
 * reporting each outcome in an alert. typeListNames and schemaTypeList convert between chosen
 * types and TRANSACTIONTYPE lists, mapFieldNames reads column names from a map file, and
 * editSchemaTableList loads, extends or shortens the table list the editor holds.
 */
#include "parse/schema/schema_write.h"

#include <filesystem>

#include "parse/schema/table_options.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/secret.h"

namespace qv {

namespace fs = std::filesystem;

// Same order as kSchemaTransactionKeys, but "278A" and "278B" are upper case here, as the type
// list writes them, while transaction-list lines use "278a=".
const std::array<std::string, kSchemaTypeCount> kSchemaTypeNames = {
    "837I", "837P", "837D", "835", "270", "271", "276", "277", "278A", "278B", "834", "820"};

// Example: the list "837i, 835" with index 3 trims and upper-cases each entry and reaches "835" on
// the second pass, returning true. An index of 12 or more gives false at once.
bool typeListNames(std::string_view typeList, std::size_t typeIndex) {
  if (typeIndex >= kSchemaTypeCount) return false;
  while (true) {
    const std::size_t comma = typeList.find(',');
    if (toUpper(trimBlanks(typeList.substr(0, comma))) == kSchemaTypeNames[typeIndex]) return true;
    // The last entry has just been checked. An empty list checks one empty entry, which never
    // equals a name.
    if (comma == std::string_view::npos) return false;
    typeList.remove_prefix(comma + 1);
  }
}

// Example: types 0 and 3 chosen give "837I,835"; nothing chosen gives empty text.
std::string schemaTypeList(const std::array<bool, kSchemaTypeCount>& chosen) {
  std::string list;
  for (std::size_t i = 0; i < kSchemaTypeCount; ++i) {
    if (!chosen[i]) continue;
    if (!list.empty()) list += ',';
    list += kSchemaTypeNames[i];
  }
  return list;
}

std::optional<std::string> schemaFileText(const std::array<bool, kSchemaTypeCount>& chosen,
                                          const std::array<std::string, kSchemaTypeCount>& mapFiles,
                                          const std::vector<SchemaTable>& tables, std::string& error) {
  // Transaction lines always come first, in code order. Only chosen types are written, each key
  // followed by its map file, even an empty one.
  std::vector<std::string> lines = {"************************** Transaction List", "[transactions]"};
  for (std::size_t i = 0; i < kSchemaTypeCount; ++i)
    if (chosen[i]) lines.push_back(std::string(kSchemaTransactionKeys[i]) + mapFiles[i]);
  for (std::size_t n = 0; n < tables.size(); ++n) {
    const SchemaTable& t = tables[n];
    // A table without a name writes nothing, but the banner numbers keep each table's list
    // position, so they can skip: with tables 1 and 3 named, the banners read Database 1 and
    // Database 3.
    if (t.table.empty()) continue;
    lines.push_back("************************** Database " + std::to_string(n + 1));
    lines.push_back("[database]");
    lines.push_back("TABLE=" + t.table);
    lines.push_back("TRANSACTIONTYPE=" + t.transactionType);
    lines.push_back("DRIVER=" + t.driver);
    // DBF tables store only folder lines; other drivers store DSN, SERVER, USER and PASSWORD.
    if (isDbfDriver(t.driver)) {
      lines.push_back("DIRECTORY=" + t.dataSetName);
      lines.push_back("DRIVE=" + t.server);
    } else {
      lines.push_back("DSN=" + t.dataSetName);
      lines.push_back("SERVER=" + t.server);
      lines.push_back("USER=" + t.user);
      std::string stored;
      // Only a plain, non-empty password is encrypted. An empty one, or one already in stored
      // form, is written as it is, so saving a table that was read back does not encrypt it twice.
      if (!t.password.empty() && !isEncryptedSecret(t.password)) {
        std::string why;
        // A failure abandons the whole text, so no schema is written with a plain password.
        if (!encryptSecret(t.password, stored, why)) {
          error = "The password of table " + t.table + " could not be protected: " + why;
          return std::nullopt;
        }
      } else {
        stored = t.password;
      }
      lines.push_back("PASSWORD=" + stored);
    }
    // The generator leaves these empty; a table read back for editing keeps
    // its key field and options.
    if (!t.keyField.empty()) lines.push_back("KEYFIELD=" + t.keyField);
    if (!t.options.empty()) lines.push_back("OPTIONS=" + t.options);
    // Field lines come last; parseDatabaseSchema accepts key lines in any order within a block.
    for (const std::string& field : t.fields) lines.push_back("FIELD=" + field);
  }
  return wholeFileText(lines);
}

std::string saveSchema(const std::string& schemaFile, const std::array<bool, kSchemaTypeCount>& chosen,
                       const std::array<std::string, kSchemaTypeCount>& mapFiles,
                       const std::vector<SchemaTable>& tables) {
  std::error_code ec;
  std::string file = schemaFile;
  // A blank name, or one that does not resolve to an existing regular file, prompts the user,
  // starting in the current folder. A schema is therefore written without a prompt only over a
  // file that already exists.
  if (trimBlanks(file).empty() || !fs::is_regular_file(resolveUserPath(file), ec))
    file = ui().pickSaveFile("Enter File Name", fs::current_path(ec).string(), "*.dbs", "");
  // An empty name from the prompt writes nothing and shows nothing.
  if (trimBlanks(file).empty()) return {};
  std::string error;
  // The text is built before any write, so a password that cannot be protected leaves the file
  // untouched.
  const std::optional<std::string> text = schemaFileText(chosen, mapFiles, tables, error);
  if (!text) {
    ui().alert(error);
    return {};
  }
  if (!replaceFile(resolveUserPath(file), *text, ec)) {
    ui().alert("The schema could not be written : " + file + " (" + ec.message() + ")");
    return {};
  }
  ui().alert("Schema Saved:\r\n" + file);
  return file;
}

std::vector<std::string> mapFieldNames(const std::string& type,
                                       const std::array<std::string, kSchemaTypeCount>& mapFiles) {
  std::vector<std::string> names;
  // The type is matched trimmed and upper-cased against kSchemaTypeNames, so "278a" finds "278A";
  // an unknown type gives an empty list.
  const std::string upper = toUpper(trimBlanks(type));
  for (std::size_t i = 0; i < kSchemaTypeCount; ++i) {
    if (kSchemaTypeNames[i] != upper) continue;
    std::string bytes;
    std::error_code ec;
    // A blank or unreadable map file gives an empty list.
    if (trimBlanks(mapFiles[i]).empty() || !readWholeFile(resolveUserPath(mapFiles[i]), bytes, ec)) return names;
    for (std::string_view line : splitLines(bytes)) {
      if (!matchesKey(line, "FIELD=")) continue;
      // Six characters skip "FIELD=". Example: "FIELD=NM103,X,12" gives "NM103".
      std::string_view rest = line.substr(6);
      names.emplace_back(rest.substr(0, rest.find(',')));
    }
  }
  return names;
}

std::vector<SchemaTable> editSchemaTableList(int tableNumber, std::vector<SchemaTable> tables,
                                             const std::filesystem::path& schemaFile, TableListEdit edit, const std::string& name,
                                             const std::string& typeList, const std::string& driver,
                                             const std::string& dataSetName, const std::string& server,
                                             const std::string& user, const std::string& password) {
  switch (edit) {
    case TableListEdit::Load: {
      // The list passed in is dropped first, so a missing or unreadable schema leaves it empty.
      tables.clear();
      if (auto read = readSchemaTables(schemaFile)) {
        for (SchemaTable t : *read) tables.push_back(std::move(t));
      }
      return tables;
    }
    case TableListEdit::Append: {
      // A new table carries no columns, key field or options.
      SchemaTable t;
      t.table = name;
      t.transactionType = typeList;
      t.driver = driver;
      t.dataSetName = dataSetName;
      t.server = server;
      t.user = user;
      t.password = password;
      tables.push_back(std::move(t));
      return tables;
    }
    case TableListEdit::Remove: {
      // A number outside the list leaves it unchanged and shows no alert.
      if (tableNumber < 1 || static_cast<std::size_t>(tableNumber) > tables.size()) return tables;
      const std::string deleted = tables[static_cast<std::size_t>(tableNumber - 1)].table;
      tables.erase(tables.begin() + (tableNumber - 1));
      // Removing the last table leaves one empty table in the list.
      if (tables.empty()) tables.emplace_back();
      ui().alert(deleted + " Table Deleted");
      return tables;
    }
    case TableListEdit::Keep:
      break;
  }
  return tables;
}

}  // namespace qv
