// Saving the editor's schema and reading a map's field names for the
// schema screens.
#include <filesystem>

#include "parse/screens/schema_dialogs.h"
#include "platform/kit/ui.h"
#include "platform/odbc/secret.h"
#include "shell/files.h"

namespace qv {

namespace {

bool fileExists(const std::string& file) {
  std::error_code ec;
  return !trimBlanks(file).empty() && std::filesystem::is_regular_file(resolveUserPath(file), ec);
}

}  // namespace

std::string writeSchemaFile(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                            const std::vector<SchemaTable>& tables) {
  std::string file = fileExists(schemaFile) ? schemaFile : ui().pickSaveFile("Enter File Name", ".", "*.dbs", "");
  file = std::string(trimBlanks(file));
  if (file.empty()) return {};
  std::vector<std::string> lines = {"************************** Transaction List", "[transactions]"};
  for (std::size_t i = 0; i < kSchemaTransactionKeys.size(); ++i)
    if (flags[i]) lines.push_back(std::string(kSchemaTransactionKeys[i]) + maps[i]);
  for (std::size_t n = 0; n < tables.size(); ++n) {
    const SchemaTable& t = tables[n];
    if (t.table.empty()) continue;
    lines.push_back("************************** Database " + std::to_string(n + 1));
    lines.push_back("[database]");
    lines.push_back("TABLE=" + t.table);
    lines.push_back("TRANSACTIONTYPE=" + t.transactionType);
    lines.push_back("DRIVER=" + t.driver);
    if (matchesKey(t.driver, "DBF")) {
      lines.push_back("DIRECTORY=" + t.dataSetName);
      lines.push_back("DRIVE=" + t.server);
    } else {
      lines.push_back("DSN=" + t.dataSetName);
      lines.push_back("SERVER=" + t.server);
      lines.push_back("USER=" + t.user);
      lines.push_back("PASSWORD=" + (t.password.empty() ? std::string() : encryptSecret(t.password)));
    }
    if (!t.keyField.empty()) lines.push_back("KEYFIELD=" + t.keyField);
    if (!t.options.empty()) lines.push_back("OPTIONS=" + t.options);
    for (const auto& f : t.fields) lines.push_back("FIELD=" + f);
  }
  std::error_code ec;
  if (!replaceFile(resolveUserPath(file), wholeFileText(lines), ec)) {
    ui().alert("Unable to write " + file + "\r\n" + ec.message());
    return {};
  }
  ui().alert("Schema Saved:\r\n" + file);
  return file;
}

std::vector<std::string> mapFieldNames(const std::string& type, const SchemaMaps& maps) {
  const int index = schemaTypeIndex(type);
  if (index < 0) return {};
  std::string bytes;
  std::error_code ec;
  if (!readWholeFile(resolveUserPath(maps[static_cast<std::size_t>(index)]), bytes, ec)) return {};
  std::vector<std::string> names;
  for (std::string_view line : splitLines(bytes)) {
    if (!matchesKey(line, "FIELD=")) continue;
    std::string_view rest = line.substr(6);
    names.emplace_back(rest.substr(0, rest.find(',')));
  }
  return names;
}

}  // namespace qv
