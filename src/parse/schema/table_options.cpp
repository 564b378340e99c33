/*
 * Interprets a schema table's OPTIONS and DRIVER settings and derives from them file names,
 * connection strings and the checks made on tables and records. applyTableOptions reads the
 * comma-separated option tokens into a TableOptions choice, which keepTablesInSchemaFolder
 * consults. dbfIndexBase and dbfTableFile give DBF file names, and tableConnectionString builds
 * the text for a chosen connection form. downloadedSchemaFolder decides whether a schema counts as
 * downloaded; downloadedSchemaRefusal then checks its tables and maps against that folder and
 * returns the first refusal text. tableTakesTransaction decides, for each record, whether a table
 * receives it.
 */
#include "parse/schema/table_options.h"

#include <array>

#include "platform/files/files.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/secret.h"

namespace qv {

namespace {

// Indexed by a TableOptionKeyword value minus one, so this order must follow the enumeration.
constexpr std::array<std::string_view, 9> kOptionKeywords = {
    "ADD", "LOOKUP", "INDEX0", "INDEX1", "INDEXNTX", "INDEXCDX", "CONN0", "CONN1", "CONN2"};

// Splits at every comma without trimming: "ADD,,CONN1" gives "ADD", "" and "CONN1", and empty text
// gives one empty token.
std::vector<std::string_view> commaTokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // A count of npos takes the rest of the text.
    tokens.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return tokens;
}

}  // namespace

bool tableOptionNamed(std::string_view options, TableOptionKeyword which) {
  const std::string_view keyword = kOptionKeywords[static_cast<std::size_t>(which) - 1];
  for (std::string_view token : commaTokens(options))
    if (matchesKey(toUpper(token), keyword)) return true;
  return false;
}

// Fields whose keywords are absent keep the values choice already had. The checks run in keyword
// order and a later one wins, so "ADD,LOOKUP" chooses Lookup and "CONN1,CONN2" chooses Conn2.
void applyTableOptions(TableOptions& choice, std::string_view options) {
  if (tableOptionNamed(options, TableOptionKeyword::Add)) choice.addRule = TableOptions::AddRule::Add;
  if (tableOptionNamed(options, TableOptionKeyword::Lookup)) choice.addRule = TableOptions::AddRule::Lookup;
  if (tableOptionNamed(options, TableOptionKeyword::Index0)) choice.indexKind = TableOptions::IndexKind::Index0;
  if (tableOptionNamed(options, TableOptionKeyword::Index1)) choice.indexKind = TableOptions::IndexKind::Index1;
  if (tableOptionNamed(options, TableOptionKeyword::IndexNtx)) choice.indexKind = TableOptions::IndexKind::IndexNtx;
  if (tableOptionNamed(options, TableOptionKeyword::IndexCdx)) choice.indexKind = TableOptions::IndexKind::IndexCdx;
  if (tableOptionNamed(options, TableOptionKeyword::Conn0)) choice.connection = ConnectionForm::Conn0;
  if (tableOptionNamed(options, TableOptionKeyword::Conn1)) choice.connection = ConnectionForm::Conn1;
  if (tableOptionNamed(options, TableOptionKeyword::Conn2)) choice.connection = ConnectionForm::Conn2;
}

bool isDbfDriver(std::string_view driver) { return matchesKey(toUpper(driver), "DBF"); }

std::string dbfIndexBase(const SchemaTable& table) {
  // Server and dataSetName are joined with no separator: "C:" and "\data" with table "CLAIMS" give
  // "C:\data/CLAIMS". When both folder parts are blank, the table name is returned alone.
  const std::string folder = table.server + table.dataSetName;
  if (trimBlanks(folder).empty()) return table.table;
  return folder + "/" + table.table;
}

std::string dbfTableFile(const SchemaTable& table) {
  // With the values above, the result is "C:\data/CLAIMS.dbf".
  return dbfIndexBase(table) + ".dbf";
}

std::optional<std::string> tablePassword(const SchemaTable& table, std::string& error) {
  std::string plain;
  // On failure, nullopt is returned and error holds decryptSecret's reason.
  if (!decryptSecret(table.password, plain, error)) return std::nullopt;
  return plain;
}

std::string tableDriverRefusal(const SchemaTable& table, int tableNumber) {
  // An empty text from driverRefusal means the driver is accepted; otherwise the refusal names the
  // table and quotes its DRIVER= line.
  const std::string why = driverRefusal(table.driver);
  if (why.empty()) return {};
  return "Schema table " + std::to_string(tableNumber) + " (" + table.table + "), line \"DRIVER=" + table.driver +
         "\" : " + why;
}

// Rewrites the tables' file paths in place and stops at the first table whose path leaves
// schemaFolder, returning its refusal; the tables before it have already been rewritten. Empty
// text means every table passed.
std::string keepTablesInSchemaFolder(std::vector<SchemaTable>& tables, const std::filesystem::path& schemaFolder) {
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SchemaTable& table = tables[i];
    TableOptions choice;
    applyTableOptions(choice, table.options);
    const bool dbf = isDbfDriver(table.driver);
    const bool sqlite = !dbf && isSqliteDriver(table.driver);
    // A DSN of the ODBC manager (CONN1) or a server's database names no file.
    if (!dbf && !(sqlite && choice.connection != ConnectionForm::Conn1)) continue;
    // DBF tables and CONN2 join DRIVE/SERVER and DIRECTORY/DSN into a folder;
    // an SQLite CONN0 names its database file in DSN alone.
    const bool joined = dbf || choice.connection == ConnectionForm::Conn2;
    // Backslashes become slashes, so paths typed with "\" are split into folders like any other
    // path.
    std::string typed(trimBlanks(joined ? table.server + table.dataSetName : table.dataSetName));
    for (char& c : typed)
      if (c == '\\') c = '/';
    // A joined table with no folder falls through and is placed in schemaFolder itself.
    if (typed.empty() && !joined) continue;  // no database file named
    if (!staysInsideFolder(typed, schemaFolder)) {
      const bool drive = joined && !trimBlanks(table.server).empty();
      // The refusal quotes the lines as written: both the DRIVE/SERVER line and the DIRECTORY/DSN
      // line when a server part is set, otherwise only the DIRECTORY/DSN line.
      const std::string line = drive ? (dbf ? "DRIVE=" : "SERVER=") + table.server + "\" and \"" +
                                           (dbf ? "DIRECTORY=" : "DSN=") + table.dataSetName
                                     : (dbf ? "DIRECTORY=" : "DSN=") + table.dataSetName;
      return "Schema table " + std::to_string(i + 1) + " (" + table.table + "), line \"" + line +
             "\" : a downloaded schema keeps its tables inside its folder " + schemaFolder.string();
    }
    // Example: a DBF table with an empty DRIVE and DIRECTORY "data\x" gets dataSetName
    // schemaFolder/data/x and an empty server, so a later join of server and dataSetName gives the
    // same folder.
    const std::filesystem::path inside = typed.empty() ? schemaFolder : schemaFolder / typed;
    if (joined) table.server.clear();
    table.dataSetName = inside.lexically_normal().string();
  }
  return {};
}

bool markFolderDownloaded(const std::filesystem::path& folder) {
  const std::filesystem::path marker = folder / kDownloadedFolderMarker;
  // An existing marker is kept as it is; otherwise the result is whether writing the marker
  // succeeded.
  if (isRegularFile(marker)) return true;
  std::error_code ec;
  return replaceFile(marker, "Files in this folder came with a download.\r\n", ec);
}

std::filesystem::path downloadedSchemaFolder(const std::filesystem::path& schemaFile,
                                             const std::filesystem::path& downloadFolder) {
  if (schemaFile.empty()) return {};
  std::error_code ec;
  // The folder is taken from the schema's resolved absolute path. If the path cannot be made
  // absolute, an empty path is returned, meaning the schema is not downloaded.
  const std::filesystem::path folder = std::filesystem::absolute(resolveUserPath(schemaFile.string()), ec).parent_path();
  if (ec) return {};
  // A folder holding the marker counts as downloaded, whatever downloadFolder is.
  if (isRegularFile(folder / kDownloadedFolderMarker)) return folder;
  if (downloadFolder.empty()) return {};
  const std::filesystem::path base = std::filesystem::absolute(downloadFolder, ec);
  const std::filesystem::path inside = folder.lexically_relative(base);  // empty when the two cannot be related
  // Otherwise the schema counts as downloaded only when its folder lies within downloadFolder.
  return !inside.empty() && staysInsideFolder(inside, base) ? folder : std::filesystem::path();
}

// Example: name "maps\837p.map" with folder "/dl/s" returns "/dl/s/maps/837p.map" when that file
// exists there. A blank name, an empty folder, a name that leaves the folder or a missing file
// returns the name unchanged.
std::string mapBesideSchema(const std::string& name, const std::filesystem::path& schemaFolder) {
  std::string typed(trimBlanks(name));
  if (typed.empty() || schemaFolder.empty()) return name;
  for (char& c : typed)
    if (c == '\\') c = '/';
  if (!staysInsideFolder(typed, schemaFolder)) return name;
  const std::filesystem::path beside = resolveUserPath((schemaFolder / typed).string());
  return isRegularFile(beside) ? beside.string() : name;
}

std::string mapsOutsideSchemaFolder(const std::filesystem::path& schemaFile,
                                    const std::filesystem::path& schemaFolder) {
  // Returns a refusal for the first non-blank map path that leaves schemaFolder, quoting its
  // transaction line; blank map entries are skipped.
  const std::optional<DatabaseSchema> schema = readDatabaseSchema(schemaFile);
  if (!schema || schemaFolder.empty()) return {};
  for (const SchemaTransaction& t : schema->transactions) {
    std::string typed(trimBlanks(t.mapFile));
    if (typed.empty()) continue;
    for (char& c : typed)
      if (c == '\\') c = '/';
    if (!staysInsideFolder(typed, schemaFolder))
      return "Schema line \"" + t.type + "=" + t.mapFile + "\" : a downloaded schema keeps its maps inside its folder " +
             schemaFolder.string();
  }
  return {};
}

std::string downloadedSchemaRefusal(const std::filesystem::path& schemaFile,
                                    const std::filesystem::path& downloadFolder) {
  const std::filesystem::path folder = downloadedSchemaFolder(schemaFile, downloadFolder);
  if (folder.empty()) return {};
  std::optional<std::vector<SchemaTable>> tables = readSchemaTables(schemaFile);
  // Tables are checked before maps. When the tables cannot be read, the check goes straight to the
  // maps.
  std::string refused = tables ? keepTablesInSchemaFolder(*tables, folder) : std::string();
  if (refused.empty()) refused = mapsOutsideSchemaFolder(schemaFile, folder);
  return refused;
}

std::string tableConnectionString(ConnectionForm form, const SchemaTable& table, const std::string& password) {
  ConnectionParts parts;
  parts.driver = table.driver;
  parts.user = table.user;
  parts.password = password;
  switch (form) {
    // CONN0 passes server and DSN, and CONN1 only the DSN. CONN2 passes a file path joined from
    // server, DSN and table, with user and password dropped: server "", DSN "/db" and table
    // "claims" give "/db/claims".
    case ConnectionForm::Conn0:
      parts.server = table.server;
      parts.dsn = table.dataSetName;
      break;
    case ConnectionForm::Conn1:
      parts.dsn = table.dataSetName;
      break;
    case ConnectionForm::Conn2:
      parts.file = table.server + table.dataSetName + "/" + table.table;
      parts.user.clear();
      parts.password.clear();
      break;
  }
  return buildConnectionString(form, parts);
}

bool tableTakesTransaction(const SchemaTable& table, const RecordTransactionType& type) {
  // Asked once per record and table: compared in place, without copies.
  if (trimBlanks(table.transactionType).empty()) return true;
  const std::string_view st01 = trimBlanks(type.st01);
  const std::string_view guide = trimBlanks(type.guideType);
  if (st01.empty() && guide.empty()) return true;
  const std::string_view types = table.transactionType;
  for (std::size_t start = 0;;) {
    const std::size_t comma = types.find(',', start);
    const std::string_view entry =
        trimBlanks(types.substr(start, comma == std::string_view::npos ? comma : comma - start));
    // Empty entries from repeated commas are skipped.
    if (!entry.empty()) {
      if (equalsIgnoreCase(entry, guide) || equalsIgnoreCase(entry, st01)) return true;
      // Without a guide type, an entry that begins with ST01 also matches: ST01 "837" is taken by
      // the list "837P,835" at "837P". With guide type "837I", that same list gives false.
      if (guide.empty() && !st01.empty() && entry.size() >= st01.size() &&
          equalsIgnoreCase(entry.substr(0, st01.size()), st01))
        return true;
    }
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}


}  // namespace qv
