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

// Values longer than their column, counted for the run text.
struct CutCount {
  std::size_t count = 0;
  std::string fit(std::string value, std::size_t width) {
    if (value.size() > width) {
      value.resize(width);
      ++count;
    }
    return value;
  }
  void report(ExportRun& run) const {
    if (count) run.runText += " Values Cut To Column Width = " + std::to_string(count) + kCrLf;
  }
};

// A column of an exported DBF table and the field whose value it takes.
struct DbfColumn {
  std::string field;
  int width = 12;
};

void eraseIfExists(const std::filesystem::path& path) {
  std::error_code ec;
  if (isRegularFile(path)) std::filesystem::remove(path, ec);
}

// The "a_" rule of the 835, 277 and 271 tables: a base name beginning
// with a digit takes "a_" in front. False (the user told) when a table of
// that name exists already.
bool applyDigitRule(ExportRun& run) {
  const std::string base = run.output.filename().string();
  if (base.empty() || base[0] < '0' || base[0] > '9') return true;
  const std::filesystem::path renamed = run.output.parent_path() / ("a_" + base);
  if (isRegularFile(renamed)) {
    ui().alert(kDbfNameError);
    return false;
  }
  run.output = renamed;
  return true;
}

// The table from the columns unless it exists, opened exclusively.
std::unique_ptr<DbfTable> openOutputTable(const ExportRun& run, const std::vector<DbfColumn>& columns) {
  DbfStatus status;
  std::unique_ptr<DbfTable> table;
  if (isRegularFile(run.output)) {
    table = DbfTable::open(run.output, status);
  } else {
    std::vector<FieldInfo> fields;
    fields.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
      fields.push_back({dbfExportFieldName(i + 1), 'C', std::max(1, columns[i].width), 0});
    table = DbfTable::create(run.output, fields, status);
  }
  if (!table) ui().alert(run.output.string() + " cannot be written: " + status.message);
  else if (table->readOnly()) {
    ui().alert(run.output.string() + " cannot be written: it is read-only.");
    table.reset();
  }
  return table;
}

bool closeTable(DbfTable& table, const std::filesystem::path& path) {
  const bool ok = !table.writeFailed() && table.flush();
  const std::string error = table.lastError();
  table.close();
  if (!ok) ui().alert(path.string() + " could not be written completely: " + error);
  return ok;
}

// Stores a value in a column: cut to the width (and counted), CSV-cleaned.
void putValue(DbfTable& table, int column, std::string value, CutCount& cuts) {
  const FieldInfo& field = table.field(column);
  table.put(column, cuts.fit(csvCleaned(std::move(value)), static_cast<std::size_t>(field.width)));
}

}  // namespace

std::string dbfExportFieldName(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "F_%06zu", n % 1000000);
  return name;
}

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
  return registeredDestinationDialog() ? registeredDestinationDialog()() : odbcDestinationThroughUi();
}

std::string odbcDestinationThroughUi() {
  std::vector<std::string> sources;
  for (const SqlDataSource& source : sqlDataSources()) sources.push_back(source.name);
  if (sources.empty()) {
    ui().alert("No ODBC data source is set up.", kSelectDsnTitle);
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

bool writeDbf(ExportRun& run, ExportValues& values) {
  const ExportSetType type = values.type();
  const bool byList = type == ExportSetType::Claims837 || type == ExportSetType::Remittances835;
  if (byList) eraseIfExists(run.output);

  std::vector<DbfColumn> columns;
  if (byList) {
    const FieldCatalogue catalogue = catalogueOf(run, false);
    const std::size_t n = std::min(run.request.fields.size(), kMaxDbfColumns);
    run.trace += std::string(" - DBF Field List") + kCrLf;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& name = run.request.fields[i];
      columns.push_back({name, name.empty() ? 12 : rowOfName(name, catalogue).width});
      run.trace += " - " + dbfExportFieldName(i + 1) + " = " + name + kCrLf;
    }
  } else {
    std::size_t limit = kMaxCatalogueColumns;
    if (type == ExportSetType::Eligibility271) limit = std::min(limit, settingLimit(run.settings.dbfFieldCount));
    for (const ExportFieldDefinition& row : catalogueOf(run, false)) {
      if (columns.size() >= limit) break;
      columns.push_back({row.name, row.width});
    }
  }
  if (columns.empty()) {
    ui().alert("The export map names no field: no table is written.");
    return false;
  }
  if (type != ExportSetType::Claims837 && !applyDigitRule(run)) return false;

  std::unique_ptr<DbfTable> table = openOutputTable(run, columns);
  if (!table) return false;
  const int tableColumns = std::min(table->fieldCount(), static_cast<int>(columns.size()));
  CutCount cuts;
  const std::size_t units = values.unitCount();
  for (std::size_t unit = 1; unit <= units && !table->writeFailed(); ++unit) {
    const std::size_t records = values.recordCount(unit);
    for (std::size_t record = 1; record <= records; ++record) {
      if (!table->appendBlank()) break;
      for (int c = 0; c < tableColumns; ++c) {
        const DbfColumn& column = columns[static_cast<std::size_t>(c)];
        if (column.field.empty()) continue;
        FieldValue v = byList ? values.value(unit, record, static_cast<std::size_t>(c), ValueUse::WithoutRunValue)
                              : values.valueOfName(unit, record, column.field, ValueUse::WithoutRunValue);
        if (!byList && trimBlanks(v.text).empty()) continue;
        putValue(*table, c + 1, std::move(v.text), cuts);
      }
      ++run.recordsWritten;
    }
    moveMeter(unit, units);
  }
  if (!closeTable(*table, run.output)) return false;
  cuts.report(run);
  return true;
}

namespace {

bool isAdjustmentGroup(std::string_view g) { return g == "CO" || g == "CR" || g == "OA" || g == "PI" || g == "PR"; }

constexpr std::array<std::string_view, 13> kRefSingles = {"1L", "1W", "9A", "9C", "A6", "BB", "CE",
                                                          "EA", "F8", "G1", "G3", "IG", "SY"};
constexpr std::array<std::string_view, 8> kRefPairs = {"1A", "1B", "1C", "1D", "1G", "1H", "D3", "G2"};
constexpr std::array<std::string_view, 4> kDates = {"036", "050", "232", "233"};

template <std::size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view q) {
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == q) return static_cast<int>(i);
  return -1;
}

// The row appended last; columns beyond the table's are not written.
struct FlatRow {
  DbfTable& table;
  CutCount& cuts;
  bool open = false;
  void put(int column, std::string_view value) {
    if (!open || column < 1 || column > table.fieldCount()) return;
    putValue(table, column, std::string(value), cuts);
  }
};

}  // namespace

bool writeFlatDbf(ExportRun& run) {
  const ExportSetType type = exportSetTypeOf(run.request.setType);
  if (type == ExportSetType::Remittances835) eraseIfExists(run.output);
  std::vector<DbfColumn> columns;
  const std::size_t limit = settingLimit(run.settings.dbfFieldCount);
  for (const ExportFieldDefinition& row : catalogueOf(run, false)) {
    if (columns.size() >= limit) break;
    columns.push_back({row.name, row.width});
  }
  if (columns.empty()) {
    ui().alert("The field catalogue of a " + run.request.setType + " set gives no column: no table is written.");
    return false;
  }
  if (!applyDigitRule(run)) return false;
  std::unique_ptr<DbfTable> table = openOutputTable(run, columns);
  if (!table) return false;

  const SegmentTable& segments = *run.request.table;
  const SegmentSeparators separators{segments.delimiters().element, segments.delimiters().subElement, '\0'};
  CutCount cuts;
  FlatRow row{*table, cuts};
  SegmentView s;
  const std::size_t rows = segments.rowCount();
  for (std::size_t k = 1; k < rows && !table->writeFailed(); ++k) {
    s.reset(remits::rowText(segments, k), separators);
    const std::string_view id = s.id();
    if (id == "CLP") {
      row.open = table->appendBlank();
      if (!row.open) break;
      ++run.recordsWritten;
      row.put(1, s.element(1));
      row.put(2, s.element(2));
      for (int e = 4; e <= 10; ++e) row.put(e, s.element(e));
    } else if (id == "CAS") {
      if (isAdjustmentGroup(s.element(1))) row.put(11, s.element(1));
      for (int e = 2; e <= 19; ++e)
        if (!s.element(e).empty()) row.put(10 + e, s.element(e));
    } else if (id == "NM1") {
      const std::string_view q = s.element(1);
      if (q == "QC" || q == "IL") {
        int column = q == "QC" ? 30 : 36;
        for (int e : {4, 3, 5, 7, 9, 8}) row.put(column++, s.element(e));
      } else if (q == "82") {
        row.put(42, s.element(9));
        row.put(43, s.element(8));
      } else if (q == "TT") {
        row.put(44, s.element(3));
        row.put(45, s.element(9));
        row.put(46, s.element(8));
      }
    } else if (id == "MIA") {
      row.put(47, s.element(1));
      row.put(48, s.element(4));
    } else if (id == "MOA") {
      for (int e = 1; e <= 3; ++e) row.put(48 + e, s.element(e));
    } else if (id == "REF") {
      if (const int i = indexIn(kRefSingles, s.element(1)); i >= 0) {
        row.put(52 + i, s.element(2));
      } else if (indexIn(kRefPairs, s.element(1)) >= 0) {
        row.put(65, s.element(2));
        row.put(66, s.element(1));
      }
    } else if (id == "DTM") {
      if (const int i = indexIn(kDates, s.element(1)); i >= 0) row.put(67 + i, s.element(2));
    } else if (id == "AMT") {
      row.put(71, s.element(2));
      row.put(72, s.element(1));
    } else if (id == "QTY") {
      row.put(73, s.element(2));
      row.put(74, s.element(1));
    } else if (id == "SVC") {
      for (int c = 1; c <= 6; ++c) row.put(74 + c, s.component(1, c));
    }
    if (rows > 100 && k % (rows / 100) == 0) moveMeter(k, rows);
  }
  if (!closeTable(*table, run.output)) return false;
  cuts.report(run);
  return true;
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

}  // namespace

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
  run.trace += "DSN    " + destination.dataSource + kCrLf + "Table    " + destination.table + kCrLf;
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

  const std::optional<std::string> quotedTable = connection->quoteName(destination.table, SqlNameKind::Table);
  if (!quotedTable) {
    ui().alert(connection->checkName(destination.table, SqlNameKind::Table), "ODBC Error");
    return false;
  }
  std::vector<SqlColumn> definition{{kRecordKeyColumn, "char", 16, true}};
  std::string columnList;
  std::vector<std::string> quotedColumns;
  for (const Column& c : columns) definition.push_back({c.name, "char", c.width, false});
  for (const SqlColumn& c : definition) {
    const std::optional<std::string> quoted = connection->quoteName(c.name, SqlNameKind::Column);
    if (!quoted) {
      ui().alert(connection->checkName(c.name, SqlNameKind::Column), "ODBC Error");
      return false;
    }
    columnList += (columnList.empty() ? "" : ", ") + *quoted;
    quotedColumns.push_back(*quoted);
  }

  const std::optional<std::vector<std::string>> tables = connection->tables();
  if (!tables) return odbcFailure(connection.get(), "The tables of " + destination.dataSource + " cannot be read", connection->lastError());
  const std::string wanted = lowerCase(destination.table);
  const bool exists = std::any_of(tables->begin(), tables->end(), [&](const std::string& t) { return lowerCase(t) == wanted; });
  if (!exists && !connection->createTable(destination.table, definition))
    return odbcFailure(connection.get(), "Table " + destination.table + " cannot be created", connection->lastError());
  run.trace += "Table Loaded  " + destination.table + kCrLf;

  bool ok = true;
  std::size_t row = highestRecordNumber(*connection, *quotedTable, quotedColumns.front(), ok);
  if (!ok) return odbcFailure(connection.get(), "Table " + destination.table + " cannot be read", connection->lastError());

  std::string markers;
  for (std::size_t i = 0; i < definition.size(); ++i) markers += i ? ", ?" : "?";
  if (!connection->begin()) return odbcFailure(connection.get(), "No transaction", connection->lastError());
  std::unique_ptr<SqlStatement> insert =
      connection->prepare("INSERT INTO " + *quotedTable + " (" + columnList + ") VALUES (" + markers + ")");
  if (!insert) return odbcFailure(connection.get(), "Rows cannot be added to " + destination.table, connection->lastError());

  CutCount cuts;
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
            if (value.size() > width) value = cuts.fit(std::move(value), width - 1);
            break;
          }
          case ExportSetType::Remittances835:
            value = cuts.fit(xmlCleaned(values.value(unit, record, column.field, ValueUse::WithoutRunValue).text), width);
            break;
          default: {
            std::string text = values.valueOfName(unit, record, column.name, ValueUse::WithoutRunValue).text;
            value = trimBlanks(text).empty() ? std::string() : cuts.fit(xmlCleaned(std::move(text)), width);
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
  cuts.report(run);
  return true;
}

}  // namespace qv::exporting
