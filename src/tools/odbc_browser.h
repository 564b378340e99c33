// The log viewer's ODBC table browser: pick a data source, choose one of its
// tables, see its field list and step through its records; empty or drop a
// table after a Yes/No that names it (default No). Connections are made by
// the one connection-string helper with the data source name only, so no
// password is shown or logged; table names reach SQL only quoted by the
// driver's own name check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class SqlConnection;
class SqlQueryArea;

// The data source names of the machine, or the single entry "No Data Sets
// Available".
std::vector<std::string> odbcDataSourceNames();
inline constexpr const char* kNoDataSets = "No Data Sets Available";

// The connection string of a data source name.
std::string dataSourceConnection(const std::string& dsn);

// Field-list line: the number left-aligned in three characters, "> ", the
// name padded to 28, " Type=" type, " Len=" length.
std::string fieldListLine(int number, const std::string& name, char type, int length);

// "Select Table": the tables and views listed (the single line "Table
// Error" when there are none); returns the chosen name or "" (Cancel).
using TableChooser = std::function<std::string(const std::vector<std::string>& tables)>;

class OdbcTableBrowser {
 public:
  explicit OdbcTableBrowser(TableChooser chooser);
  ~OdbcTableBrowser();

  // "Load Table": connects, lets the user choose a table, counts its
  // records and shows its field list. False when nothing was loaded.
  bool loadTable(const std::string& dsn);
  // "^": the field list again.
  void showFields();
  // "<" and ">": the previous / next record (kept between 0 and the count).
  void previousRecord();
  void nextRecord();
  // "Purge Table" and "Delete Table": connect, choose, confirm, act.
  bool purgeTable(const std::string& dsn);
  bool deleteTable(const std::string& dsn);

  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& status() const { return status_; }
  std::int64_t recordNumber() const { return record_; }

 private:
  // Connects and chooses a table: "" when cancelled or failed (told).
  std::string connectAndChoose(const std::string& dsn);
  void showRecord();

  TableChooser chooser_;
  std::unique_ptr<SqlConnection> connection_;
  std::unique_ptr<SqlQueryArea> area_;
  std::string table_;
  std::int64_t record_ = 0;
  std::vector<std::string> lines_;
  std::string status_;
};

// The last data source chosen in this run (the combo box is preset to it).
std::string& lastOdbcDataSource();

// Copies a table of a connection into a new local DBF table "testdata.dbf"
// in folder (same field names cut to 10, types, lengths, no decimals; every
// record), written under a temporary name and renamed when complete. False
// with the reason in error.
bool copyTableToTestData(const std::string& connectionString, const std::string& table,
                         const std::filesystem::path& folder, std::string& error);

// Prints the lines under the title " ODBC View " through the line printer
// registered by the printing part of the program ("Not available in this
// build." without one).
void printOdbcLines(const std::vector<std::string>& lines);

}  // namespace qv
