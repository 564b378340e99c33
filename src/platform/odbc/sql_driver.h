// SQL table driver on unixODBC: connections by connection string, statements
// with bound values, queries opened as read-only work areas, table lists.
//
// Values always travel as bound parameters; table and column names are
// checked (letters, digits, underscore, at most the engine's length) and
// quoted with the driver's identifier quote before they reach a statement.
// Connecting changes no program-wide setting (no date format, no locale).
//
// Callers that follow the handle style connect with sqlConnect(), which
// returns 0 on failure and leaves the error in sqlLastErrorNumber() and
// sqlLastErrorText(); the text never carries a password.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/query_area.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

struct SqlError {
  int number = 0;      // the driver's native error number
  std::string state;   // SQLSTATE, five characters
  std::string text;    // "[state] message", passwords removed
  void clear() { *this = SqlError(); }
};

enum class SqlNameKind { Table, Column };

// A column of CREATE TABLE: `"NAME" type[(width)] [NOT NULL PRIMARY KEY]`.
struct SqlColumn {
  std::string name;
  std::string type = "char";  // letters only (char, varchar, integer, ...)
  int width = 0;              // 0: no width
  bool primaryKey = false;
};

enum class KeyLookup { Found, NotFound, Failed };

// Whether a connection could hold a table against the other runs.
enum class RunHold {
  Held,           // this connection holds it until it disconnects
  HeldElsewhere,  // another connection (another run) holds it: try again later
  NotSupported,   // the engine offers no lock that outlives a transaction
  Failed,         // the engine refused the request (lastError())
};

class SqlConnection;

// A prepared statement. Values are bound as character data; run() may be
// called any number of times with a new set of values.
class SqlStatement {
 public:
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  size_t parameterCount() const { return paramCount_; }
  // Executes with these values (their number must equal parameterCount()).
  bool run(const std::vector<std::string>& values);
  // The same without copying the caller's values into strings first.
  bool runViews(const std::vector<std::string_view>& values);
  int64_t rowsAffected() const { return rowsAffected_; }
  const SqlError& lastError() const { return error_; }

 private:
  friend class SqlConnection;
  friend class SqlRowInsert;
  SqlStatement(SqlConnection& conn, void* hstmt, size_t paramCount);
  template <class Values>
  bool runValues(const Values& values);
  template <class Values>
  bool runDirect(const Values& values);

  SqlConnection& conn_;
  void* hstmt_;
  ::sqlite3_stmt* direct_ = nullptr;  // a statement of the direct SQLite connection
  size_t paramCount_;
  std::vector<std::string> buffers_;
  std::vector<long> lengths_;          // SQLLEN indicators
  std::vector<const char*> boundData_;
  std::vector<size_t> boundSize_;
  std::vector<unsigned char> boundEmpty_;  // direct: 1 when the marker holds the empty text
  int64_t rowsAffected_ = 0;
  SqlError error_;
};

class SqlConnection {
 public:
  // Connects; nullptr on failure with error filled in.
  static std::unique_ptr<SqlConnection> open(std::string_view connectionString, SqlError& error);
  ~SqlConnection();  // rolls back an open transaction and disconnects
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Executes one statement, values bound to its "?" markers in order.
  bool execute(std::string_view sql, const std::vector<std::string>& values = {});
  std::unique_ptr<SqlStatement> prepare(std::string_view sql);

  // Runs a query and returns its rows as a read-only work area under alias;
  // nullptr (with lastError()) when the statement fails.
  std::unique_ptr<SqlQueryArea> openQuery(std::string_view sql, const std::vector<std::string>& values,
                                          std::string alias);
  // All rows and columns of a table, under the table's name.
  std::unique_ptr<SqlQueryArea> openTable(std::string_view table);
  // The rows of a table whose keyColumn equals key (key bound).
  std::unique_ptr<SqlQueryArea> openKeyed(std::string_view table, std::string_view keyColumn,
                                          std::string_view key);
  // Whether a row with keyColumn = key exists (a keyed query, one row fetched).
  KeyLookup lookupKey(std::string_view table, std::string_view keyColumn, std::string_view key);

  // INSERT INTO table VALUES (?, ...) with one marker per value.
  bool insertRow(std::string_view table, const std::vector<std::string>& values);
  // The same statement prepared once for many rows of columnCount values.
  std::unique_ptr<SqlStatement> prepareInsert(std::string_view table, size_t columnCount);
  // UPDATE table SET c1 = ?, ... WHERE keyColumn = ? (values, then the key).
  std::unique_ptr<SqlStatement> prepareUpdate(std::string_view table, const std::vector<std::string>& columns,
                                              std::string_view keyColumn);
  bool dropTable(std::string_view table);
  bool createTable(std::string_view table, const std::vector<SqlColumn>& columns);

  // Transactions: between begin() and commit()/rollback() statements are
  // not committed one by one.
  bool begin();
  bool commit();
  bool rollback();
  bool inTransaction() const { return inTransaction_; }

  // Holds a table against every other connection that asks for it the same
  // way (another run of this program) until this connection ends: the
  // runs that write one table then take turns instead of each trusting
  // the keys it read at its start. A lock outside the table's rows, so
  // commits do not let it go: an advisory lock on PostgreSQL, a named lock
  // on MySQL, a lock byte on an SQLite file.
  RunHold holdTableForRun(std::string_view table);

  // An SQLite file that another program holds is waited for, up to the
  // busy timeout (the connection string's Timeout= in milliseconds, as the
  // SQLite ODBC driver reads it, else 100 seconds). The reporter is told
  // once per wait, when it starts, so that the run can say why it stands.
  using BusyReporter = std::function<void(const std::string& file, int timeoutSeconds)>;
  void setBusyReporter(BusyReporter reporter) { busyReporter_ = std::move(reporter); }
  int busyTimeoutMilliseconds() const { return busyTimeoutMs_; }
  // An SQLite file read through ODBC would be waited for by the driver,
  // unseen and on its own clock: before such a read the file is waited for
  // here (told, within the busy timeout). False, with a message that says
  // so, when the file stayed held past the timeout; true at once for any
  // other connection, or inside this connection's own transaction.
  bool waitUntilReadable();

  // Names of the tables and views of the data source.
  std::optional<std::vector<std::string>> tables();

  // Checks a name; "" when it may be used, else the message to show.
  std::string checkName(std::string_view name, SqlNameKind kind) const;
  // The checked name in the driver's identifier quotes; nullopt (with
  // lastError()) when the name is refused.
  std::optional<std::string> quoteName(std::string_view name, SqlNameKind kind);

  const std::string& identifierQuote() const { return quote_; }
  int maxNameLength(SqlNameKind kind) const { return kind == SqlNameKind::Table ? maxTable_ : maxColumn_; }
  const std::string& dbmsName() const { return dbms_; }
  // True when statements that change data bypass ODBC (an SQLite file):
  // each is compiled once, so a statement per row costs little.
  bool runsDirect() const { return direct_ != nullptr; }
  const SqlError& lastError() const { return error_; }

 private:
  friend class SqlStatement;
  friend class SqlRowInsert;
  SqlConnection() = default;
  void* newStatement();
  void setError(SqlError e) { error_ = std::move(e); }
  SqlError diagnose(short handleType, void* handle) const;
  void fail(std::string text);  // an error of our own (number 0, state "HY000")
  bool endTransaction(bool commitWork);
  std::unique_ptr<SqlStatement> prepareOdbc(std::string_view sql);
  std::unique_ptr<SqlStatement> prepareDirect(std::string_view sql);
  bool openDirect(std::string_view connectionString);
  void directFail(int code);
  void releaseRunHolds();

  void* hdbc_ = nullptr;
  // SQLite files are also opened directly: the SQLite ODBC driver compiles
  // a statement again at every execution, which made a large run spend
  // most of its time compiling one INSERT. Statements that change data and
  // the transactions around them go through this connection; queries stay
  // on the ODBC one.
  ::sqlite3* direct_ = nullptr;
  std::string sqliteFile_;  // the database file an SQLite connection string names
  int busyTimeoutMs_ = 100000;
  BusyReporter busyReporter_;
  static int onBusy(void* self, int tries);
  std::vector<std::string> heldTables_;  // run holds on an SQLite file, let go at the end
  std::string password_;  // only to scrub driver messages
  std::string quote_;
  int maxTable_ = 0, maxColumn_ = 0;  // 0: not reported
  std::string dbms_;
  bool inTransaction_ = false;
  SqlError error_;
};

// The INSERT of a table's rows, prepared once for a run of many rows. On
// an SQLite file rows go a group at a time through one multi-row INSERT
// (VALUES (...), (...), ...): SQLite then keeps its cursors open and
// positioned between the rows, so a wide row costs it a good part less
// than a statement of its own. Elsewhere each row is a statement.
//
//   auto insert = SqlRowInsert::prepare(connection, quotedTable, quotedColumns);
//   std::size_t inserted = insert->runRows(values);  // rows × width() values
//
// The rows are stored as one statement per row would store them, in order.
// A group the database refuses for a constraint (a key already held, a
// CHECK, a trigger's RAISE) is run again row by row, so that the rows
// before the refused one go in and lastError() names the refusal of that
// row; any other failure of a group (a lost file, a lock held past the
// busy timeout) is not run again, and the rows before the group count as
// inserted.
class SqlRowInsert {
 public:
  // INSERT INTO quotedTable (quotedColumns) VALUES (?, ...): the names as
  // quoteName() gives them. nullptr, with the connection's lastError(),
  // when the statement is refused.
  static std::unique_ptr<SqlRowInsert> prepare(SqlConnection& connection, std::string_view quotedTable,
                                               const std::vector<std::string>& quotedColumns);
  ~SqlRowInsert();
  SqlRowInsert(const SqlRowInsert&) = delete;
  SqlRowInsert& operator=(const SqlRowInsert&) = delete;

  size_t width() const { return width_; }
  // Rows per multi-row statement; 1 when each row is a statement.
  size_t groupRows() const { return groupRows_; }
  // Inserts one row of width() values.
  bool run(const std::vector<std::string>& row);
  // Inserts the rows whose values follow one another in `values`
  // (values.size() a multiple of width()); returns the rows inserted: all
  // of them, or those before the row that failed.
  size_t runRows(std::span<const std::string_view> values);
  const SqlError& lastError() const { return error_; }

 private:
  SqlRowInsert(SqlConnection& connection, size_t width) : conn_(connection), width_(width) {}
  bool runOne(std::span<const std::string_view> row);
  // Whether a refused group may be run again row by row: a constraint
  // refused a row and the transaction is still open (SQLite ends it on
  // some failures, and rows run then would each commit on their own).
  bool mayRetryRowByRow(const SqlError& error) const;

  SqlConnection& conn_;
  size_t width_;
  size_t groupRows_ = 1;
  std::unique_ptr<SqlStatement> one_;    // one row
  std::unique_ptr<SqlStatement> group_;  // groupRows_ rows; nullptr when 1
  SqlError error_;
};

// Appends a value to the text form of a PostgreSQL array as one element:
// always in double quotes (so blanks at either end, commas, braces and the
// word NULL stay text), with a backslash before each double quote and
// backslash. The array is then bound as one value ("{e1,e2,...}").
void appendTextArrayElement(std::string& array, std::string_view value);

// Handle style, for callers that keep a connection number.
int sqlConnect(std::string_view connectionString);  // 0 on failure
int sqlLastErrorNumber();
std::string sqlLastErrorText();
SqlConnection* sqlConnection(int handle);  // nullptr for an unknown handle
bool sqlDisconnect(int handle);

struct SqlDataSource {
  std::string name;
  std::string description;  // the driver's description
};
// Data sources known to the driver manager (user and system).
std::vector<SqlDataSource> sqlDataSources();
// Driver names registered with the driver manager.
std::vector<std::string> sqlInstalledDrivers();

}  // namespace qv
