// The Database Parser dialog's helpers that need no widgets.
#include <system_error>

#include "base/actions.h"
#include "parse/run/runner.h"
#include "parse/schema/odbc_viewer.h"
#include "parse/screens/parser_dialog.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/secret.h"

namespace qv {

// The alert only warns: for a blank source the options are still composed and returned as usual.
std::string composeParserOptions(const ParseRequest& request, const std::string& optionsText,
                                 const std::string& schema) {
  if (trimBlanks(request.source).empty()) ui().alert("Source File or Folder Required.");
  return completeParseRequest(request, optionsText, schema).options;
}

std::string schemaStatusText(const std::string& schemaFile) {
  // Passing ec keeps is_regular_file from throwing, so a path that cannot be checked counts as
  // missing and gives the "Generate a Schema" text.
  std::error_code ec;
  if (!trimBlanks(schemaFile).empty() && std::filesystem::is_regular_file(resolveUserPath(schemaFile), ec))
    return schemaFile + " Ready";
  return "You will need to Generate a Schema.";
}

std::vector<SchemaOutlineRow> readSchemaOutline(const std::string& schemaFile) {
  std::string bytes;
  std::error_code ec;
  const auto path = resolveUserPath(schemaFile);
  if (trimBlanks(schemaFile).empty() || !std::filesystem::is_regular_file(path, ec) ||
      !readWholeFile(path, bytes, ec)) {
    SchemaOutlineRow none;
    none.table = "No schema loaded.";
    return {none};
  }
  std::vector<SchemaOutlineRow> rows;
  // Lines before the first [DATABASE] header are skipped. Each header opens a new row, and the key
  // lines after it fill that latest row. A key repeated within a block overwrites its earlier
  // value.
  for (std::string_view raw : splitLines(bytes)) {
    const std::string line(trimBlanks(raw));
    const std::string upper = toUpper(line);
    if (matchesKey(upper, "[DATABASE]")) {
      rows.emplace_back();
      continue;
    }
    if (rows.empty()) continue;
    SchemaOutlineRow& row = rows.back();
    struct Key {
      std::string_view key;
      std::string SchemaOutlineRow::*member;
    };
    // Pairs each key prefix with the row member it fills, so one loop handles all eight keys.
    // Matching is done against the upper-cased line, so "table=" is read like "TABLE=".
    static const Key kKeys[] = {
        {"TABLE=", &SchemaOutlineRow::table},       {"DRIVER=", &SchemaOutlineRow::driver},
        {"SERVER=", &SchemaOutlineRow::server},     {"USER=", &SchemaOutlineRow::user},
        {"PASSWORD=", &SchemaOutlineRow::password}, {"DSN=", &SchemaOutlineRow::dsn},
        {"DRIVE=", &SchemaOutlineRow::drive},       {"DIRECTORY=", &SchemaOutlineRow::directory}};
    for (const Key& k : kKeys) {
      if (!matchesKey(upper, k.key)) continue;
      // The outline is upper-cased, except the password, whose case matters
      // (and whose protected form would not survive it).
      row.*(k.member) = k.member == &SchemaOutlineRow::password ? line.substr(k.key.size())
                                                                 : upper.substr(k.key.size());
      break;
    }
  }
  if (rows.empty()) {
    SchemaOutlineRow none;
    none.table = "No tables defined in schema.";
    return {none};
  }
  return rows;
}

void openSchemaTable(const std::string& table, const std::vector<SchemaOutlineRow>& rows,
                     const std::string& productCode) {
  for (const auto& row : rows) {
    // Only the first row that matches is opened; the return after it ends the search, and no match
    // does nothing.
    if (!matchesKey(row.table, table)) continue;
    if (matchesKey(row.driver, "DBF")) {
      // The path is drive + trimmed directory + "/" + table + ".dbf". For example, drive "C:",
      // directory "\DATA " and table "CLAIMS" give "C:\DATA/CLAIMS.dbf".
      runFileAction(kDbfViewerAction, row.drive + std::string(trimBlanks(row.directory)) + "/" + row.table + ".dbf");
    } else {
      // The outline keeps the password in the form the file holds; it is decrypted only here, for
      // the viewer's connection.
      showOdbcViewer(productCode, row.table, row.driver, row.server, row.user, decryptSecret(row.password), row.dsn);
    }
    return;
  }
}

std::string toggleYesNo(const std::string& value) { return value == "YES" ? "NO" : "YES"; }
// Both hooks return an empty string.
std::string parserHookD() { return {}; }
std::string parserHookE() { return {}; }

}  // namespace qv
