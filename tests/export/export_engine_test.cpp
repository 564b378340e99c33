// The export engine: its options and settings, the run's naming and logs,
// and the CSV, XML, compact and flat writers over small hand-made sets.
// Expected bytes are written from the fixtures by hand.
#include "export/export_engine.h"
#include "export/entry_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/state.h"
#include "export/plan/export_options.h"
#include "listings/listing_fixture.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

TEST(ExportOptionsScan, TokensMapAndFilter) {
  ExportOptions o = scanExportOptions("HOSL");
  EXPECT_TRUE(o.header);
  EXPECT_TRUE(o.serviceLines);

  // The map name is taken whole up to its comma; SL inside it is no token.
  o = scanExportOptions("MAP=SLmap.csv ,HO");
  EXPECT_EQ(o.mapFile, "SLmap.csv");
  EXPECT_FALSE(o.serviceLines);
  EXPECT_TRUE(o.header);

  o = scanExportOptions("filter=ClaimStatusCode,1,MO");
  EXPECT_EQ(o.filter.field, "CLAIMSTATUSCODE");
  EXPECT_EQ(o.filter.value, "1");
  EXPECT_TRUE(o.metersOff);

  o = scanExportOptions("ic,ow,FL,MF,MN,PO,SO,DEBUG=ON,XX");
  EXPECT_TRUE(o.flat);
  EXPECT_TRUE(o.mergeFile);
  EXPECT_TRUE(o.mergeName);
  EXPECT_TRUE(o.debug);
  EXPECT_FALSE(o.header);
}

TEST(ExportSettingsRead, SwitchesValuesAndBillingProviders) {
  // One NM1*85: positions 5 and 6; none or two: 1 to 4.
  EXPECT_EQ(billingProviderSwitches(1).letters, "AAAABBAAAAAAAAAA");
  EXPECT_EQ(billingProviderSwitches(2).letters, "BBBBAAAAAAAAAAAA");
  EXPECT_EQ(billingProviderSwitches(0).letters, "BBBBAAAAAAAAAAAA");

  const std::string ini = "[EXPORT]\r\n  xml=dropemptyfields \r\nxmlencoding=\r\ndebug=on\n\r\nMaxFieldCount=3";
  const ExportSettings s = readExportSettings(ini, billingProviderSwitches(1));
  EXPECT_EQ(s.switches.letters, "AAAABBAAAABBAAAA");
  EXPECT_TRUE(s.switches.on(ExportSwitch::XmlDropEmptyFields));
  EXPECT_EQ(s.maxFieldCount, 3);
  EXPECT_EQ(s.dbfFieldCount, 255);
  EXPECT_EQ(s.xmlEncoding, "ISO-8859-1");  // the key alone keeps the default
  EXPECT_EQ(readExportSetting("dbffieldcount=12x\r", ExportSettingItem::DbfFieldCount, "255"), "12x");
  EXPECT_EQ(readExportSettings("dbffieldcount=\r", {}).dbfFieldCount, 255);
  // The first line with the key decides, even when it holds the key alone.
  EXPECT_EQ(readExportSettings("dbffieldcount=\rdbffieldcount=12\r", {}).dbfFieldCount, 255);
  EXPECT_EQ(readExportSettings("dbffieldcount=7\rdbffieldcount=12", {}).dbfFieldCount, 7);
}

TEST(ExportCleaning, CommasAndMarkup) {
  EXPECT_EQ(csvCleaned("A,B"), "A B");
  EXPECT_EQ(xmlCleaned("A&B<C>\"D\"*E\tF\x01"), "A B C  D  E F ");
}

// A run over a fixture with a scripted user, in a folder of its own.
struct ExportTestRun {
  TempDir dir;
  ScriptedUi ui;
  UiScope scope{ui};
  SharedSegmentTable table;
  ExportRequest request;

  ExportTestRun(const std::string& setType, SegmentTable loaded, ExportFormat format, ExportMap fields) {
    table = std::make_shared<const SegmentTable>(std::move(loaded));
    request.format = format;
    request.x12File = "in.x12";
    request.table = table;
    request.functionCode = ViewerOutputMode::Export;
    request.setType = setType;
    request.fields = std::move(fields);
    request.folder = dir.path();
    request.request.slot3 = dir.path().string();
    request.request.destination = "out";
  }
  std::string output(const std::string& extension) const { return qvtest::readFile(dir / ("out." + extension)); }
  std::string log(const std::string& name) const { return qvtest::readFile(dir / name); }
};

SegmentTable claims837() { return qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"))); }
SegmentTable remits835() { return qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12"))); }

TEST(ExportCsv, ClaimsWithHeaderSeparatorAndRunText) {
  ExportTestRun run("837", claims837(), ExportFormat::Csv, {"CLAIMID", "CLAIMAMT", "BILLINGPROVIDERNAME"});
  run.request.request.options = "HO";
  const ExportOutcome o = runExport(run.request);
  EXPECT_TRUE(o.written);
  EXPECT_EQ(run.output("csv"),
            "CLAIMID,CLAIMAMT,BILLINGPROVIDERNAME\r\n"
            "PCN0001,150.00,EXAMPLE FAMILY CLINIC\r\n"
            "PCN0002,80.00,EXAMPLE FAMILY CLINIC\r\n");
  EXPECT_EQ(run.log("temp.log"), " File Type = 837 \r\n Claim Count = 2\r\n File Loaded in.x12\r\n File Created " +
                                     (run.dir / "out.csv").string() + "\r\n");

  // separate.dat with a tab (its line end dropped); the run value of an
  // unknown header name stands last.
  qvtest::writeFile(run.dir / "separate.dat", "\t\r\n");
  run.request.fields = {"CLAIMID", "", "SOURCEFILE"};
  run.request.request.options = "";
  run.request.request.source = "a,b.x12";
  runExport(run.request);
  EXPECT_EQ(run.output("csv"), "PCN0001\t\ta b.x12\r\nPCN0002\t\ta b.x12\r\n");
}

TEST(ExportCsv, RemittanceServiceLinesFilterAndFieldLimit) {
  ExportTestRun run("835", remits835(), ExportFormat::Csv, {"CLAIMPATCTL", "PROCEDURECODE", "PAYERNAME"});
  run.request.request.options = "SL,HO";
  runExport(run.request);
  EXPECT_EQ(run.output("csv"),
            "CLAIMPATCTL,PROCEDURECODE,PAYERNAME\r\n"
            "PCN0077,99214,EXAMPLE HEALTH PLAN\r\n"
            "PCN0078,99212,EXAMPLE HEALTH PLAN\r\n");

  // maxfieldcount=3 on a last line without line end: two names cut off,
  // a separator after the last one written.
  qvtest::writeFile(run.dir / "v7.ini", "[X]\r\nMAXFIELDCOUNT=2");
  run.request.request.options = "HO,FILTER=CLAIMPATCTL,PCN0078,";
  runExport(run.request);
  // Claim rows read the service values of line 0: a plain name is blank.
  EXPECT_EQ(run.output("csv"), "CLAIMPATCTL,PROCEDURECODE,\r\nPCN0078,,\r\n");
  EXPECT_NE(run.log("temp.log").find(" Filter Field = CLAIMPATCTL\r\n Filter Equal = PCN0078\r\n"
                                     " Filter Recorcd Count = 1\r\n"),
            std::string::npos);
}

// FL with SL: an 835 CSV keeps its service-line rows; FL alone gives the
// flat layout (CLP01 to CLP10 first).
TEST(ExportCsv, RemittanceFlatWithServiceLinesKeepsItsRows) {
  ExportTestRun run("835", remits835(), ExportFormat::Csv, {"CLAIMPATCTL", "PROCEDURECODE"});
  run.request.request.options = "FL,SL";
  ASSERT_TRUE(runExport(run.request).written);
  EXPECT_EQ(run.output("csv"), "PCN0077,99214\r\nPCN0078,99212\r\n");
  run.request.request.options = "FL";
  ASSERT_TRUE(runExport(run.request).written);
  EXPECT_TRUE(run.output("csv").starts_with("PCN0077,1,100.00,70.00,20.00,12,PAYERCLM0001,11,1,,")) << run.output("csv");
}

TEST(ExportXml, ClaimsDropEmptyCompactAndRemittance) {
  ExportTestRun run("837", claims837(), ExportFormat::Xml, {"CLAIMID", "", "ADMISSIONDATETIME"});
  runExport(run.request);
  EXPECT_EQ(run.output("xml"),
            "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"
            "<CLAIM>\r\n<CLAIMID>PCN0001</CLAIMID>\r\n<ADMISSIONDATETIME></ADMISSIONDATETIME>\r\n</CLAIM>\r\n"
            "<CLAIM>\r\n<CLAIMID>PCN0002</CLAIMID>\r\n<ADMISSIONDATETIME></ADMISSIONDATETIME>\r\n</CLAIM>\r\n"
            "</EXPORTDATA>");

  qvtest::writeFile(run.dir / "v7.ini", "xml=dropemptyfields\r\nxmlencoding=UTF-8\r\n");
  run.request.fields = {"ADMISSIONDATETIME"};
  runExport(run.request);
  EXPECT_EQ(run.output("xml"),
            "<?xml version=\"1.0\"  encoding=\"UTF-8\"?>\r\n<EXPORTDATA>\r\n"
            "<CLAIM>\r\n</CLAIM>\r\n<CLAIM>\r\n</CLAIM>\r\n</EXPORTDATA>");

  // Compact: one line, every field, no run value.
  run.request.format = ExportFormat::CompactXml;
  run.request.fields = {"CLAIMID", "SOURCEFILE"};
  runExport(run.request);
  EXPECT_EQ(qvtest::readFile(run.dir / "out"),
            "<?xml version=\"1.0\"  encoding=\"UTF-8\"?><EXPORTDATA>"
            "<CLAIM><CLAIMID>PCN0001</CLAIMID><SOURCEFILE></SOURCEFILE></CLAIM>"
            "<CLAIM><CLAIMID>PCN0002</CLAIMID><SOURCEFILE></SOURCEFILE></CLAIM></EXPORTDATA>");
  EXPECT_TRUE(run.log("temp.log").ends_with(" File Type = 837 \r\n Claim Count = 2\r\n File Loaded in.x12\r\n"
                                            " File Created " + (run.dir / "out").string() + "\r\n"))
      << run.log("temp.log");

  ExportTestRun remit("835", remits835(), ExportFormat::Xml, {"CLAIMPATCTL", "NOSUCHFIELD", "", "PAYERNAME"});
  runExport(remit.request);
  EXPECT_EQ(remit.output("xml"),
            "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"
            "<CLAIM>\r\n<CLAIMPATCTL>PCN0077\r\n</CLAIMPATCTL>\r\n<NOSUCHFIELD>\r\n</NOSUCHFIELD>\r\n</CLAIM>\r\n"
            "<CLAIM>\r\n<CLAIMPATCTL>PCN0078\r\n</CLAIMPATCTL>\r\n<NOSUCHFIELD>\r\n</NOSUCHFIELD>\r\n</CLAIM>\r\n"
            "</EXPORTDATA>");
}

TEST(ExportStatuses, XmlValueWithLineEndAndFlatCsvHeaderOnly) {
  const std::string set =
      "ST*277*0001*005010X212~BHT*0010*08*X*20240101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~"
      "NM1*41*2*CLINIC~HL*3*2*19*1~NM1*1P*2*CLINIC~HL*4*3*22*0~NM1*IL*1*DOE*JOHN~TRN*2*TRACE1~"
      "STC*A1:20*20240101~SE*13*0001~";
  // A value stands with its line end between the tags; a blank one alone.
  ExportTestRun run("277", qvtest::loadSet(set), ExportFormat::Xml, {"SUBLNAME", "NOSUCHFIELD"});
  runExport(run.request);
  EXPECT_EQ(run.output("xml"),
            "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"
            "<CLAIM>\r\n<SUBLNAME>DOE\r\n</SUBLNAME>\r\n<NOSUCHFIELD></NOSUCHFIELD>\r\n</CLAIM>\r\n"
            "</EXPORTDATA>");

  run.request.format = ExportFormat::Csv;
  run.request.request.options = "FL,HO";
  runExport(run.request);
  const std::string flat = run.output("csv");
  EXPECT_EQ(std::count(flat.begin(), flat.end(), '\n'), 1);  // the header line only
  EXPECT_TRUE(flat.ends_with(",\r\n"));
}

// An 837 of a few thousand claims: the meter moves while they are written,
// not only at the end.
TEST(ExportCsv, MeterMovesThroughAManyClaimFile) {
  const std::string fixture = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  std::string x12 = fixture.substr(0, fixture.find("HL*2*"));
  const std::size_t claims = 3000;
  for (std::size_t n = 1; n <= claims; ++n)
    x12 += "HL*" + std::to_string(n + 1) + "*1*22*0~SBR*P*18*GRP******CI~NM1*IL*1*DOE*JOHN****MI*M" +
           std::to_string(n) + "~CLM*PCN" + std::to_string(n) + "*1.00***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99213*1.00*UN*1***1~";
  x12 += "SE*1*0001~GE*1*101~IEA*1*000000101~";
  ExportTestRun run("837", qvtest::loadX12Text(x12), ExportFormat::Csv, {"CLAIMID"});
  EXPECT_TRUE(runExport(run.request).written);
  const std::string csv = run.output("csv");
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), claims);
  std::vector<double> values;
  for (const auto& e : run.ui.meterEvents())
    if (e.op == "value") values.push_back(e.value);
  ASSERT_GE(values.size(), 3u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_LT(values.front(), 50.0);
  EXPECT_EQ(values.back(), 100.0);
}

TEST(ExportRunNaming, OverwriteNoKeepsFileAndLogsTheRun) {
  ExportTestRun run("837", claims837(), ExportFormat::Csv, {"CLAIMID"});
  run.request.functionCode = ViewerOutputMode::Interactive;
  const std::filesystem::path target = run.dir / "mine.csv";
  qvtest::writeFile(target, "old");
  run.ui.answerText(target.string());
  run.ui.answerNo();
  const ExportOutcome o = runExport(run.request);
  EXPECT_FALSE(o.written);
  EXPECT_EQ(qvtest::readFile(target), "old");
  ASSERT_EQ(run.ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(run.ui.promptsOf("yesno")[0].title, "Overwite File?");
  EXPECT_EQ(run.ui.promptsOf("yesno")[0].text, target.string() + " already exists. Overwrite it?");
  EXPECT_EQ(run.log("temp.log"), " File Loaded in.x12\r\n File Created " + target.string() + "\r\n");

  // The batch output lies in slot 3's folder; MN names it slot 3 / slot 5
  // without extension, MF slot 3 itself.
  run.request.functionCode = ViewerOutputMode::Export;
  run.request.request.options = "MN";
  EXPECT_EQ(runExport(run.request).output, run.dir / "out");
  run.request.request.slot3 = (run.dir / "all.csv").string();
  run.request.request.options = "MF";
  EXPECT_EQ(runExport(run.request).output, run.dir / "all.csv");
  runExport(run.request);  // the 837 CSV appends with MF
  EXPECT_EQ(qvtest::readFile(run.dir / "all.csv"), "PCN0001\r\nPCN0002\r\nPCN0001\r\nPCN0002\r\n");
}

TEST(ExportRunNaming, FormatWithoutWriterWritesNothing) {
  ExportTestRun run("837", claims837(), ExportFormat::Nothing, {"CLAIMID"});
  const ExportOutcome o = runExport(run.request);
  EXPECT_FALSE(o.written);
  EXPECT_EQ(run.ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(run.log("temp.log"), " File Loaded in.x12\r\n");
}

// The structure and rows of a DBF table as dbfread sees them: "NAME:width"
// per field, then "value|value" per row.
std::string dbfreadDump(const std::filesystem::path& table) {
  const std::filesystem::path script = table.parent_path() / "dump.py";
  qvtest::writeFile(script,
                    "import sys, dbfread\n"
                    "t = dbfread.DBF(sys.argv[1], encoding='latin-1')\n"
                    "print(' '.join('%s:%d' % (f.name, f.length) for f in t.fields))\n"
                    "for r in t: print('|'.join(str(v).rstrip() for v in r.values()))\n");
  std::string out;
  FILE* pipe = popen(("/usr/bin/python3 '" + script.string() + "' '" + table.string() + "' 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(ExportDbf, ColumnsByCatalogueWidthRowsAndTheDigitRule) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbfread";
  ExportTestRun run("837", claims837(), ExportFormat::Dbf, {"CLAIMID", "CLAIMAMT", "", "NOSUCHNAME"});
  run.request.claimType = "PROFESSIONAL";
  const ExportOutcome o = runExport(run.request);
  ASSERT_TRUE(o.written);
  EXPECT_EQ(o.output, run.dir / "out.dbf");
  EXPECT_EQ(dbfreadDump(o.output),
            "F_000001:20 F_000002:16 F_000003:12 F_000004:12\n"
            "PCN0001|150.00||\n"
            "PCN0002|80.00||\n");
  // No work tables are left in the working folder.
  EXPECT_FALSE(std::filesystem::exists(run.dir / "temp.dbf"));

  // An 835 table named with a digit first is "a_..."; a second run finds it
  // there and writes nothing. PAYERNAME has no 835 catalogue row: 12 wide,
  // and the cut values are counted in the run text.
  ExportTestRun remit("835", remits835(), ExportFormat::Dbf, {"CLAIMPATCTL", "PAYERNAME"});
  remit.request.request.destination = "1claims";
  const ExportOutcome first = runExport(remit.request);
  EXPECT_EQ(first.output, remit.dir / "a_1claims.dbf");
  EXPECT_EQ(dbfreadDump(first.output),
            "F_000001:20 F_000002:12\n"
            "PCN0077|EXAMPLE HEAL\n"
            "PCN0078|EXAMPLE HEAL\n");
  EXPECT_NE(remit.log("temp.log").find(" Values Cut To Their Column = 2\r\n"), std::string::npos);
  EXPECT_FALSE(runExport(remit.request).written);
  ASSERT_EQ(remit.ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(remit.ui.promptsOf("alert")[0].text, "DBF File Name Error. DBF file name cannot begin with a number.");
}

// The name error ends the run at once: the logs stay as they were (no
// " File Loaded", nothing traced), the table the name stands for is kept.
// The same for the flat layout and for a 277.
TEST(ExportDbf, NameErrorEndsTheRunWithoutLogs) {
  const std::string statuses =
      "ST*277*0001*005010X212~BHT*0010*08*X*20240101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~"
      "NM1*41*2*CLINIC~HL*3*2*19*1~NM1*1P*2*CLINIC~HL*4*3*22*0~NM1*IL*1*DOE*JOHN~TRN*2*TRACE1~"
      "STC*A1:20*20240101~SE*13*0001~";
  const struct Case {
    const char* setType;
    const char* options;
  } cases[] = {{"835", ""}, {"835", "FL"}, {"277", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setType) + " " + c.options);
    ExportTestRun run(c.setType, c.setType == std::string("835") ? remits835() : qvtest::loadSet(statuses),
                      ExportFormat::Dbf, {"CLAIMPATCTL"});
    run.request.request.options = c.options;
    run.request.request.destination = "2024";
    ASSERT_TRUE(runExport(run.request).written);
    const std::string table = run.log("a_2024.dbf");
    const std::string runText = run.log("temp.log");
    ASSERT_NE(runText.find(" File Loaded in.x12\r\n"), std::string::npos);
    std::filesystem::remove(run.dir / "v7debug.log");

    const ExportOutcome o = runExport(run.request);
    EXPECT_FALSE(o.written);
    EXPECT_TRUE(o.output.empty());
    ASSERT_EQ(run.ui.promptsOf("alert").size(), 1u);
    EXPECT_EQ(run.ui.promptsOf("alert")[0].text, "DBF File Name Error. DBF file name cannot begin with a number.");
    EXPECT_EQ(run.log("temp.log"), runText);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "v7debug.log"));
    EXPECT_EQ(run.log("a_2024.dbf"), table);
  }
}

// The flat layout: a row per CLP, each segment kind in fixed columns; a
// later CAS of the claim overwrites the columns of the earlier one.
TEST(ExportDbf, FlatRowsPerClpWithFixedColumns) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbfread";
  ExportTestRun run("835", remits835(), ExportFormat::Dbf, {"CLAIMPATCTL"});
  run.request.request.options = "FL";
  const ExportOutcome o = runExport(run.request);
  ASSERT_TRUE(o.written);
  const std::filesystem::path script = run.dir / "cols.py";
  qvtest::writeFile(script,
                    "import sys, dbfread\n"
                    "for r in dbfread.DBF(sys.argv[1], encoding='latin-1'):\n"
                    "  print('|'.join(r['F_%06d' % c].rstrip() for c in (1, 2, 3, 4, 11, 12, 13, 30, 31, 34, 35, 75, 76)))\n");
  std::string out;
  FILE* pipe = popen(("/usr/bin/python3 '" + script.string() + "' '" + o.output.string() + "' 2>&1").c_str(), "r");
  char buffer[4096];
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) pclose(pipe);
  // Columns take the widths of the catalogue rows at their positions:
  // column 4 holds CLP04 (paid), column 31 sits on PATMI (1 wide), so NM103
  // keeps its first letter.
  EXPECT_EQ(out,
            "PCN0077|1||70.00|PR|3|20.00|JANE|D|MEM654321|MI|HC|99214\n"
            "PCN0078|1||80.00||||MARY|R|MEM777|MI|HC|99212\n");
}

// The trace of an 835 CSV run with its times and date blanked out.
std::string traceWithoutClock(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto digitsAt = [&](std::size_t at, const char* form) {
      for (std::size_t k = 0; form[k]; ++k)
        if (at + k >= text.size() || (form[k] == '9' ? !std::isdigit(static_cast<unsigned char>(text[at + k])) : text[at + k] != form[k]))
          return false;
      return true;
    };
    if (digitsAt(i, "99/99/99")) {
      out += "<date>";
      i += 7;
    } else if (digitsAt(i, "99:99:99")) {
      out += "<time>";
      i += 7;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An 835 CSV run traces, per claim, which getter gave each field (claim A,
// header B, service line C, run value D; nothing for a field no getter
// answers), the filter test and the service lines of SL.
TEST(ExportTrace, RemittanceCsvTracesEachFieldsGetter) {
  ExportTestRun run("835", remits835(), ExportFormat::Csv,
                    {"CLAIMPATCTL", "PAYERNAME", "PROCEDURECODE", "SOURCEFILE", "NOSUCHFIELD"});
  run.request.request.type = "CSV";
  run.request.request.source = "in.x12";
  const std::string dir = run.dir.path().string();
  const struct Case {
    const char* options;
    std::vector<std::string> lines;
  } cases[] = {
      {"SL",
       {" - xpa[1]=CSV", " - xpa[2]=in.x12", " - xpa[3]=" + dir, " - xpa[4]=SL", " - xpa[5]=out", " - xpa[6]=",
        " 835 Claim Count = 2",
        "Claim : 1", "Claim Level Started  <time>", "Service Line Count = 1", "Service Line Start  <time>",
        " - CLAIMPATCTL-> Point A  -> Value=PCN0077", " - PAYERNAME-> Point B ", " - PROCEDURECODE-> Point C ",
        "Service Line Complete  <time>", "Claim Complete  <time>",
        "Claim : 2", "Claim Level Started  <time>", "Service Line Count = 1", "Service Line Start  <time>",
        " - CLAIMPATCTL-> Point A  -> Value=PCN0078", " - PAYERNAME-> Point B ", " - PROCEDURECODE-> Point C ",
        "Service Line Complete  <time>", "Claim Complete  <time>",
        "Ended   <date>  <time>", ""}},
      {"FILTER=CLAIMPATCTL,PCN0078,",
       {" - xpa[1]=CSV", " - xpa[2]=in.x12", " - xpa[3]=" + dir, " - xpa[4]=FILTER=CLAIMPATCTL,PCN0078,",
        " - xpa[5]=out", " - xpa[6]=",
        " 835 Claim Count = 2", " Filter Field = CLAIMPATCTL",
        "Claim : 1", "Test Point A  <time>", "End Test point A  <time>",
        "Claim : 2", "Test Point A  <time>", "End Test point A  <time>", "Claim Level Started  <time>",
        " - CLAIMPATCTL-> Point A  -> Value=PCN0078", " - PAYERNAME-> Point B ", " - SOURCEFILE-> Point D ",
        "Claim Complete  <time>",
        "Ended   <date>  <time>", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    run.request.request.options = c.options;
    ASSERT_TRUE(runExport(run.request).written);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(traceWithoutClock(run.log("v7debug.log")), expected);
  }
}

// A trace past 1,000,000 characters is written out and no more lines are
// collected; every claim is still exported.
TEST(ExportTrace, RemittanceCsvTraceStopsPastItsLimit) {
  const std::string fixture = qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12"));
  std::string x12 = fixture.substr(0, fixture.find("CLP*"));
  constexpr int kClaims = 3000;
  for (int n = 1; n <= kClaims; ++n) x12 += "CLP*C" + std::to_string(100000 + n) + "*1*100.00*70.00**12*X*11*1~";
  x12 += "SE*9999*0001~GE*1*201~IEA*1*000000201~";
  // 16 traced fields of about 40 characters: about 700 characters a claim.
  ExportTestRun run("835", qvtest::loadX12Text(x12), ExportFormat::Csv, ExportMap(16, "CLAIMPATCTL"));
  ASSERT_TRUE(runExport(run.request).written);
  const std::string csv = run.output("csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kClaims);
  const std::string trace = run.log("v7debug.log");
  EXPECT_GT(trace.size(), 1000000u);
  EXPECT_LT(trace.size(), 1000000u + 100u);
  const std::size_t ended = trace.rfind("Ended   ");
  ASSERT_NE(ended, std::string::npos);
  EXPECT_EQ(trace.substr(ended - 2, 2), "\r\n");  // the last traced line is whole
  EXPECT_EQ(trace.find("Claim : 2000\r\n"), std::string::npos);
  EXPECT_NE(trace.find("Claim : 1000\r\n"), std::string::npos);
}

// An 835 of more claims than a block holds is rendered in several blocks
// on several threads: every claim's line is written once, in file order.
TEST(ExportCsv, RemittanceOfManyBlocksKeepsFileOrder) {
  const std::string fixture = qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12"));
  std::string x12 = fixture.substr(0, fixture.find("CLP*"));
  std::string expected;
  constexpr int kClaims = 5000;
  for (int n = 1; n <= kClaims; ++n) {
    const std::string id = "C" + std::to_string(100000 + n), charge = std::to_string(n % 97) + ".00";
    x12 += "CLP*" + id + "*1*" + charge + "*70.00**12*X*11*1~";
    expected += id + "," + charge + "\r\n";
  }
  x12 += "SE*9999*0001~GE*1*201~IEA*1*000000201~";
  ExportTestRun run("835", qvtest::loadX12Text(x12), ExportFormat::Csv, {"CLAIMPATCTL", "CLAIMTOTALCHARGE"});
  ASSERT_TRUE(runExport(run.request).written);
  EXPECT_EQ(run.output("csv"), expected);
}

// The flat DBF of a 277 adds to a table that is there (its file holds no
// CLP, so the table stays as it was); without one it makes an empty table.
TEST(ExportDbf, FlatStatusTableIsKept) {
  const std::string set =
      "ST*277*0001*005010X212~BHT*0010*08*X*20240101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~"
      "NM1*41*2*CLINIC~HL*3*2*19*1~NM1*1P*2*CLINIC~HL*4*3*22*0~NM1*IL*1*DOE*JOHN~TRN*2*TRACE1~"
      "STC*A1:20*20240101~SE*13*0001~";
  ExportTestRun run("277", qvtest::loadSet(set), ExportFormat::Dbf, {});
  run.request.request.options = "FL";
  ASSERT_TRUE(runExport(run.request).written);
  DbfStatus status;
  auto made = DbfTable::openReadOnly(run.dir / "out.dbf", status);
  ASSERT_TRUE(made) << status.message;
  EXPECT_EQ(made->recordCount(), 0);
  made.reset();

  std::filesystem::remove(run.dir / "out.dbf");
  auto held = DbfTable::create(run.dir / "out.dbf", {{"KEPT", 'C', 5, 0}}, status);
  ASSERT_TRUE(held) << status.message;
  ASSERT_TRUE(held->appendBlank());
  ASSERT_TRUE(held->put(1, "OLD"));
  ASSERT_TRUE(held->flush());
  held->close();
  held.reset();
  const std::string before = run.output("dbf");
  ASSERT_TRUE(runExport(run.request).written);
  EXPECT_EQ(run.output("dbf"), before);
}

TEST(ExportLog, BeginAndEndFoldTheRunIntoExportLog) {
  TempDir dir;
  qvtest::writeFile(dir / "v7debug.log", "old trace");
  beginExportLog("P1", dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir / "v7debug.log"));
  const std::string begun = qvtest::readFile(dir / "temp.log");
  EXPECT_TRUE(begun.starts_with("Vexa Software Model P1 X12 Export Log\r\nStarted "));
  EXPECT_NE(begun.find("\r\nParser Version Number :  1.25C-31\r\n   Sub Version Number :  1.25C-31\r\n"
                       "     Operating System : "),
            std::string::npos);
  qvtest::writeFile(dir / "v7map.log", "map lines");
  endExportLog("P1", dir.path());
  const std::string log = qvtest::readFile(dir / "export.log");
  EXPECT_TRUE(log.starts_with("Vexa Software Model P1 X12 Export Log\r\n" + begun + "Ended   "));
  EXPECT_NE(log.find("Current Operating Directory:\r\n   " + dir.path().string() + "\r\n\r\n\r\nMap Log Data.\r\n"
                     "map lines\r\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "temp.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "v7map.log"));
}

// The fill step of the flat XML record: the empty elements of rows 31 to
// 52 after the payee's name, of rows 36 to 52 after an MOA; a row without a
// name and rows past the catalogue's end give nothing.
TEST(ExportFlatXmlFill, EmptyElementsByThePreviousSegment) {
  FieldCatalogue catalogue;
  for (int n = 1; n <= 50; ++n) catalogue.push_back({"R" + std::to_string(n), "", 0});
  catalogue[39].name.clear();  // row 40
  auto elements = [](int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n)
      if (n != 40) text += "<R" + std::to_string(n) + "></R" + std::to_string(n) + ">\r\n";
    return text;
  };
  const struct {
    FlatFillAfter previous;
    std::string expected;
  } cases[] = {
      {FlatFillAfter::PayeeTt, elements(31, 50)},
      {FlatFillAfter::Moa, elements(36, 50)},
      {FlatFillAfter::Other, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.previous));
    EXPECT_EQ(CTL70204S(catalogue, c.previous), c.expected);
  }
  catalogue.resize(60, {"R", "", 0});
  EXPECT_EQ(CTL70204S(catalogue, FlatFillAfter::Moa).size(), elements(36, 50).size() + 2 * std::string("<R></R>\r\n").size());
}

}  // namespace
}  // namespace qv::exporting
