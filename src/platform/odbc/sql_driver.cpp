#include "platform/odbc/sql_driver.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <set>

#include "platform/odbc/connection_string.h"
#include "platform/files/files.h"

namespace qv {

static_assert(sizeof(SQLLEN) == sizeof(long), "SqlStatement keeps SQLLEN indicators as long");

namespace {

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The one ODBC environment of the program.
SQLHENV environment() {
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    if (succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return h;
  }();
  return env;
}

SQLCHAR* sqlText(std::string_view s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.data())); }

SQLINTEGER sqlLength(std::string_view s) {
  return static_cast<SQLINTEGER>(std::min<size_t>(s.size(), INT_MAX));
}

// A length the driver reported for a buffer of capacity bytes, kept inside
// the buffer (less its terminating zero).
size_t clampedLength(SQLSMALLINT length, size_t capacity) {
  return length <= 0 ? 0 : std::min(static_cast<size_t>(length), capacity - 1);
}

SqlError diagnoseHandle(SQLSMALLINT type, SQLHANDLE handle, std::string_view password) {
  SqlError e;
  std::string messages;
  for (SQLSMALLINT rec = 1; rec <= 10; ++rec) {
    SQLCHAR state[8] = {0};
    SQLINTEGER native = 0;
    SQLCHAR msg[1024] = {0};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, msg, sizeof msg, &len);
    if (!succeeded(rc)) break;
    std::string st(reinterpret_cast<char*>(state));
    if (rec == 1) {
      e.number = native;
      e.state = st;
    }
    if (!messages.empty()) messages += "; ";
    messages += "[" + st + "] " + std::string(reinterpret_cast<char*>(msg), clampedLength(len, sizeof msg));
  }
  e.text = scrubPasswords(messages, password);
  return e;
}

std::string getInfoText(SQLHDBC hdbc, SQLUSMALLINT what) {
  char buf[256] = {0};
  SQLSMALLINT len = 0;
  if (!succeeded(SQLGetInfo(hdbc, what, buf, sizeof buf, &len))) return {};
  return std::string(buf, clampedLength(len, sizeof buf));
}

int getInfoShort(SQLHDBC hdbc, SQLUSMALLINT what) {
  SQLUSMALLINT v = 0;
  if (!succeeded(SQLGetInfo(hdbc, what, &v, sizeof v, nullptr))) return 0;
  return v;
}

// Reads one column of the current row as bytes; false on an error.
bool readColumn(SQLHSTMT h, SQLUSMALLINT column, std::string& out) {
  out.clear();
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(h, column, SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) return true;
    if (!succeeded(rc)) return false;
    if (ind == SQL_NULL_DATA) return true;
    if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))) {
      out.append(buf, sizeof buf - 1);  // truncated: the rest follows
      continue;
    }
    out.append(buf, static_cast<size_t>(std::max<SQLLEN>(ind, 0)));
    return true;
  }
}

struct Registry {
  std::map<int, std::unique_ptr<SqlConnection>> connections;
  int nextHandle = 1;
  SqlError lastError;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Keeps the PostgreSQL driver's communication log off up to the last
// disconnect of the process (see driverLogsOffHold): one failed attempt per
// driver, made before the first of its connections can close.
void holdDriverLogsOff(SQLHENV env, std::string_view connectionString) {
  const std::string hold = driverLogsOffHold(connectionString);
  if (hold.empty()) return;
  static std::mutex mutex;
  static std::set<std::string> held;
  std::lock_guard<std::mutex> lock(mutex);
  if (!held.insert(hold).second) return;
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &hdbc))) return;
  if (succeeded(SQLDriverConnect(hdbc, nullptr, sqlText(hold), static_cast<SQLSMALLINT>(hold.size()), nullptr, 0,
                                 nullptr, SQL_DRIVER_NOPROMPT)))
    SQLDisconnect(hdbc);
  SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
}

}  // namespace

// ---------------------------------------------------------------- statement

SqlStatement::SqlStatement(SqlConnection& conn, void* hstmt, size_t paramCount)
    : conn_(conn),
      hstmt_(hstmt),
      paramCount_(paramCount),
      buffers_(paramCount),
      lengths_(paramCount, 0),
      boundData_(paramCount, nullptr),
      boundSize_(paramCount, 0),
      boundEmpty_(paramCount, 0) {
  for (auto& b : buffers_) b.reserve(64);
}

SqlStatement::~SqlStatement() {
  if (hstmt_) SQLFreeHandle(SQL_HANDLE_STMT, hstmt_);
  if (direct_) sqlite3_finalize(direct_);
}

// A statement of the direct SQLite connection: compiled once, its values
// bound as text for the one execution (they stay the caller's until it
// returns), then reset for the next.
//
// PERF: binding is a third of what a wide row costs SQLite, and most values
// of an export row are empty. SQLite keeps a binding across runs, so an
// empty value whose marker already holds the empty text is not bound again;
// every other value is bound for each run, as it changes from run to run.
template <class Values>
bool SqlStatement::runDirect(const Values& values) {
  static constexpr char kEmpty[] = "";
  for (size_t i = 0; i < paramCount_; ++i) {
    const auto size = std::min<size_t>(values[i].size(), INT_MAX);
    if (size == 0 && boundEmpty_[i]) continue;
    // An empty value is stored as empty text, never as NULL.
    const char* data = size == 0 ? kEmpty : values[i].data();
    const int bound = sqlite3_bind_text(direct_, static_cast<int>(i + 1), data, static_cast<int>(size), SQLITE_STATIC);
    boundEmpty_[i] = size == 0 && bound == SQLITE_OK ? 1 : 0;
  }
  int rc = sqlite3_step(direct_);
  while (rc == SQLITE_ROW) rc = sqlite3_step(direct_);
  if (rc != SQLITE_DONE) {
    conn_.directFail(rc);
    error_ = conn_.lastError();
    sqlite3_reset(direct_);
    sqlite3_clear_bindings(direct_);
    boundEmpty_.assign(paramCount_, 0);
    return false;
  }
  rowsAffected_ = sqlite3_changes(conn_.direct_);
  // The bindings are left for the next run, which binds again every value
  // but the empty ones already bound.
  sqlite3_reset(direct_);
  return true;
}

template <class Values>
bool SqlStatement::runValues(const Values& values) {
  error_.clear();
  rowsAffected_ = 0;
  if (values.size() != paramCount_) {
    error_.state = "07002";
    error_.text = "The statement takes " + std::to_string(paramCount_) + " values, " +
                  std::to_string(values.size()) + " were given";
    conn_.setError(error_);
    return false;
  }
  if (direct_) return runDirect(values);

  for (size_t i = 0; i < paramCount_; ++i) {
    std::string& buf = buffers_[i];
    buf.assign(values[i].data(), values[i].size());
    lengths_[i] = static_cast<long>(buf.size());
    // Bound once; bound again only when the buffer moved or grew.
    if (buf.data() != boundData_[i] || buf.capacity() != boundSize_[i]) {
      SQLULEN columnSize = std::max<size_t>(buf.capacity(), 1);
      SQLRETURN rc = SQLBindParameter(hstmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                      SQL_VARCHAR, columnSize, 0, buf.data(),
                                      static_cast<SQLLEN>(buf.capacity() + 1), &lengths_[i]);
      if (!succeeded(rc)) {
        error_ = diagnoseHandle(SQL_HANDLE_STMT, hstmt_, conn_.password_);
        conn_.setError(error_);
        return false;
      }
      boundData_[i] = buf.data();
      boundSize_[i] = buf.capacity();
    }
  }
  SQLRETURN rc = SQLExecute(hstmt_);
  if (!succeeded(rc) && rc != SQL_NO_DATA) {
    error_ = diagnoseHandle(SQL_HANDLE_STMT, hstmt_, conn_.password_);
    if (error_.text.empty()) error_.text = "The statement failed";
    conn_.setError(error_);
    return false;
  }
  SQLLEN count = 0;
  if (succeeded(SQLRowCount(hstmt_, &count))) rowsAffected_ = count;
  return true;
}

bool SqlStatement::run(const std::vector<std::string>& values) { return runValues(values); }
bool SqlStatement::runViews(const std::vector<std::string_view>& values) { return runValues(values); }

// ---------------------------------------------------------------- row insert

namespace {

// Rows one multi-row INSERT takes at most: past a few dozen SQLite gains
// nothing more per row, and the statement's text and bindings grow.
constexpr size_t kGroupRowsMost = 32;

}  // namespace

std::unique_ptr<SqlRowInsert> SqlRowInsert::prepare(SqlConnection& connection, std::string_view quotedTable,
                                                    const std::vector<std::string>& quotedColumns) {
  std::string columns, markers;
  for (const std::string& quoted : quotedColumns) {
    columns += (columns.empty() ? "" : ", ") + quoted;
    markers += markers.empty() ? "?" : ", ?";
  }
  const std::string head = "INSERT INTO " + std::string(quotedTable) + " (" + columns + ") VALUES ";
  std::unique_ptr<SqlRowInsert> insert(new SqlRowInsert(connection, quotedColumns.size()));
  insert->one_ = connection.prepare(head + "(" + markers + ")");
  if (!insert->one_) return nullptr;
  if (!connection.direct_ || quotedColumns.empty()) return insert;
  // As many rows as the library binds values for, up to the most.
  const int bound = sqlite3_limit(connection.direct_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  const size_t rows = std::min(kGroupRowsMost, static_cast<size_t>(std::max(bound, 0)) / quotedColumns.size());
  if (rows < 2) return insert;
  std::string all = head;
  for (size_t r = 0; r < rows; ++r) all += (r ? ", (" : "(") + markers + ")";
  insert->group_ = connection.prepare(all);
  if (insert->group_) insert->groupRows_ = rows;
  else connection.error_.clear();  // the rows go one by one
  return insert;
}

SqlRowInsert::~SqlRowInsert() = default;

bool SqlRowInsert::run(const std::vector<std::string>& row) {
  error_.clear();
  if (one_->run(row)) return true;
  error_ = one_->lastError();
  return false;
}

bool SqlRowInsert::runOne(std::span<const std::string_view> row) {
  if (one_->runValues(row)) return true;
  error_ = one_->lastError();
  return false;
}

bool SqlRowInsert::mayRetryRowByRow(const SqlError& error) const {
  return error.state == "23000" && conn_.direct_ && sqlite3_get_autocommit(conn_.direct_) == 0;
}

size_t SqlRowInsert::runRows(std::span<const std::string_view> values) {
  error_.clear();
  const size_t rows = width_ ? values.size() / width_ : 0;
  size_t done = 0;
  while (done < rows) {
    const size_t left = rows - done;
    if (group_ && left >= groupRows_) {
      if (group_->runValues(values.subspan(done * width_, groupRows_ * width_))) {
        done += groupRows_;
        continue;
      }
      if (!mayRetryRowByRow(group_->lastError())) {
        error_ = group_->lastError();
        return done;
      }
    }
    // The rows short of a group, or a refused group again row by row (the
    // statement that refused it stored none of its rows).
    for (const size_t end = done + std::min(left, groupRows_); done < end; ++done)
      if (!runOne(values.subspan(done * width_, width_))) return done;
  }
  return done;
}

// --------------------------------------------------------------- connection

std::unique_ptr<SqlConnection> SqlConnection::open(std::string_view connectionString, SqlError& error) {
  error.clear();
  std::string password = connectionStringValue(connectionString, "PWD");
  if (password.empty()) password = connectionStringValue(connectionString, "Password");
  if (trimBlanks(connectionString).empty()) {
    error.state = "08001";
    error.text = "No connection string was given";
    return nullptr;
  }
  // The driver manager loads the library a Driver value names: only the
  // registered drivers (and the SQLite driver's own library) are let through.
  if (std::string refused = connectionDriverRefusal(connectionString); !refused.empty()) {
    error.state = "IM002";
    error.text = std::move(refused);
    return nullptr;
  }
  SQLHENV env = environment();
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!env || !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &hdbc))) {
    error.state = "HY001";
    error.text = "The ODBC driver manager could not be started";
    return nullptr;
  }
  SQLSetConnectAttr(hdbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  const std::string connectText = withDriverLogsOff(connectionString);
  SQLRETURN rc = SQLDriverConnect(hdbc, nullptr, sqlText(connectText),
                                  static_cast<SQLSMALLINT>(std::min<size_t>(connectText.size(), SHRT_MAX)), out,
                                  sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
  if (!succeeded(rc)) {
    error = diagnoseHandle(SQL_HANDLE_DBC, hdbc, password);
    if (error.text.empty()) error.text = "The connection failed";
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
    return nullptr;
  }
  holdDriverLogsOff(env, connectionString);
  std::unique_ptr<SqlConnection> c(new SqlConnection());
  c->hdbc_ = hdbc;
  c->password_ = std::move(password);
  c->quote_ = getInfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR);
  if (c->quote_ == " ") c->quote_.clear();  // the driver quotes no names
  c->dbms_ = getInfoText(hdbc, SQL_DBMS_NAME);
  // SQLite reads a double-quoted name that matches no column as a text
  // literal, so a misspelt key column would silently match nothing; its
  // backquotes always name an identifier.
  const bool sqlite = toUpper(c->dbms_).find("SQLITE") != std::string::npos;
  if (c->quote_ == "\"" && sqlite) c->quote_ = "`";
  c->maxTable_ = getInfoShort(hdbc, SQL_MAX_TABLE_NAME_LEN);
  c->maxColumn_ = getInfoShort(hdbc, SQL_MAX_COLUMN_NAME_LEN);
  if (sqlite) {
    c->sqliteFile_ = connectionStringValue(connectionString, "Database");
    // A data source names its file in its own definition: the driver
    // tells it, so a run through "DSN=..." is written directly too.
    if (trimBlanks(c->sqliteFile_).empty()) c->sqliteFile_ = getInfoText(hdbc, SQL_DATABASE_NAME);
    c->openDirect(connectionString);
  }
  return c;
}

// The database file of an SQLite connection (named in its connection
// string or its data source), opened a second time directly; without a
// file name everything stays on ODBC.
bool SqlConnection::openDirect(std::string_view connectionString) {
  const std::string file = sqliteFile_;
  if (trimBlanks(file).empty()) return false;
  sqlite3* db = nullptr;
  // One thread at a time uses a connection: SQLite's own locking of each
  // call is left out.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // Room for the pages a transaction of many thousand rows changes: with
  // SQLite's default 2 MB it writes changed pages out (syncing its journal
  // first) before the commit, and reads some of them back.
  sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
  // As long as the ODBC driver waits for a busy database: the stated
  // Timeout=, else its default.
  const std::string stated(trimBlanks(connectionStringValue(connectionString, "Timeout")));
  if (!stated.empty() && std::all_of(stated.begin(), stated.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      stated.size() < 10)
    busyTimeoutMs_ = std::stoi(stated);
  sqlite3_busy_handler(db, &SqlConnection::onBusy, this);
  direct_ = db;
  return true;
}

// SQLite's busy handler: sleeps a little longer each try until the busy
// timeout has passed (then the statement fails with "database is locked"),
// telling the reporter when a wait begins.
int SqlConnection::onBusy(void* self, int tries) {
  auto& conn = *static_cast<SqlConnection*>(self);
  static constexpr int kSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(sizeof kSleepsMs / sizeof kSleepsMs[0]);
  if (tries == 0 && conn.busyReporter_) conn.busyReporter_(conn.sqliteFile_, (conn.busyTimeoutMs_ + 999) / 1000);
  long long waited = 0;
  for (int i = 0; i < tries; ++i) waited += kSleepsMs[std::min(i, kSteps - 1)];
  const int sleep = kSleepsMs[std::min(tries, kSteps - 1)];
  if (waited + sleep > conn.busyTimeoutMs_) return 0;
  sqlite3_sleep(sleep);
  return 1;
}

void SqlConnection::directFail(int code) {
  error_.clear();
  error_.number = sqlite3_extended_errcode(direct_);
  error_.state = code == SQLITE_CONSTRAINT ? "23000" : "HY000";
  error_.text = "[" + error_.state + "] " + sqlite3_errmsg(direct_) + " (" + std::to_string(code) + ")";
}

SqlConnection::~SqlConnection() {
  if (inTransaction_) rollback();
  releaseRunHolds();
  if (direct_) sqlite3_close_v2(direct_);
  if (!hdbc_) return;
  SQLDisconnect(hdbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
}

SqlError SqlConnection::diagnose(short handleType, void* handle) const {
  SqlError e = diagnoseHandle(handleType, handle, password_);
  if (e.text.empty()) e.text = "The statement failed";
  return e;
}

void SqlConnection::fail(std::string text) {
  error_.clear();
  error_.state = "HY000";
  error_.text = std::move(text);
}

void* SqlConnection::newStatement() {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &h))) {
    error_ = diagnose(SQL_HANDLE_DBC, hdbc_);
    return nullptr;
  }
  return h;
}

std::unique_ptr<SqlStatement> SqlConnection::prepare(std::string_view sql) {
  return direct_ ? prepareDirect(sql) : prepareOdbc(sql);
}

std::unique_ptr<SqlStatement> SqlConnection::prepareDirect(std::string_view sql) {
  error_.clear();
  sqlite3_stmt* st = nullptr;
  const int rc =
      sqlite3_prepare_v2(direct_, sql.data(), static_cast<int>(std::min<size_t>(sql.size(), INT_MAX)), &st, nullptr);
  if (rc != SQLITE_OK || !st) {
    directFail(rc == SQLITE_OK ? SQLITE_MISUSE : rc);
    sqlite3_finalize(st);
    return nullptr;
  }
  std::unique_ptr<SqlStatement> statement(
      new SqlStatement(*this, nullptr, static_cast<size_t>(sqlite3_bind_parameter_count(st))));
  statement->direct_ = st;
  return statement;
}

// Queries always run on the ODBC connection.
std::unique_ptr<SqlStatement> SqlConnection::prepareOdbc(std::string_view sql) {
  error_.clear();
  SQLHSTMT h = newStatement();
  if (!h) return nullptr;
  if (!succeeded(SQLPrepare(h, sqlText(sql), sqlLength(sql)))) {
    error_ = diagnose(SQL_HANDLE_STMT, h);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return nullptr;
  }
  SQLSMALLINT params = 0;
  if (!succeeded(SQLNumParams(h, &params)) || params < 0) params = 0;
  return std::unique_ptr<SqlStatement>(new SqlStatement(*this, h, static_cast<size_t>(params)));
}

bool SqlConnection::execute(std::string_view sql, const std::vector<std::string>& values) {
  error_.clear();
  // The direct connection runs every statement prepared (compiled once).
  if (!values.empty() || direct_) {
    auto st = prepare(sql);
    return st && st->run(values);
  }
  SQLHSTMT h = newStatement();
  if (!h) return false;
  SQLRETURN rc = SQLExecDirect(h, sqlText(sql), sqlLength(sql));
  bool ok = succeeded(rc) || rc == SQL_NO_DATA;
  if (!ok) error_ = diagnose(SQL_HANDLE_STMT, h);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return ok;
}

bool SqlConnection::waitUntilReadable() {
  if (!direct_ || inTransaction_) return true;
  // A read that takes the shared lock as the ODBC query would.
  const int rc = sqlite3_exec(direct_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    error_.clear();
    error_.number = rc;
    error_.state = "HY000";
    error_.text = "The database file " + sqliteFile_ + " stayed in use by another program for " +
                  std::to_string((busyTimeoutMs_ + 999) / 1000) + " seconds, the longest it is waited for";
    return false;
  }
  directFail(rc);
  return false;
}

std::unique_ptr<SqlQueryArea> SqlConnection::openQuery(std::string_view sql, const std::vector<std::string>& values,
                                                       std::string alias) {
  if (!waitUntilReadable()) return nullptr;
  auto st = prepareOdbc(sql);
  if (!st || !st->run(values)) return nullptr;
  SQLHSTMT h = st->hstmt_;
  SQLSMALLINT columns = 0;
  if (!succeeded(SQLNumResultCols(h, &columns))) {
    error_ = diagnose(SQL_HANDLE_STMT, h);
    return nullptr;
  }
  std::vector<FieldInfo> fields;
  for (SQLUSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (!succeeded(SQLDescribeCol(h, c, name, sizeof name, &nameLen, &type, &size, &decimals, &nullable))) {
      error_ = diagnose(SQL_HANDLE_STMT, h);
      return nullptr;
    }
    FieldInfo f;
    f.name.assign(reinterpret_cast<char*>(name), clampedLength(nameLen, sizeof name));
    f.type = 'C';
    f.width = static_cast<int>(std::min<SQLULEN>(size, INT_MAX));
    f.decimals = std::max<int>(decimals, 0);
    fields.push_back(std::move(f));
  }
  auto area = std::make_unique<SqlQueryArea>(std::move(alias), std::move(fields));
  if (columns == 0) return area;
  for (;;) {
    SQLRETURN rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) break;
    if (!succeeded(rc)) {
      error_ = diagnose(SQL_HANDLE_STMT, h);
      return nullptr;  // never a silent partial result
    }
    std::vector<std::string> row(static_cast<size_t>(columns));
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      if (!readColumn(h, c, row[c - 1])) {
        error_ = diagnose(SQL_HANDLE_STMT, h);
        return nullptr;
      }
    }
    area->addRow(std::move(row));
  }
  area->goTop();
  return area;
}

std::unique_ptr<SqlQueryArea> SqlConnection::openTable(std::string_view table) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return nullptr;
  return openQuery("SELECT * FROM " + *name, {}, std::string(table));
}

std::unique_ptr<SqlQueryArea> SqlConnection::openKeyed(std::string_view table, std::string_view keyColumn,
                                                       std::string_view key) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return nullptr;
  auto column = quoteName(keyColumn, SqlNameKind::Column);
  if (!column) return nullptr;
  return openQuery("SELECT * FROM " + *name + " WHERE " + *column + " = ?", {std::string(key)},
                   std::string(table));
}

KeyLookup SqlConnection::lookupKey(std::string_view table, std::string_view keyColumn, std::string_view key) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return KeyLookup::Failed;
  auto column = quoteName(keyColumn, SqlNameKind::Column);
  if (!column) return KeyLookup::Failed;
  auto st = prepareOdbc("SELECT 1 FROM " + *name + " WHERE " + *column + " = ?");
  if (!st || !st->runViews({key})) return KeyLookup::Failed;
  SQLRETURN rc = SQLFetch(st->hstmt_);
  if (rc == SQL_NO_DATA) return KeyLookup::NotFound;
  if (!succeeded(rc)) {
    error_ = diagnose(SQL_HANDLE_STMT, st->hstmt_);
    return KeyLookup::Failed;
  }
  return KeyLookup::Found;
}

std::unique_ptr<SqlStatement> SqlConnection::prepareInsert(std::string_view table, size_t columnCount) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return nullptr;
  if (columnCount == 0) {
    fail("An INSERT needs at least one value");
    return nullptr;
  }
  std::string sql = "INSERT INTO " + *name + " VALUES (";
  for (size_t i = 0; i < columnCount; ++i) sql += i ? ",?" : "?";
  sql += ")";
  return prepare(sql);
}

bool SqlConnection::insertRow(std::string_view table, const std::vector<std::string>& values) {
  auto st = prepareInsert(table, values.size());
  return st && st->run(values);
}

std::unique_ptr<SqlStatement> SqlConnection::prepareUpdate(std::string_view table,
                                                           const std::vector<std::string>& columns,
                                                           std::string_view keyColumn) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return nullptr;
  if (columns.empty()) {
    fail("An UPDATE needs at least one column");
    return nullptr;
  }
  std::string sql = "UPDATE " + *name + " SET ";
  for (size_t i = 0; i < columns.size(); ++i) {
    auto column = quoteName(columns[i], SqlNameKind::Column);
    if (!column) return nullptr;
    sql += (i ? ", " : "") + *column + " = ?";
  }
  auto key = quoteName(keyColumn, SqlNameKind::Column);
  if (!key) return nullptr;
  sql += " WHERE " + *key + " = ?";
  return prepare(sql);
}

bool SqlConnection::dropTable(std::string_view table) {
  auto name = quoteName(table, SqlNameKind::Table);
  return name && execute("DROP TABLE " + *name);
}

bool SqlConnection::createTable(std::string_view table, const std::vector<SqlColumn>& columns) {
  auto name = quoteName(table, SqlNameKind::Table);
  if (!name) return false;
  if (columns.empty()) {
    fail("Table " + std::string(table) + " has no columns");
    return false;
  }
  std::string sql = "CREATE TABLE " + *name + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    const SqlColumn& c = columns[i];
    auto column = quoteName(c.name, SqlNameKind::Column);
    if (!column) return false;
    bool typeOk = !c.type.empty() && std::all_of(c.type.begin(), c.type.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    });
    if (!typeOk || c.width < 0) {
      fail("Column " + c.name + " has an invalid type \"" + c.type + "\"");
      return false;
    }
    sql += (i ? ", " : "") + *column + " " + c.type;
    if (c.width > 0) sql += "(" + std::to_string(c.width) + ")";
    if (c.primaryKey) sql += " NOT NULL PRIMARY KEY";
  }
  sql += ")";
  return execute(sql);
}

bool SqlConnection::begin() {
  error_.clear();
  if (inTransaction_) return true;
  if (direct_) {
    if (!execute("BEGIN")) return false;
    inTransaction_ = true;
    return true;
  }
  if (!succeeded(SQLSetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
    error_ = diagnose(SQL_HANDLE_DBC, hdbc_);
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool SqlConnection::endTransaction(bool commitWork) {
  error_.clear();
  if (!inTransaction_) return true;
  inTransaction_ = false;
  if (direct_) {
    bool ended = execute(commitWork ? "COMMIT" : "ROLLBACK");
    if (!ended && sqlite3_get_autocommit(direct_) == 0) {
      const SqlError failed = error_;
      execute("ROLLBACK");  // a commit that failed leaves nothing half done
      error_ = failed;
    }
    return ended;
  }
  bool ok = succeeded(SQLEndTran(SQL_HANDLE_DBC, hdbc_, commitWork ? SQL_COMMIT : SQL_ROLLBACK));
  if (!ok) error_ = diagnose(SQL_HANDLE_DBC, hdbc_);
  SQLSetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return ok;
}

bool SqlConnection::commit() { return endTransaction(true); }
bool SqlConnection::rollback() { return endTransaction(false); }

std::optional<std::vector<std::string>> SqlConnection::tables() {
  error_.clear();
  SQLHSTMT h = newStatement();
  if (!h) return std::nullopt;
  std::vector<std::string> names;
  SQLRETURN rc = SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, sqlText("TABLE,VIEW"), SQL_NTS);
  bool ok = succeeded(rc);
  while (ok) {
    rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) break;
    std::string name;
    ok = succeeded(rc) && readColumn(h, 3, name);
    if (ok) names.push_back(std::move(name));
  }
  if (!ok) error_ = diagnose(SQL_HANDLE_STMT, h);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  if (!ok) return std::nullopt;
  return names;
}

std::string SqlConnection::checkName(std::string_view name, SqlNameKind kind) const {
  std::string what = kind == SqlNameKind::Table ? "Table" : "Column";
  if (name.empty()) return what + " name refused: the name is empty";
  bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain)
    return what + " name \"" + std::string(name) + "\" refused: only letters, digits and underscores are allowed";
  int max = maxNameLength(kind);
  if (max > 0 && name.size() > static_cast<size_t>(max))
    return what + " name \"" + std::string(name) + "\" refused: longer than " + std::to_string(max) + " characters";
  return {};
}

std::optional<std::string> SqlConnection::quoteName(std::string_view name, SqlNameKind kind) {
  std::string problem = checkName(name, kind);
  if (!problem.empty()) {
    fail(std::move(problem));
    return std::nullopt;
  }
  return quote_ + std::string(name) + quote_;
}

void appendTextArrayElement(std::string& array, std::string_view value) {
  array += '"';
  std::size_t from = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] != '"' && value[at] != '\\') continue;
    array.append(value, from, at - from);
    array += '\\';
    from = at;  // the quote or backslash itself goes with the next run
  }
  array.append(value, from);
  array += '"';
}

// ------------------------------------------------------------ handle style

int sqlConnect(std::string_view connectionString) {
  Registry& r = registry();
  auto c = SqlConnection::open(connectionString, r.lastError);
  if (!c) return 0;
  int handle = r.nextHandle++;
  r.connections.emplace(handle, std::move(c));
  return handle;
}

int sqlLastErrorNumber() { return registry().lastError.number; }
std::string sqlLastErrorText() { return registry().lastError.text; }

SqlConnection* sqlConnection(int handle) {
  auto& m = registry().connections;
  auto it = m.find(handle);
  return it == m.end() ? nullptr : it->second.get();
}

bool sqlDisconnect(int handle) { return registry().connections.erase(handle) > 0; }

// Walks a driver-manager list (data sources or drivers): fetch(direction,
// first, second) fills two texts and returns the ODBC result.
template <class Fetch>
static std::vector<std::pair<std::string, std::string>> driverManagerList(Fetch fetch) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!environment()) return out;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    SQLCHAR first[256] = {0}, second[2048] = {0};
    if (!succeeded(fetch(direction, first, second))) break;
    out.emplace_back(reinterpret_cast<char*>(first), reinterpret_cast<char*>(second));
  }
  return out;
}

std::vector<SqlDataSource> sqlDataSources() {
  std::vector<SqlDataSource> out;
  for (auto& [name, description] : driverManagerList([](SQLUSMALLINT dir, SQLCHAR* name, SQLCHAR* desc) {
         SQLSMALLINT nl = 0, dl = 0;
         return SQLDataSources(environment(), dir, name, 256, &nl, desc, 2048, &dl);
       }))
    out.push_back({std::move(name), std::move(description)});
  return out;
}

std::vector<std::string> sqlInstalledDrivers() {
  std::vector<std::string> out;
  for (auto& entry : driverManagerList([](SQLUSMALLINT dir, SQLCHAR* name, SQLCHAR* attrs) {
         SQLSMALLINT nl = 0, al = 0;
         return SQLDrivers(environment(), dir, name, 256, &nl, attrs, 2048, &al);
       }))
    out.push_back(std::move(entry.first));
  return out;
}

}  // namespace qv
