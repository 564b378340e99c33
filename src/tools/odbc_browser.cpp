/*
 * Builds the text of the ODBC browser. It lists data sources, connects by data source name alone,
 * and keeps in OdbcTableBrowser the connection and query area of the chosen table. From that area
 * the field list, or one record at a time, is rendered into lines_ and status_. loadTable,
 * purgeTable and deleteTable each start with connectAndChoose, which drops any earlier connection
 * and area. A failed or cancelled choice therefore leaves nothing loaded. copyTableToTestData
 * opens its own connection and writes a DBF copy under a temporary name, renamed only once
 * complete.
 */
#include "tools/odbc_browser.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/not_available.h"
#include "listings/common/claim_list_services.h"
#include "platform/dbf/dbf_table.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/query_area.h"
#include "platform/odbc/sql_driver.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string withoutTrailingBlanks(std::string value) {
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The SqlError detail is not shown; the user sees only the fixed alert.
std::unique_ptr<SqlConnection> connectOrSay(const std::string& dsn) {
  SqlError error;
  std::unique_ptr<SqlConnection> connection = SqlConnection::open(dataSourceConnection(dsn), error);
  if (!connection) ui().alert("session not successfully initialized", "ODBC Error");
  return connection;
}

}  // namespace

std::vector<std::string> odbcDataSourceNames() {
  std::vector<std::string> names;
  for (const SqlDataSource& source : sqlDataSources()) names.push_back(source.name);
  // The placeholder keeps the combo box from being empty; connectAndChoose refuses it like an
  // empty name.
  if (names.empty()) names.emplace_back(kNoDataSets);
  return names;
}

std::string dataSourceConnection(const std::string& dsn) {
  ConnectionParts parts;
  parts.dsn = dsn;
  return buildConnectionString(ConnectionForm::Conn1, parts);
}

// "%-3d" pads short numbers to three characters, and names longer than 28 are not cut. Example:
// (7, "NAME", 'C', 30) gives "7  > NAME", 24 blanks, " Type=C Len=30".
std::string fieldListLine(int number, const std::string& name, char type, int length) {
  char head[16];
  std::snprintf(head, sizeof head, "%-3d", number);
  std::string padded = name;
  if (padded.size() < 28) padded.resize(28, ' ');
  return std::string(head) + "> " + padded + " Type=" + std::string(1, type) + " Len=" + std::to_string(length);
}

std::string& lastOdbcDataSource() {
  static std::string last;
  return last;
}

OdbcTableBrowser::OdbcTableBrowser(TableChooser chooser) : chooser_(std::move(chooser)) {}
OdbcTableBrowser::~OdbcTableBrowser() = default;

// Both are reset before anything else so no area of an earlier table outlives a new attempt. The
// name is remembered even if connecting then fails. Only a name found in the listed tables is
// accepted; "" or any other text drops the connection.
std::string OdbcTableBrowser::connectAndChoose(const std::string& dsn) {
  connection_.reset();
  area_.reset();
  if (dsn.empty() || dsn == kNoDataSets) {
    ui().alert("session not successfully initialized", "ODBC Error");
    return {};
  }
  lastOdbcDataSource() = dsn;
  connection_ = connectOrSay(dsn);
  if (!connection_) return {};
  const std::optional<std::vector<std::string>> tables = connection_->tables();
  if (!tables || tables->empty()) {
    ui().alert("There are not tables on that database.", "ODBC Table Selection Error");
    connection_.reset();
    return {};
  }
  const std::string chosen = chooser_ ? chooser_(*tables) : std::string();
  if (std::find(tables->begin(), tables->end(), chosen) == tables->end()) {
    connection_.reset();
    return {};
  }
  return chosen;
}

bool OdbcTableBrowser::loadTable(const std::string& dsn) {
  const std::string table = connectAndChoose(dsn);
  if (table.empty()) return false;
  // table_ and record_ change only after the open succeeds. Record 0 stands for the field list.
  area_ = connection_->openTable(table);
  if (!area_) {
    ui().alert("odbc open error");
    return false;
  }
  table_ = table;
  record_ = 0;
  showFields();
  return true;
}

void OdbcTableBrowser::showFields() {
  if (!area_) return;
  lines_.clear();
  for (int f = 1; f <= area_->fieldCount(); ++f) {
    const FieldInfo& field = area_->field(f);
    lines_.push_back(fieldListLine(f, field.name, field.type, field.width));
  }
  status_ = table_ + "   " + std::to_string(area_->fieldCount()) + " Fields.  " +
            std::to_string(area_->recordCount()) + " Records";
}

// Stepping back from record 1 reaches 0; showRecord then writes no lines and the status reads
// "Record 0".
void OdbcTableBrowser::previousRecord() {
  if (!area_) return;
  record_ = std::max<std::int64_t>(0, record_ - 1);
  showRecord();
}

void OdbcTableBrowser::nextRecord() {
  if (!area_) return;
  // Example: with 3 records, ">" at record 3 stays at 3 and redraws it.
  record_ = std::min<std::int64_t>(area_->recordCount(), record_ + 1);
  showRecord();
}

// Does not check area_; both callers return first when it is null. When goTo fails, lines stay
// empty but the status is still rewritten.
void OdbcTableBrowser::showRecord() {
  lines_.clear();
  if (record_ >= 1 && area_->goTo(record_)) {
    for (int f = 1; f <= area_->fieldCount(); ++f) {
      std::string name = area_->field(f).name;
      if (name.size() < 28) name.resize(28, ' ');
      char head[16];
      std::snprintf(head, sizeof head, "%-3d", f);
      lines_.push_back(std::string(head) + "> " + name + " " + withoutTrailingBlanks(area_->get(f)));
    }
  }
  status_ = table_ + "  Record " + std::to_string(record_) + "  of  " + std::to_string(area_->recordCount()) +
            " Records";
}

// The table name reaches SQL only through quoteName; a name it refuses gives the failure alert.
// After success area_ is cleared, so "<", ">" and "^" do nothing until the next loadTable, while
// connection_ stays open.
bool OdbcTableBrowser::purgeTable(const std::string& dsn) {
  const std::string table = connectAndChoose(dsn);
  if (table.empty()) return false;
  if (!ui().askYesNo("Purge Table", "Remove every row of the table " + table + "?", false)) return false;
  const std::optional<std::string> name = connection_->quoteName(table, SqlNameKind::Table);
  if (!name || !connection_->execute("DELETE FROM " + *name)) {
    ui().alert("Purge " + table + " failed: " + connection_->lastError().text);
    return false;
  }
  area_.reset();
  lines_.clear();
  status_ = "Complete";
  ui().alert("Complete", "Purge Table");
  return true;
}

bool OdbcTableBrowser::deleteTable(const std::string& dsn) {
  const std::string table = connectAndChoose(dsn);
  if (table.empty()) return false;
  if (!ui().askYesNo("Delete Table", "Delete the table " + table + " and all its rows?", false)) return false;
  if (!connection_->dropTable(table)) {
    ui().alert("Delete " + table + " failed: " + connection_->lastError().text);
    return false;
  }
  area_.reset();
  lines_.clear();
  status_ = "Delete " + table + " Complete";
  ui().alert(status_, "Delete Table");
  return true;
}

// Field names are cut to 10 characters, widths are clamped into 1..254 (300 becomes 254, 0 becomes
// 1) and decimals are set to 0. Each value is cut to its field's width. The first failing append
// or put ends the copy. The process id in the temporary name keeps runs in separate processes from
// sharing one file.
bool copyTableToTestData(const std::string& connectionString, const std::string& table, const fs::path& folder,
                         std::string& error) {
  SqlError sqlError;
  std::unique_ptr<SqlConnection> connection = SqlConnection::open(connectionString, sqlError);
  if (!connection) {
    error = "session not successfully initialized";
    return false;
  }
  std::unique_ptr<SqlQueryArea> area = connection->openTable(table);
  if (!area) {
    error = "odbc open error";
    return false;
  }
  std::vector<FieldInfo> fields;
  for (int f = 1; f <= area->fieldCount(); ++f) {
    FieldInfo field = area->field(f);
    field.name = field.name.substr(0, 10);
    field.width = std::clamp(field.width, 1, 254);
    field.decimals = 0;
    fields.push_back(field);
  }
  const fs::path target = folder / "testdata.dbf";
  const fs::path temporary = folder / (".testdata.dbf." + std::to_string(::getpid()) + ".tmp");
  DbfStatus status;
  std::unique_ptr<DbfTable> copy = DbfTable::create(temporary, fields, status);
  if (!copy) {
    error = status.message;
    return false;
  }
  bool ok = true;
  for (area->goTop(); ok && !area->eof(); area->skip()) {
    ok = copy->appendBlank();
    for (int f = 1; ok && f <= area->fieldCount(); ++f) ok = copy->put(f, area->get(f).substr(0, std::size_t(fields[std::size_t(f - 1)].width)));
  }
  ok = ok && copy->flush();
  if (!ok) error = copy->lastError();
  copy->close();
  std::error_code ec;
  if (ok) {
    fs::rename(temporary, target, ec);
    if (ec) error = "Cannot rename " + temporary.string() + " to " + target.string() + ": " + ec.message();
  }
  // On any failure, the rename's included, the temporary file is removed and the target is left as
  // it was.
  if (!ok || ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

void printOdbcLines(const std::vector<std::string>& lines) {
  listings::claimListServices().printLines(lines, lines.size(), " ODBC View ", listings::PrintOrientation::Portrait,
                                           true);
}

}  // namespace qv
