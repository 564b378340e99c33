/*
 * Builds, reads and checks ODBC connection strings. Values go in through braceQuote and
 * appendConnectionKey and are read back through valueEnd and unquoteValue, which share one brace
 * rule: inside braces a doubled "}" stands for one. resolveDriver turns an SQLite driver name that
 * is not registered into the path of an installed library, and driverRefusal accepts those same
 * paths. The PostgreSQL helpers look at the string, the DSN's odbc.ini section and the driver's
 * odbcinst.ini section to decide whether to add CommLog=0. scrubPasswords masks password values in
 * text meant for messages or logs.
 */
#include "platform/odbc/connection_string.h"

#include <odbcinst.h>

#include <filesystem>

#include "platform/odbc/sql_driver.h"
#include "platform/files/files.h"

namespace qv {

namespace {

// resolveDriver tries these in this order. driverRefusal accepts exactly these paths, so a path
// that resolveDriver hands out is not refused as a library path.
constexpr const char* kSqliteDriverLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
    "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
    "/usr/lib/odbc/libsqlite3odbc.so",
};

// scrubPasswords uses this so that "PWD" at the end of a longer word such as "XPWD" is not taken
// for a key.
bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// End of a value that starts at pos: after the closing brace of a braced
// value ("}}" stands for one "}"), else at the next ";" (or stop byte).
size_t valueEnd(std::string_view text, size_t pos, std::string_view stops) {
  // A braced value runs past any ";" inside it, and with no closing brace it runs to the end of
  // the text. Example: for "{a}}b};x" from position 0, the "}}" at 2 is skipped and the result is
  // 6, just past the lone "}".
  if (pos < text.size() && text[pos] == '{') {
    size_t i = pos + 1;
    while (i < text.size()) {
      if (text[i] == '}') {
        if (i + 1 < text.size() && text[i + 1] == '}') {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    return text.size();
  }
  // An unbraced value ends at the first stop byte, so trailing blanks stay part of it until the
  // caller trims them.
  size_t end = text.find_first_of(stops, pos);
  return end == std::string_view::npos ? text.size() : end;
}

// Reverses braceQuote. Only a trimmed value that starts with "{" is unescaped, so "{a}}b}" gives
// "a}b". Text after the first lone "}" is dropped, and a value with no closing brace keeps
// everything after the "{".
std::string unquoteValue(std::string_view v) {
  v = trimBlanks(v);
  if (v.empty() || v.front() != '{') return std::string(v);
  std::string out;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '}') {
      if (i + 1 < v.size() && v[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      break;
    }
    out += v[i];
  }
  return out;
}

}  // namespace

std::string braceQuote(std::string_view value) {
  // Braces are added only when needed: a ";", "{" or "}" anywhere, or a blank or tab at either end
  // that trimming on read would lose. Example: "p;w}" becomes "{p;w}}}".
  bool needs = value.find_first_of(";{}") != std::string_view::npos ||
               (!value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                   value.front() == '\t' || value.back() == '\t'));
  if (!needs) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

void appendConnectionKey(std::string& text, std::string_view key, std::string_view value) {
  text.append(key);
  text += '=';
  text += braceQuote(value);
  text += ';';
}

bool isSqliteDriver(std::string_view driver) {
  // This is a case-insensitive substring test, so both a name such as "SQLite3" and a library path
  // containing "sqlite" count.
  return toUpper(driver).find("SQLITE") != std::string::npos;
}

std::string resolveDriver(std::string_view driver) {
  // Only SQLite names cause the driver manager's list to be fetched; every other name is just
  // trimmed.
  if (!isSqliteDriver(driver)) return std::string(trimBlanks(driver));
  return resolveDriver(driver, sqlInstalledDrivers());
}

std::string resolveDriver(std::string_view driver, const std::vector<std::string>& registered) {
  std::string name(trimBlanks(driver));
  // Empty names, absolute paths and non-SQLite names pass through unchanged. A registered name is
  // returned in the driver manager's own spelling.
  if (name.empty() || name.front() == '/' || !isSqliteDriver(name)) return name;
  for (const auto& installed : registered)
    if (equalsIgnoreCase(installed, name)) return installed;
  // Not registered with the driver manager: name the library itself.
  std::error_code ec;
  for (const char* lib : kSqliteDriverLibraries)
    if (std::filesystem::exists(lib, ec)) return lib;
  // When the name is neither registered nor installed, the trimmed name comes back, and
  // driverRefusal will then refuse it.
  return name;
}

std::string sqliteConnectionString(const std::string& databaseFile) {
  ConnectionParts parts;
  parts.driver = "SQLite3";
  parts.file = databaseFile;
  return buildConnectionString(ConnectionForm::Conn2, parts);
}

std::string buildConnectionString(ConnectionForm form, const ConnectionParts& p) {
  std::string out;
  auto add = [&out](std::string_view key, std::string_view value) {
    if (!value.empty()) appendConnectionKey(out, key, value);
  };
  // The driver is resolved once, and the Conn2 key choice below tests the resolved value. A
  // library path still contains "sqlite", so it keeps the Database key.
  std::string driver = resolveDriver(p.driver);
  // The driver manager always understands a braced driver value.
  auto addDriver = [&] {
    if (driver.empty()) return;
    out += "Driver={";
    for (char c : driver) {
      out += c;
      if (c == '}') out += '}';
    }
    out += "};";
  };
  switch (form) {
    case ConnectionForm::Conn0: {
      std::string host = p.server, port;
      // Example: "db.local:5433" gives Server=db.local and Port=5433, while "::1", "host:" and
      // "host:abc" each stay whole as Server.
      size_t colon = host.rfind(':');
      if (colon != std::string::npos && colon + 1 < host.size() &&
          host.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
          host.find(':') == colon) {  // one colon only: not an IPv6 address
        port = host.substr(colon + 1);
        host.resize(colon);
      }
      add("Server", host);
      add("Port", port);
      addDriver();
      add("UID", p.user);
      add("PWD", p.password);
      add("Database", p.dsn);
      break;
    }
    case ConnectionForm::Conn1:
      addDriver();
      add("DSN", p.dsn);
      add("UID", p.user);
      add("PWD", p.password);
      break;
    case ConnectionForm::Conn2:
      // An empty driver is not SQLite, so the file then goes under DBQ.
      add(isSqliteDriver(driver) ? "Database" : "DBQ", p.file);
      addDriver();
      break;
  }
  return out;
}

// Walks the key=value pairs from left to right and returns the first key that matches. Example:
// for "Driver={a;b};DSN=x" and the key "dsn", valueEnd ends the first value at 12, so the ";"
// inside the braces does not split it, and the second pair gives "x".
std::string connectionStringValue(std::string_view text, std::string_view key) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) break;
    std::string_view k = trimBlanks(text.substr(pos, eq - pos));
    size_t vstart = eq + 1;
    while (vstart < text.size() && text[vstart] == ' ') ++vstart;
    size_t vend = valueEnd(text, vstart, ";");
    if (equalsIgnoreCase(k, key)) return unquoteValue(text.substr(vstart, vend - vstart));
    // Any text between a value's end and the next ";" is skipped, so blanks after a closing brace
    // do not start a new key.
    pos = text.find(';', vend);
    if (pos == std::string_view::npos) break;
    ++pos;
  }
  return {};
}

namespace {

// A value of an ODBC ini file section ("" when absent): odbc.ini (the
// user's, then the system's) or odbcinst.ini.
std::string odbcIniValue(const std::string& section, const char* key, const char* file) {
  // An empty DSN or driver name means there is no section to read. Because the default is empty,
  // an absent key comes back as "".
  if (section.empty()) return {};
  char value[1024] = {};
  const int n = SQLGetPrivateProfileString(section.c_str(), key, "", value, static_cast<int>(sizeof value), file);
  return n > 0 ? std::string(value) : std::string();
}

bool namesPostgresDriver(std::string_view driver) {
  const std::string upper = toUpper(driver);
  return upper.find("POSTGRES") != std::string::npos || upper.find("PSQLODBC") != std::string::npos;
}

}  // namespace

namespace {

// The PostgreSQL driver (its registered name, or the library a DSN names)
// of a connection string that leaves CommLog to the driver's default; ""
// for other drivers and for strings or DSNs that set CommLog (or its short
// form B3) themselves.
std::string driverLeavingCommLogOn(std::string_view connectionString) {
  // A CommLog or B3 set in the string itself leaves the string as it is.
  if (!connectionStringValue(connectionString, "CommLog").empty() ||
      !connectionStringValue(connectionString, "B3").empty())
    return {};
  const std::string dsn(trimBlanks(connectionStringValue(connectionString, "DSN")));
  // A CommLog or B3 in the named DSN's own odbc.ini section counts the same way as one in the
  // string.
  if (!odbcIniValue(dsn, "CommLog", "odbc.ini").empty() || !odbcIniValue(dsn, "B3", "odbc.ini").empty()) return {};
  std::string driver(trimBlanks(connectionStringValue(connectionString, "Driver")));
  // The Driver key of the string is used first; otherwise the driver comes from the DSN's section.
  if (driver.empty()) driver = odbcIniValue(dsn, "Driver", "odbc.ini");
  // A registered name ("PostgreSQL Unicode") or its library (psqlodbcw.so).
  if (!namesPostgresDriver(driver) && !namesPostgresDriver(odbcIniValue(driver, "Driver", "odbcinst.ini")))
    return {};
  // driverLogsOffHold puts this value back between the braces of Driver={...}.
  return driver;
}

}  // namespace

std::string withDriverLogsOff(std::string_view connectionString) {
  std::string text(connectionString);
  if (driverLeavingCommLogOn(text).empty()) return text;
  // A ";" is added first when the string lacks one, so "DSN=x" becomes "DSN=x;CommLog=0;".
  if (!text.empty() && text.back() != ';') text += ';';
  return text + "CommLog=0;";
}

std::string driverLogsOffHold(std::string_view connectionString) {
  const std::string driver = driverLeavingCommLogOn(connectionString);
  // The driver goes between braces without escaping, so no hold string is made for a name that
  // holds a brace.
  if (driver.empty() || driver.find_first_of("{}") != std::string::npos) return {};
  // A socket folder under a file can never exist: the attempt fails at
  // once, on this machine, without a server or the network.
  return "Driver={" + driver + "};Server=/dev/null/quorvane;Port=5432;Database=quorvane;UID=quorvane;CommLog=0;";
}

std::string driverRefusal(std::string_view driver, const std::vector<std::string>& registered) {
  const std::string name(trimBlanks(driver));
  if (name.empty()) return {};
  // The SQLite driver's own library, which resolveDriver names when the
  // driver manager does not know the driver.
  for (const char* lib : kSqliteDriverLibraries)
    if (name == lib) return {};
  // Apart from the installed SQLite libraries, any value with "/" or "\" is refused before the
  // registered list is checked, even if a registered name happens to be spelled the same.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return "The ODBC driver \"" + name +
           "\" is refused: a driver is named as the ODBC driver manager has registered it (odbcinst -q -d), "
           "never by the path of a library";
  for (const auto& installed : registered)
    if (equalsIgnoreCase(installed, name)) return {};
  // An SQLite name that is not registered passes only when resolveDriver finds an installed
  // library for it, which is the path buildConnectionString would then use.
  if (isSqliteDriver(name) && resolveDriver(name, registered).front() == '/') return {};
  return "The ODBC driver \"" + name +
         "\" is not registered with the ODBC driver manager (odbcinst -q -d lists the registered drivers)";
}

std::string driverRefusal(std::string_view driver) {
  if (trimBlanks(driver).empty()) return {};
  return driverRefusal(driver, sqlInstalledDrivers());
}

std::string connectionDriverRefusal(std::string_view text) {
  // Every Driver key: a second one must not slip past the check of the first.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) break;
    std::string_view k = trimBlanks(text.substr(pos, eq - pos));
    size_t vstart = eq + 1;
    while (vstart < text.size() && text[vstart] == ' ') ++vstart;
    size_t vend = valueEnd(text, vstart, ";");
    if (equalsIgnoreCase(k, "Driver")) {
      // Each value is unbraced before it is checked, so "{/x/y.so}" is judged as the path itself.
      std::string why = driverRefusal(unquoteValue(text.substr(vstart, vend - vstart)));
      if (!why.empty()) return why;
    }
    pos = text.find(';', vend);
    if (pos == std::string_view::npos) break;
    ++pos;
  }
  return {};
}

// Copies the text byte by byte. Where PASSWORD or PWD (any case) starts a word and is followed by
// optional blanks, "=" and blanks, the key part is kept and the value becomes "****"; the value
// ends at ";", a line break, or just past its closing brace. Example: "uid=a;Pwd = {x;y};" gives
// "uid=a;Pwd = ****;".
std::string scrubPasswords(std::string_view text, std::string_view knownPassword) {
  static constexpr std::string_view kKeys[] = {"PASSWORD", "PWD"};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (i == 0 || !isWordByte(text[i - 1])) {
      for (std::string_view key : kKeys) {
        if (i + key.size() > text.size() || !equalsIgnoreCase(text.substr(i, key.size()), key)) continue;
        size_t j = i + key.size();
        while (j < text.size() && text[j] == ' ') ++j;
        if (j >= text.size() || text[j] != '=') continue;
        ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        out.append(text.substr(i, j - i));
        out += "****";
        i = valueEnd(text, j, ";\r\n");
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  // The known password is also masked wherever else it appears. Values shorter than three bytes
  // are not searched for, and the search resumes after the four inserted bytes.
  if (knownPassword.size() >= 3) {
    size_t at = 0;
    while ((at = out.find(knownPassword, at)) != std::string::npos) {
      out.replace(at, knownPassword.size(), "****");
      at += 4;
    }
  }
  return out;
}

}  // namespace qv
