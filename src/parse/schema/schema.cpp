/*
 * Reads schema text into trimmed lines, transaction-list entries and tables in one pass, and
 * answers lookups over the result. parseDatabaseSchema does the parsing. readSharedDatabaseSchema
 * resolves a path, reads its bytes on every call and hands them to a store of kept readings that
 * parses them through parseDatabaseSchema; every other reader here goes through it.
 * forgetReadDatabaseSchemas empties that store. When the file cannot be found or read, the lookups
 * give empty results, nullopt or a single empty name rather than failing.
 */
#include "parse/schema/schema.h"

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>

#include "base/kept_readings.h"
#include "platform/files/files.h"

namespace qv {

// Order matters: a key's position is its code minus 101, which schemaMapForCode and schemaFileText
// rely on. The trailing "=" is part of the match and is cut off to form the stored type.
const std::vector<std::string_view> kSchemaTransactionKeys = {
    "837I=", "837P=", "837D=", "835=", "270=", "271=", "276=", "277=", "278a=", "278b=", "834=", "820="};

// Example: fields {"A", "B"} give "A\r\nB\r\n"; a table without fields gives empty text.
std::string SchemaTable::joinedFields() const {
  std::string out;
  for (const auto& f : fields) {
    out += f;
    out += "\r\n";
  }
  return out;
}

namespace {

// A text shorter than the prefix cannot match, because substr stops at the text's end.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The longest table key ("TRANSACTIONTYPE=").
constexpr std::size_t kLongestKey = 16;

// The schemas last read. Build Tables, the engine and the schema screens
// look up one value at a time (a table's key, the map of each of twelve
// codes), each reading the file again.
KeptReadings<std::shared_ptr<const DatabaseSchema>>& readSchemas() {
  // Created on the first call and shared by every caller for the rest of the run;
  // forgetReadDatabaseSchemas clears it.
  static KeptReadings<std::shared_ptr<const DatabaseSchema>> schemas(4);
  return schemas;
}

}  // namespace

DatabaseSchema parseDatabaseSchema(std::string_view bytes) {
  DatabaseSchema schema;
  // The text keeps the bytes exactly, including a final 0x1A; that character is dropped only from
  // the view that is split into lines.
  schema.text = bytes;
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  SchemaTable* current = nullptr;
  const std::vector<std::string_view> raws = splitLines(bytes);
  schema.lines.reserve(raws.size());
  for (std::string_view raw : raws) {
    // line refers into schema.lines and is used only within this iteration, before the next
    // emplace_back could move the vector's elements.
    const std::string& line = schema.lines.emplace_back(trimBlanks(raw));
    // Transaction keys are compared case-sensitively, so a line starting "278A=" is not a
    // transaction line. The first key that matches is taken.
    for (std::string_view key : kSchemaTransactionKeys) {
      if (startsWith(line, key)) {
        schema.transactions.push_back({std::string(key.substr(0, key.size() - 1)), line.substr(key.size())});
        break;
      }
    }
    // Keys are told apart by their first characters: only those are
    // upper-cased, on the stack.
    std::array<char, kLongestKey> buffer{};
    // At most 16 characters are copied, enough for the longest key. Example: "driver=ODBC" gives
    // the upper view "DRIVER=ODBC", while the value "ODBC" is cut from the original line and so
    // keeps its case.
    const std::size_t compared = std::min(line.size(), buffer.size());
    for (std::size_t i = 0; i < compared; ++i) {
      const char c = line[i];
      buffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view upper(buffer.data(), compared);
    auto valueAfter = [&](std::string_view key) { return line.substr(key.size()); };
    // A TABLE= line opens a new table even inside another one. current is reset to the new last
    // element, so a reallocation of tables leaves no stale pointer.
    if (startsWith(upper, "TABLE=")) {
      schema.tables.emplace_back();
      current = &schema.tables.back();
      current->table = valueAfter("TABLE=");
      continue;
    }
    // Key lines before the first TABLE= line are dropped.
    if (!current) continue;
    struct Slot {
      std::string_view key;
      std::string SchemaTable::*member;
    };
    // The first key that matches wins. DRIVER= and DRIVE= cannot be confused, because their sixth
    // characters differ.
    static const Slot kSlots[] = {
        {"TRANSACTIONTYPE=", &SchemaTable::transactionType},
        {"DRIVER=", &SchemaTable::driver},
        {"DSN=", &SchemaTable::dataSetName},
        {"DIRECTORY=", &SchemaTable::dataSetName},
        {"SERVER=", &SchemaTable::server},
        {"DRIVE=", &SchemaTable::server},
        {"USER=", &SchemaTable::user},
        {"PASSWORD=", &SchemaTable::password},
        {"KEYFIELD=", &SchemaTable::keyField},
        {"OPTIONS=", &SchemaTable::options},
    };
    // FIELD= lines append, so repeated lines add columns; every other key overwrites its slot, and
    // a later line replaces an earlier one.
    if (startsWith(upper, "FIELD=")) {
      current->fields.push_back(valueAfter("FIELD="));
      continue;
    }
    // Lines that match no key, such as banner and "[database]" lines, are ignored.
    for (const Slot& slot : kSlots) {
      if (startsWith(upper, slot.key)) {
        (*current).*(slot.member) = valueAfter(slot.key);
        break;
      }
    }
  }
  return schema;
}

std::shared_ptr<const DatabaseSchema> readSharedDatabaseSchema(const std::filesystem::path& path) {
  if (path.empty()) return nullptr;
  // One look-up finds the file and tells what it is.
  const ResolvedUserPath found = resolveUserPathWithInfo(path.string());
  // A missing path, a folder or anything else that is not a regular file gives null.
  if (!found.isRegularFile()) return nullptr;
  const std::filesystem::path& resolved = found.path;
  std::error_code ec;
  std::string bytes;
  // A read failure gives null; the error code is not passed on.
  if (!readWholeFile(resolved, bytes, ec)) return nullptr;
  // Keyed by the resolved path. The lambda parses only when the store does not already hold a
  // schema for these bytes.
  return readSchemas().of(resolved.string(), std::move(bytes), [](const std::string& read) {
    return std::make_shared<const DatabaseSchema>(parseDatabaseSchema(read));
  });
}

void forgetReadDatabaseSchemas() { readSchemas().clear(); }

std::optional<DatabaseSchema> readDatabaseSchema(const std::filesystem::path& path) {
  const std::shared_ptr<const DatabaseSchema> schema = readSharedDatabaseSchema(path);
  if (!schema) return std::nullopt;
  // Copies the shared schema, so the caller gets a value it can change.
  return *schema;
}

std::optional<std::vector<SchemaTable>> readSchemaTables(const std::filesystem::path& schemaFile) {
  const std::shared_ptr<const DatabaseSchema> schema = readSharedDatabaseSchema(schemaFile);
  if (!schema) return std::nullopt;
  return schema->tables;
}

std::string schemaMapForCode(const std::filesystem::path& schemaFile, int code) {
  // Example: code 109 selects "278a=", which is cut to "278a", and the map of the first
  // transaction line of that type is returned. Codes outside 101..112 give empty text without
  // reading the file.
  if (code < 101 || code > 112) return {};
  const std::shared_ptr<const DatabaseSchema> schema = readSharedDatabaseSchema(schemaFile);
  if (!schema) return {};
  std::string_view key = kSchemaTransactionKeys[static_cast<std::size_t>(code - 101)];
  key.remove_suffix(1);
  for (const auto& t : schema->transactions)
    if (t.type == key) return t.mapFile;
  return {};
}

std::vector<std::string> schemaTableNames(const std::filesystem::path& schemaFile) {
  std::vector<std::string> names;
  if (const auto schema = readSharedDatabaseSchema(schemaFile))
    for (const auto& t : schema->tables) names.push_back(t.table);
  // An unreadable file and a schema without tables both give one empty name.
  if (names.empty()) names.emplace_back();
  return names;
}

std::vector<std::string> schemaMapFiles(const std::filesystem::path& schemaFile) {
  std::vector<std::string> maps;
  if (const auto schema = readSharedDatabaseSchema(schemaFile))
    for (const auto& t : schema->transactions) maps.push_back(t.mapFile);
  return maps;
}

std::vector<std::string> tableColumnNames(const std::vector<SchemaTable>& tables, int tableNumber) {
  // Example: with three tables, numbers 1 to 3 give that table's columns; 0, 4 or a negative
  // number gives an empty list.
  if (tableNumber < 1 || static_cast<std::size_t>(tableNumber) > tables.size()) return {};
  return tables[static_cast<std::size_t>(tableNumber - 1)].fields;
}

}  // namespace qv
