// The table writers of the export: a DBF table (plain, or the flat layout
// of option FL) and a table of an ODBC data source named as "DSN:TABLE".
//
// DBF tables are built from a field list held in memory and opened
// exclusively for the run; every column is character data. ODBC tables are
// written through one connection and one prepared INSERT for the run, in
// one transaction: table and column names are checked and quoted, values
// are bound, and the key SQLRECID continues from the highest key the table
// already holds. A value longer than its column is cut and counted in the
// run text.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "export/export_engine.h"
#include "export/export_run.h"
#include "export/export_tables.h"
#include "export/field_catalogue.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"
#include "remits/remit_scan.h"
#include "x12/segment_view.h"

namespace qv::exporting {
namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::size_t kMaxDbfColumns = 1024;
constexpr std::size_t kMaxCatalogueColumns = 255;

std::size_t settingLimit(long value) { return static_cast<std::size_t>(std::max(0L, value)); }

FieldCatalogue catalogueOf(const ExportRun& run, bool shortList) {
  return fullCatalogue({run.request.setType, run.request.claimType, shortList, run.request.folder});
}

}  // namespace


OdbcDestination odbcDestination(std::string_view name, bool trimSource) {
  OdbcDestination d;
  const std::size_t colon = name.find(':');
  d.dataSource = std::string(name.substr(0, colon));
  if (trimSource) d.dataSource = std::string(trimBlanks(d.dataSource));
  if (colon != std::string_view::npos)
    for (char c : name.substr(colon + 1))
      if (c != '.') d.table += c;
  return d;
}

namespace {
OdbcDestinationDialog& registeredDestinationDialog() {
  static OdbcDestinationDialog dialog;
  return dialog;
}
}  // namespace

void registerOdbcDestinationDialog(OdbcDestinationDialog dialog) { registeredDestinationDialog() = std::move(dialog); }

std::string odbcDestinationText(std::string_view dataSource, std::string_view table) {
  const std::string_view source = trimBlanks(dataSource);
  const std::string_view name = trimBlanks(table);
  if (source.empty() || name.empty()) return {};
  return std::string(source) + ":" + std::string(name);
}

std::string selectOdbcDestination() {
  // Without a data source there is nothing to choose: the user is told so
  // rather than shown an empty choice that closes without a word.
  if (sqlDataSources().empty()) {
    ui().alert(kNoDataSource, kSelectDsnTitle);
    return {};
  }
  return registeredDestinationDialog() ? registeredDestinationDialog()() : odbcDestinationThroughUi();
}

std::string odbcDestinationThroughUi() {
  std::vector<std::string> sources;
  for (const SqlDataSource& source : sqlDataSources()) sources.push_back(source.name);
  if (sources.empty()) {
    ui().alert(kNoDataSource, kSelectDsnTitle);
    return {};
  }
  const int chosen = ui().choose(kSelectDsnTitle, "DSN : ", sources, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= sources.size()) return {};
  const std::optional<std::string> table = ui().askText(kSelectDsnTitle, "Table : ", "", false);
  if (!table) return {};
  return odbcDestinationText(sources[static_cast<std::size_t>(chosen)], *table);
}

std::string odbcRecordKey(std::size_t row) {
  char key[16];
  std::snprintf(key, sizeof key, "RECID%06zu", row % 1000000);
  return key;
}



namespace {

std::string lowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The number in the highest "RECIDnnnnnn" key of the table; 0 for none.
std::size_t highestRecordNumber(SqlConnection& connection, const std::string& quotedTable,
                                const std::string& quotedKey, bool& ok) {
  std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT MAX(" + quotedKey + ") FROM " + quotedTable, {}, "recid");
  ok = area != nullptr;
  if (!area || area->eof() || area->fieldCount() < 1) return 0;
  const std::string key(trimBlanks(area->get(1)));
  std::size_t n = 0;
  for (std::size_t i = 5; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) n = n * 10 + static_cast<std::size_t>(key[i] - '0');
  return n;
}

// The 837's error and track texts: the track text starts with "track.log"
// (which is taken away) and both are written back when not blank.
class ClaimRunTexts {
 public:
  ClaimRunTexts(const ExportRun& run, bool active) : folder_(run.request.folder), active_(active) {
    if (!active_) return;
    const std::filesystem::path track = folder_ / kTrackLog;
    std::error_code ec;
    if (isRegularFile(track) && readWholeFile(track, trackText_, ec, true)) std::filesystem::remove(track, ec);
  }
  ~ClaimRunTexts() {
    if (!active_) return;
    std::error_code ec;
    if (!trimBlanks(errorText_).empty()) replaceFile(folder_ / kErrorLog, errorText_, ec);
    if (!trimBlanks(trackText_).empty()) replaceFile(folder_ / kTrackLog, trackText_, ec);
  }
  ClaimRunTexts(const ClaimRunTexts&) = delete;
  ClaimRunTexts& operator=(const ClaimRunTexts&) = delete;

 private:
  std::filesystem::path folder_;
  bool active_;
  std::string errorText_;
  std::string trackText_;
};

bool odbcFailure(SqlConnection* connection, const std::string& what, const SqlError& error) {
  if (connection && connection->inTransaction()) connection->rollback();
  ui().alert(what + (error.text.empty() ? "" : ": " + error.text), "ODBC Error");
  return false;
}

// How a data source spells a name it holds: as asked when it holds it so,
// else the first of its names that differs only in case ("" for none). A
// table made by hand on PostgreSQL is held in lower case ("claims") while
// the user types "CLAIMS", and quoting the typed name would miss it.
std::string heldSpelling(const std::vector<std::string>& held, const std::string& name) {
  if (std::find(held.begin(), held.end(), name) != held.end()) return name;
  const std::string wanted = lowerCase(name);
  const auto at = std::find_if(held.begin(), held.end(), [&](const std::string& h) { return lowerCase(h) == wanted; });
  return at == held.end() ? std::string() : *at;
}

// The column names of a table as its data source holds them.
std::optional<std::vector<std::string>> heldColumns(SqlConnection& connection, const std::string& quotedTable) {
  const std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT * FROM " + quotedTable + " WHERE 1 = 0", {}, "columns");
  if (!area) return std::nullopt;
  std::vector<std::string> names;
  for (int c = 1; c <= area->fieldCount(); ++c) names.push_back(area->field(c).name);
  return names;
}

}  // namespace

bool odbcTableExists(std::string_view output, bool trimSource) {
  const OdbcDestination destination = odbcDestination(output, trimSource);
  if (destination.table.empty()) return false;
  ConnectionParts parts;
  parts.dsn = destination.dataSource;
  SqlError error;
  const std::unique_ptr<SqlConnection> connection =
      SqlConnection::open(buildConnectionString(ConnectionForm::Conn1, parts), error);
  if (!connection) return false;
  const std::optional<std::vector<std::string>> tables = connection->tables();
  return tables && !heldSpelling(*tables, destination.table).empty();
}

bool writeOdbc(ExportRun& run, ExportValues& values) {
  const ExportSetType type = values.type();
  const bool claims = type == ExportSetType::Claims837;
  ClaimRunTexts texts(run, claims);
  if (run.request.batch() && !trimBlanks(run.request.request.slot6).empty()) {
    // A table list in slot 6 has no reader: refused rather than run empty.
    ui().alert(kTableListRefused);
    return false;
  }
  const OdbcDestination destination = odbcDestination(run.output.filename().string(), claims);
  run.trace += "DSN    " + destination.dataSource + kCrLf + "Table    " + destination.table + kCrLf +
               "Table Type    " + run.request.setType + kCrLf;
  if (destination.table.empty()) {
    ui().alert(kMissingTableName);
    return false;
  }

  // The columns: the key, then the fields.
  struct Column {
    std::string name;
    std::size_t field = 0;  // position in the field list (837, 835)
    int width = 0;
  };
  std::vector<Column> columns;
  if (type == ExportSetType::Claims837 || type == ExportSetType::Remittances835) {
    const std::vector<std::string>& names = run.request.fields;
    const FieldCatalogue chain = definitionChain(names);
    // The remittance columns are as wide as the catalogue says (the
    // definitions are narrower than the values some fields hold).
    const FieldCatalogue catalogue = claims ? FieldCatalogue() : catalogueOf(run, false);
    std::size_t limit = names.size();
    if (names.size() > kMaxCatalogueColumns) limit = kMaxCatalogueColumns;
    else if (claims) limit = settingLimit(run.settings.dbfFieldCount);
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < names.size() && columns.size() < limit; ++i) {
      if (names[i].empty() || i >= chain.size() || chain[i].name != names[i]) continue;
      // A name the list repeats has its column once (a table cannot hold two).
      if (std::find(taken.begin(), taken.end(), names[i]) != taken.end()) continue;
      taken.push_back(names[i]);
      const int width = claims ? chain[i].width : rowOfName(names[i], catalogue).width;
      columns.push_back({names[i], i, std::max(1, width)});
    }
  } else {
    for (const ExportFieldDefinition& row : catalogueOf(run, true)) {
      if (columns.size() >= kMaxCatalogueColumns - 1) break;
      if (!row.name.empty()) columns.push_back({row.name, 0, std::max(1, row.width)});
    }
  }

  ConnectionParts parts;
  parts.dsn = destination.dataSource;
  SqlError error;
  std::unique_ptr<SqlConnection> connection = SqlConnection::open(buildConnectionString(ConnectionForm::Conn1, parts), error);
  if (!connection) return odbcFailure(nullptr, "session not successfully initialized", error);
  run.trace += std::string(" ODBC Point A") + kCrLf;

  std::vector<SqlColumn> definition{{kRecordKeyColumn, "char", 16, true}};
  for (const Column& c : columns) definition.push_back({c.name, "char", c.width, false});
  std::string refused = connection->checkName(destination.table, SqlNameKind::Table);
  for (std::size_t c = 0; c < definition.size() && refused.empty(); ++c)
    refused = connection->checkName(definition[c].name, SqlNameKind::Column);
  if (!refused.empty()) {
    ui().alert(refused, "ODBC Error");
    return false;
  }

  // A table the data source holds under another case is written as held,
  // its columns too; any other is created as the user named it.
  const std::optional<std::vector<std::string>> tables = connection->tables();
  if (!tables) return odbcFailure(connection.get(), "The tables of " + destination.dataSource + " cannot be read", connection->lastError());
  run.trace += " - Xdbtc=" + std::to_string(tables->size()) + kCrLf + "xdbcc    " + std::to_string(definition.size()) + kCrLf;
  const std::string held = heldSpelling(*tables, destination.table);
  if (held.empty() && !connection->createTable(destination.table, definition))
    return odbcFailure(connection.get(), "Table " + destination.table + " cannot be created", connection->lastError());
  const std::optional<std::string> quotedTable =
      connection->quoteName(held.empty() ? destination.table : held, SqlNameKind::Table);
  if (!quotedTable) return odbcFailure(connection.get(), "Table " + destination.table, connection->lastError());
  std::vector<std::string> columnNames;
  for (const SqlColumn& c : definition) columnNames.push_back(c.name);
  if (!held.empty()) {
    const std::optional<std::vector<std::string>> heldNames = heldColumns(*connection, *quotedTable);
    if (!heldNames) return odbcFailure(connection.get(), "Table " + held + " cannot be read", connection->lastError());
    for (std::string& name : columnNames)
      if (std::string spelled = heldSpelling(*heldNames, name); !spelled.empty()) name = std::move(spelled);
  }
  std::string columnList;
  std::vector<std::string> quotedColumns;
  for (const std::string& name : columnNames) {
    const std::optional<std::string> quoted = connection->quoteName(name, SqlNameKind::Column);
    if (!quoted) return odbcFailure(connection.get(), "Column " + name, connection->lastError());
    columnList += (columnList.empty() ? "" : ", ") + *quoted;
    quotedColumns.push_back(*quoted);
  }
  run.trace += "Table Loaded  " + traceClock() + kCrLf;

  bool ok = true;
  std::size_t row = run.replaceRows ? 0 : highestRecordNumber(*connection, *quotedTable, quotedColumns.front(), ok);
  if (!ok) return odbcFailure(connection.get(), "Table " + destination.table + " cannot be read", connection->lastError());

  std::string markers;
  for (std::size_t i = 0; i < definition.size(); ++i) markers += i ? ", ?" : "?";
  if (!connection->begin()) return odbcFailure(connection.get(), "No transaction", connection->lastError());
  // "Overwrite it?" answered Yes: the old rows go in the same transaction
  // as the new ones come, so a failed run leaves the table as it was.
  if (run.replaceRows && !connection->execute("DELETE FROM " + *quotedTable))
    return odbcFailure(connection.get(), "The rows of " + destination.table + " cannot be replaced",
                       connection->lastError());
  std::unique_ptr<SqlStatement> insert =
      connection->prepare("INSERT INTO " + *quotedTable + " (" + columnList + ") VALUES (" + markers + ")");
  if (!insert) return odbcFailure(connection.get(), "Rows cannot be added to " + destination.table, connection->lastError());
  run.trace += std::string(" ODBC Point A1") + kCrLf;

  std::vector<std::string> rowValues(definition.size());
  const std::size_t units = values.unitCount();
  for (std::size_t unit = 1; unit <= units; ++unit) {
    const std::size_t records = values.recordCount(unit);
    for (std::size_t record = 1; record <= records; ++record) {
      rowValues[0] = odbcRecordKey(++row);
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        const std::size_t width = static_cast<std::size_t>(column.width);
        std::string& value = rowValues[c + 1];
        switch (type) {
          case ExportSetType::Claims837: {
            value = csvCleaned(values.value(unit, record, column.field, ValueUse::WithoutRunValue).text);
            // The claim columns keep one character less than their width.
            if (value.size() > width) value = run.cuts.fit(std::move(value), width - 1, column.name, run.recordsWritten + 1);
            break;
          }
          case ExportSetType::Remittances835:
            value = run.cuts.fit(xmlCleaned(values.value(unit, record, column.field, ValueUse::WithoutRunValue).text),
                                 width, column.name, run.recordsWritten + 1);
            break;
          default: {
            std::string text = values.valueOfName(unit, record, column.name, ValueUse::WithoutRunValue).text;
            value = trimBlanks(text).empty()
                        ? std::string()
                        : run.cuts.fit(xmlCleaned(std::move(text)), width, column.name, run.recordsWritten + 1);
            break;
          }
        }
      }
      if (!insert->run(rowValues))
        return odbcFailure(connection.get(), "Row " + rowValues[0] + " cannot be added to " + destination.table,
                           insert->lastError());
      ++run.recordsWritten;
    }
    moveMeter(unit, units);
  }
  insert.reset();
  if (!connection->commit()) return odbcFailure(connection.get(), "The rows cannot be committed", connection->lastError());
  run.trace += std::string(" ODBC Point A2") + kCrLf;
  run.runText += fileTypeLines(run, units);
  run.runText += run.cuts.runTextLine();
  return true;
}

}  // namespace qv::exporting
