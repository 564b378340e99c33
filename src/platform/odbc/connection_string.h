// ODBC connection strings: the one place where they are put together.
//
// Values are brace-quoted ({...}, a "}" inside doubled) when they hold a
// character that would otherwise end or split the value; plain values are
// left as they are, because some drivers (the SQLite one among them) do not
// strip braces from a value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One value as it goes into a connection string.
std::string braceQuote(std::string_view value);

// Appends "key=value;" with the value quoted by braceQuote.
void appendConnectionKey(std::string& text, std::string_view key, std::string_view value);

// The three forms a schema table or the ODBC viewer asks for.
enum class ConnectionForm { Conn0, Conn1, Conn2 };

// What a caller knows about a connection. Empty values are left out.
struct ConnectionParts {
  std::string driver;    // driver name as registered (or a driver library path)
  std::string server;    // host, optionally "host:port"
  std::string dsn;       // data source name (Conn1) or database name (Conn0)
  std::string user;
  std::string password;
  std::string file;      // database file (Conn2)
};

// Builds the connection string of a form:
//   Conn0: Server (and Port from "host:port"), Driver, UID, PWD, Database
//   Conn1: Driver, DSN, UID, PWD
//   Conn2: the database file under the key the driver takes (DBQ, or
//          Database for the SQLite driver), Driver
// The driver is resolved by resolveDriver.
std::string buildConnectionString(ConnectionForm form, const ConnectionParts& parts);

// True for the SQLite ODBC driver (by name or library path).
bool isSqliteDriver(std::string_view driver);

// The driver value to put after Driver=: the name itself when the driver
// manager knows it; for the SQLite driver that is not registered, the
// library's path when the library is installed.
std::string resolveDriver(std::string_view driver);
// The same against a given list of registered driver names.
std::string resolveDriver(std::string_view driver, const std::vector<std::string>& registered);

// Why a driver value may not be used ("" when it may): a driver is loaded
// only when the ODBC driver manager has it registered, or when it is the
// SQLite driver (by a name containing "SQLite", or by the path of its
// installed library as resolveDriver gives it). Any other value with a "/"
// would load whatever library it names, so a schema or connection string
// from elsewhere could run code of its own choosing.
std::string driverRefusal(std::string_view driver);
// The same against a given list of registered driver names.
std::string driverRefusal(std::string_view driver, const std::vector<std::string>& registered);
// The refusal of the first Driver value of a connection string that is refused.
std::string connectionDriverRefusal(std::string_view connectionString);

// Connection string of an SQLite database file through the SQLite ODBC
// driver.
std::string sqliteConnectionString(const std::string& databaseFile);

// Text with every PWD= and Password= value (plain or braced) replaced by
// "****", and every occurrence of knownPassword (when it is at least three
// bytes long) as well. For driver messages and logs.
std::string scrubPasswords(std::string_view text, std::string_view knownPassword = {});

// The value of a key of a connection string ("" when absent); key compared
// ignoring ASCII case, braces removed.
std::string connectionStringValue(std::string_view text, std::string_view key);

// The connection string as the program connects with it. The PostgreSQL
// driver writes a communication log into /tmp on every connection when its
// driver section says CommLog=1 (as Debian registers it), one file per
// process that nobody reads: the program's connections say CommLog=0,
// unless the connection string itself or the DSN it names sets CommLog (or
// its short form B3), which is then the user's choice. Other drivers'
// strings are returned unchanged.
std::string withDriverLogsOff(std::string_view connectionString);

// psqlODBC counts its open connections by their CommLog; when the last one
// with CommLog=0 disconnects it falls back to the driver section's CommLog
// before it closes the server connection, and writes that close
// ("PQfinish: ...") to a new log in /tmp. A connection attempt with
// CommLog=0 that fails stays counted for as long as the driver is loaded,
// so the close of every later connection is left out of the log too. This
// gives that attempt's connection string for a string that
// withDriverLogsOff turns the logs off for (its driver, a server that
// cannot be reached: it fails at once), "" for any other string.
std::string driverLogsOffHold(std::string_view connectionString);

}  // namespace qv
