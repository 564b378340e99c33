// The table outputs of the export: DBF tables (plain and flat) read back
// through the DBF layer, and ODBC tables written into a SQLite data source.
// Expected names, widths and values are written from the fixtures and the
// field catalogues by hand.
#include "export/writers/odbc_destination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "export/export_engine.h"
#include "export/fields/field_catalogue.h"
#include "x12/delimiters.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/sql_driver.h"
#include "listings/listing_fixture.h"
#include "platform/files/files.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

std::string fixtureText(const std::string& name) { return qvtest::readFile(qvtest::fixture("x12/" + name)); }

// A batch run writing "<folder>/<destination>" with a scripted user.
struct TableRun {
  TempDir dir;
  ScriptedUi ui;
  UiScope scope{ui};
  ExportRequest request;

  TableRun(const std::string& setType, const std::string& x12, ExportFormat format, ExportMap fields,
           const std::string& destination) {
    request.format = format;
    request.x12File = "in.x12";
    request.table = std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12));
    request.functionCode = ViewerOutputMode::Export;
    request.setType = setType;
    request.fields = std::move(fields);
    request.folder = dir.path();
    request.request.slot3 = dir.path().string();
    request.request.destination = destination;
  }
  std::unique_ptr<DbfTable> table(const std::string& file) const {
    DbfStatus status;
    auto t = DbfTable::openReadOnly(dir / file, status);
    EXPECT_TRUE(t) << file << ": " << status.message;
    return t;
  }
};

TEST(ExportTableNames, ColumnsKeysAndDestinations) {
  EXPECT_EQ(dbfExportFieldName(1), "F_000001");
  EXPECT_EQ(dbfExportFieldName(1024), "F_001024");
  EXPECT_EQ(odbcRecordKey(6), "RECID000006");
  EXPECT_EQ(odbcRecordKey(999999), "RECID999999");
  EXPECT_EQ(odbcRecordKey(1234567), "RECID1234567");

  struct Case {
    const char* name;
    bool trim;
    const char* source;
    const char* table;
  } cases[] = {
      {"MYDSN:CLAIMS.DBF", false, "MYDSN", "CLAIMSDBF"},
      {" MYDSN :a.b.c", true, "MYDSN", "abc"},
      {" MYDSN :T", false, " MYDSN ", "T"},
      {"MYDSN", false, "MYDSN", ""},
      {"A:B:C", false, "A", "B:C"},
  };
  for (const Case& c : cases) {
    const OdbcDestination d = odbcDestination(c.name, c.trim);
    EXPECT_EQ(d.dataSource, c.source) << c.name;
    EXPECT_EQ(d.table, c.table) << c.name;
  }
}

TEST(ExportDbf, ClaimColumnsTakeCatalogueWidthsAndRowsPerClaim) {
  TableRun run("837", fixtureText("837p_two_claims.x12"), ExportFormat::Dbf, {"CLAIMID", "CLAIMAMT", "NOSUCHNAME", "PAYERNAME"},
               "claims");
  run.request.claimType = "PROFESSIONAL";  // as the field selection finds it in the first claim
  const ExportOutcome o = runExport(run.request);
  ASSERT_TRUE(o.written);
  EXPECT_EQ(o.output, run.dir / "claims.dbf");
  EXPECT_TRUE(run.ui.promptsOf("alert").empty());
  auto t = run.table("claims.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->fieldCount(), 4);
  const std::pair<const char*, int> columns[] = {{"F_000001", 20}, {"F_000002", 16}, {"F_000003", 12}, {"F_000004", 35}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t->field(i + 1).name, columns[i].first);
    EXPECT_EQ(t->field(i + 1).type, 'C');
    EXPECT_EQ(t->field(i + 1).width, columns[i].second);
  }
  ASSERT_EQ(t->recordCount(), 2);
  t->goTop();
  EXPECT_EQ(std::string(trimBlanks(t->get("F_000001"))), "PCN0001");
  EXPECT_EQ(std::string(trimBlanks(t->get("F_000002"))), "150.00");
  EXPECT_EQ(std::string(trimBlanks(t->get("F_000003"))), "");
  t->skip();
  EXPECT_EQ(std::string(trimBlanks(t->get("F_000001"))), "PCN0002");
  EXPECT_EQ(std::string(trimBlanks(t->get("F_000002"))), "80.00");
  // No structure table is left in the folder.
  EXPECT_FALSE(std::filesystem::exists(run.dir / "temp.dbf"));
  EXPECT_FALSE(std::filesystem::exists(run.dir / "tempa.dbf"));

  // A second run replaces the 837 table instead of adding to it.
  runExport(run.request);
  EXPECT_EQ(run.table("claims.dbf")->recordCount(), 2);
}

TEST(ExportDbf, RemittanceNameBeginningWithDigitAndCutValues) {
  const std::string x12 = fixtureText("835_two_claims.x12");
  std::string longer = x12;
  const std::size_t at = longer.find("CLP*PCN0077");
  longer.replace(at, 11, "CLP*PCN0077ABCDEFGHIJKLMNOPQRSTU");  // 28 characters into 20
  TableRun run("835", longer, ExportFormat::Dbf, {"CLAIMPATCTL", "PATLNAME"}, "1remit");
  ExportOutcome o = runExport(run.request);
  ASSERT_TRUE(o.written);
  EXPECT_EQ(o.output, run.dir / "a_1remit.dbf");
  EXPECT_FALSE(std::filesystem::exists(run.dir / "1remit.dbf"));
  auto t = run.table("a_1remit.dbf");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->field(1).width, 20);
  EXPECT_EQ(t->field(2).width, 32);
  ASSERT_EQ(t->recordCount(), 2);
  t->goTop();
  EXPECT_EQ(std::string(trimBlanks(t->get(1))), "PCN0077ABCDEFGHIJKLM");
  EXPECT_EQ(std::string(trimBlanks(t->get(2))), "DOE");
  t.reset();
  const std::string log = qvtest::readFile(run.dir / "temp.log");
  EXPECT_NE(log.find(" Values Cut To Their Column = 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" File Created " + (run.dir / "a_1remit.dbf").string()), std::string::npos) << log;

  // The "a_" table exists now: the run stops with the name error.
  o = runExport(run.request);
  EXPECT_FALSE(o.written);
  ASSERT_EQ(run.ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(run.ui.promptsOf("alert")[0].text, "DBF File Name Error. DBF file name cannot begin with a number.");
}

TEST(ExportDbf, FlatRemittanceLaterAdjustmentOverwrites) {
  TableRun run("835", fixtureText("835_two_claims.x12"), ExportFormat::Dbf, {}, "flat");
  run.request.request.options = "FL";
  ASSERT_TRUE(runExport(run.request).written);
  auto t = run.table("flat.dbf");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->field(1).name, "F_000001");
  ASSERT_EQ(t->recordCount(), 2);
  t->goTop();
  EXPECT_EQ(std::string(trimBlanks(t->get(1))), "PCN0077");
  EXPECT_EQ(std::string(trimBlanks(t->get(2))), "1");
  EXPECT_EQ(std::string(trimBlanks(t->get(3))), "");       // the total charge has no column
  EXPECT_EQ(std::string(trimBlanks(t->get(4))), "70.00");
  // CAS*CO*45*10.00 then CAS*PR*3*20.00 in the same claim.
  EXPECT_EQ(std::string(trimBlanks(t->get(11))), "PR");
  EXPECT_EQ(std::string(trimBlanks(t->get(12))), "3");
  EXPECT_EQ(std::string(trimBlanks(t->get(13))), "20.00");
  EXPECT_EQ(std::string(trimBlanks(t->get(30))), "JANE");  // NM1*QC: first name, last name
  EXPECT_EQ(std::string(trimBlanks(t->get(68))), "20240120");  // DTM*050
  EXPECT_EQ(std::string(trimBlanks(t->get(75))), "HC");
  EXPECT_EQ(std::string(trimBlanks(t->get(76))), "99214");
}

// Every kind of segment of the flat DBF layout in its fixed columns, by the
// layout's column table: one claim holding each kind once (a value longer
// than its catalogue column is cut to the column).
TEST(ExportDbf, FlatColumnsOfEverySegmentKind) {
  const std::string x12 =
      "ISA*00*          *00*          *ZZ*PAYER          *ZZ*CLINIC         *240301*0900*^*00501*000000001*0*T*:~"
      "GS*HP*PAYER*CLINIC*20240301*0900*1*X*005010X221A1~ST*835*0001~BPR*I*5*C*CHK~TRN*1*T1*1~"
      "N1*PR*PLAN~N1*PE*CLINIC*XX*1~LX*1~"
      "CLP*A1*2*30*5*4*MC*P9*11*1*D*7~CAS*OA*r1*1**r2*2~"
      "NM1*QC*1*QL*QF*QM**QS*MI*Q9~NM1*IL*1*IL*IF*IM**IS*MI*I9~NM1*82*1*RL*****XX*R9~"
      "NM1*TT*2*XO*****PI*X9~MIA*1***4~MOA*6*7*M1~REF*1L*G1L~REF*SY*GSY~REF*1A*P1A~"
      "DTM*036*20240101~DTM*233*20240202~AMT*AU*3~QTY*CA*8~"
      "SVC*HC:99213:A:B:C:D*30*5**1~SE*23*0001~GE*1*1~IEA*1*000000001~";
  TableRun run("835", x12, ExportFormat::Dbf, {}, "flat");
  run.request.request.options = "FL";
  ASSERT_TRUE(runExport(run.request).written);
  auto t = run.table("flat.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->recordCount(), 1);
  t->goTop();
  const std::pair<int, const char*> cells[] = {
      {1, "A1"},   {2, "2"},         {3, ""},     {4, "5"},     {5, "4"},     {6, "MC"},    {7, "P9"},
      {8, "11"},   {9, "1"},         {10, "D"},   {11, "OA"},   {12, "r1"},   {13, "1"},    {14, ""},
      {15, "r2"},  {16, "2"},        {30, "QF"},  {31, "QL"},   {32, "QM"},   {33, "QS"},   {34, "Q9"},
      {35, "MI"},  {36, "IF"},       {37, "IL"},  {38, "IM"},   {39, "IS"},   {40, "I9"},   {41, "MI"},
      {42, "R9"},  {43, "XX"},       {44, "XO"},  {45, "X9"},   {46, "PI"},   {47, "1"},    {48, "4"},
      {49, "6"},   {50, "7"},        {51, "M1"},  {52, "G1L"},  {64, "GSY"},  {65, "P1A"},  {66, "1A"},
      {67, "20240101"}, {70, "20240202"}, {71, "3"}, {72, "AU"}, {73, "8"},   {74, "CA"},   {75, "HC"},
      {76, "99213"}, {77, "A"},      {78, "B"},   {79, "C"},    {80, "D"},
  };
  for (const auto& [column, value] : cells) {
    const std::string expected = std::string(value).substr(0, static_cast<std::size_t>(t->field(column).width));
    EXPECT_EQ(std::string(trimBlanks(t->get(column))), expected) << "column " << column;
  }
}

// A SQLite data source named qvexport for the driver manager of this process.
class ExportOdbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::writeFile(dir.path() / "odbc.ini", "[qvexport]\nDriver=SQLite3\nDatabase=" + (dir.path() / "data.db").string() + "\n");
    setenv("ODBCINI", (dir.path() / "odbc.ini").c_str(), 1);
    SqlError error;
    connection = SqlConnection::open("DSN=qvexport", error);
    if (!connection) GTEST_SKIP() << "SQLite ODBC driver not available: " << error.text;
  }
  void TearDown() override { unsetenv("ODBCINI"); }
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    auto area = connection->openQuery(sql, {}, "t");
    EXPECT_TRUE(area) << connection->lastError().text;
    if (!area) return out;
    for (area->goTop(); !area->eof(); area->skip()) {
      std::vector<std::string> row;
      for (int c = 1; c <= area->fieldCount(); ++c) row.push_back(std::string(trimBlanks(area->get(c))));
      out.push_back(row);
    }
    return out;
  }
  TempDir dir;
  std::unique_ptr<SqlConnection> connection;
};

// A table past a million rows: the next keys follow the highest number,
// not the highest text ("RECID999999" sorts after "RECID1000000").
TEST_F(ExportOdbcTest, KeysContinuePastAMillionRows) {
  ASSERT_TRUE(connection->execute("CREATE TABLE CLAIMSDBF (SQLRECID char(16) NOT NULL PRIMARY KEY, CLAIMID char(20))"));
  for (const char* key : {"RECID999998", "RECID999999", "RECID1000000"})
    ASSERT_TRUE(connection->execute("INSERT INTO CLAIMSDBF VALUES (?, 'OLD')", {key}));
  TableRun run("837", fixtureText("837p_two_claims.x12"), ExportFormat::Odbc, {"CLAIMID"}, "qvexport:CLAIMS.DBF");
  run.request.folder = dir.path();
  ASSERT_TRUE(runExport(run.request).written);
  for (const auto& a : run.ui.promptsOf("alert")) ADD_FAILURE() << a.text;
  const auto got = rows("SELECT SQLRECID, CLAIMID FROM CLAIMSDBF WHERE CLAIMID <> 'OLD' ORDER BY SQLRECID");
  const std::vector<std::vector<std::string>> expected = {{"RECID1000001", "PCN0001"}, {"RECID1000002", "PCN0002"}};
  EXPECT_EQ(got, expected);
}

TEST_F(ExportOdbcTest, ClaimsContinueKeysCutValuesAndKeepQuotes) {
  ASSERT_TRUE(connection->execute("CREATE TABLE CLAIMSDBF (SQLRECID char(16) NOT NULL PRIMARY KEY, CLAIMID char(20), "
                                  "CLAIMAMT char(16))"));
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(connection->execute("INSERT INTO CLAIMSDBF VALUES (?, 'OLD', '1')", {odbcRecordKey(static_cast<std::size_t>(i))}));
  std::string x12 = fixtureText("837p_two_claims.x12");
  x12.replace(x12.find("CLM*PCN0001"), 11, "CLM*PCN'0001ABCDEFGHIJKLMNOPQ");  // 25 characters
  qvtest::writeFile(dir.path() / "track.log", "earlier\r\n");
  TableRun run("837", x12, ExportFormat::Odbc, {"CLAIMID", "CLAIMAMT"}, "qvexport:CLAIMS.DBF");
  run.request.folder = dir.path();
  const ExportOutcome o = runExport(run.request);
  EXPECT_TRUE(o.written);
  for (const auto& a : run.ui.promptsOf("alert")) ADD_FAILURE() << a.text;
  const auto got = rows("SELECT SQLRECID, CLAIMID, CLAIMAMT FROM CLAIMSDBF WHERE SQLRECID > 'RECID000005' ORDER BY SQLRECID");
  const std::vector<std::vector<std::string>> expected = {{"RECID000006", "PCN'0001ABCDEFGHIJK", "150.00"},
                                                          {"RECID000007", "PCN0002", "80.00"}};
  EXPECT_EQ(got, expected);
  EXPECT_NE(qvtest::readFile(dir.path() / "temp.log").find(" Values Cut To Their Column = 1\r\n"), std::string::npos);
  // The 837 run keeps the track text.
  EXPECT_EQ(qvtest::readFile(dir.path() / "track.log"), "earlier\r\n");

  // A new table is created with the key and a column per name; a name
  // the definitions do not know still has its column.
  run.request.fields = {"CLAIMID", "", "CLAIMAMT", "NOSUCHNAME"};
  run.request.request.destination = "qvexport:fresh";
  ASSERT_TRUE(runExport(run.request).written);
  const auto fresh = rows("SELECT * FROM fresh ORDER BY SQLRECID");
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[1], (std::vector<std::string>{"RECID000002", "PCN0002", "80.00", ""}));
  EXPECT_EQ(rows("SELECT SQLRECID, CLAIMAMT FROM fresh ORDER BY SQLRECID")[0],
            (std::vector<std::string>{"RECID000001", "150.00"}));
}

// A table made by hand in lower case, asked in upper case: the rows go
// into it, and the data source still holds one table of that name.
TEST_F(ExportOdbcTest, TableHeldInAnotherCaseIsWrittenAsHeld) {
  ASSERT_TRUE(connection->execute("CREATE TABLE lowtab (sqlrecid char(16) NOT NULL PRIMARY KEY, claimpatctl char(20))"));
  TableRun run("835", fixtureText("835_two_claims.x12"), ExportFormat::Odbc, {"CLAIMPATCTL"}, "qvexport:LOWTAB");
  EXPECT_TRUE(runExport(run.request).written);
  for (const auto& a : run.ui.promptsOf("alert")) ADD_FAILURE() << a.text;
  EXPECT_EQ(rows("SELECT sqlrecid, claimpatctl FROM lowtab ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"RECID000001", "PCN0077"}, {"RECID000002", "PCN0078"}}));
  const std::optional<std::vector<std::string>> tables = connection->tables();
  ASSERT_TRUE(tables);
  EXPECT_EQ(std::count_if(tables->begin(), tables->end(), [](const std::string& t) { return toUpper(t) == "LOWTAB"; }), 1);
}

// An 837 ODBC run carries on the trace of the runs before it and traces
// its data source, table and steps; its run text names the type and count.
TEST_F(ExportOdbcTest, ClaimRunCarriesOnTheTraceAndNamesItsSteps) {
  TableRun run("837", fixtureText("837p_two_claims.x12"), ExportFormat::Odbc, {"CLAIMID", "", "CLAIMAMT"}, "qvexport:traced");
  run.request.request.type = "ODBC";
  run.request.request.source = "in.x12";
  qvtest::writeFile(run.dir / "v7debug.log", "earlier trace\r\n");
  ASSERT_TRUE(runExport(run.request).written);
  const std::string trace = qvtest::readFile(run.dir / "v7debug.log");
  const std::string expected = "earlier trace\r\n"
                               " - xpa[1]=ODBC\r\n - xpa[2]=in.x12\r\n - xpa[3]=" + run.dir.path().string() +
                               "\r\n - xpa[4]=\r\n - xpa[5]=qvexport:traced\r\n - xpa[6]=\r\n"
                               "DSN    qvexport\r\nTable    traced\r\nTable Type    837\r\n ODBC Point A\r\n"
                               " - Xdbtc=0\r\nxdbcc    3\r\nTable Loaded  ";
  EXPECT_EQ(trace.substr(0, expected.size()), expected);
  const std::size_t after = trace.find(" ODBC Point A1\r\n ODBC Point A2\r\nEnded   ");
  EXPECT_NE(after, std::string::npos) << trace;
  EXPECT_EQ(qvtest::readFile(run.dir / "temp.log"), " File Type = 837 \r\n Claim Count = 2\r\n File Loaded in.x12\r\n"
                                                     " File Created " + (run.dir / "qvexport:traced").string() + "\r\n");

  // A second run starts from the first one's trace.
  ASSERT_TRUE(runExport(run.request).written);
  const std::string again = qvtest::readFile(run.dir / "v7debug.log");
  EXPECT_TRUE(again.starts_with(trace)) << again;
  EXPECT_NE(again.find(" - Xdbtc=1\r\n", trace.size()), std::string::npos);
}

// A thousand claims, each its own subscriber with CLM*P000001 ... P001000:
// more rows than the writer hands the database at once.
std::string thousandClaims() {
  const std::string two = fixtureText("837p_two_claims.x12");
  const std::size_t units = two.find("HL*2*1*22*0"), trailer = two.find("SE*");
  std::string x12 = two.substr(0, units);
  for (int k = 1; k <= 1000; ++k) {
    const std::string n = std::to_string(k), id = "P" + std::string(6 - n.size(), '0') + n;
    x12 += "HL*" + std::to_string(k + 1) + "*1*22*0~\r\nSBR*P*18*GRP001******CI~\r\nNM1*IL*1*DOE*JOHN****MI*M" + n +
           "~\r\nNM1*PR*2*EXAMPLE HEALTH PLAN*****PI*PAYER01~\r\nCLM*" + id +
           "*10.00***11:B:1*Y*A*Y*Y~\r\nLX*1~\r\nSV1*HC:99212*10.00*UN*1***1~\r\n";
  }
  return x12 + two.substr(trailer);
}

// A row the database refuses halfway through a big run: the run fails
// naming that row's key, and the table keeps none of the run's rows. Without
// the refusal every row goes in, in file order.
TEST_F(ExportOdbcTest, ARefusedRowEndsTheRunAndKeepsNoneOfItsRows) {
  ASSERT_TRUE(connection->execute("CREATE TABLE refuse (SQLRECID char(16) NOT NULL PRIMARY KEY, CLAIMID char(20))"));
  ASSERT_TRUE(connection->execute("INSERT INTO refuse VALUES ('RECID000001', 'OLD')"));
  ASSERT_TRUE(connection->execute("CREATE TRIGGER no700 BEFORE INSERT ON refuse WHEN NEW.CLAIMID = 'P000700' "
                                  "BEGIN SELECT RAISE(ABORT, 'not this one'); END"));
  TableRun run("837", thousandClaims(), ExportFormat::Odbc, {"CLAIMID"}, "qvexport:refuse");
  EXPECT_FALSE(runExport(run.request).written);
  const auto alerts = run.ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(alerts[0].text.starts_with("Row RECID000701 cannot be added to refuse")) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find("not this one"), std::string::npos) << alerts[0].text;
  EXPECT_EQ(rows("SELECT SQLRECID, CLAIMID FROM refuse"),
            (std::vector<std::vector<std::string>>{{"RECID000001", "OLD"}}));

  ASSERT_TRUE(connection->execute("DROP TRIGGER no700"));
  ASSERT_TRUE(runExport(run.request).written);
  std::vector<std::vector<std::string>> expected{{"RECID000001", "OLD"}};
  for (int k = 1; k <= 1000; ++k) {
    const std::string key = std::to_string(k + 1), n = std::to_string(k);
    expected.push_back({"RECID" + std::string(6 - key.size(), '0') + key, "P" + std::string(6 - n.size(), '0') + n});
  }
  EXPECT_EQ(rows("SELECT SQLRECID, CLAIMID FROM refuse ORDER BY SQLRECID"), expected);
}

TEST_F(ExportOdbcTest, MissingTableBadNameAndDriverErrorsEndTheRun) {
  TableRun run("835", fixtureText("835_two_claims.x12"), ExportFormat::Odbc, {"CLAIMPATCTL"}, "qvexport");
  EXPECT_FALSE(runExport(run.request).written);
  run.request.request.destination = "qvexport:a;drop";
  EXPECT_FALSE(runExport(run.request).written);
  run.request.request.destination = "nosuchsource:T";
  EXPECT_FALSE(runExport(run.request).written);
  const auto alerts = run.ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].text, "Missing Table Name");
  EXPECT_EQ(alerts[1].title, "ODBC Error");
  EXPECT_EQ(alerts[2].title, "ODBC Error");
  EXPECT_EQ(qvtest::readFile(run.dir / "temp.log").find("File Created"), std::string::npos);

  // A table of another shape: the insert fails, nothing is kept.
  ASSERT_TRUE(connection->execute("CREATE TABLE odd (SQLRECID char(16), other char(3))"));
  run.request.request.destination = "qvexport:odd";
  EXPECT_FALSE(runExport(run.request).written);
  EXPECT_TRUE(rows("SELECT * FROM odd").empty());

  // The remittance table: claim values, catalogue width 20.
  run.request.request.destination = "qvexport:remits";
  ASSERT_TRUE(runExport(run.request).written);
  EXPECT_EQ(rows("SELECT SQLRECID, CLAIMPATCTL FROM remits ORDER BY SQLRECID"),
            (std::vector<std::vector<std::string>>{{"RECID000001", "PCN0077"}, {"RECID000002", "PCN0078"}}));
}

}  // namespace
}  // namespace qv::exporting

namespace qv::exporting {
namespace {

// Every shared 837, 835, 277 and 271 sample to a DBF table and a SQLite
// table: as many rows as the CSV run writes records (which the samples
// test of the CSV writer ties to the CLMs, CLPs and items of the bytes).
TEST_F(ExportOdbcTest, EverySampleToDbfAndSqlite) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  int exported = 0;
  bool sawWide835 = false;
  for (const auto& [path, type] : qvtest::samplePathsOfTypes({"837", "835", "277", "271"})) {
    SCOPED_TRACE(path);
    std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / path);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;
    auto table = std::make_shared<SegmentTable>();
    const std::size_t terminators = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(*table, std::move(bytes), terminators, start.delimiters, LoopList{}, *start.isaOffset);

    TempDir out;
    ScriptedUi ui;
    UiScope scope(ui);
    ExportRequest request;
    request.table = table;
    request.functionCode = ViewerOutputMode::Export;
    request.setType = type;
    request.claimType = claimTypeOfFirstClaim(*table, findClaimStarts(*table, ClaimNumbering::File));
    request.fields = namesOf(fullCatalogue({request.setType, request.claimType, false, out.path()}));
    request.folder = out.path();
    request.request.slot3 = out.path().string();
    request.request.destination = "out";
    request.format = ExportFormat::Csv;
    const std::size_t records = runExport(request).recordsWritten;

    request.format = ExportFormat::Dbf;
    const ExportOutcome dbf = runExport(request);
    ASSERT_TRUE(dbf.written);
    DbfStatus status;
    auto t = DbfTable::openReadOnly(dbf.output, status);
    ASSERT_TRUE(t) << status.message;
    EXPECT_EQ(static_cast<std::size_t>(t->recordCount()), records);
    if (request.setType == "835") {
      EXPECT_EQ(t->fieldCount(), 1024);  // the whole catalogue, cut at 1,024 columns
      sawWide835 = true;
    }

    const std::string tableName = "t" + std::to_string(exported);
    request.format = ExportFormat::Odbc;
    request.request.destination = "qvexport:" + tableName;
    ASSERT_TRUE(runExport(request).written);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM " + tableName), (std::vector<std::vector<std::string>>{{std::to_string(records)}}));
    for (const auto& a : ui.promptsOf("alert")) ADD_FAILURE() << a.text;
    ++exported;
  }
  EXPECT_GT(exported, 40);
  EXPECT_TRUE(sawWide835);
}

}  // namespace
}  // namespace qv::exporting

namespace qv::exporting {
namespace {

// The PostgreSQL test server as data source qvpg (skipped without it).
class ExportOdbcPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* host = std::getenv("QV_PG_HOST");
    if (!host) GTEST_SKIP() << "no PostgreSQL test server";
    qvtest::writeFile(dir.path() / "odbc.ini",
                      std::string("[qvpg]\nDriver=") + std::getenv("QV_PG_DRIVER") + "\nServername=" + host +
                          "\nPort=" + std::getenv("QV_PG_PORT") + "\nDatabase=" + std::getenv("QV_PG_DATABASE") +
                          "\nUsername=" + std::getenv("QV_PG_USER") + "\nPassword=" + std::getenv("QV_PG_PASSWORD") +
                          "\n");
    setenv("ODBCINI", (dir.path() / "odbc.ini").c_str(), 1);
    SqlError error;
    connection = SqlConnection::open("DSN=qvpg", error);
    ASSERT_TRUE(connection) << error.text;
  }
  void TearDown() override { unsetenv("ODBCINI"); }
  std::string first(const std::string& sql) {
    auto area = connection->openQuery(sql, {}, "t");
    EXPECT_TRUE(area) << connection->lastError().text;
    if (!area) return {};
    area->goTop();
    std::string row;
    for (int c = 1; !area->eof() && c <= area->fieldCount(); ++c) row += (c > 1 ? "|" : "") + std::string(trimBlanks(area->get(c)));
    return row;
  }
  TempDir dir;
  std::unique_ptr<SqlConnection> connection;
};

// Its char(n) columns refuse a value longer than n, so every value must be cut.
TEST_F(ExportOdbcPostgres, ClaimsAndRemittancesFitTheirColumns) {
  connection->execute("DROP TABLE IF EXISTS qvexp837");
  connection->execute("DROP TABLE IF EXISTS qvexp835");

  std::string x12 = fixtureText("837p_two_claims.x12");
  x12.replace(x12.find("CLM*PCN0001"), 11, "CLM*PCN'0001ABCDEFGHIJKLMNOPQ");
  TableRun claims("837", x12, ExportFormat::Odbc, {"CLAIMID", "CLAIMAMT"}, "qvpg:qvexp837");
  EXPECT_TRUE(runExport(claims.request).written);
  TableRun remits("835", fixtureText("835_two_claims.x12"), ExportFormat::Odbc, {"CLAIMPATCTL", "PATLNAME"},
                  "qvpg:qvexp835");
  EXPECT_TRUE(runExport(remits.request).written);
  EXPECT_TRUE(runExport(remits.request).written);  // keys go on from RECID000002
  for (const auto& a : claims.ui.promptsOf("alert")) ADD_FAILURE() << a.text;
  for (const auto& a : remits.ui.promptsOf("alert")) ADD_FAILURE() << a.text;

  auto area = connection->openQuery("SELECT \"SQLRECID\", \"CLAIMID\" FROM \"qvexp837\" ORDER BY 1", {}, "t");
  ASSERT_TRUE(area) << connection->lastError().text;
  area->goTop();
  EXPECT_EQ(trimBlanks(area->get(1)), "RECID000001");
  EXPECT_EQ(trimBlanks(area->get(2)), "PCN'0001ABCDEFGHIJK");
  // The remittance key takes the catalogue's width.
  area = connection->openQuery("SELECT character_maximum_length FROM information_schema.columns WHERE "
                               "table_name = 'qvexp835' AND column_name = 'CLAIMPATCTL'", {}, "t");
  ASSERT_TRUE(area) << connection->lastError().text;
  area->goTop();
  EXPECT_EQ(trimBlanks(area->get(1)), "20");
  area = connection->openQuery("SELECT MAX(\"SQLRECID\"), COUNT(*) FROM \"qvexp835\"", {}, "t");
  ASSERT_TRUE(area) << connection->lastError().text;
  area->goTop();
  EXPECT_EQ(trimBlanks(area->get(1)), "RECID000004");
  EXPECT_EQ(trimBlanks(area->get(2)), "4");
}

// A table the server holds in another case than the user typed is found
// and written as held, columns too: one made by hand (PostgreSQL folds its
// unquoted names to lower case) asked in upper case, and one this export
// made in upper case asked in lower case. No second table appears.
TEST_F(ExportOdbcPostgres, TableHeldInAnotherCaseIsWrittenAsHeld) {
  connection->execute("DROP TABLE IF EXISTS qvexplower");
  connection->execute("DROP TABLE IF EXISTS \"QVEXPLOWER\"");
  connection->execute("DROP TABLE IF EXISTS \"QVEXPUPPER\"");
  connection->execute("DROP TABLE IF EXISTS qvexpupper");
  ASSERT_TRUE(connection->execute(
      "CREATE TABLE qvexplower (sqlrecid char(16) NOT NULL PRIMARY KEY, claimid char(20), claimamt char(16))"));
  ASSERT_TRUE(connection->execute("INSERT INTO qvexplower VALUES ('RECID000003', 'OLD', '1')"));

  TableRun run("837", fixtureText("837p_two_claims.x12"), ExportFormat::Odbc, {"CLAIMID", "CLAIMAMT"},
               "qvpg:QVEXPLOWER");
  EXPECT_TRUE(runExport(run.request).written);
  run.request.request.destination = "qvpg:QVEXPUPPER";
  EXPECT_TRUE(runExport(run.request).written);
  run.request.request.destination = "qvpg:qvexpupper";
  EXPECT_TRUE(runExport(run.request).written);
  for (const auto& a : run.ui.promptsOf("alert")) ADD_FAILURE() << a.title << ": " << a.text;

  EXPECT_EQ(first("SELECT COUNT(*), MAX(sqlrecid), MIN(claimid) FROM qvexplower"), "3|RECID000005|OLD");
  EXPECT_EQ(first("SELECT claimid, claimamt FROM qvexplower WHERE sqlrecid = 'RECID000004'"), "PCN0001|150.00");
  EXPECT_EQ(first("SELECT COUNT(*), MAX(\"SQLRECID\") FROM \"QVEXPUPPER\""), "4|RECID000004");
  EXPECT_EQ(first("SELECT COUNT(*) FROM information_schema.tables WHERE table_name IN ('QVEXPLOWER', 'qvexpupper')"),
            "0");
}

}  // namespace
}  // namespace qv::exporting

namespace qv::exporting {
namespace {

// An interactive ODBC export asks the data source and table (here through
// the Ui, as off the desktop); a batch request with a table list is refused.
TEST_F(ExportOdbcTest, InteractiveDestinationAndTableListRefused) {
  std::vector<std::string> sources;
  for (const SqlDataSource& s : sqlDataSources()) sources.push_back(s.name);
  const auto at = std::find(sources.begin(), sources.end(), "qvexport");
  ASSERT_NE(at, sources.end());
  TableRun run("835", fixtureText("835_two_claims.x12"), ExportFormat::Odbc, {"CLAIMPATCTL"}, "");
  run.request.functionCode = ViewerOutputMode::Interactive;
  run.ui.answerChoice(static_cast<int>(at - sources.begin()));
  run.ui.answerText("PICKED.T");
  EXPECT_TRUE(runExport(run.request).written);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM PICKEDT"), (std::vector<std::vector<std::string>>{{"2"}}));
  EXPECT_TRUE(run.ui.promptsOf("save").empty());  // no file dialog
  EXPECT_TRUE(run.ui.promptsOf("yesno").empty());  // a new table asks nothing

  // The table exists now: the run asks before writing to it; No writes
  // nothing, Yes replaces its rows (keys from 1 again), so no claim is
  // there twice.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    run.ui.answerChoice(static_cast<int>(at - sources.begin()));
    run.ui.answerText("picked.t");
    yes ? run.ui.answerYes() : run.ui.answerNo();
    EXPECT_EQ(runExport(run.request).written, yes);
    ASSERT_EQ(run.ui.promptsOf("yesno").size(), yes ? 2u : 1u);
    EXPECT_EQ(run.ui.promptsOf("yesno").back().title, "Overwite File?");
    EXPECT_EQ(run.ui.promptsOf("yesno").back().text, "qvexport:picked.t already exists. Overwrite it?");
  }
  EXPECT_EQ(rows("SELECT MAX(SQLRECID), COUNT(*) FROM PICKEDT"),
            (std::vector<std::vector<std::string>>{{"RECID000002", "2"}}));

  run.request.functionCode = ViewerOutputMode::Export;
  run.request.request.destination = "qvexport:listed";
  run.request.request.slot6 = "tables";
  EXPECT_FALSE(runExport(run.request).written);
  ASSERT_EQ(run.ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(run.ui.promptsOf("alert")[0].text, kTableListRefused);
}

}  // namespace
}  // namespace qv::exporting
