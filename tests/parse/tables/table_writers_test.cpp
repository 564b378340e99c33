// The record writer end to end: the runner parses a hand-made 837I into the
// tables that Build Tables made, and independent readers check the rows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/entry_points.h"
#include "parse/records/record_columns.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/table_options.h"
#include "parse/sinks/table_sink.h"
#include "parse/tables/table_session.h"
#include "platform/odbc/secret.h"
#include "platform/odbc/sql_driver.h"
#include "tables_helpers.h"

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

// A field of the table with its service line number and value.
void addLineField(qv::ParserFieldTable& table, const std::string& name, const std::string& line,
                  const std::string& value) {
  qv::ParserFieldTableRow row;
  row.setFieldName(name);
  row.setServiceLineNumber(line);
  row.value = value;
  table.rows.push_back(row);
}

const char* kClaimRows =
    "ICLM001|MBR10001|DOE|1250|0300|400\n"
    "ICLM002|MBR10002|JOHNSON|900|0320|300\n";

const char* kLineRows =
    "ICLM001|MBR10001|DOE|1250|0300|400\n"
    "ICLM001|MBR10001|DOE|1250|0450|600\n"
    "ICLM001|MBR10001|DOE|1250|0250|250\n"
    "ICLM002|MBR10002|JOHNSON|900|0320|300\n"
    "ICLM002|MBR10002|JOHNSON|900|0636|100\n"
    "ICLM002|MBR10002|JOHNSON|900|0730|500\n";

const char* kSqlColumns = "CLAIMID,SUBID,SUBLNAME,CLAIMAMT,REVCODE1,CHARGE1";

std::string parse(const std::string& source, const std::string& schema, const std::string& options = "") {
  return qv::CTLD61203("V7K2P612", "X12,ODBC", source, "", "SCHEMA=" + schema + (options.empty() ? "" : "," + options),
                       ".", ".", qv::RunnerMode::WithoutDialog, "");
}

void buildTables(const std::string& schema, int expected) {
  const std::string result = qv::CTL61201(schema);
  ASSERT_TRUE(contains(result, std::to_string(expected) + "  Tables Created.")) << result;
}

}  // namespace

TEST(RecordWriter, ClaimsGoIntoDbfAndSqliteAndLookupAddsNothingTheSecondTime) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  const std::string log = parse("claims.837i", "claims.dbs");
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kClaimRows) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", std::string("SELECT ") + kSqlColumns + " FROM ICLAIMSQL ORDER BY rowid"),
            kClaimRows)
      << log;
  EXPECT_FALSE(contains(log, "ALERT")) << log;
  EXPECT_TRUE(contains(log, "Table 1 - ICLAIMS Added Record Key=ICLM001 Record Number 1\r\n")) << log;
  EXPECT_TRUE(contains(log, "Added Record Key=ICLM002 Record Number 2\r\n")) << log;
  EXPECT_TRUE(contains(log, "xindex(0) Select Field=CLAIMID  Data=ICLM001\r\n")) << log;

  const std::string again = parse("claims.837i", "claims.dbs");
  EXPECT_FALSE(contains(again, "Added Record")) << again;
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kClaimRows);
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT COUNT(*) FROM ICLAIMSQL"), "2\n");
}

// A value longer than its column is stored cut in DBF and SQL tables alike:
// an ALERT line per cut value, a count, and the run fails.
TEST(RecordWriter, ValuesCutToTheirColumnAreToldCountedAndFailTheRun) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  TablesFolder folder;
  std::string map = folder.read("837i.cfg");
  const std::string wide = "FIELD=SUBLNAME,7,";
  map.replace(map.find(wide), wide.size(), "FIELD=SUBLNAME,5,");
  writeFile(folder / "837i.cfg", map);
  buildTables("claims.dbs", 2);
  const std::string log = parse("claims.837i", "claims.dbs");
  const char* cutRows =
      "ICLM001|MBR10001|DOE|1250|0300|400\n"
      "ICLM002|MBR10002|JOHNS|900|0320|300\n";
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), cutRows) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", std::string("SELECT ") + kSqlColumns + " FROM ICLAIMSQL ORDER BY rowid"),
            cutRows);
  // One cut per table: the DBF and the SQL table each tell theirs.
  EXPECT_EQ(countOf(log, "** ALERT:(Truncated Data)- Field SUBLNAME\r\n** Field Width=5 Data Width=7\r\n"), 2) << log;
  EXPECT_TRUE(contains(log, "<ERROR> 2 value(s) longer than their column were cut (see the ALERT lines)")) << log;
  EXPECT_TRUE(contains(log, "<ERROR> 2 value(s) were cut to the width of their table column")) << log;
}

TEST(RecordWriter, PerLineRecordsCarryEachLinesOwnValues) {
  if (!haveDbfread() || !haveSqlite3()) GTEST_SKIP() << "python3-dbfread or sqlite3 missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  // LOOKUP decides once per claim: the later lines of a new claim are added.
  const std::string log = parse("claims.837i", "claims.dbs", "SL");
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kLineRows) << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", std::string("SELECT ") + kSqlColumns + " FROM ICLAIMSQL ORDER BY rowid"),
            kLineRows)
      << log;
  const std::string again = parse("claims.837i", "claims.dbs", "SL");
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT COUNT(*) FROM ICLAIMSQL"), "6\n") << again;
}

TEST(RecordWriter, DbfTableWithoutOptionsUsesTheIndexFileThatExists) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  TablesFolder folder;
  // A generator-written schema: no OPTIONS and no KEYFIELD in the DBF block;
  // the table is built with a KEYFIELD, then the OPTIONS line is dropped.
  std::string schema = folder.read("claims.dbs");
  buildTables("claims.dbs", 2);
  ASSERT_TRUE(fs::exists(folder / "ICLAIMS.ntx"));
  for (const char* line : {"OPTIONS=LOOKUP,INDEXNTX\r\n", "OPTIONS=LOOKUP\r\n"})
    schema.erase(schema.find(line), std::string(line).size());
  writeFile(folder / "plain.dbs", schema);
  parse("claims.837i", "plain.dbs");
  EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kClaimRows);
  // ADD (the default) appends again; the index kept up with the appends.
  parse("claims.837i", "plain.dbs");
  EXPECT_EQ(countOf(dbfRows(folder / "ICLAIMS.dbf"), "ICLM001"), 2);
  EXPECT_EQ(qvtest::commandOutput("test -s '" + (folder / "ICLAIMS.ntx").string() + "' && echo ok"), "ok\n");
}

TEST(RecordWriter, TablesTakeOnlyRecordsOfTheirOwnTransactionSet) {
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  std::string schema = folder.read("claims.dbs");
  schema += "TABLE=REMITS\r\nTRANSACTIONTYPE=835\r\nDRIVER=SQLite3\r\nDSN=claims.db\r\nFIELD=CLAIMID\r\n";
  writeFile(folder / "mixed.dbs", schema);
  buildTables("mixed.dbs", 3);
  const std::string log = parse("claims.837i", "mixed.dbs");
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT COUNT(*) FROM ICLAIMSQL"), "2\n") << log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT COUNT(*) FROM REMITS"), "0\n") << log;
}

TEST(RecordWriter, ConnectionFailureEndsTheCallWithoutThePassword) {
  TablesFolder folder;
  qv::ParserFieldTable table;
  table.rows.resize(1);
  table.rows[0].setFieldName("CLAIMID");
  table.rows[0].value = "K1";
  qv::SchemaTable bad;
  bad.table = "T";
  bad.driver = "No Such Driver";
  bad.dataSetName = "db";
  bad.user = "u";
  bad.password = "s3cretpass";
  bad.fields = {"CLAIMID"};
  qv::SchemaTable later = bad;
  later.table = "LATER";
  const qv::RecordWriterResult r = qv::CTL61200A(table, {bad, later}, false, 0, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(contains(r.log, "Connection :         0\r\nUnable connect to server - Error:(")) << r.log;
  // The later table is not written, and the log says so.
  EXPECT_FALSE(contains(r.log, "Table 2 - LATER\r\n")) << r.log;
  EXPECT_TRUE(contains(r.log, "<ERROR> Table 2 - LATER : 1 record(s) not written\r\n")) << r.log;
  EXPECT_FALSE(contains(r.log, "s3cretpass")) << r.log;
  // The level-0 value is cleared after the call.
  EXPECT_EQ(table.rows[0].value, "");
}

TEST(RecordWriter, InsertNamesItsColumnsAndRefusesBadNames) {
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  // The table's columns are in another order than the map's fields.
  ASSERT_EQ(sqliteRows(folder / "named.db", "CREATE TABLE T (B char(5), A char(5))"), "");
  qv::ParserFieldTable table;
  table.rows.resize(2);
  table.rows[0].setFieldName("A");
  table.rows[0].value = "a1";
  table.rows[1].setFieldName("B");
  table.rows[1].value = "b1";
  qv::SchemaTable t;
  t.table = "T";
  t.driver = "SQLite3";
  t.dataSetName = "named.db";
  t.fields = {"B", "A"};
  qv::ParserFieldTable copy = table;
  EXPECT_TRUE(qv::CTL61200A(copy, {t}, false, 0, 0).ok);
  EXPECT_EQ(sqliteRows(folder / "named.db", "SELECT A, B FROM T"), "a1|b1\n");

  t.table = "T; DROP TABLE T";
  copy = table;
  const qv::RecordWriterResult r = qv::CTL61200A(copy, {t}, false, 0, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(contains(r.log, "Error Unable to Add Record Key=a1\r\n** ")) << r.log;
  EXPECT_TRUE(contains(r.log, "refused")) << r.log;
  EXPECT_EQ(sqliteRows(folder / "named.db", "SELECT COUNT(*) FROM T"), "1\n");
}

TEST(RecordWriter, ColumnValuesPairLinesByPosition) {
  // Line fields numbered with two digits: line 10 is "IREVCODE10".
  qv::ParserFieldTable table;
  auto add = [&](const std::string& name, const std::string& line, const std::string& value) {
    addLineField(table, name, line, value);
  };
  add("CLAIMID", "", "C1");
  add("IREVCODE01", "1", "0100");
  add("IREVCODE02", "2", "0200");
  add("IREVCODE10", "10", "1000");
  const std::vector<std::string> columns = {"CLAIMID", "IREVCODE01", "IREVCODE02"};
  struct Case {
    int line;
    std::vector<std::string> values;
  } cases[] = {
      {0, {"C1", "0100", "0200"}},
      {1, {"C1", "0100", ""}},
      {2, {"C1", "0200", ""}},  // line 2's code once, in the column named for line 1
      {10, {"C1", "1000", ""}},
  };
  for (const Case& c : cases) {
    const auto values = qv::recordColumnValues(table, columns, c.line);
    ASSERT_EQ(values.size(), columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k)
      EXPECT_EQ(values[k].value, c.values[k]) << "line " << c.line << " column " << columns[k];
  }
}

TEST(RecordWriter, ColumnValuesPairLinesByNameWithOneOrTwoDigits) {
  // Line 1 has an extra field, so the lines do not pair by position and
  // every column finds its line-n field by name.
  qv::ParserFieldTable table;
  auto add = [&](const std::string& name, const std::string& line, const std::string& value) {
    addLineField(table, name, line, value);
  };
  add("EXTRA1", "1", "e1");
  add("PROCCODE01", "1", "P1");
  add("REVCODE1", "1", "R1");
  add("ICD901", "1", "I1");
  add("NDC1", "1", "N1");
  add("PROCCODE02", "2", "P2");
  add("REVCODE2", "2", "R2");
  add("ICD902", "2", "I2");
  add("NDC02", "2", "N2");
  add("ICD12", "12", "wrong");  // names no line-12 ICD9 field
  add("ICD912", "12", "I12");
  add("PROCCODE12", "12", "P12");
  add("REVCODE12", "12", "R12");
  const std::vector<std::string> columns = {"PROCCODE01", "REVCODE1", "ICD901", "NDC1"};
  struct Case {
    int line;
    std::vector<std::string> values;
  } cases[] = {
      {1, {"P1", "R1", "I1", "N1"}},
      {2, {"P2", "R2", "I2", "N2"}},     // NAME + n, else NAME + two-digit n
      {12, {"P12", "R12", "I12", ""}},   // "ICD9" keeps its 9; no NDC on line 12
      {3, {"", "", "", ""}},             // no line 3
  };
  for (const Case& c : cases) {
    const auto values = qv::recordColumnValues(table, columns, c.line);
    ASSERT_EQ(values.size(), columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k)
      EXPECT_EQ(values[k].value, c.values[k]) << "line " << c.line << " column " << columns[k];
  }
}

TEST(RecordWriter, PostgreSqlGetsTheSameRows) {
  const char* driver = std::getenv("QV_PG_DRIVER");
  const char* port = std::getenv("QV_PG_PORT");
  if (!driver || !port || !std::getenv("QV_PG_PASSWORD")) GTEST_SKIP() << "no test PostgreSQL server";
  TablesFolder folder;
  std::string stored;
  std::string error;
  ASSERT_TRUE(qv::encryptSecret(std::getenv("QV_PG_PASSWORD"), stored, error)) << error;
  std::string schema = folder.read("claims.dbs");
  const std::string sqlite = "DRIVER=SQLite3\r\nDSN=claims.db\r\nSERVER=\r\nUSER=\r\nPASSWORD=\r\n";
  schema.replace(schema.find(sqlite), sqlite.size(),
                 std::string("DRIVER=") + driver + "\r\nDSN=" + std::getenv("QV_PG_DATABASE") + "\r\nSERVER=" +
                     std::getenv("QV_PG_HOST") + ":" + port + "\r\nUSER=" + std::getenv("QV_PG_USER") +
                     "\r\nPASSWORD=" + stored + "\r\n");
  writeFile(folder / "pg.dbs", schema);
  buildTables("pg.dbs", 2);
  const std::string log = parse("claims.837i", "pg.dbs");
  parse("claims.837i", "pg.dbs");  // LOOKUP: nothing new
  EXPECT_FALSE(contains(log, std::getenv("QV_PG_PASSWORD")));
  EXPECT_FALSE(contains(folder.read("build.log"), std::getenv("QV_PG_PASSWORD")));

  qv::SqlError sqlError;
  auto conn = qv::SqlConnection::open(std::getenv("QV_PG_CONNSTR"), sqlError);
  ASSERT_TRUE(conn) << sqlError.text;
  auto rows = conn->openQuery(std::string("SELECT ") +
                                  "\"CLAIMID\",\"SUBID\",\"SUBLNAME\",\"CLAIMAMT\",\"REVCODE1\",\"CHARGE1\" "
                                  "FROM \"ICLAIMSQL\" ORDER BY \"CLAIMID\"",
                              {}, "rows");
  ASSERT_TRUE(rows) << conn->lastError().text;
  std::string text;
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    for (int f = 1; f <= rows->fieldCount(); ++f) {
      std::string v = rows->get(f);
      while (!v.empty() && v.back() == ' ') v.pop_back();
      text += (f > 1 ? "|" : "") + v;
    }
    text += "\n";
  }
  EXPECT_EQ(text, kClaimRows) << log;
  conn->dropTable("ICLAIMSQL");
}

// A LOOKUP table whose index no longer describes it: restored from a backup
// beside the newer index, or with the index deleted. The run stores each
// claim once and its log says what was done to the index.
TEST(RecordWriter, AStaleOrMissingIndexIsRebuiltAndTheLogSaysSo) {
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread missing";
  struct Case {
    const char* name;
    bool restoreEmptyTable;  // else the index is deleted
    const char* logged;
  };
  for (const Case c : {Case{"table restored from a backup", true, "rebuilt"},
                       Case{"index deleted", false, "was missing: recreated"}}) {
    TablesFolder folder;
    buildTables("claims.dbs", 2);
    fs::copy_file(folder / "ICLAIMS.dbf", folder / "empty.dbf");
    parse("claims.837i", "claims.dbs");
    ASSERT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kClaimRows) << c.name;
    if (c.restoreEmptyTable)
      fs::copy_file(folder / "empty.dbf", folder / "ICLAIMS.dbf", fs::copy_options::overwrite_existing);
    else
      fs::remove(folder / "ICLAIMS.ntx");
    const std::string log = parse("claims.837i", "claims.dbs");
    EXPECT_TRUE(contains(log, "** Index ")) << c.name << "\n" << log;
    EXPECT_TRUE(contains(log, c.logged)) << c.name << "\n" << log;
    // Every claim once: none skipped by the stale index, none added twice.
    EXPECT_EQ(dbfRows(folder / "ICLAIMS.dbf"), kClaimRows) << c.name << "\n" << log;
    EXPECT_TRUE(fs::exists(folder / "ICLAIMS.ntx")) << c.name;
  }
}

// The one-record entry points into tables whose SQL rows wait for a commit
// (SQLite): each gives back the record's log once, to be written now, and
// the row is in the table.
TEST(RecordWriter, OneRecordEntryPointsGiveBackTheLogOnce) {
  if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 missing";
  TablesFolder folder;
  buildTables("claims.dbs", 2);
  const auto tables = qv::readSchemaTables(folder / "claims.dbs");
  ASSERT_TRUE(tables);
  qv::ParserFieldTable table = qv::placeMapFields(qv::parseMap(folder.read("837i.cfg")).map);
  auto setClaim = [&](const std::string& id) {
    for (auto& row : table.rows) {
      if (row.fieldName() == "CLAIMID") row.value = id;
      if (row.fieldName() == "SUBID") row.value = "S1";
    }
  };
  auto countAdded = [](const std::string& log, const std::string& key) {
    std::size_t n = 0;
    for (std::size_t at = log.find("Added Record Key=" + key); at != std::string::npos;
         at = log.find("Added Record Key=" + key, at + 1))
      ++n;
    return n;
  };
  setClaim("RCLM1");
  const qv::ParseRequest request{"X12,ODBC", "", "", "", "", ""};
  const auto one = qv::CTL61100C(table, request, "", *tables);
  EXPECT_FALSE(one.logToWrite.has_value());
  EXPECT_EQ(countAdded(one.writerLog, "RCLM1"), 2u) << one.writerLog;  // one line a table: DBF and SQLite
  setClaim("RCLM2");
  const auto stored = qv::storeParsedRecord(table, *tables, false, 0, 0);
  EXPECT_FALSE(stored.logToWrite.has_value());
  EXPECT_EQ(countAdded(stored.log, "RCLM2"), 2u) << stored.log;
  EXPECT_EQ(sqliteRows(folder / "claims.db", "SELECT CLAIMID FROM ICLAIMSQL ORDER BY rowid"), "RCLM1\nRCLM2\n");
}
