// The SQL ODBC viewer's workings without its dialog: connecting and opening
// a table, the structure and record lines, the counters and status texts,
// and the remembered connections of the recent-file list.
//
// The open table lives in the program's work areas (platform/dbf/
// work_areas.h) under the table's name; the viewer's functions read the
// current area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// One connection of the viewer: seven texts.
struct OdbcViewerConnection {
  std::string driver;
  std::string server;
  std::string user;
  std::string password;
  std::string dsn;
  std::string table;
  std::string options;

  bool operator==(const OdbcViewerConnection&) const = default;
};

// The recent-file list sections that remember connections, one key per
// connection across all of them.
inline constexpr const char* kOdbcDsnSection = "ODBC-DSN";
inline constexpr const char* kOdbcPasswordSection = "ODBC-Password";
inline constexpr const char* kOdbcUserSection = "ODBC-User";
inline constexpr const char* kOdbcServerSection = "ODBC-Server";
inline constexpr const char* kOdbcOptionsSection = "ODBC-Options";
inline constexpr const char* kOdbcDriverSection = "ODBC-Driver";

// Single lines of the viewer's list.
inline constexpr const char* kTableNotLoaded = "Table Not Loaded";
inline constexpr const char* kNoRecordsInTable = "No Records In Table";

// The connection string the options ask for: CONN0 (also when none of the
// three tokens is there), CONN1 or CONN2, tested in that order. A DSN given
// without a driver and a server is a data source name: the CONN1 form.
std::string odbcViewerConnectionString(const OdbcViewerConnection& c);

// Connects and opens every row and column of the table under the table's
// name (the name quoted and checked). True when it is open. A failed
// connection shows "Unable connect to server" with the driver's error
// number and text; a table that does not open shows the same for the query.
bool openOdbcTable(const std::string& driver, const std::string& server, const std::string& user,
                   const std::string& password, const std::string& dsn, const std::string& table,
                   const std::string& options);
// The structure lines of the open table, or "Table Not Loaded".
std::vector<std::string> odbcTableStructure(bool loaded);
// What a count or a status text is about.
enum class OdbcCount { Fields = 1, Records = 2 };
// Number of fields or of records (after going to the last record); 0 when
// nothing is loaded.
int64_t odbcCount(bool loaded, OdbcCount what);
// The field values of a record (after going to it), "No Records In Table"
// for record 0, or "Table Not Loaded".
std::vector<std::string> odbcRecordValues(bool loaded, int64_t record);
// Status texts: "Field n of total" (Fields), "Record n of total" or, for
// n = 0, "total Total Records" (Records); empty when nothing is loaded.
std::string odbcStatusText(bool loaded, int64_t number, int64_t total, OdbcCount what);
enum class RecordStep { Previous = 0, Next = 1 };
// The next (at most total) or previous record number (at least 1, or 0 for
// a table without records); unchanged when nothing is loaded.
int64_t stepOdbcRecord(bool loaded, int64_t record, int64_t total, RecordStep step);
// The list's element at a 1-based index; empty outside the list.
std::string listItemAt(const std::vector<std::string>& list, int index);
// "Clear MRU": asks "Are you sure?" and on Yes keeps only the "Viewer-Files"
// and "Database-Files" lists of the recent-file list. True when cleared.
bool clearRecentLists(const std::string& recentListName);

// Closes every open table of the program.
void closeAllTables();

// The "ODBC-Table" entries of keys "1" to "21" ("" for an empty key).
std::vector<std::string> odbcRecentTables(const std::string& recentListName);
// The connection remembered under a key (1-based), each value trimmed.
OdbcViewerConnection odbcRecentConnection(const std::string& recentListName, int key);
// The key whose table is exactly the given one; 0 when there is none.
int findOdbcRecentTable(const std::string& recentListName, const std::string& table);
// Remembers a connection that loaded at the first empty "ODBC-Table" key,
// writing the same key of every ODBC section (the password never). A table
// listed already has its entry brought up to the values that loaded, so the
// entry reopens what was seen; nothing when all keys are taken.
void rememberOdbcConnection(const std::string& recentListName, const OdbcViewerConnection& c);

// Operations kept for checking a data source by hand; no screen calls them.
// A self-test through the SQL driver: drops and re-creates a table "country"
// of 201 columns NAME1 to NAME201, inserts two rows and disconnects, showing
// each result in the "Alert" box. True when every step succeeded.
bool odbcSelfTest(const std::string& connectionString);
// Connects, creates a one-column test table (a 4-character key, NOT NULL
// PRIMARY KEY), opens it, counts its rows, commits and closes. Returns the
// row count, or -1 when a step failed (shown in the "Alert" box).
int64_t odbcTestTableRows(const std::string& connectionString, const std::string& table = "QVTEST");

}  // namespace qv
