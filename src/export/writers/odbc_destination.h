// Where an ODBC export writes: the "DSN:TABLE" name, whether the data
// source holds the table, the "Select DSN" question of an interactive run,
// the record keys and the texts of the ODBC writer (odbc_writer.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"

namespace qv::exporting {

// An ODBC output named "DSN:TABLE": the data source is what stands before
// the first colon (trimmed when asked), the table what follows it with
// every point removed ("" without a colon).
struct OdbcDestination {
  std::string dataSource;
  std::string table;
};
OdbcDestination odbcDestination(std::string_view name, bool trimSource);

// True when the data source of an output "DSN:TABLE" holds the table
// (names compared ignoring case); false also when it cannot be reached,
// which the writer then reports.
bool odbcTableExists(std::string_view output, bool trimSource);

// How a data source spells a name it holds: as asked when it holds it so,
// else the first of its names that differs only in case ("" for none). A
// table made by hand on PostgreSQL is held in lower case ("claims") while
// the user types "CLAIMS", and quoting the typed name would miss it.
std::string heldNameSpelling(const std::vector<std::string>& held, const std::string& name);

// The key of the n-th row of an ODBC table: "RECID" and n in six digits
// with leading zeros (more digits from a million on).
std::string odbcRecordKey(std::size_t row);

// "Select DSN": the data source and table of an interactive ODBC export,
// answered as "DSN:TABLE" ("" when cancelled). The desktop registers its
// dialog; elsewhere the data source is chosen and the table asked through
// the Ui.
using OdbcDestinationDialog = Slot<std::string()>;
void registerOdbcDestinationDialog(OdbcDestinationDialog dialog);
std::string selectOdbcDestination();
// The same asked through the Ui: a choice of data sources, then the table.
std::string odbcDestinationThroughUi();
// The answer of the dialog: "DSN:TABLE", or "" when either is blank.
std::string odbcDestinationText(std::string_view dataSource, std::string_view table);

inline constexpr const char* kTableListRefused =
    "An ODBC export by table list is not available: name the output as DSN:TABLE.";
inline constexpr const char* kSelectDsnTitle = "Select DSN";
inline constexpr const char* kNoDataSource = "No ODBC data source is set up.";
inline constexpr const char* kRecordKeyColumn = "SQLRECID";
inline constexpr const char* kMissingTableName = "Missing Table Name";
inline constexpr const char* kErrorLog = "v7error.log";
inline constexpr const char* kTrackLog = "track.log";

}  // namespace qv::exporting
