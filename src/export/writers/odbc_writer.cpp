// The ODBC writer: a table of a data source named "DSN:TABLE", written
// through one connection and one prepared INSERT for the run, in one
// transaction: table and column names are checked and quoted, values are
// bound, and the key SQLRECID continues from the highest key the table
// already holds (or starts again from 1 when the user chose to overwrite
// the table, whose old rows then go in the same transaction). A value
// longer than its column is cut and counted.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "export/fields/field_catalogue.h"
#include "export/plan/export_values.h"
#include "export/writers/export_trace.h"
#include "export/writers/export_writer.h"
#include "export/writers/odbc_destination.h"
#include "export/writers/parallel_units.h"
#include "export/writers/value_text.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"

namespace qv::exporting {
namespace {

constexpr std::size_t kMaxCatalogueColumns = 255;

std::size_t settingLimit(long value) { return static_cast<std::size_t>(std::max(0L, value)); }

FieldCatalogue catalogueOf(const ExportRun& run, bool shortList) {
  return fullCatalogue({run.request.setType, run.request.claimType, shortList, run.request.folder});
}

// The number in the highest "RECIDnnnnnn" key of the table; 0 for none.
// Keys past a million are longer, and a longer key is a higher number
// whatever its text sorts as, so the highest is taken among the longest.
std::size_t highestRecordNumber(SqlConnection& connection, const std::string& quotedTable,
                                const std::string& quotedKey, bool& ok) {
  std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT MAX(" + quotedKey + ") FROM " + quotedTable + " WHERE LENGTH(" + quotedKey +
                               ") = (SELECT MAX(LENGTH(" + quotedKey + ")) FROM " + quotedTable + ")",
                           {}, "recid");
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

// The column names of a table as its data source holds them.
std::optional<std::vector<std::string>> heldColumns(SqlConnection& connection, const std::string& quotedTable) {
  const std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT * FROM " + quotedTable + " WHERE 1 = 0", {}, "columns");
  if (!area) return std::nullopt;
  std::vector<std::string> names;
  for (int c = 1; c <= area->fieldCount(); ++c) names.push_back(area->field(c).name);
  return names;
}

// A column of the table after the key.
struct OdbcColumn {
  std::string name;
  std::size_t field = 0;  // position in the field list (837, 835)
  int width = 0;
};

// 837 and 835: a column per name of the field list the definitions know,
// once each; 277 and 271: the type's short catalogue.
std::vector<OdbcColumn> odbcColumns(const ExportRun& run) {
  const bool claims = run.type() == ExportSetType::Claims837;
  std::vector<OdbcColumn> columns;
  if (!claims && run.type() != ExportSetType::Remittances835) {
    for (const ExportFieldDefinition& row : catalogueOf(run, true)) {
      if (columns.size() >= kMaxCatalogueColumns - 1) break;
      if (!row.name.empty()) columns.push_back({row.name, 0, std::max(1, row.width)});
    }
    return columns;
  }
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
  return columns;
}

// The table opened for the run: its connection, its name and columns as
// the data source holds them, quoted.
struct OdbcTable {
  std::unique_ptr<SqlConnection> connection;
  std::string quotedTable;
  std::vector<std::string> quotedColumns;
};

class OdbcWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ClaimRunTexts texts(run, run.type() == ExportSetType::Claims837);
    if (run.request.batch() && !trimBlanks(run.request.request.slot6).empty()) {
      // A table list in slot 6 has no reader: refused rather than run empty.
      ui().alert(kTableListRefused);
      return false;
    }
    destination_ = odbcDestination(run.output.filename().string(), run.type() == ExportSetType::Claims837);
    run.trace += "DSN    " + destination_.dataSource + kCrLf + "Table    " + destination_.table + kCrLf +
                 "Table Type    " + run.request.setType + kCrLf;
    if (destination_.table.empty()) {
      ui().alert(kMissingTableName);
      return false;
    }
    columns_ = odbcColumns(run);
    if (!openTable(run)) return false;
    run.trace += "Table Loaded  " + traceClock() + kCrLf;
    ExportValues values(run.request);
    if (!insertRows(run, values)) return false;
    run.trace += std::string(" ODBC Point A2") + kCrLf;
    run.runText += fileTypeLines(run, units_);
    run.runText += run.cuts.runTextLine();
    return true;
  }

 private:
  // Connects, checks the names, finds the table as held (or creates it as
  // named) and quotes its name and columns.
  bool openTable(ExportRun& run) {
    ConnectionParts parts;
    parts.dsn = destination_.dataSource;
    SqlError error;
    table_.connection = SqlConnection::open(buildConnectionString(ConnectionForm::Conn1, parts), error);
    SqlConnection* connection = table_.connection.get();
    if (!connection) return odbcFailure(nullptr, "session not successfully initialized", error);
    run.trace += std::string(" ODBC Point A") + kCrLf;
    std::vector<SqlColumn> definition{{kRecordKeyColumn, "char", 16, true}};
    for (const OdbcColumn& c : columns_) definition.push_back({c.name, "char", c.width, false});
    std::string refused = connection->checkName(destination_.table, SqlNameKind::Table);
    for (std::size_t c = 0; c < definition.size() && refused.empty(); ++c)
      refused = connection->checkName(definition[c].name, SqlNameKind::Column);
    if (!refused.empty()) {
      ui().alert(refused, "ODBC Error");
      return false;
    }
    // A table the data source holds under another case is written as held,
    // its columns too; any other is created as the user named it.
    const std::string& table = destination_.table;
    const std::optional<std::vector<std::string>> tables = connection->tables();
    if (!tables)
      return odbcFailure(connection, "The tables of " + destination_.dataSource + " cannot be read",
                         connection->lastError());
    run.trace += " - Xdbtc=" + std::to_string(tables->size()) + kCrLf + "xdbcc    " +
                 std::to_string(definition.size()) + kCrLf;
    const std::string held = heldNameSpelling(*tables, table);
    if (held.empty() && !connection->createTable(table, definition))
      return odbcFailure(connection, "Table " + table + " cannot be created", connection->lastError());
    const std::optional<std::string> quotedTable = connection->quoteName(held.empty() ? table : held, SqlNameKind::Table);
    if (!quotedTable) return odbcFailure(connection, "Table " + table, connection->lastError());
    table_.quotedTable = *quotedTable;
    std::vector<std::string> names;
    for (const SqlColumn& c : definition) names.push_back(c.name);
    if (!held.empty()) {
      const std::optional<std::vector<std::string>> heldNames = heldColumns(*connection, *quotedTable);
      if (!heldNames) return odbcFailure(connection, "Table " + held + " cannot be read", connection->lastError());
      for (std::string& name : names)
        if (std::string spelled = heldNameSpelling(*heldNames, name); !spelled.empty()) name = std::move(spelled);
    }
    for (const std::string& name : names) {
      const std::optional<std::string> quoted = connection->quoteName(name, SqlNameKind::Column);
      if (!quoted) return odbcFailure(connection, "Column " + name, connection->lastError());
      table_.quotedColumns.push_back(*quoted);
    }
    return true;
  }

  // The rows of every record in one transaction; the old rows first taken
  // away when the table is overwritten.
  bool insertRows(ExportRun& run, ExportValues& values) {
    SqlConnection* connection = table_.connection.get();
    const std::string& table = destination_.table;
    bool ok = true;
    std::size_t row = run.replaceRows
                          ? 0
                          : highestRecordNumber(*connection, table_.quotedTable, table_.quotedColumns.front(), ok);
    if (!ok) return odbcFailure(connection, "Table " + table + " cannot be read", connection->lastError());
    std::string columnList, markers;
    for (const std::string& quoted : table_.quotedColumns) {
      columnList += (columnList.empty() ? "" : ", ") + quoted;
      markers += markers.empty() ? "?" : ", ?";
    }
    if (!connection->begin()) return odbcFailure(connection, "No transaction", connection->lastError());
    // "Overwrite it?" answered Yes: the old rows go in the same transaction
    // as the new ones come, so a failed run leaves the table as it was.
    if (run.replaceRows && !connection->execute("DELETE FROM " + table_.quotedTable))
      return odbcFailure(connection, "The rows of " + table + " cannot be replaced", connection->lastError());
    std::unique_ptr<SqlStatement> insert =
        connection->prepare("INSERT INTO " + table_.quotedTable + " (" + columnList + ") VALUES (" + markers + ")");
    if (!insert) return odbcFailure(connection, "Rows cannot be added to " + table, connection->lastError());
    run.trace += std::string(" ODBC Point A1") + kCrLf;
    std::vector<std::string> rowValues(columns_.size() + 1);
    const std::size_t units = values.unitCount();
    units_ = units;
    if (values.type() == ExportSetType::Claims837 || values.type() == ExportSetType::Remittances835) {
      if (!insertClaimsInParallel(run, values, *insert, row, rowValues))
        return odbcFailure(connection, "Row " + rowValues[0] + " cannot be added to " + table, insert->lastError());
    } else {
      for (std::size_t unit = 1; unit <= units; ++unit) {
        const std::size_t records = values.recordCount(unit);
        for (std::size_t record = 1; record <= records; ++record) {
          rowValues[0] = odbcRecordKey(++row);
          for (std::size_t c = 0; c < columns_.size(); ++c)
            rowValues[c + 1] = columnValue(run, values, columns_[c], unit, record);
          if (!insert->run(rowValues))
            return odbcFailure(connection, "Row " + rowValues[0] + " cannot be added to " + table,
                               insert->lastError());
          ++run.recordsWritten;
        }
        moveMeter(unit, units);
      }
    }
    insert.reset();
    if (!connection->commit()) return odbcFailure(connection, "The rows cannot be committed", connection->lastError());
    return true;
  }

  // The 837's and 835's values read in blocks of claims on several threads,
  // the rows inserted in file order (and the values cut to their columns
  // counted in that order). False when a row was refused: rowValues[0]
  // holds its key.
  bool insertClaimsInParallel(ExportRun& run, ExportValues& values, SqlStatement& insert, std::size_t& row,
                              std::vector<std::string>& rowValues) {
    const bool claims = values.type() == ExportSetType::Claims837;
    bool refused = false;
    std::vector<std::string_view> views(rowValues.size());
    std::vector<std::string> cut(rowValues.size());  // the values cut to their column
    units_ = renderRecordsInParallel(
        values, values.unitCount(), columns_.size(),
        [&](ExportValues& worker, std::size_t unit, std::size_t record, std::size_t c, std::string& text) {
          const std::size_t at = text.size();
          worker.appendValue(unit, record, columns_[c].field, ValueUse::WithoutRunValue, text);
          // In place, as csvCleaned (837) or xmlCleaned (835) cleans it.
          for (auto i = text.begin() + static_cast<std::ptrdiff_t>(at); i != text.end(); ++i)
            if (claims ? *i == ',' : xmlCleansByte(*i)) *i = ' ';
        },
        [&](const std::vector<std::string_view>& cells) {
          if (refused) return;
          rowValues[0] = odbcRecordKey(++row);
          views[0] = rowValues[0];
          for (std::size_t c = 0; c < columns_.size(); ++c) {
            views[c + 1] = cells[c];
            if (cells[c].size() <= static_cast<std::size_t>(columns_[c].width)) continue;
            // An 837 column keeps one character less than its width.
            const std::size_t width = static_cast<std::size_t>(columns_[c].width) - (claims ? 1 : 0);
            cut[c + 1] = run.cuts.fit(std::string(cells[c]), width, columns_[c].name, run.recordsWritten + 1);
            views[c + 1] = cut[c + 1];
          }
          refused = !insert.runViews(views);
          if (!refused) ++run.recordsWritten;
        });
    return !refused;
  }

  // The value of a 277 or 271 column for a record, cleaned and fitted to
  // its width.
  static std::string columnValue(ExportRun& run, ExportValues& values, const OdbcColumn& column, std::size_t unit,
                                 std::size_t record) {
    std::string text = values.valueOfName(unit, record, column.name, ValueUse::WithoutRunValue).text;
    if (trimBlanks(text).empty()) return {};
    return run.cuts.fit(xmlCleaned(std::move(text)), static_cast<std::size_t>(column.width), column.name,
                        run.recordsWritten + 1);
  }

  OdbcDestination destination_;
  std::vector<OdbcColumn> columns_;
  OdbcTable table_;
  std::size_t units_ = 0;  // the claim units written (over every piece of a file read in pieces)
};

}  // namespace

std::unique_ptr<ExportWriter> odbcWriter() { return std::make_unique<OdbcWriter>(); }

}  // namespace qv::exporting
