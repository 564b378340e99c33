// A batch export of an 837 read in pieces (each claim a piece of its own, or
// a few claims a piece) writes in every format what the file loaded whole
// writes: one CSV header, one XML envelope, the DBF records of every piece
// in one table, the SQL keys running on across pieces and runs, and one
// claim count in the run text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/export_engine.h"
#include "export/registries_scope.h"
#include "listings/listing_fixture.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"
#include "viewer/viewer_hub.h"
#include "x12/claim_pieces.h"
#include "x12/delimiters.h"
#include "x12/remit_pieces.h"

namespace qv {
namespace {

struct Outputs {
  std::string csv, xml, dbf, sql, runText, csvTrace;
  std::size_t alerts = 0;
  bool operator==(const Outputs&) const = default;
};

// Outputs read in pieces match the whole file's, each named where it
// differs (the texts are too long to print), and raise no alert.
void expectSameOutputs(const Outputs& pieces, const Outputs& whole) {
  EXPECT_TRUE(pieces.csv == whole.csv) << "csv differs";
  EXPECT_TRUE(pieces.xml == whole.xml) << "xml differs";
  EXPECT_TRUE(pieces.dbf == whole.dbf) << "dbf differs";
  EXPECT_TRUE(pieces.sql == whole.sql) << "sql differs";
  EXPECT_EQ(pieces.runText, whole.runText);
  EXPECT_EQ(pieces.csvTrace, whole.csvTrace);
  EXPECT_EQ(pieces.alerts, 0u);
}

std::string dbfRows(const std::filesystem::path& file) {
  DbfStatus status;
  const auto t = DbfTable::openReadOnly(file, status);
  if (!t) return "no table: " + status.message;
  std::string text = std::to_string(t->recordCount()) + " records\n";
  for (std::int64_t r = 1; r <= t->recordCount(); ++r) {
    t->goTo(r);
    for (int c = 1; c <= t->fieldCount(); ++c) text += t->get(c) + "|";
    text += "\n";
  }
  return text;
}

// One SQLite data source for every run of this program (the driver manager
// reads its odbc.ini once); each run writes a table of its own.
void useSqliteSource() {
  static qvtest::TempDir folder;
  qvtest::writeFile(folder / "odbc.ini", "[qvpieces]\nDriver=SQLite3\nDatabase=" + (folder / "out.db").string() + "\n");
  ASSERT_EQ(setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1), 0);
}

std::string newTableName() {
  static int tables = 0;
  return "claims" + std::to_string(++tables);
}

std::string sqlRows(const std::string& query) {
  SqlError error;
  const auto connection = SqlConnection::open("DSN=qvpieces", error);
  if (!connection) return "no connection";
  const auto area = connection->openQuery(query, {}, "t");
  if (!area) return "no query: " + connection->lastError().text;
  std::string text;
  for (area->goTop(); !area->eof(); area->skip()) {
    for (int c = 1; c <= area->fieldCount(); ++c) text += area->get(c) + "|";
    text += "\n";
  }
  return text;
}

// A trace without the lines that tell the time of day.
std::string withoutClock(const std::string& trace) {
  std::string out;
  for (std::size_t from = 0, end; from < trace.size(); from = end + 1) {
    end = trace.find('\n', from);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(from, end - from);
    bool clock = false;
    for (std::size_t i = 0; i + 8 <= line.size() && !clock; ++i)
      clock = std::isdigit(static_cast<unsigned char>(line[i])) && line[i + 2] == ':' && line[i + 5] == ':';
    if (!clock) out += line + "\n";
  }
  return out;
}

// The file exported to CSV, XML, DBF and SQLite in a folder of its own, the
// file read in pieces of pieceBytes (kWholeFileOnly: loaded whole).
Outputs exportEveryFormat(const std::filesystem::path& file, std::size_t pieceBytes) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  useSqliteSource();
  const std::string table = newTableName();
  setClaimPieceBytes(pieceBytes);
  ScriptedUi ui;
  UiScope scope(ui);
  std::string csvTrace;
  for (const char* type : {"CSV", "XML", "DBF", "ODBC"}) {
    ParseRequest request;
    request.type = type;
    request.source = file.string();
    request.slot3 = dir.path().string();
    request.options = "HO,OW";
    request.destination = std::string(type) == "ODBC" ? "qvpieces:" + table : "out";
    viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
    if (std::string(type) == "CSV") csvTrace = withoutClock(qvtest::readFile(dir / "v7debug.log"));
  }
  setClaimPieceBytes(0);
  Outputs out;
  out.csvTrace = csvTrace;
  out.csv = qvtest::readFile(dir / "out.csv");
  out.xml = qvtest::readFile(dir / "out.xml");
  out.dbf = dbfRows(dir / "out.dbf");
  out.sql = sqlRows("SELECT * FROM " + table + " ORDER BY 1");
  // The run text and trace without their folder and table.
  out.runText = qvtest::readFile(dir / "temp.log");
  for (std::string* text : {&out.runText, &out.csvTrace})
    for (const std::string& name : {dir.path().string(), table})
      for (std::size_t at; (at = text->find(name)) != std::string::npos;) text->replace(at, name.size(), "X");
  out.alerts = ui.promptsOf("alert").size();
  return out;
}

// An independent reading of the file: the CLM01 of every claim, in order.
std::vector<std::string> claimIds(const std::filesystem::path& file) {
  const std::string bytes = qvtest::readFile(file);
  const char separator = bytes[bytes.find("ISA") + 3], terminator = bytes[bytes.find("ISA") + 105];
  std::vector<std::string> ids;
  for (std::size_t from = 0, end; (end = bytes.find(terminator, from)) != std::string::npos; from = end + 1) {
    std::string segment = bytes.substr(from, end - from);
    segment.erase(0, segment.find_first_not_of(" \r\n\t"));
    if (segment.starts_with(std::string("CLM") + separator)) {
      const std::size_t at = 4, next = segment.find(separator, at);
      ids.push_back(segment.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
  }
  return ids;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ExportPieces, EveryFormatWritesWhatTheWholeFileWrites) {
  std::vector<std::filesystem::path> files = {qvtest::fixture("x12/837p_two_claims.x12")};
  // Several billing providers, a few hundred claims, a bad segment mid-file.
  const std::filesystem::path samples = qvtest::sharedDir() / "samples/x12";
  for (const char* sample : {
           "Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/INS/_837P/_4010/FromNth/837_DeIdent_05.dat",
           "imsweb_x12-parser/src/test/resources/837_5010/x12_many_claims.txt",
           "imsweb_x12-parser/src/test/resources/837_5010/x12_bad_segment_identifier.txt"})
    if (std::filesystem::exists(samples / sample)) files.push_back(samples / sample);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Outputs whole = exportEveryFormat(file, kWholeFileOnly);
    const std::vector<std::string> ids = claimIds(file);
    ASSERT_FALSE(ids.empty());
    // The whole file's outputs against the hand reading: a header and a
    // line per claim, the claims in file order; one envelope; a record and
    // a row per claim.
    EXPECT_EQ(count(whole.csv, "\r\n"), ids.size() + 1);
    std::size_t at = 0;
    for (const std::string& id : ids) {
      at = whole.csv.find(id, at);
      ASSERT_NE(at, std::string::npos) << id;
    }
    EXPECT_EQ(count(whole.xml, "<EXPORTDATA>"), 1u);
    EXPECT_EQ(count(whole.xml, "<CLAIM>"), ids.size());
    EXPECT_TRUE(whole.dbf.starts_with(std::to_string(ids.size()) + " records\n"));
    EXPECT_EQ(count(whole.sql, "\n"), ids.size());
    EXPECT_NE(whole.sql.find("RECID" + std::string(6 - std::to_string(ids.size()).size(), '0') + std::to_string(ids.size())), std::string::npos);
    EXPECT_EQ(whole.alerts, 0u);
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{900}}) {
      SCOPED_TRACE(pieceBytes);
      const Outputs pieces = exportEveryFormat(file, pieceBytes);
      expectSameOutputs(pieces, whole);
    }
  }
}

// A second batch run into the same SQL table adds its rows after the first
// run's, the keys running on from the highest, across every piece.
TEST(ExportPieces, SqlKeysRunOnAcrossPiecesAndRuns) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  useSqliteSource();
  const std::string table = newTableName();
  setClaimPieceBytes(1);
  ScriptedUi ui;
  UiScope scope(ui);
  const std::filesystem::path file = qvtest::fixture("x12/837p_two_claims.x12");
  ParseRequest request;
  request.type = "ODBC";
  request.source = file.string();
  request.slot3 = dir.path().string();
  request.destination = "qvpieces:" + table;
  for (int run = 0; run < 2; ++run)
    viewX12File("P", 0, "", file, dir.path(), ViewerOutputMode::Export, dir.path(), true, &request);
  setClaimPieceBytes(0);
  const std::string rows = sqlRows("SELECT * FROM " + table + " ORDER BY 1");
  EXPECT_EQ(count(rows, "\n"), 4u);
  for (const char* key : {"RECID000001|", "RECID000002|", "RECID000003|", "RECID000004|"})
    EXPECT_EQ(count(rows, key), 1u) << key;
  EXPECT_EQ(count(rows, "PCN0001"), 2u);
  EXPECT_EQ(count(rows, "PCN0002"), 2u);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// The file exported to CSV with the fields given through the export engine,
// loaded whole (kWholeFileOnly) or in pieces of pieceBytes; the pieces
// counted when it is read in pieces, 0 when it is loaded whole.
struct CsvExport {
  std::string csv;
  std::size_t pieces = 0;
};
CsvExport exportCsv(const std::filesystem::path& file, std::size_t pieceBytes, const std::vector<std::string>& fields,
                    const std::string& setType = "837") {
  const std::string text = qvtest::readFile(file);
  const InterchangeStart start = locateInterchange(text);
  ScriptedUi ui;
  UiScope scope(ui);
  exporting::ExportRequest request;
  request.pieces = setType == "835" ? ClaimPieces::openRemittances(file, start.delimiters, 0, pieceBytes)
                                    : ClaimPieces::open(file, start.delimiters, 0, pieceBytes);
  CsvExport out;
  if (request.pieces) {
    out.pieces = request.pieces->pieceCount();
    request.table = request.pieces->next();
  } else {
    request.table = std::make_shared<const SegmentTable>(qvtest::loadX12Text(text));
  }
  request.format = exporting::ExportFormat::Csv;
  request.x12File = "in.x12";
  request.functionCode = ViewerOutputMode::Export;
  request.setType = setType;
  request.fields = fields;
  const std::filesystem::path dir = file.parent_path();
  request.folder = dir;
  request.request.slot3 = dir.string();
  request.request.destination = "out";
  EXPECT_TRUE(exporting::runExport(request).written);
  out.csv = qvtest::readFile(dir / "out.csv");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  return out;
}

// One set, two billing providers (the second with two claims): a claim
// read in a piece of its own finds the first provider's block as the whole
// file does (the header's billing-provider values are the first block's),
// and its own group's provider where it asks for that.
TEST(ExportPieces, APieceOfALaterProviderReadsTheFirstBlockAsTheWholeFileDoes) {
  std::string text = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  const std::string secondClaim = text.substr(text.find("HL*3*1*22*0~") + 12, text.find("SE*") - text.find("HL*3*1*22*0~") - 12);
  std::string thirdClaim = secondClaim;
  thirdClaim.replace(thirdClaim.find("PCN0002"), 7, "PCN0003");
  text.replace(text.find("HL*3*1*22*0~"), 12,
               "HL*3**20*1~PRV*BI*PXC*207Q00000X~NM1*85*2*SECOND CLINIC*****XX*1999999992~N3*9 ELM ST~"
               "N4*SALEM*OR*97301~REF*EI*987654321~HL*4*3*22*0~");
  text.insert(text.find("SE*"), "HL*5*3*22*0~" + thirdClaim);
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "two_providers.x12", text);
  // Read by hand: the first block is HL 1's; claims 2 and 3 are HL 3's.
  const std::string expected =
      "PCN0001,EXAMPLE FAMILY CLINIC,123456789,EXAMPLE FAMILY CLINIC\r\n"
      "PCN0002,EXAMPLE FAMILY CLINIC,123456789,SECOND CLINIC\r\n"
      "PCN0003,EXAMPLE FAMILY CLINIC,123456789,SECOND CLINIC\r\n";
  const std::vector<std::string> fields = {"CLAIMID", "BILLINGPROVIDERNAME", "BILLINGPROVIDERSECONDARYID1",
                                           "HIERARCHIALCLAIMBILLINGPROVIDERNAME"};
  for (const auto& [pieceBytes, pieceCount] : {std::pair{kWholeFileOnly, std::size_t{0}}, std::pair{std::size_t{1}, std::size_t{3}}}) {
    SCOPED_TRACE(pieceBytes);
    const CsvExport out = exportCsv(dir / "two_providers.x12", pieceBytes, fields);
    EXPECT_EQ(out.pieces, pieceCount);
    EXPECT_EQ(out.csv, expected);
  }
  // As many subscribers as providers: the claims begin at the providers'
  // HLs, which a piece of them would not tell; such a file is read whole.
  std::string oneEach = text.substr(0, text.find("HL*5*3*22*0~")) + text.substr(text.find("SE*"));
  qvtest::writeFile(dir / "one_each.x12", oneEach);
  EXPECT_FALSE(ClaimPieces::open(dir / "one_each.x12", locateInterchange(oneEach).delimiters, 0, 1));
}

// Two sets of one interchange, the second in a functional group of its own
// and with two billing providers: the whole file reads the set header, the
// submitter and the billing provider of every claim from its first block
// (the first set's header and first provider loop), and the claim's own
// provider from the claim's group. A claim read in a piece of its own,
// whatever its set, reads the same.
TEST(ExportPieces, ALaterSetsPieceReadsTheFirstSetsBlockAsTheWholeFileDoes) {
  std::string text = qvtest::readFile(qvtest::fixture("x12/two_sets.x12"));
  text.replace(text.find("SE*9*0001~") + 10, 0, "GE*1*102~GS*HC*SUBMITTER01*RECEIVER01*20240115*1230*103*X*005010X222A1~");
  text.replace(text.find("GE*2*102~"), 9, "GE*1*103~");
  text.insert(text.find("SE*9*0001~"), "HL*3*1*22*0~SBR*P*18*******CI~NM1*IL*1*DOE*JANE****MI*M4~CLM*A2*15.00***11:B:1*Y*A*Y*Y~");
  text.replace(text.find("SE*9*0002~"), 10,
               "HL*3**20*1~NM1*85*2*CLINIC THREE*****XX*3333333333~HL*4*3*22*0~SBR*P*18*******CI~"
               "NM1*IL*1*POE*ANN****MI*M3~CLM*B2*30.00***11:B:1*Y*A*Y*Y~SE*14*0002~");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "two_sets.x12", text);
  // Read by hand from the text above.
  const std::string expected =
      "A1,10.00,0001,B1,SUBMITTER ONE,CLINIC ONE,CLINIC ONE\r\n"
      "A2,15.00,0001,B1,SUBMITTER ONE,CLINIC ONE,CLINIC ONE\r\n"
      "B1,20.00,0001,B1,SUBMITTER ONE,CLINIC ONE,CLINIC TWO\r\n"
      "B2,30.00,0001,B1,SUBMITTER ONE,CLINIC ONE,CLINIC THREE\r\n";
  const std::vector<std::string> fields = {"CLAIMID", "CLAIMAMT", "TSCONTROLNUMBER", "BHTREFID", "SUBMITTERNAME",
                                           "BILLINGPROVIDERNAME", "HIERARCHIALCLAIMBILLINGPROVIDERNAME"};
  for (const auto& [pieceBytes, pieceCount] : {std::pair{kWholeFileOnly, std::size_t{0}}, std::pair{std::size_t{1}, std::size_t{4}}}) {
    SCOPED_TRACE(pieceBytes);
    const CsvExport out = exportCsv(dir / "two_sets.x12", pieceBytes, fields);
    EXPECT_EQ(out.pieces, pieceCount);
    EXPECT_EQ(out.csv, expected);
  }
}

// A user field of the folder's settings reads rows outside the claim's own
// (a header field: the first fitting row of the whole file), so a file read
// in pieces is read whole for such a run: every claim's FIRSTCLAIM is the
// file's first CLM01, as a hand reading of the file gives.
TEST(ExportPieces, AUserFieldIsReadFromTheWholeFile) {
  qvtest::TempDir dir;
  std::filesystem::copy_file(qvtest::fixture("x12/837p_two_claims.x12"), dir / "two_claims.x12");
  qvtest::writeFile(dir / "v7.ini", "[X12UDF]\r\nUDF=FIRSTCLAIM\r\nSEGMENT=CLM\r\nLOOP=1000\r\nRETURN=2\r\n");
  for (const std::size_t pieceBytes : {kWholeFileOnly, std::size_t{1}}) {
    SCOPED_TRACE(pieceBytes);
    const CsvExport out = exportCsv(dir / "two_claims.x12", pieceBytes, {"CLAIMID", "FIRSTCLAIM"});
    EXPECT_EQ(out.csv, "PCN0001,PCN0001\r\nPCN0002,PCN0001\r\n");
  }
}

// An 835 of one set: its header (payment, trace, receiver, payer, payee)
// before the claims, two LX groups of claims, the provider adjustments
// (PLB) after the last claim.
constexpr const char* kRemittance =
    "ISA*00*          *00*          *ZZ*PAYER          *ZZ*PROVIDER       *240115*1200*^*00501*000000001*0*P*:~\n"
    "GS*HP*PAYER*PROVIDER*20240115*1200*1*X*005010X221A1~\n"
    "ST*835*0001~\n"
    "BPR*I*150.00*C*ACH*CCP*01*111000025*DA*123456*1512345678**01*222000025*DA*654321*20240120~\n"
    "TRN*1*TRACE777*1512345678~\n"
    "REF*EV*RECV01~\n"
    "DTM*405*20240115~\n"
    "N1*PR*ACME HEALTH PLAN~\nN3*1 PAYER WAY~\nN4*DALLAS*TX*75001~\n"
    "N1*PE*SUNRISE CLINIC*XX*1234567893~\nN3*9 CLINIC RD~\nN4*AUSTIN*TX*78701~\n"
    "LX*1~\n"
    "CLP*PCN1*1*100.00*80.00*20.00*MC*CN1*11~\nCAS*PR*1*20.00~\nNM1*QC*1*DOE*JOHN****MI*M1~\n"
    "SVC*HC:99213*100.00*80.00**1~\nDTM*472*20240110~\nCAS*PR*1*20.00~\n"
    "CLP*PCN2*1*50.00*50.00**MC*CN2*11~\nNM1*QC*1*ROE*JANE****MI*M2~\n"
    "SVC*HC:99212*40.00*40.00**1~\nSVC*HC:36415*10.00*10.00**1~\n"
    "LX*2~\n"
    "CLP*PCN3*4*30.00*0**MC*CN3*11~\nNM1*QC*1*POE*ANN****MI*M3~\n"
    "CLP*PCN4*2*40.00*20.00*0*MC*CN4*11~\nNM1*QC*1*LOE*MAX****MI*M4~\nSVC*HC:99211*40.00*20.00**1~\n"
    "PLB*1234567893*20241231*WO:INV1*-12.50*L6:INT*3.25~\n"
    "PLB*1234567893*20241231*FB:ADJ2*7.00~\n"
    "SE*32*0001~\nGE*1*1~\nIEA*1*000000001~\n";

// Each claim of an 835 read in a piece of its own writes what the file
// loaded whole writes, in every format and in the CSV run's trace (claims
// numbered over the file): the set's header and every PLB reach every piece.
TEST(ExportPieces, ARemittanceReadInPiecesWritesWhatTheWholeFileWrites) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "remit.835", kRemittance);
  const Outputs whole = exportEveryFormat(dir / "remit.835", kWholeFileOnly);
  EXPECT_EQ(count(whole.csv, "\r\n"), 5u);
  EXPECT_EQ(count(whole.csvTrace, "Claim : "), 4u);
  const Outputs pieces = exportEveryFormat(dir / "remit.835", 1);
  expectSameOutputs(pieces, whole);
}

// The claims, set header and PLB values of every claim, read by hand from
// the text above, whether the file is loaded whole or cut into a piece per
// claim; a file a piece could not stand for is loaded whole.
TEST(ExportPieces, ARemittancePieceReadsTheSetsHeaderAndEveryAdjustment) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "remit.835", kRemittance);
  const std::vector<std::string> fields = {"CLAIMPATCTL",  "CLAIMTOTALCHARGE", "PAYERNAME",           "PAYEENAME",
                                           "TRACEREFID",   "RECEIVERID",       "SETCONTROLNUMBER",    "PROVADJAMTA1",
                                           "PROVADJAMTB1", "PROVADJAMTA2",     "PROVADJREASONCODEA1", "PROVADJREFID2"};
  const std::string header = "ACME HEALTH PLAN,SUNRISE CLINIC,TRACE777,RECV01,0001,-12.50,3.25,7.00,WO,1234567893\r\n";
  const std::string expected = "PCN1,100.00," + header + "PCN2,50.00," + header + "PCN3,30.00," + header +
                               "PCN4,40.00," + header;
  for (const auto& [pieceBytes, pieceCount] : {std::pair{kWholeFileOnly, std::size_t{0}}, std::pair{std::size_t{1}, std::size_t{4}}}) {
    SCOPED_TRACE(pieceBytes);
    const CsvExport out = exportCsv(dir / "remit.835", pieceBytes, fields, "835");
    EXPECT_EQ(out.pieces, pieceCount);
    EXPECT_EQ(out.csv, expected);
  }
  // Files read whole: two sets; a PLB before a claim; a header segment among
  // the claims (the whole set would read it, a piece might not); no claims.
  const std::string text = kRemittance;
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"two sets", text.substr(0, text.find("GE*")) + text.substr(text.find("ST*"), text.find("GE*") - text.find("ST*")) +
                       text.substr(text.find("GE*"))},
      {"PLB before a claim", text.substr(0, text.find("CLP*PCN3")) + "PLB*1234567893*20241231*WO:X*1.00~\n" +
                                 text.substr(text.find("CLP*PCN3"))},
      {"payee among the claims", text.substr(0, text.find("CLP*PCN3")) + "N1*PE*OTHER CLINIC~\n" +
                                     text.substr(text.find("CLP*PCN3"))},
      {"no claims", text.substr(0, text.find("LX*1~")) + text.substr(text.find("PLB*"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::writeFile(dir / "case.835", c.text);
    EXPECT_FALSE(ClaimPieces::openRemittances(dir / "case.835", locateInterchange(c.text).delimiters, 0, 1));
  }
  EXPECT_TRUE(ClaimPieces::openRemittances(dir / "remit.835", locateInterchange(text).delimiters, 0, 1));
  EXPECT_FALSE(ClaimPieces::open(dir / "remit.835", locateInterchange(text).delimiters, 0, 1));
  ASSERT_TRUE(openExportPieces(dir / "remit.835", locateInterchange(text).delimiters, 0));
  EXPECT_EQ(openExportPieces(dir / "remit.835", locateInterchange(text).delimiters, 0)->claimCount(), 4u);
}

}  // namespace
}  // namespace qv
