// What the outputs hold, value by value, against a reading of the X12 made
// here by splitting its segments: the claims of every interchange in every
// format, values that need CSV quotes, names that cannot head a column,
// values cut to a column, replacing an ODBC table, and runs that write
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "base/state.h"
#include "export/export_engine.h"
#include "export/writers/odbc_destination.h"
#include "export/writers/value_text.h"
#include "listings/listing_fixture.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"
#include "x12/table_cuts.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;
using Rows = std::vector<std::vector<std::string>>;

std::string trimmed(std::string_view s) { return std::string(trimBlanks(s)); }

std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(by, at)) != std::string::npos; at = next + by.size())
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

// The X12 read by hand: per interchange, the elements of each segment with
// the id asked (its elements from 1 on).
std::vector<Rows> segmentsByInterchange(const std::string& x12, const std::string& id) {
  std::vector<Rows> interchanges;
  for (std::string segment : split(x12, "~")) {
    segment.erase(0, segment.find_first_not_of(" \r\n"));
    std::vector<std::string> elements = split(segment, "*");
    if (elements[0] == "ISA") interchanges.emplace_back();
    if (elements[0] == id && !interchanges.empty())
      interchanges.back().push_back(std::vector<std::string>(elements.begin() + 1, elements.end()));
  }
  return interchanges;
}

// Two columns of each claim: (CLP01, CLP03) of an 835, (CLM01, CLM02) of
// an 837, in file order, for interchange n (0: all).
Rows expectedClaims(const std::string& x12, const std::string& id, std::size_t n) {
  Rows out;
  const std::size_t amount = id == "CLP" ? 2 : 1;
  const std::vector<Rows> all = segmentsByInterchange(x12, id);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (n == 0 || n == i + 1)
      for (const auto& e : all[i]) out.push_back({e[0], e[amount]});
  return out;
}

// The outputs read back, a list of values a record.
Rows csvRows(const std::string& text) {
  Rows out;
  for (const std::string& line : split(text, "\r\n"))
    if (!line.empty()) out.push_back(split(line, ","));
  return out;
}
Rows xmlRows(const std::string& text, const std::vector<std::string>& names) {
  Rows out;
  for (const std::string& claim : split(text, "<CLAIM>")) {
    auto value = [&](const std::string& name) {
      const std::size_t open = claim.find("<" + name + ">");
      const std::size_t close = claim.find("</" + name + ">");
      if (open == std::string::npos || close == std::string::npos) return std::string("?");
      std::string v = claim.substr(open + name.size() + 2, close - open - name.size() - 2);
      while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
      return v;
    };
    if (claim.find("</CLAIM>") == std::string::npos) continue;
    out.emplace_back();
    for (const std::string& name : names) out.back().push_back(value(name));
  }
  return out;
}
Rows dbfRows(const std::filesystem::path& file, int columns = 2) {
  Rows out;
  DbfStatus status;
  auto t = DbfTable::openReadOnly(file, status);
  EXPECT_TRUE(t) << file << ": " << status.message;
  if (!t) return out;
  for (int64_t r = 1; r <= t->recordCount(); ++r) {
    t->goTo(r);
    out.emplace_back();
    for (int c = 1; c <= columns; ++c) out.back().push_back(trimmed(t->get(c)));
  }
  return out;
}

// A SQLite data source for the driver manager of this process.
struct SqliteSource {
  explicit SqliteSource(const std::filesystem::path& folder) {
    qvtest::writeFile(folder / "odbc.ini",
                      "[qvout]\nDriver=SQLite3\nDatabase=" + (folder / "out.db").string() + "\n");
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    SqlError error;
    connection = SqlConnection::open("DSN=qvout", error);
  }
  ~SqliteSource() { unsetenv("ODBCINI"); }
  Rows rows(const std::string& sql) {
    Rows out;
    auto area = connection->openQuery(sql, {}, "t");
    EXPECT_TRUE(area) << connection->lastError().text;
    if (!area) return out;
    for (area->goTop(); !area->eof(); area->skip()) {
      std::vector<std::string> row;
      for (int c = 1; c <= area->fieldCount(); ++c) row.push_back(trimmed(area->get(c)));
      out.push_back(row);
    }
    return out;
  }
  std::unique_ptr<SqlConnection> connection;
};

// A batch run of one table to "<folder>/<destination>".
ExportRequest batchRequest(const std::filesystem::path& folder, std::shared_ptr<const SegmentTable> table,
                           const std::string& setType, ExportFormat format, ExportMap fields,
                           const std::string& destination) {
  ExportRequest request;
  request.format = format;
  request.x12File = "in.x12";
  request.table = std::move(table);
  request.functionCode = ViewerOutputMode::Export;
  request.setType = setType;
  request.fields = std::move(fields);
  request.folder = folder;
  request.request.slot3 = folder.string();
  request.request.destination = destination;
  return request;
}

// A batch run of the table to out.csv and out.xml: both hold the rows
// expected (the values of the fields, a list a record).
void expectCsvAndXml(const std::filesystem::path& folder, const std::shared_ptr<const SegmentTable>& table,
                     const std::string& setType, const ExportMap& fields, const Rows& expected) {
  ASSERT_TRUE(runExport(batchRequest(folder, table, setType, ExportFormat::Csv, fields, "out")).written);
  EXPECT_EQ(csvRows(qvtest::readFile(folder / "out.csv")), expected);
  ASSERT_TRUE(runExport(batchRequest(folder, table, setType, ExportFormat::Xml, fields, "out")).written);
  EXPECT_EQ(xmlRows(qvtest::readFile(folder / "out.xml"), fields), expected);
}

// Two interchanges of 837s: the fixture's two claims, then two more with
// their own ids.
std::string twoInterchanges837() {
  const std::string one = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  std::string two = one;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"CLM*PCN0001*150", "CLM*SECOND01*33"},
                                 {"CLM*PCN0002*80", "CLM*SECOND02*44"}}) {
    const std::size_t at = two.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) two.replace(at, from.size(), to);
  }
  return one + two;
}

// Every claim of every interchange reaches every format, whether the
// export is handed the whole file or one interchange cut from it (as the
// interchange selector's "Select Batch" and the batch run's parts are).
TEST(ExportOutputs, EveryInterchangeInEveryFormat) {
  struct Set {
    const char* type;
    std::string x12;
    const char* id;
    ExportMap fields;
  } sets[] = {
      {"835", qvtest::readFile(qvtest::fixture("x12/two_interchanges.x12")), "CLP",
       {"CLAIMPATCTL", "CLAIMTOTALCHARGE"}},
      {"837", twoInterchanges837(), "CLM", {"CLAIMID", "CLAIMAMT"}},
  };
  for (const Set& set : sets) {
    const auto file = std::make_shared<const SegmentTable>(qvtest::loadX12Text(set.x12));
    for (std::size_t part = 0; part <= 2; ++part) {
      SCOPED_TRACE(std::string(set.type) + " interchange " + std::to_string(part));
      TempDir dir;
      ScriptedUi ui;
      UiScope scope(ui);
      const auto table = part == 0 ? file : std::make_shared<const SegmentTable>(interchangeTable(*file, part));
      const Rows expected = expectedClaims(set.x12, set.id, part);
      ASSERT_FALSE(expected.empty());
      ExportRequest csv = batchRequest(dir.path(), table, set.type, ExportFormat::Csv, set.fields, "out");
      ASSERT_TRUE(runExport(csv).written);
      EXPECT_EQ(csvRows(qvtest::readFile(dir / "out.csv")), expected);
      ExportRequest xml = batchRequest(dir.path(), table, set.type, ExportFormat::Xml, set.fields, "out");
      ASSERT_TRUE(runExport(xml).written);
      EXPECT_EQ(xmlRows(qvtest::readFile(dir / "out.xml"), set.fields), expected);
      ExportRequest dbf = batchRequest(dir.path(), table, set.type, ExportFormat::Dbf, set.fields, "out");
      ASSERT_TRUE(runExport(dbf).written);
      EXPECT_EQ(dbfRows(dir / "out.dbf"), expected);
      SqliteSource sqlite(dir.path());
      if (sqlite.connection) {
        ExportRequest odbc = batchRequest(dir.path(), table, set.type, ExportFormat::Odbc, set.fields, "qvout:claims");
        ASSERT_TRUE(runExport(odbc).written);
        EXPECT_EQ(sqlite.rows("SELECT " + set.fields[0] + ", " + set.fields[1] + " FROM claims ORDER BY SQLRECID"),
                  expected);
      }
      for (const auto& a : ui.promptsOf("alert")) ADD_FAILURE() << a.text;
    }
  }
}

// The interactive export of an interchange the selector cut: the CSV
// holds its claims, not lines of commas.
TEST(ExportOutputs, InteractiveExportOfTheSecondInterchange) {
  const std::string x12 = qvtest::readFile(qvtest::fixture("x12/two_interchanges.x12"));
  const SegmentTable file = qvtest::loadX12Text(x12);
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  ExportRequest request = batchRequest(dir.path(), std::make_shared<const SegmentTable>(interchangeTable(file, 2)),
                                       "835", ExportFormat::Csv, {"CLAIMPATCTL", "CLAIMTOTALCHARGE"}, "");
  request.functionCode = ViewerOutputMode::Interactive;
  request.numbering = ClaimNumbering::Set;
  ui.answerText((dir / "picked.csv").string());
  ASSERT_TRUE(runExport(request).written);
  EXPECT_EQ(csvRows(qvtest::readFile(dir / "picked.csv")), (Rows{{"B1", "10.00"}, {"B2", "20.00"}}));
}

// A file of three payments whose sets the hub merged: the merged table
// keeps the first set's header only, so the second and third sets are read
// again from the file. Each claim still carries its own payer, check and
// payment amount in every format.
TEST(ExportOutputs, MergedSetsKeepEachPaymentsOwnHeader) {
  std::string x12 = qvtest::readFile(qvtest::fixture("remits/two_payments.835"));
  const std::string third =
      "ST*835*0003*005010X221A1~\nBPR*I*42.00*C*CHK************20240303~\nTRN*1*TRACE3*1999999993~\n"
      "N1*PR*PAYER THREE~\nN1*PE*CLINIC C*XX*4444444444~\nLX*1~\nCLP*C1*1*50.00*42.00*8.00*12*PAY4~\n"
      "NM1*QC*1*DELTA*DAN~\nCAS*PR*1*8.00~\nSE*10*0003~\n";
  const std::size_t ge = x12.find("GE*2*301~");
  ASSERT_NE(ge, std::string::npos);
  x12.replace(ge, 9, third + "GE*3*301~");
  const auto merged = std::make_shared<const SegmentTable>(mergeSets(qvtest::loadX12Text(x12), 3));
  const ExportMap fields = {"CLAIMPATCTL", "PAYERNAME", "TRACEREFID", "TRANSTOTALPAYAMT"};
  const Rows expected = {{"A1", "PAYER ONE", "TRACE1", "155.00"},
                         {"A2", "PAYER ONE", "TRACE1", "155.00"},
                         {"B1", "PAYER TWO", "TRACE2", "777.00"},
                         {"C1", "PAYER THREE", "TRACE3", "42.00"}};
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  expectCsvAndXml(dir.path(), merged, "835", fields, expected);
  ASSERT_TRUE(runExport(batchRequest(dir.path(), merged, "835", ExportFormat::Dbf, fields, "out")).written);
  EXPECT_EQ(dbfRows(dir / "out.dbf", 4), expected);
  SqliteSource sqlite(dir.path());
  if (sqlite.connection) {
    ASSERT_TRUE(
        runExport(batchRequest(dir.path(), merged, "835", ExportFormat::Odbc, fields, "qvout:claims")).written);
    EXPECT_EQ(sqlite.rows("SELECT CLAIMPATCTL, PAYERNAME, TRACEREFID, TRANSTOTALPAYAMT FROM claims ORDER BY SQLRECID"),
              expected);
  }
  for (const auto& a : ui.promptsOf("alert")) ADD_FAILURE() << a.text;
}

// RFC 4180 quotes only where a reader needs them: a value holding a
// double quote (or the separator of separate.dat) is quoted with its
// quotes doubled; every other value is written as before, commas as blanks.
TEST(ExportOutputs, CsvQuotesOnlyWhereNeeded) {
  struct Case {
    const char* type;
    const char* x12;  // segments after ISA and GS
    ExportMap fields;
    const char* separatorFile;  // "" none
    const char* expected;
  } cases[] = {
      {"835",
       "ST*835*1~BPR*I*1*C~CLP*\"Q1*1*5.00*5.00~NM1*QC*1*O\"NEIL*ANN~CLP*A,B*1*6.00*6.00~NM1*QC*1*PLAIN*BOB~SE*6*1~",
       {"CLAIMPATCTL", "PATLNAME", "CLAIMTOTALCHARGE"}, "",
       "\"\"\"Q1\",\"O\"\"NEIL\",5.00\r\nA B,PLAIN,6.00\r\n"},
      {"835", "ST*835*1~BPR*I*1*C~CLP*T\tAB*1*5.00*5.00~SE*3*1~", {"CLAIMPATCTL", "CLAIMTOTALCHARGE"}, "\t",
       "\"T\tAB\"\t5.00\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x12);
    TempDir dir;
    ScriptedUi ui;
    UiScope scope(ui);
    if (*c.separatorFile) qvtest::writeFile(dir / "separate.dat", c.separatorFile);
    const std::string x12 = qvtest::kTestIsa + "GS*HP*S*R*20240101*1200*1*X*005010X221A1~" + c.x12 + "GE*1*1~IEA*1*1~";
    ExportRequest request = batchRequest(dir.path(), std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12)),
                                         c.type, ExportFormat::Csv, c.fields, "out");
    ASSERT_TRUE(runExport(request).written);
    EXPECT_EQ(qvtest::readFile(dir / "out.csv"), c.expected);
  }
}

// The quote test on its own, over separators of one byte, of several and
// none: a value is quoted for a quote, a line break or the whole
// separator, never for a part of a longer separator.
TEST(ExportOutputs, CsvQuotesBySeparator) {
  struct Case {
    const char* value;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"PLAIN", ",", "PLAIN"},
      {"", ",", ""},
      {"A,B", ",", "\"A,B\""},
      {"O\"NEIL", ",", "\"O\"\"NEIL\""},
      {"LINE\rEND", ",", "\"LINE\rEND\""},
      {"LINE\nEND", ",", "\"LINE\nEND\""},
      {"A\tB", "\t", "\"A\tB\""},
      {"A,B", "\t", "A,B"},
      {"A|B", "||", "A|B"},
      {"A||B", "||", "\"A||B\""},
      {"A\"B", "||", "\"A\"\"B\""},
      {"A,B", "", "A,B"},
      {"\"", "", "\"\"\"\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(csvQuoted(c.value, c.separator), c.expected) << c.value << " / " << c.separator;
}

// A map whose names cannot head a column is refused before anything is
// asked or written, naming the field; a batch run fails.
TEST(ExportOutputs, FieldNamesThatCannotHeadAColumnAreRefused) {
  const char* refused[] = {"CLAIM ID", "CLAIMID,X", "1CLAIM", "CLAIM<ID>", "CLAIM\"ID"};
  for (const char* name : refused) {
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xml}) {
      TempDir dir;
      ScriptedUi ui;
      UiScope scope(ui);
      state().exitStatus = 0;
      ExportRequest request =
          batchRequest(dir.path(), std::make_shared<const SegmentTable>(qvtest::loadX12Text(qvtest::readFile(
                                       qvtest::fixture("x12/835_two_claims.x12")))),
                       "835", format, {"CLAIMPATCTL", name}, "out");
      EXPECT_FALSE(runExport(request).written) << name;
      EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
      EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
      ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
      EXPECT_NE(ui.promptsOf("alert")[0].text.find(std::string("\"") + name + "\""), std::string::npos);
      EXPECT_NE(state().exitStatus, 0);
    }
  }
  state().exitStatus = 0;
  // Names of the generator's numbered forms pass.
  EXPECT_EQ(unusableFieldName({"PROCADJCODE3.2.1", "", "CLAIM_ID", "X-1"}), "");
}

// An interactive export whose values do not fit their columns says at its
// end how many were cut and where; the run text keeps the count.
TEST(ExportOutputs, CutValuesAreCountedAndSaid) {
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  std::string x12 = qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12"));
  const std::string longId = "PCN0077ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 33 characters, the column holds 20
  x12.replace(x12.find("CLP*PCN0077"), 11, "CLP*" + longId);
  ExportRequest request = batchRequest(dir.path(), std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12)),
                                       "835", ExportFormat::Dbf, {"CLAIMPATCTL", "CLAIMTOTALCHARGE"}, "");
  request.functionCode = ViewerOutputMode::Interactive;
  ui.answerText((dir / "cut.dbf").string());
  ASSERT_TRUE(runExport(request).written);
  EXPECT_EQ(dbfRows(dir / "cut.dbf")[0][0], longId.substr(0, 20));
  const auto alerts = ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].text, "1 value was longer than its column and cut to fit in " + (dir / "cut.dbf").string() +
                                ": CLAIMPATCTL in record 1.");
  EXPECT_NE(qvtest::readFile(dir / "temp.log").find(" Values Cut To Their Column = 1\r\n"), std::string::npos);
}

// "Overwrite it?" on an ODBC table: Yes replaces its rows (keys from 1
// again), No leaves it as it was.
TEST(ExportOutputs, OverwritingAnOdbcTableReplacesItsRows) {
  TempDir dir;
  SqliteSource sqlite(dir.path());
  if (!sqlite.connection) GTEST_SKIP() << "SQLite ODBC driver not available";
  ASSERT_TRUE(sqlite.connection->execute(
      "CREATE TABLE remits (SQLRECID char(16) NOT NULL PRIMARY KEY, CLAIMPATCTL char(20))"));
  ASSERT_TRUE(sqlite.connection->execute("INSERT INTO remits VALUES ('RECID000001', 'OLD1'), ('RECID000002', 'OLD2')"));
  const auto table = std::make_shared<const SegmentTable>(
      qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12"))));
  ExportRequest request = batchRequest(dir.path(), table, "835", ExportFormat::Odbc, {"CLAIMPATCTL"}, "");
  request.functionCode = ViewerOutputMode::Interactive;
  registerOdbcDestinationDialog([] { return std::string("qvout:remits"); });
  for (const bool yes : {false, true}) {
    ScriptedUi ui;
    UiScope scope(ui);
    if (yes) ui.answerYes();
    else ui.answerNo();
    EXPECT_EQ(runExport(request).written, yes);
    ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
    EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Overwite File?");
    const Rows expected = yes ? Rows{{"RECID000001", "PCN0077"}, {"RECID000002", "PCN0078"}}
                              : Rows{{"RECID000001", "OLD1"}, {"RECID000002", "OLD2"}};
    EXPECT_EQ(sqlite.rows("SELECT SQLRECID, CLAIMPATCTL FROM remits ORDER BY SQLRECID"), expected);
  }
  registerOdbcDestinationDialog({});
}

// Names are resolved whole: the subscriber's "ID Code" is the member id
// (NM109), not its qualifier; SUBSTATUS is the status (DMG04), not the
// state that SUBST begins it with.
TEST(ExportOutputs, SubscriberNamesResolveExactly) {
  std::string x12 = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  const std::string dmg = "DMG*D8*19800101*M~";
  ASSERT_NE(x12.find(dmg), std::string::npos);
  x12.replace(x12.find(dmg), dmg.size(), "N3*1 ELM ST~N4*TOWN*OH*43004~DMG*D8*19800101*M*S~");
  // Read by hand: the member ids (NM109) of the NM1*IL rows; the first subscriber's
  // N4 (its second, after the billing provider's) and DMG; the second
  // subscriber has neither.
  std::vector<std::string> memberIds;
  const std::vector<Rows> names = segmentsByInterchange(x12, "NM1");
  for (const auto& e : names[0])
    if (e[0] == "IL") memberIds.push_back(e.size() > 8 ? e[8] : "");  // NM109
  const std::string state = segmentsByInterchange(x12, "N4")[0][1][1];
  const std::string status = segmentsByInterchange(x12, "DMG")[0][0][3];
  // The second subscriber's NM1 puts MI and its id one element early: it
  // has no NM109.
  ASSERT_EQ(memberIds, (std::vector<std::string>{"MEM123456", ""}));
  ASSERT_EQ(state + status, "OHS");
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  ExportRequest request =
      batchRequest(dir.path(), std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12)), "837",
                   ExportFormat::Csv, {"SUBIDCODE", "SUBST", "SUBSTATUS", "SUBMSTATUS", "BILLINGPROVIDERIDCODE"}, "out");
  ASSERT_TRUE(runExport(request).written);
  const Rows got = csvRows(qvtest::readFile(dir / "out.csv"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::vector<std::string>{memberIds[0], state, status, status, "XX"}));
  EXPECT_EQ(got[1], (std::vector<std::string>{memberIds[1], "", "", "", "XX"}));
}

// A value too long for its column: the record (from 1) that holds it in
// the first column, and the field it belongs to.
struct LongValue {
  std::string value;
  std::size_t record;
  std::string field;
};

// The rows read back match the X12 but for the cut value, which keeps its
// start; the alert names its record.
void expectOneCut(Rows got, const Rows& expected, const LongValue& long_, const ScriptedUi& ui) {
  ASSERT_EQ(got.size(), expected.size());
  const std::string cut = got[long_.record - 1][0];
  EXPECT_TRUE(cut.size() >= 10 && cut.size() < long_.value.size() && long_.value.starts_with(cut)) << cut;
  got[long_.record - 1][0] = long_.value;
  EXPECT_EQ(got, expected);
  const auto alerts = ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(alerts[0].text.starts_with("1 value was longer than its column and cut to fit in ")) << alerts[0].text;
  EXPECT_TRUE(alerts[0].text.ends_with(": " + long_.field + " in record " + std::to_string(long_.record) + "."))
      << alerts[0].text;
}

// A file of some thousands of claims is read in blocks on several threads:
// every format still holds every claim once, in file order, and a value
// cut to its column is counted at its own record, far past the first
// block.
TEST(ExportOutputs, ManyClaimsKeepFileOrderAndTheirCutsInEveryFormat) {
  const std::string fixture = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  std::string x12 = fixture.substr(0, fixture.find("HL*2*1*22*0~"));
  const std::string longId = "LONGCLAIMID0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::size_t longRecord = 0, records = 0;
  for (int k = 1; k <= 2600; ++k) {
    x12 += "HL*" + std::to_string(k + 1) + "*1*22*0~SBR*P*18*GRP******CI~NM1*IL*1*DOE*JOHN****MI*M" +
           std::to_string(k) + "~NM1*PR*2*PLAN*****PI*PAYER01~";
    // Every seventh subscriber has a second claim: one unit, two records.
    for (int c = 0; c <= (k % 7 == 0 ? 1 : 0); ++c) {
      ++records;
      std::string id = "C" + std::to_string(k) + "-" + std::to_string(c);
      if (k == 2000) {
        id = longId;
        longRecord = records;
      }
      x12 += "CLM*" + id + "*" + std::to_string(k) + "." + std::to_string(c) + "0***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99213*" +
             std::to_string(k) + ".00*UN*1***1~";
    }
  }
  x12 += "SE*1*0001~GE*1*101~IEA*1*000000101~";
  const Rows expected = expectedClaims(x12, "CLM", 0);
  ASSERT_EQ(expected.size(), records);
  const auto table = std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12));
  const ExportMap fields{"CLAIMID", "CLAIMAMT"};
  auto expectCut = [&](Rows got, const ScriptedUi& ui) {
    expectOneCut(std::move(got), expected, {longId, longRecord, "CLAIMID"}, ui);
  };
  TempDir dir;
  {
    ScriptedUi ui;
    UiScope scope(ui);
    expectCsvAndXml(dir.path(), table, "837", fields, expected);
  }
  {
    ScriptedUi ui;
    UiScope scope(ui);
    ExportRequest dbf = batchRequest(dir.path(), table, "837", ExportFormat::Dbf, fields, "");
    dbf.functionCode = ViewerOutputMode::Interactive;
    ui.answerText((dir / "cut.dbf").string());
    ASSERT_TRUE(runExport(dbf).written);
    expectCut(dbfRows(dir / "cut.dbf"), ui);
  }
  SqliteSource sqlite(dir.path());
  if (!sqlite.connection) GTEST_SKIP() << "SQLite ODBC driver not available";
  ScriptedUi ui;
  UiScope scope(ui);
  ExportRequest odbc = batchRequest(dir.path(), table, "837", ExportFormat::Odbc, fields, "");
  odbc.functionCode = ViewerOutputMode::Interactive;
  registerOdbcDestinationDialog([] { return std::string("qvout:claims"); });
  const bool written = runExport(odbc).written;
  registerOdbcDestinationDialog({});
  ASSERT_TRUE(written);
  const Rows got = sqlite.rows("SELECT CLAIMID, CLAIMAMT FROM claims ORDER BY SQLRECID");
  expectCut(got, ui);
}

// An 835 of thousands of claims in three payments is rendered in blocks on
// several threads (the CSV after its trace has stopped collecting): every
// format holds every claim once, in file order, with its own payment's
// payer, whether the sets stand apart or were merged; a value cut to its
// column is counted at its own record.
TEST(ExportOutputs, ManyRemittancesKeepFileOrderTheirSetsAndCutsInEveryFormat) {
  const std::string longId = "LONGPATIENTCONTROL0123456789ABCDEFGHIJ";
  const std::size_t longRecord = 8123;
  std::string x12 = qvtest::kTestIsa + "GS*HP*S*R*20240101*1200*1*X*005010X221A1~";
  std::size_t claim = 0;
  for (int set = 1; set <= 3; ++set) {
    const std::string n = std::to_string(set);
    x12 += "ST*835*000" + n + "*005010X221A1~BPR*I*" + n + "00.00*C*CHK************2024010" + n + "~TRN*1*TRACE" + n +
           "*199999999" + n + "~N1*PR*PAYER " + n + "~N1*PE*CLINIC*XX*1111111111~LX*1~";
    for (int k = 1; k <= 3000; ++k) {
      const std::string id = ++claim == longRecord ? longId : "P" + n + "-" + std::to_string(k);
      x12 += "CLP*" + id + "*1*" + std::to_string(k) + ".00*" + std::to_string(k) + ".00**12*ICN" +
             std::to_string(claim) + "~NM1*QC*1*DOE*JANE~SVC*HC:99213*" + std::to_string(k) + ".00*" +
             std::to_string(k) + ".00**1~";
    }
    x12 += "SE*9*000" + n + "~";
  }
  x12 += "GE*3*1~IEA*1*000000001~";
  // Read by hand: CLP01 and CLP03 of each claim, and the N1*PR name of the
  // set it stands in.
  Rows expected;
  std::string payer;
  for (std::string segment : split(x12, "~")) {
    const std::vector<std::string> e = split(segment, "*");
    if (e[0] == "N1" && e[1] == "PR") payer = e[2];
    if (e[0] == "CLP") expected.push_back({e[1], e[3], payer});
  }
  ASSERT_EQ(expected.size(), 9000u);
  const ExportMap fields{"CLAIMPATCTL", "CLAIMTOTALCHARGE", "PAYERNAME"};
  const auto file = std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12));
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged sets" : "sets apart");
    const auto table = merged ? std::make_shared<const SegmentTable>(mergeSets(*file, 3)) : file;
    TempDir dir;
    {
      ScriptedUi ui;
      UiScope scope(ui);
      expectCsvAndXml(dir.path(), table, "835", fields, expected);
    }
    const LongValue cut{longId, longRecord, "CLAIMPATCTL"};
    {
      ScriptedUi ui;
      UiScope scope(ui);
      ExportRequest dbf = batchRequest(dir.path(), table, "835", ExportFormat::Dbf, fields, "");
      dbf.functionCode = ViewerOutputMode::Interactive;
      ui.answerText((dir / "cut.dbf").string());
      ASSERT_TRUE(runExport(dbf).written);
      expectOneCut(dbfRows(dir / "cut.dbf", 3), expected, cut, ui);
    }
    SqliteSource sqlite(dir.path());
    if (!sqlite.connection) continue;
    ScriptedUi ui;
    UiScope scope(ui);
    ExportRequest odbc = batchRequest(dir.path(), table, "835", ExportFormat::Odbc, fields, "");
    odbc.functionCode = ViewerOutputMode::Interactive;
    registerOdbcDestinationDialog([] { return std::string("qvout:remits"); });
    const bool written = runExport(odbc).written;
    registerOdbcDestinationDialog({});
    ASSERT_TRUE(written);
    expectOneCut(sqlite.rows("SELECT CLAIMPATCTL, CLAIMTOTALCHARGE, PAYERNAME FROM remits ORDER BY SQLRECID"), expected,
                 cut, ui);
  }
}

// A claim's numbered service-line fields hold its own lines' values and
// stay blank past its last line, whatever its neighbours hold; a field no
// getter knows holds the run value in CSV and XML (none in DBF). Enough
// claims of 0 to 3 lines that the CSV's trace stops collecting.
TEST(ExportOutputs, RemittanceServiceLineFieldsFollowEachClaimsOwnLines) {
  std::string x12 = qvtest::kTestIsa + "GS*HP*S*R*20240101*1200*1*X*005010X221A1~ST*835*0001*005010X221A1~" +
                    "BPR*I*100.00*C*CHK************20240101~TRN*1*TRACE1*1999999991~N1*PR*PAYER~LX*1~";
  for (int k = 1; k <= 6000; ++k) {
    const std::string n = std::to_string(k);
    x12 += "CLP*C" + n + "*1*50.00*40.00**12*ICN" + n + "~NM1*QC*1*DOE*JANE~";
    for (int line = 1; line <= k % 4; ++line)
      x12 += "SVC*HC:9921" + std::to_string(line) + "*" + n + "." + std::to_string(line) + "0*" +
             std::to_string(line) + ".00**1~";
  }
  x12 += "SE*9*0001~GE*1*1~IEA*1*000000001~";
  // Read by hand: CLP01, SVC02 of the claim's first and second lines, SVC03
  // of its third, each blank when the claim has no such line.
  Rows expected;
  for (std::string segment : split(x12, "~")) {
    const std::vector<std::string> e = split(segment, "*");
    if (e[0] == "CLP") expected.push_back({e[1], "", "", "835", ""});
    if (e[0] != "SVC") continue;
    Rows::value_type& claim = expected.back();
    const std::size_t line = claim[2].empty() ? (claim[1].empty() ? 1 : 2) : 3;
    if (line < 3) claim[line] = e[2];
    else claim[4] = e[3];
  }
  const ExportMap fields{"CLAIMPATCTL", "PROCBILLEDAMT1", "PROCBILLEDAMT2", "X12TYPE", "PROCPAYAMT3"};
  const auto table = std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12));
  TempDir dir;
  ScriptedUi ui;
  UiScope scope(ui);
  expectCsvAndXml(dir.path(), table, "835", fields, expected);
  ASSERT_TRUE(runExport(batchRequest(dir.path(), table, "835", ExportFormat::Dbf, fields, "out")).written);
  for (auto& claim : expected) claim[3].clear();
  EXPECT_EQ(dbfRows(dir / "out.dbf", 5), expected);
}

// An 837 value in XML: markup, commas and control characters become
// blanks; with XML=DROPEMPTYFIELDS a value of nothing else is left out.
TEST(ExportOutputs, ClaimXmlValuesAreCleanedAndBlankOnesDropped) {
  std::string x12 = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  x12.replace(x12.find("CLM*PCN0001"), 11, "CLM*A&B<C>\"D,E\tF");
  x12.replace(x12.find("CLM*PCN0002"), 11, "CLM*&<>");
  const auto table = std::make_shared<const SegmentTable>(qvtest::loadX12Text(x12));
  const std::string head = "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n";
  struct Case {
    const char* settings;
    std::string expected;
  } cases[] = {
      {"", head + "<CLAIM>\r\n<CLAIMID>A B C  D E F</CLAIMID>\r\n</CLAIM>\r\n"
                  "<CLAIM>\r\n<CLAIMID>   </CLAIMID>\r\n</CLAIM>\r\n</EXPORTDATA>"},
      {"xml=dropemptyfields\r\n", head + "<CLAIM>\r\n<CLAIMID>A B C  D E F</CLAIMID>\r\n</CLAIM>\r\n"
                                         "<CLAIM>\r\n</CLAIM>\r\n</EXPORTDATA>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDir dir;
    ScriptedUi ui;
    UiScope scope(ui);
    qvtest::writeFile(dir / "v7.ini", c.settings);
    ASSERT_TRUE(runExport(batchRequest(dir.path(), table, "837", ExportFormat::Xml, {"CLAIMID"}, "out")).written);
    EXPECT_EQ(qvtest::readFile(dir / "out.xml"), c.expected);
  }
}

}  // namespace
}  // namespace qv::exporting
