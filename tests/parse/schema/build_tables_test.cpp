// Build Tables: DBF tables with their index, SQL tables through the driver,
// widths from the maps, and "build.log".
#include <gtest/gtest.h>

#include "../tables/tables_helpers.h"
#include "parse/entry_points.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/schema.h"
#include "platform/dbf/dbf_table.h"

namespace fs = std::filesystem;
using namespace qvtest;

TEST(BuildTables, TwoDbfTablesAndOneSqliteTable) {
  TablesFolder folder;
  // CTL61201 returns the summary text, with the count of created tables, and writes build.log in
  // the current folder.
  const std::string result = qv::CTL61201("three.dbs");
  EXPECT_EQ(result, "Build Tables Complete.\r\nSchema Used three.dbs.\r\n3  Tables Created.");
  const std::string log = folder.read("build.log");
  EXPECT_TRUE(log.starts_with("Parse Log Started : ")) << log;
  const std::string masked = maskTimes(log);
  // The log ends with a blank line, the same summary the call returned, an end stamp, and a 0x1a
  // byte.
  EXPECT_TRUE(masked.ends_with("\r\n\r\n" + result + "\r\nParse Log Ended : TT:TT:TT MM/DD/YY\r\n\x1a")) << masked;
  // Each fragment must appear in the masked log. Table blocks list driver, DSN, server and user.
  // The SQL table reports each column with its type and the field capacity. The duplicate and the
  // 10-character DBF name clash each get their own error block.
  for (const char* line : {
           "Table          1 : TT:TT:TT MM/DD/YY\r\nTable Name :BTONE\r\nTransaction Type :837I\r\nDriver :DBFNTX\r\n"
           "DSN :\r\nServer :\r\nUser :\r\n",
           "Field 2 : SUBLNAME\r\n",
           "Table Name :BTSQL\r\nTransaction Type :837I\r\nDriver :SQLite3\r\nDSN :three.db\r\nServer :\r\n"
           "User :someone\r\n",
           "Drop Table : False\r\n",
           "Adding Field 1 CLAIMID char(12)\r\nAdding Field 2 CLAIMAMT char(10)\r\nAdding Field 3 NOTINMAP char(10)\r\n"
           "----------- Field Capacity 32\r\nCreate Table : BTSQL\r\nDisconnect OK\r\n",
           // CLAIMID twice in table 1: each pair reported from both sides.
           "**** ERROR (Duplicate Field) ****\r\n     : TFC = 1\r\n     : FA[tfc] = CLAIMID\r\n     : F = 3\r\n"
           "     : TFLD = CLAIMID\r\n     : TFLD Len = 7\r\n     : FA[f] = CLAIMID\r\n     : FA[f] Len= = 7\r\n"
           "**********************************\r\n",
           "     : TFC = 3\r\n",
           // Both names agree in their first ten bytes.
           "**** ERROR (DBF Field Name Cut to 10 Characters) : PATIENTNAMEFIRST and PATIENTNAMELAST are both stored as "
           "PATIENTNAM\r\n",
       })
    EXPECT_TRUE(contains(masked, line)) << line << "\n---\n" << masked;
  EXPECT_FALSE(contains(log, "pl41nPass"));

  qv::DbfStatus status;
  auto one = qv::DbfTable::open(folder / "BTONE.dbf", status);
  ASSERT_TRUE(one) << status.message;
  // BTONE has three fields. Field 1 is 12 wide and field 2 is 7 wide, and a fresh build holds no
  // records.
  EXPECT_EQ(one->fieldCount(), 3);
  EXPECT_EQ(one->field(1).width, 12);
  EXPECT_EQ(one->field(2).width, 7);
  EXPECT_EQ(one->recordCount(), 0);
  one->close();
  EXPECT_TRUE(fs::exists(folder / "BTONE.ntx"));
  // BTTWO gets a .cdx index instead of the .ntx that BTONE gets; table 2's options below read
  // INDEXCDX.
  EXPECT_TRUE(fs::exists(folder / "BTTWO.cdx"));
  EXPECT_FALSE(fs::exists(folder / "BTTWO.ntx"));
  // The SQLite check needs the sqlite3 tool. NOTINMAP gets char(10), the width used when the map
  // has no such field.
  if (haveSqlite3()) {
    EXPECT_EQ(sqliteRows(folder / "three.db", "SELECT sql FROM sqlite_master WHERE name='BTSQL'"),
              "CREATE TABLE `BTSQL` (`CLAIMID` char(12), `CLAIMAMT` char(10), `NOTINMAP` char(10))\n");
  }

  // A second build drops and creates the SQL table again.
  EXPECT_EQ(qv::CTL61201("three.dbs"), result);
  // The table now exists, so the second build reports dropping it before creating it.
  EXPECT_TRUE(contains(folder.read("build.log"), "Drop Table : True\r\n"));
}

TEST(BuildTables, BadDriverStopsTheBuildAndStillWritesTheLog) {
  TablesFolder folder;
  writeFile(folder / "bad.dbs",
            "TABLE=FIRST\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\nFIELD=A\r\n"
            "TABLE=BAD\r\nDRIVER=No Such Driver\r\nDSN=x\r\nPASSWORD=hushhush\r\nFIELD=A\r\n"
            "TABLE=NEVER\r\nDRIVER=DBFNTX\r\nFIELD=A\r\n");
  // The bad driver in the second table stops the whole build. FIRST was built before it, and NEVER
  // is neither built nor named in the log.
  const std::string result = qv::CTL61201("bad.dbs");
  EXPECT_TRUE(result.starts_with("Unable connect to server - Error:(")) << result;
  EXPECT_TRUE(result.ends_with("\r\n")) << result;
  const std::string log = folder.read("build.log");
  // The log shows a connection value of 0, then a blank line, then the same error text the call
  // returned.
  EXPECT_TRUE(contains(log, "Connection :         0\r\n\r\n" + result)) << log;
  // The PASSWORD value from the schema never reaches build.log.
  EXPECT_FALSE(contains(log, "hushhush"));
  EXPECT_FALSE(contains(log, "NEVER"));
  EXPECT_TRUE(fs::exists(folder / "FIRST.dbf"));
  EXPECT_FALSE(fs::exists(folder / "NEVER.dbf"));
}

TEST(BuildTables, ADriverNamedByALibraryPathIsRefusedNamingTheSchemaLine) {
  // Build Tables and a run both refuse it before anything is loaded, and
  // say which table and which line of the schema to mend.
  TablesFolder folder;
  writeFile(folder / "evil.dbs",
            "[transactions]\r\n837I=837i.cfg\r\n[database]\r\nTABLE=FIRST\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n"
            "[database]\r\nTABLE=EVIL\r\nTRANSACTIONTYPE=837I\r\nDRIVER=./evil.so\r\nDSN=x\r\nFIELD=CLAIMID\r\n");
  // The refusal names the table's position and name and the schema line exactly as written, so it
  // can be found and mended.
  const std::string line = "Schema table 2 (EVIL), line \"DRIVER=./evil.so\" : The ODBC driver \"./evil.so\" is refused";
  const std::string result = qv::CTL61201("evil.dbs");
  EXPECT_TRUE(result.starts_with("Unable connect to server - Error:(0)" + line)) << result;
  // A parse run given the schema only through SCHEMA= hits the same refusal.
  const std::string log = qv::CTLD61203("V7K2P612", "X12,ODBC", "claims.837i", "", "SCHEMA=evil.dbs", ".", ".",
                                        qv::RunnerMode::WithoutDialog, "");
  EXPECT_TRUE(contains(log, "Unable connect to server - Error:(0)" + line)) << log;
}

TEST(BuildTables, FailedTablesAreNotCounted) {
  TablesFolder folder;
  // A table without columns and an SQL table with a refused name.
  writeFile(folder / "fail.dbs",
            "TABLE=NOCOLUMNS\r\nDRIVER=DBFNTX\r\n"
            "TABLE=bad name\r\nDRIVER=SQLite3\r\nDSN=fail.db\r\nFIELD=A\r\n");
  // Failed tables are counted apart from created ones, and the summary gains a line pointing at
  // build.log. A schema that is missing adds no failure line.
  EXPECT_EQ(qv::CTL61201("fail.dbs"),
            "Build Tables Complete.\r\nSchema Used fail.dbs.\r\n0  Tables Created.\r\n2  Tables failed: see build.log.");
  const std::string log = folder.read("build.log");
  EXPECT_TRUE(contains(log, "Unable to Create Table : NOCOLUMNS\r\n")) << log;
  // After "Unable to Create Table", a line starting "** " gives the reason.
  EXPECT_TRUE(contains(log, "Unable to Create Table : bad name\r\n** ")) << log;
  // A missing schema builds nothing.
  EXPECT_EQ(qv::CTL61201("missing.dbs"), "Build Tables Complete.\r\nSchema Used missing.dbs.\r\n0  Tables Created.");
}

TEST(BuildTables, ANameOrFieldThatMakesNoTableLeavesTheExistingTableAndItsRows) {
  // Built once and filled, then built again from a schema whose table the
  // build must refuse: the old table and its row are still there.
  if (!haveSqlite3() || !haveDbfread()) GTEST_SKIP() << "sqlite3 or dbfread missing";
  struct Case {
    const char* name;
    const char* good;  // the table block that builds
    const char* bad;   // the same table with a name or width the build refuses
  } cases[] = {
      {"SQL column name", "TABLE=KEPT\r\nDRIVER=SQLite3\r\nDSN=kept.db\r\nFIELD=CLAIMID\r\n",
       "TABLE=KEPT\r\nDRIVER=SQLite3\r\nDSN=kept.db\r\nFIELD=CLAIMID\r\nFIELD=SUB-ID\r\n"},
      {"DBF field width", "837I=837i.cfg\r\nTABLE=KEPT\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n",
       "837I=wide.cfg\r\nTABLE=KEPT\r\nTRANSACTIONTYPE=837I\r\nDRIVER=DBFNTX\r\nFIELD=CLAIMID\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TablesFolder folder;
    // wide.cfg gives CLAIMID a width of 70000, which the DBF build refuses. In the SQL case the
    // refused part is the column name SUB-ID.
    writeFile(folder / "wide.cfg", "FIELD=CLAIMID,70000,CLM,,,1\r\n");
    writeFile(folder / "good.dbs", c.good);
    writeFile(folder / "bad.dbs", c.bad);
    // The good build must create the table before a row is added to it, so the bad build has data
    // to keep.
    ASSERT_TRUE(contains(qv::CTL61201("good.dbs"), "1  Tables Created.")) << folder.read("build.log");
    const bool sql = contains(c.good, "SQLite3");
    if (sql) {
      ASSERT_EQ(sqliteRows(folder / "kept.db", "INSERT INTO KEPT VALUES ('OLD001')"), "");
    } else {
      qv::DbfStatus status;
      auto table = qv::DbfTable::open(folder / "KEPT.dbf", status);
      ASSERT_TRUE(table) << status.message;
      table->appendBlank();
      table->put("CLAIMID", "OLD001");
      table->close();
    }
    // The refused table is counted as failed, the log says the existing table is kept with no drop
    // line, and the old row is still read back.
    EXPECT_EQ(qv::CTL61201("bad.dbs"),
              "Build Tables Complete.\r\nSchema Used bad.dbs.\r\n0  Tables Created.\r\n1  Tables failed: see build.log.");
    const std::string log = folder.read("build.log");
    EXPECT_TRUE(contains(log, "Unable to Create Table : KEPT\r\n** ")) << log;
    EXPECT_TRUE(contains(log, " (the existing table is kept)\r\n")) << log;
    EXPECT_FALSE(contains(log, "Drop Table")) << log;
    EXPECT_EQ(sql ? sqliteRows(folder / "kept.db", "SELECT CLAIMID FROM KEPT") : dbfRows(folder / "KEPT.dbf"),
              "OLD001\n");
  }
}

TEST(BuildTables, ColumnWidthsComeFromTheMapOfTheFirstType) {
  TablesFolder folder;
  // Maps are indexed by transaction type; only slot 8 has a map. A type without a map falls back
  // to width 10.
  std::vector<std::string> maps(12);
  maps[8] = "widths.cfg";  // 278A
  struct Case {
    std::string column, types, type, width;
  } cases[] = {
      {"SUBLNAME", "278A", "char(35)", "35"},       // its own line before the shorter prefix SUBL
      {"SUBLX", "278a,837I", "char(8)", "8"},       // prefix rule, type compared ignoring case
      {"EMPTYW", "278A", "char(10)", "10"},         // empty width: the default
      {"ONLYWIDTH", "278A", "char(7)", "7"},        // the width is the line's last column
      {"OTHER", "278A", "char(10)", "10"},          // no field
      {"SUBLNAME", "837I,278A", "char(10)", "10"},  // the first type has no map
  };
  for (const Case& c : cases) {
    // CTL61201D picks the map of the first type listed only. "837I,278A" gives the default because
    // 837I has no map, even though 278A's map has SUBLNAME at 35.
    EXPECT_EQ(qv::CTL61201D(c.column, c.types, maps, qv::ColumnText::SqlType), c.type) << c.column << " " << c.types;
    EXPECT_EQ(qv::CTL61201D(c.column, c.types, maps, qv::ColumnText::Width), c.width) << c.column << " " << c.types;
  }
  // CTL61201E reads the width straight from a map file; a file that does not exist gives "".
  EXPECT_EQ(qv::CTL61201E("SUBLNAME", "widths.cfg"), "35");
  EXPECT_EQ(qv::CTL61201E("SUBLNAME", "nomap.cfg"), "");
  // CTL61201F counts comma-separated items from 1, and an index past the last item gives "".
  EXPECT_EQ(qv::CTL61201F("A,B,C", 2), "B");
  EXPECT_EQ(qv::CTL61201F("A,B,C", 3), "C");
  EXPECT_EQ(qv::CTL61201F("A,B,C", 4), "");
  EXPECT_EQ(qv::CTL61201A("three.dbs"), 3);
  EXPECT_EQ(qv::CTL61201B("three.dbs", 2, qv::SchemaTableKey::Options), "INDEXCDX");
  EXPECT_EQ(qv::CTL61201B("three.dbs", 2, qv::SchemaTableKey::KeyField), "SUBID");
  // A table index beyond the three tables in three.dbs gives "" rather than failing.
  EXPECT_EQ(qv::CTL61201B("three.dbs", 4, qv::SchemaTableKey::Table), "");
  EXPECT_EQ(qv::CTL61201C("three.dbs", 3), (std::vector<std::string>{"CLAIMID", "CLAIMAMT", "NOTINMAP"}));
}

TEST(BuildTables, DbfTableNamesArePlainFileNames) {
  TablesFolder folder;
  // The path just outside the test folder is removed first, so a leftover file cannot hide an
  // escape or fake one.
  const fs::path outside = folder.path().parent_path() / "escaped.dbf";
  std::error_code ec;
  fs::remove(outside, ec);
  writeFile(folder / "names.dbs",
            "TABLE=../escaped\r\nDRIVER=DBFNTX\r\nFIELD=A\r\n"
            "TABLE=CL\"AIMS\r\nDRIVER=DBFNTX\r\nFIELD=A\r\n"
            "TABLE=GOOD_1\r\nDRIVER=DBFNTX\r\nFIELD=A\r\n");
  // "../escaped" and a name containing a quote are refused before any file is made; only GOOD_1 is
  // built.
  EXPECT_EQ(qv::CTL61201("names.dbs"),
            "Build Tables Complete.\r\nSchema Used names.dbs.\r\n1  Tables Created.\r\n2  Tables failed: see build.log.");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(folder / "GOOD_1.dbf"));
  const std::string log = folder.read("build.log");
  EXPECT_TRUE(contains(log, "Unable to Create Table : ../escaped\r\n** Table name \"../escaped\" refused: only letters, "
                            "digits and underscores are allowed\r\n"))
      << log;
  EXPECT_TRUE(contains(log, "Unable to Create Table : CL\"AIMS\r\n** Table name")) << log;
}

TEST(SchemaLookups, FollowTheFileAsItChanges) {
  TempDir t;
  const auto file = t / "claims.dbs";
  struct Version {
    std::string text;
    std::string map;
    std::string key;
    std::vector<std::string> columns;
  } versions[] = {
      {"837P=a.cfg\r\nTABLE=CLAIMS\r\nKEYFIELD= CLAIMID \r\nFIELD=X\r\n", "a.cfg", "CLAIMID", {"X"}},
      // The same length: only the bytes tell the files apart.
      {"837P=b.cfg\r\nTABLE=CLAIMS\r\nKEYFIELD= CLAIMNO \r\nFIELD=Y\r\n", "b.cfg", "CLAIMNO", {"Y"}},
      {"837P=a.cfg\r\nTABLE=CLAIMS\r\nKEYFIELD= CLAIMID \r\nFIELD=X\r\n", "a.cfg", "CLAIMID", {"X"}},
  };
  for (const Version& v : versions) {
    writeFile(file, v.text);
    // The KEYFIELD value is trimmed of the blanks around it, as in " CLAIMID ".
    EXPECT_EQ(qv::schemaMapForCode(file, 102), v.map);
    EXPECT_EQ(qv::schemaTableValue(file, 1, qv::SchemaTableKey::KeyField), v.key);
    EXPECT_EQ(qv::schemaTableColumns(file, 1), v.columns);
    const auto schema = qv::readDatabaseSchema(file);
    ASSERT_TRUE(schema.has_value());
    ASSERT_EQ(schema->tables.size(), 1u);
    EXPECT_EQ(schema->tables[0].fields, v.columns);
  }
  std::filesystem::remove(file);
  // Once the file is gone, readSchemaTables gives no value and schemaTableNames gives a list
  // holding one empty name.
  EXPECT_FALSE(qv::readSchemaTables(file).has_value());
  EXPECT_EQ(qv::schemaTableNames(file), std::vector<std::string>{""});
  EXPECT_EQ(qv::schemaTableValue(file, 1, qv::SchemaTableKey::Table), "");
}
