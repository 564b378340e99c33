#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/odbc/connection_string.h"
#include "test_support.h"

namespace {

TEST(ConnectionString, BraceQuotesOnlyValuesThatNeedIt) {
  struct Case {
    std::string value, quoted;
  } cases[] = {
      {"plain", "plain"},
      {"/tmp/a b.db", "/tmp/a b.db"},
      {"", ""},
      {"a;b", "{a;b}"},
      {"x}y", "{x}}y}"},
      {"{x", "{{x}"},
      {" lead", "{ lead}"},
      {"pa;ss}}", "{pa;ss}}}}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::braceQuote(c.value), c.quoted) << c.value;
}

TEST(ConnectionString, BuildsEachFormWithQuotedValues) {
  qv::ConnectionParts p;
  p.driver = "PostgreSQL ANSI";
  p.server = "127.0.0.1:5433";
  p.dsn = "claims";
  p.user = "ann";
  p.password = "se;cr}t";
  p.file = "/data/x.mdb";
  EXPECT_EQ(qv::buildConnectionString(qv::ConnectionForm::Conn0, p),
            "Server=127.0.0.1;Port=5433;Driver={PostgreSQL ANSI};UID=ann;PWD={se;cr}}t};Database=claims;");
  EXPECT_EQ(qv::buildConnectionString(qv::ConnectionForm::Conn1, p),
            "Driver={PostgreSQL ANSI};DSN=claims;UID=ann;PWD={se;cr}}t};");
  EXPECT_EQ(qv::buildConnectionString(qv::ConnectionForm::Conn2, p), "DBQ=/data/x.mdb;Driver={PostgreSQL ANSI};");

  // An IPv6 address is not split into host and port; empty values are left out.
  qv::ConnectionParts v6;
  v6.driver = "PostgreSQL ANSI";
  v6.server = "::1";
  EXPECT_EQ(qv::buildConnectionString(qv::ConnectionForm::Conn0, v6), "Server=::1;Driver={PostgreSQL ANSI};");
}

TEST(ConnectionString, SqliteTakesTheDatabaseKeyForItsFile) {
  std::string s = qv::sqliteConnectionString("/tmp/q.db");
  EXPECT_EQ(s.rfind("Database=/tmp/q.db;Driver={", 0), 0u) << s;
  EXPECT_TRUE(qv::isSqliteDriver(qv::connectionStringValue(s, "Driver"))) << s;
  qv::ConnectionParts p;
  p.driver = "sqlite3";
  p.file = "/tmp/q.db";
  EXPECT_NE(qv::buildConnectionString(qv::ConnectionForm::Conn2, p).find("Database=/tmp/q.db;"), std::string::npos);
}

TEST(ConnectionString, ReadsValuesOfKeys) {
  std::string s = "Driver={A;B};uid=me; PWD = {x;}}y} ;Database=d";
  EXPECT_EQ(qv::connectionStringValue(s, "DRIVER"), "A;B");
  EXPECT_EQ(qv::connectionStringValue(s, "UID"), "me");
  EXPECT_EQ(qv::connectionStringValue(s, "pwd"), "x;}y");
  EXPECT_EQ(qv::connectionStringValue(s, "Database"), "d");
  EXPECT_EQ(qv::connectionStringValue(s, "Server"), "");
}

TEST(ConnectionString, ScrubsPasswordsFromMessages) {
  struct Case {
    std::string text, known, scrubbed;
  } cases[] = {
      {"UID=a;PWD=secret;DSN=x", "", "UID=a;PWD=****;DSN=x"},
      {"uid=a;password = {se;c}}ret};x=1", "", "uid=a;password = ****;x=1"},
      {"failed for pwd=abc\nnext line", "", "failed for pwd=****\nnext line"},
      {"PWD=", "", "PWD=****"},
      {"password authentication failed for hunter22", "hunter22", "password authentication failed for ****"},
      {"MYPWD=keep", "", "MYPWD=keep"},
      {"ab", "a", "ab"},  // too short to scrub by value
  };
  for (const auto& c : cases) EXPECT_EQ(qv::scrubPasswords(c.text, c.known), c.scrubbed) << c.text;
}

}  // namespace

// A driver value loads a library: only registered drivers and the SQLite
// driver are let through, and a path is refused whatever it names.
TEST(ConnectionString, AcceptsOnlyRegisteredDriversAndTheSqliteDriver) {
  const std::vector<std::string> registered = {"PostgreSQL ANSI", "SQLite3"};
  struct Case {
    const char* driver;
    const char* refusal;  // "" when accepted
  };
  const Case cases[] = {
      {"", ""},
      {"PostgreSQL ANSI", ""},
      {"postgresql ansi", ""},
      {"SQLite3", ""},
      {"SQLite", ""},  // an SQLite name resolves to the registered or installed driver
      {"./evil.so", "\"./evil.so\" is refused"},
      {"/tmp/project/lib/evil.so", "\"/tmp/project/lib/evil.so\" is refused"},
      {"../sqlite/libsqlite3odbc.so", "\"../sqlite/libsqlite3odbc.so\" is refused"},
      {"evil\\lib.dll", "is refused"},
      {"libevil.so", "\"libevil.so\" is not registered"},
      {"No Such Driver", "\"No Such Driver\" is not registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    const std::string why = qv::driverRefusal(c.driver, registered);
    if (*c.refusal == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
  // The library resolveDriver names for an unregistered SQLite driver.
  const std::string sqliteLibrary = qv::resolveDriver("SQLite3", {});
  if (!sqliteLibrary.empty() && sqliteLibrary.front() == '/') {
    EXPECT_EQ(qv::driverRefusal(sqliteLibrary, {}), "");
  }
  // Every Driver key of a connection string is checked, braced or not.
  EXPECT_EQ(qv::connectionDriverRefusal("Database=x.db;Driver={SQLite3};"), "");
  EXPECT_NE(qv::connectionDriverRefusal("Driver={SQLite3};DRIVER = {./evil.so};").find("\"./evil.so\""),
            std::string::npos);
  EXPECT_NE(qv::connectionDriverRefusal("driver=/x/evil.so").find("\"/x/evil.so\""), std::string::npos);
}

// The PostgreSQL driver's communication log is off for our connections,
// unless the user's connection string or DSN says otherwise; other drivers'
// strings stay as they are.
TEST(ConnectionString, PostgresConnectionsTurnTheDriversCommLogOff) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "odbc.ini",
                    "[pgdsn]\nDriver=PostgreSQL Unicode\nServername=localhost\n\n"
                    "[pglogged]\nDriver=PostgreSQL Unicode\nCommLog=1\n\n"
                    "[litedsn]\nDriver=SQLite3\nDatabase=a.db\n");
  const char* before = std::getenv("ODBCINI");
  const std::string saved = before ? before : "";
  setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
  struct Case {
    const char* given;
    const char* connected;
  } cases[] = {
      {"Driver={PostgreSQL Unicode};Server=h;UID=u;PWD=p;", "Driver={PostgreSQL Unicode};Server=h;UID=u;PWD=p;CommLog=0;"},
      {"driver={PostgreSQL ANSI};Server=h", "driver={PostgreSQL ANSI};Server=h;CommLog=0;"},
      {"Driver={PostgreSQL Unicode};CommLog=1;", "Driver={PostgreSQL Unicode};CommLog=1;"},  // the user's choice
      {"Driver={PostgreSQL Unicode};B3=1;", "Driver={PostgreSQL Unicode};B3=1;"},            // its short form
      {"DSN=pgdsn;UID=u;", "DSN=pgdsn;UID=u;CommLog=0;"},
      {"DSN=pglogged;UID=u;", "DSN=pglogged;UID=u;"},  // the DSN sets it
      {"DSN=litedsn;", "DSN=litedsn;"},
      {"Driver=SQLite3;Database=a.db;", "Driver=SQLite3;Database=a.db;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::withDriverLogsOff(c.given), c.connected) << c.given;
    // The attempt that keeps the log off to the last disconnect is made
    // exactly for the strings whose log is turned off.
    EXPECT_EQ(qv::driverLogsOffHold(c.given).empty(), std::string(c.given) == c.connected) << c.given;
  }
  // With the DSN's driver, at a socket folder that cannot exist.
  EXPECT_EQ(qv::driverLogsOffHold("DSN=pgdsn;UID=u;"),
            "Driver={PostgreSQL Unicode};Server=/dev/null/quorvane;Port=5432;Database=quorvane;UID=quorvane;CommLog=0;");
  if (before)
    setenv("ODBCINI", saved.c_str(), 1);
  else
    unsetenv("ODBCINI");
}
