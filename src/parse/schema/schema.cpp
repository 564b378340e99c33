#include "parse/schema/schema.h"

#include <system_error>

#include "platform/files/files.h"

namespace qv {

const std::vector<std::string_view> kSchemaTransactionKeys = {
    "837I=", "837P=", "837D=", "835=", "270=", "271=", "276=", "277=", "278a=", "278b=", "834=", "820="};

std::string SchemaTable::joinedFields() const {
  std::string out;
  for (const auto& f : fields) {
    out += f;
    out += "\r\n";
  }
  return out;
}

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

DatabaseSchema parseDatabaseSchema(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  DatabaseSchema schema;
  SchemaTable* current = nullptr;
  for (std::string_view raw : splitLines(bytes)) {
    std::string line(trimBlanks(raw));
    schema.lines.push_back(line);
    for (std::string_view key : kSchemaTransactionKeys) {
      if (startsWith(line, key)) {
        schema.transactions.push_back({std::string(key.substr(0, key.size() - 1)), line.substr(key.size())});
        break;
      }
    }
    const std::string upper = toUpper(line);
    auto valueAfter = [&](std::string_view key) { return line.substr(key.size()); };
    if (startsWith(upper, "TABLE=")) {
      schema.tables.emplace_back();
      current = &schema.tables.back();
      current->table = valueAfter("TABLE=");
      continue;
    }
    if (!current) continue;
    struct Slot {
      std::string_view key;
      std::string SchemaTable::*member;
    };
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
    if (startsWith(upper, "FIELD=")) {
      current->fields.push_back(valueAfter("FIELD="));
      continue;
    }
    for (const Slot& slot : kSlots) {
      if (startsWith(upper, slot.key)) {
        (*current).*(slot.member) = valueAfter(slot.key);
        break;
      }
    }
  }
  return schema;
}

std::optional<DatabaseSchema> readDatabaseSchema(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  const std::filesystem::path resolved = resolveUserPath(path.string());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(resolved, ec)) return std::nullopt;
  std::string bytes;
  if (!readWholeFile(resolved, bytes, ec)) return std::nullopt;
  return parseDatabaseSchema(bytes);
}

std::optional<std::vector<SchemaTable>> readSchemaTables(const std::filesystem::path& schemaFile) {
  auto schema = readDatabaseSchema(schemaFile);
  if (!schema) return std::nullopt;
  return std::move(schema->tables);
}

std::string schemaMapForCode(const std::filesystem::path& schemaFile, int code) {
  if (code < 101 || code > 112) return {};
  auto schema = readDatabaseSchema(schemaFile);
  if (!schema) return {};
  std::string_view key = kSchemaTransactionKeys[static_cast<std::size_t>(code - 101)];
  key.remove_suffix(1);
  for (const auto& t : schema->transactions)
    if (t.type == key) return t.mapFile;
  return {};
}

std::vector<std::string> schemaTableNames(const std::filesystem::path& schemaFile) {
  std::vector<std::string> names;
  if (auto schema = readDatabaseSchema(schemaFile))
    for (const auto& t : schema->tables) names.push_back(t.table);
  if (names.empty()) names.emplace_back();
  return names;
}

std::vector<std::string> schemaMapFiles(const std::filesystem::path& schemaFile) {
  std::vector<std::string> maps;
  if (auto schema = readDatabaseSchema(schemaFile))
    for (const auto& t : schema->transactions) maps.push_back(t.mapFile);
  return maps;
}

std::vector<std::string> tableColumnNames(const std::vector<SchemaTable>& tables, int tableNumber) {
  if (tableNumber < 1 || static_cast<std::size_t>(tableNumber) > tables.size()) return {};
  return tables[static_cast<std::size_t>(tableNumber - 1)].fields;
}

}  // namespace qv
