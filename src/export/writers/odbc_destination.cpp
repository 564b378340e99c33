#include "export/writers/odbc_destination.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"

namespace qv::exporting {
namespace {

std::string lowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string heldNameSpelling(const std::vector<std::string>& held, const std::string& name) {
  if (std::find(held.begin(), held.end(), name) != held.end()) return name;
  const std::string wanted = lowerCase(name);
  const auto at = std::find_if(held.begin(), held.end(), [&](const std::string& h) { return lowerCase(h) == wanted; });
  return at == held.end() ? std::string() : *at;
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
  // Six digits with leading zeros; a row past 999,999 keeps all its digits,
  // so a table that grows past a million rows never repeats a key (its
  // unique key would refuse every further row).
  // PERF: written by hand, as a key is made for every row of a big run.
  char digits[24];
  std::size_t n = 0;
  for (std::size_t rest = row; rest > 0 || n < 6; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
  std::string key = "RECID";
  key.reserve(5 + n);
  while (n > 0) key += digits[--n];
  return key;
}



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
  return tables && !heldNameSpelling(*tables, destination.table).empty();
}

}  // namespace qv::exporting
