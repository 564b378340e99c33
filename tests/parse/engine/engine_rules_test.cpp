// Map selection, schemas, end steps and the error paths of the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/entry_points.h"
#include "engine_helpers.h"
#include "maps/parser_map.h"
#include "parse/engine/segment_matcher.h"
#include "parse/entry_points.h"
#include "parse/records/record_output.h"
#include "parse/schema/schema.h"

namespace {

namespace fs = std::filesystem;
using qvtest::EngineFolder;
using qvtest::engineArgs;
using qvtest::golden;

// Substring test used for log and text checks.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- GS08 table and guide detection ----------------------------------------

TEST(MapSelection, Gs08TableIsExact) {
  // The GS08 table matches whole strings only. 005010X222A2 gives 837p.cfg, while 005010X222A1,
  // which differs only in its addendum, gets no map; neither does an empty GS08.
  EXPECT_EQ(qv::CTL61100Y("005010X222A2"), "837p.cfg");
  EXPECT_EQ(qv::CTL61100Y("004010X091A1"), "835.cfg");
  EXPECT_EQ(qv::CTL61100Y("005010X222A1"), "");
  EXPECT_EQ(qv::CTL61100Y(""), "");
}

TEST(MapSelection, GuidesWithOtherAddendaFindTheirMap) {
  struct Case {
    const char *gs08, *st01, *bht02, *map;
  };
  const Case cases[] = {
      {"005010X222A1", "837", "", "837p.cfg"}, {"005010X223A3", "837", "", "837I.cfg"},
      {"005010X221A1", "835", "", "835.cfg"},  {"005010X279A1", "270", "", "270.cfg"},
      {"005010X279A1", "271", "", "271.cfg"},  {"005010X212", "276", "", "276.cfg"},
      {"005010X212", "277", "", "277.cfg"},    {"005010X217", "278", "13", "278a.cfg"},
      {"005010X217", "278", "11", "278b.cfg"}, {"005010X220A1", "834", "", "834.cfg"},
      {"004010X098", "837", "", "837p.cfg"},   {"005010X999A1", "837", "", ""},
      {"5010", "835", "", ""},
  };
  // mapForGuide takes GS08, ST01, an empty ST03, BHT02 and an empty REF*87. It shows that other
  // addenda of a known guide still find their map. 278 is split by BHT02 (13 gives 278a.cfg, 11
  // gives 278b.cfg). A 4010 837 guide gives 837p.cfg, while an unknown guide or a bare "5010"
  // gives "".
  for (const Case& c : cases) EXPECT_EQ(qv::mapForGuide({c.gs08, c.st01, "", c.bht02, ""}), c.map) << c.gs08 << " " << c.st01;
}

// The set's own header decides when it disagrees with GS08: ST03 names
// the guide (in a 4010 837, REF*87 after BHT), ST01 the transaction.
TEST(MapSelection, SetHeaderDecidesWhenItDisagreesWithGs08) {
  struct Case {
    const char *gs08, *st01, *st03, *bht02, *ref87, *map, *decidedBy;
  };
  // decidedBy names the element and value that overrode GS08, and is empty when GS08 alone gives
  // the map. For example, GS08 004010X096A1 with REF*87 004010X097 gives 837d.cfg by REF*87. With
  // an unknown REF*87 value, the same GS08 falls back to 837I.cfg.
  const Case cases[] = {
      {"005010X222", "837", "005010X223", "", "", "837I.cfg", "ST03 005010X223"},
      {"005010X279", "276", "005010X212", "", "", "276.cfg", "ST03 005010X212"},
      {"005010X279", "278", "005010X217", "13", "", "278a.cfg", "ST03 005010X217"},
      {"005010X279", "278", "005010X217", "11", "", "278b.cfg", "ST03 005010X217"},
      {"004010X096A1", "837", "", "", "004010X097", "837d.cfg", "REF*87 004010X097"},
      {"005010X279", "276", "", "", "", "276.cfg", "ST01 276"},
      // Set and group agree, or the set names no guide the table knows.
      {"005010X222A1", "837", "005010X222A1", "", "", "837p.cfg", ""},
      {"004010X096A1", "837", "", "", "999999X999X9", "837I.cfg", ""},
      {"004010X092A1", "271", "005010X279A1", "", "", "271.cfg", ""},
      {"005010X221A1", "835", "", "", "", "835.cfg", ""},
      {"5010", "835", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const qv::SetMapChoice choice = qv::mapForSet({c.gs08, c.st01, c.st03, c.bht02, c.ref87});
    EXPECT_EQ(choice.map, c.map) << c.gs08 << " " << c.st01 << " " << c.st03;
    EXPECT_EQ(choice.decidedBy, c.decidedBy) << c.gs08 << " " << c.st01 << " " << c.st03;
  }
}

TEST(MapSelection, RunSaysWhenTheSetChoseTheMap) {
  EngineFolder folder;
  // The group says professional, the set says institutional.
  const std::string text = folder.read("claims.837");
  // This guards the rewrite below: if the fixture's ST line ever changed, regex_replace would
  // leave the text alone and the test would check the group's choice instead of the set's.
  ASSERT_TRUE(contains(text, "ST*837*0001*005010X222A1~"));
  qvtest::writeFile(folder.path() / "set.837",
                    std::regex_replace(text, std::regex("ST\\*837\\*0001\\*005010X222A1"), "ST*837*0001*005010X223A2"));
  // A minimal 837I.cfg is written so that the set's choice finds a map in the folder.
  qvtest::writeFile(folder.path() / "837I.cfg", "KEYFIELD=CLM\r\nFIELD=CLAIMID,20,CLM,,,1\r\n");
  auto result = qv::runParseEngine(engineArgs("set.837", "", "X12,CSV", "", "out.csv"));
  EXPECT_TRUE(contains(result.log, " - Map File Set C to 837I.cfg\r\n")) << result.log;
  // The log names both guides, the map GS08 would have given and the map actually used.
  EXPECT_TRUE(contains(result.log, "Map File chosen by the transaction set's ST03 005010X223A2, not by GS08 005010X222A1 "
                                   "(837p.cfg) : 837I.cfg\r\n"))
      << result.log;
}

TEST(MapSelection, DetectedMapIsUsedWithoutMapArgument) {
  EngineFolder folder;
  // With no map argument the run logs its detected map twice, as Set C and Set G. It writes the
  // same CSV as a run given 837p.cfg.
  auto result = qv::runParseEngine(engineArgs("claims.837", "", "X12,CSV", "", "out.csv"));
  EXPECT_TRUE(contains(result.log, " - Map File Set C to 837p.cfg\r\n")) << result.log;
  EXPECT_TRUE(contains(result.log, " - Map File Set G to 837p.cfg\r\n"));
  EXPECT_EQ(folder.read("out.csv"), golden("claims_plain.csv"));
}

TEST(MapSelection, MapFolderAndDefaultMapFolder) {
  EngineFolder folder;
  // MAPPATH: the detected map is looked for in the folder; missing there, no
  // default map exists and the run ends on the missing-map path.
  auto args = engineArgs("remit.835", "", "X12,CSV", "", "out.csv");
  // "maps" does not exist in the folder. The detected 835.cfg is looked for as maps/835.cfg, and
  // the run stops on the missing-map path.
  args.options.mapPath = "maps";
  auto missing = qv::runParseEngine(args);
  EXPECT_TRUE(contains(missing.log, " - Map File Set D to maps/835.cfg\r\n")) << missing.log;
  EXPECT_TRUE(contains(missing.log, " - X12 Detected Map File NOT Present maps/835.cfg\r\n"));
  EXPECT_TRUE(contains(missing.log, "\r\n" + std::string(qv::kMapMissingOrEmptyLogText) + "\r\n"));
  EXPECT_TRUE(contains(missing.log, " - Error File  = \r\n"));
  EXPECT_FALSE(missing.ok);
  // The missing-map path writes no output file at all.
  EXPECT_FALSE(fs::exists(folder.path() / "out.csv"));

  // DEFAULTMAPPATH: the map argument is taken from that folder.
  fs::create_directory(folder.path() / "defaults");
  // The map is copied into defaults, so the run uses defaults/835.cfg rather than the 835.cfg in
  // the working folder.
  fs::copy_file(folder.path() / "835.cfg", folder.path() / "defaults" / "835.cfg");
  auto args2 = engineArgs("remit.835", "835.cfg", "X12,CSV", "", "out.csv");
  args2.options.defaultMapPath = "defaults";
  auto found = qv::runParseEngine(args2);
  EXPECT_TRUE(contains(found.log, "Using Map File = defaults/835.cfg\r\n")) << found.log;
  EXPECT_EQ(folder.read("out.csv"), golden("remit.csv"));
}

// ---- Schemas ---------------------------------------------------------------

const char* kSchema =
    "************************** Transaction List\r\n"
    "[transactions]\r\n"
    "837I=inst.cfg\r\n"
    "837P=837p.cfg\r\n"
    "278a=review.cfg\r\n"
    "DRIVER=before any table\r\n"
    "************************** Database 1\r\n"
    "[database]\r\n"
    "TABLE=INST\r\n"
    "TRANSACTIONTYPE=837I\r\n"
    "DRIVER=DBFNTX\r\n"
    "DIRECTORY=data\r\n"
    "DRIVE=C:\r\n"
    "FIELD=SUBID\r\n"
    "FIELD=CLAIMID\r\n"
    "************************** Database 2\r\n"
    "[database]\r\n"
    "table=PROF\r\n"
    "TRANSACTIONTYPE=837P\r\n"
    "DRIVER=SQL Server\r\n"
    "DSN=claims\r\n"
    "SERVER=db1\r\n"
    "USER=sa\r\n"
    "PASSWORD=secret\r\n"
    "FIELD=SUBID\r\n"
    "KEYFIELD=SUBID\r\n"
    "OPTIONS=LOOKUP,CONN1\r\n"
    "\x1a";

TEST(Schema, ReaderFillsTheTenSlots) {
  // The sample has two [database] blocks and a [transactions] list, with comment lines and a
  // trailing 0x1A.
  qv::DatabaseSchema schema = qv::parseDatabaseSchema(kSchema);
  ASSERT_EQ(schema.tables.size(), 2u);
  const qv::SchemaTable& inst = schema.tables[0];
  EXPECT_EQ(inst.table, "INST");
  EXPECT_EQ(inst.driver, "DBFNTX");  // the DRIVER= line before TABLE= belongs to no table
  EXPECT_EQ(inst.dataSetName, "data");
  // A DBF table's DRIVE= lands in the server slot, the same slot the SQL table's SERVER= fills.
  EXPECT_EQ(inst.server, "C:");
  EXPECT_EQ(inst.joinedFields(), "SUBID\r\nCLAIMID\r\n");
  const qv::SchemaTable& prof = schema.tables[1];
  // The key is read case-insensitively: "table=PROF" still fills the table name.
  EXPECT_EQ(prof.table, "PROF");
  EXPECT_EQ(prof.dataSetName, "claims");
  EXPECT_EQ(prof.server, "db1");
  EXPECT_EQ(prof.user, "sa");
  EXPECT_EQ(prof.password, "secret");
  EXPECT_EQ(prof.keyField, "SUBID");
  EXPECT_EQ(prof.options, "LOOKUP,CONN1");
  // Only the three type lines count as transactions; the stray DRIVER= line in that section is not
  // one.
  ASSERT_EQ(schema.transactions.size(), 3u);
  EXPECT_EQ(schema.transactions[2].type, "278a");

  EngineFolder folder;
  qvtest::writeFile(folder.path() / "claims.dbs", kSchema);
  // CTLD63200H looks up a numbered transaction type in the schema's list: 102 gives 837p.cfg, 109
  // gives review.cfg (the 278a line), and 104 matches no line and gives "".
  EXPECT_EQ(qv::CTLD63200H("claims.dbs", 102), "837p.cfg");
  EXPECT_EQ(qv::CTLD63200H("claims.dbs", 109), "review.cfg");
  EXPECT_EQ(qv::CTLD63200H("claims.dbs", 104), "");
  // Tables come back in file order, and maps in the order of the transaction lines.
  EXPECT_EQ(qv::CTLD63200I("claims.dbs"), (std::vector<std::string>{"INST", "PROF"}));
  EXPECT_EQ(qv::CTL61200E("claims.dbs"), (std::vector<std::string>{"inst.cfg", "837p.cfg", "review.cfg"}));
  // The table index is 1-based: 1 gives INST's fields. A schema file that does not exist gives no
  // value rather than an empty schema.
  EXPECT_EQ(qv::CTL61200B(*qv::CTLD61100AD("claims.dbs"), 1), (std::vector<std::string>{"SUBID", "CLAIMID"}));
  EXPECT_FALSE(qv::CTLD61100AD("missing.dbs").has_value());
}

TEST(Schema, ClaimTypeOfTheGuideChoosesAmongTablesOfOneSet) {
  EngineFolder folder;
  qvtest::writeFile(folder.path() / "claims.dbs", kSchema);
  // claims.837 is a professional claim (ST03 005010X222A1): the PROF table's
  // 837P line wins over the first table of ST01 837.
  EXPECT_EQ(qv::CTLD61100AE("claims.837", "", qv::CTLD61100AD("claims.dbs"), "claims.dbs"), "837p.cfg");
  auto args = engineArgs("claims.837", "", "X12,CSV", "", "out.csv");
  args.schemaFile = "claims.dbs";
  auto result = qv::runParseEngine(args);
  // With a schema file and no map, the log line reads Set B.
  EXPECT_TRUE(contains(result.log, " - Map File Set B to 837p.cfg\r\n")) << result.log;
  EXPECT_TRUE(contains(result.log, " - Source file =claims.837\r\n"));
  EXPECT_EQ(folder.read("out.csv"), golden("claims_plain.csv"));
}

// ---- End steps -----------------------------------------------------------------

TEST(EndSteps, DeleteSourceOnlyAfterASuccessfulRun) {
  EngineFolder folder;
  auto ok = engineArgs("remit.835", "835.cfg", "X12,CSV", "", "out.csv");
  // deleteSource removes the source only because this run succeeds.
  ok.options.deleteSource = true;
  EXPECT_TRUE(qv::runParseEngine(ok).ok);
  EXPECT_FALSE(fs::exists(folder.path() / "remit.835"));

  // Table output without a schema: the run fails and the source stays.
  auto failing = engineArgs("claims.837", "837p.cfg", "X12,ODBC", "", "");
  failing.options.deleteSource = true;
  auto result = qv::runParseEngine(failing);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(contains(result.log, "the database schema is missing or names no tables")) << result.log;
  EXPECT_TRUE(fs::exists(folder.path() / "claims.837"));
}

TEST(EndSteps, RenameOutputWithTheDetectedMapName) {
  EngineFolder folder;
  fs::create_directory(folder.path() / "outdir");
  auto args = engineArgs("remit.835", "", "X12,CSV", "", "outdir/out.csv");
  // renameWithMap prefixes the output's file name with the detected map's name and an underscore,
  // inside destinationFolder. The original out.csv is gone afterwards.
  args.options.renameWithMap = true;
  args.destinationFolder = "outdir";
  auto result = qv::runParseEngine(args);
  EXPECT_TRUE(contains(result.log, " - RPMN : outdir/835.cfg_out.csv\r\n")) << result.log;
  EXPECT_FALSE(fs::exists(folder.path() / "outdir" / "out.csv"));
  EXPECT_EQ(folder.read("outdir/835.cfg_out.csv"), golden("remit.csv"));
}

TEST(EndSteps, DebugModeWritesDebugLog) {
  EngineFolder folder;
  auto args = engineArgs("remit.835", "835.cfg", "X12,CSV", "DEBUG", "out.csv");
  // Both the DEBUG option token and options.debug are set. The debug log starts with two CRLFs and
  // ends with 0x1A.
  args.options.debug = true;
  qv::runParseEngine(args);
  const std::string debug = folder.read("debug.log");
  EXPECT_TRUE(debug.starts_with("\r\n\r\nStart Debug Log ------------------------\r\n"));
  EXPECT_TRUE(contains(debug, "- Segment Buffer = CLP*PCN001*1*150*120**MC*PAYERCLM1\r\n"));
  EXPECT_TRUE(contains(debug, "End Debug Log ------------------------\r\n\x1a"));
}

// ---- Bad input and errors ------------------------------------------------------

TEST(BadInput, ErrorsAreLoggedAndTheRunIsNotASuccess) {
  EngineFolder folder;
  const std::string remit = folder.read("remit.835");
  std::string commas = remit;
  // Every '*' becomes ',', so the ISA's element separator is a comma, which the engine refuses to
  // read.
  for (char& c : commas)
    if (c == '*') c = ',';
  qvtest::writeFile(folder.path() / "commas.835", commas);
  // The copy starts at the first GS*, so the file has no ISA at all.
  qvtest::writeFile(folder.path() / "noisa.835", remit.substr(remit.find("GS*")));
  qvtest::writeFile(folder.path() / "missing.scr", "CSVTABLE=missing.csv\r\n");
  qvtest::writeFile(folder.path() / "lookupmissing.cfg",
                    "KEYFIELD=CLP\r\nFIELD=CLAIMID,20,CLP,,,1,,,,,,,,,missing.scr\r\n");
  struct Case {
    const char *source, *map, *message;
  };
  const Case cases[] = {
      {"absent.835", "835.cfg", "Source File NOT Present : absent.835"},
      {"commas.835", "835.cfg", "is a comma; the file cannot be read"},
      {"noisa.835", "835.cfg", "No ISA segment found"},
      {"remit.835", "lookupmissing.cfg", "Lookup table not found : missing.csv"},
      {"remit.835", "835lookup.cfg", "1 service line(s) beyond the 1 service line(s) of the map"},
  };
  for (const Case& c : cases) {
    auto result = qv::runParseEngine(engineArgs(c.source, c.map, "X12,CSV", "", "out.csv"));
    EXPECT_FALSE(result.ok) << c.source;
    EXPECT_TRUE(contains(result.log, c.message)) << result.log;
  }
}

TEST(BadInput, EmptySegmentFiresNoKey) {
  EngineFolder folder;
  std::string remit = folder.read("remit.835");
  const std::size_t at = remit.find("NM1*QC*1*DOE");
  // "~\n~" adds empty segments before NM1*QC. They must fire no key, so the output stays equal to
  // remit.csv.
  remit.insert(at, "~\n~");
  qvtest::writeFile(folder.path() / "empty.835", remit);
  auto result = qv::runParseEngine(engineArgs("empty.835", "835.cfg", "X12,CSV", "", "out.csv"));
  EXPECT_EQ(folder.read("out.csv"), golden("remit.csv")) << result.log;
}

// ---- Output ----------------------------------------------------------------------

TEST(Output, MergedXmlStaysOneDocument) {
  EngineFolder folder;
  auto args = engineArgs("claims.837", "837p.cfg", "X12,XML", "", "out.xml");
  // With merge, the second run adds its claims into the same XML document. The expected text keeps
  // one prolog and one closing EXPORTDATA, with each run's CLAIM elements in turn.
  args.options.merge = true;
  qv::runParseEngine(args);
  qv::runParseEngine(args);
  const std::string once = golden("claims.xml");
  const std::size_t first = once.find("<CLAIM>");
  const std::size_t close = once.find("</EXPORTDATA>");
  const std::string claims = once.substr(first, close - first);
  EXPECT_EQ(folder.read("out.xml"), once.substr(0, first) + claims + claims + "</EXPORTDATA>\r\n");
}

qv::ParserFieldTable lineTable() {
  qv::ParserMap map = qv::parseMap(
                          "FIELD=CLAIMID,10,CLM,,,1\r\n"
                          "FIELD=PROC1,10,SV1,,,1,,,,,1\r\n"
                          "FIELD=PROC2,10,SV1,,,1,,,,,2\r\n"
                          "FIELD=PROC3,10,SV1,,,1,,,,4,3\r\n")
                          .map;
  return qv::placeMapFields(map);
}

TEST(Output, PerLineCsvKeepsLinesAfterAGap) {
  EngineFolder folder;
  qv::ParserFieldTable table = lineTable();
  // The indices follow the map's order: 0 is CLAIMID, 1 is PROC1, 3 is PROC3. PROC2 is left empty.
  table.rows[0].value = "C1";
  table.rows[1].value = "A";
  table.rows[3].value = "C";  // line 2 holds nothing
  qv::ParseRequest request{"X12,CSV", "", "", "SL", "", ""};
  qv::CTL61100C(table, request, "lines.csv", {});
  EXPECT_EQ(folder.read("lines.csv"), "C1,A\r\nC1,\r\nC1,C\r\n");
  // After writing, every value in the table is cleared, ready for the next record.
  for (const auto& row : table.rows) EXPECT_EQ(row.value, "") << row.fieldName();
}

TEST(Output, EmptyRecordWritesNothingAndXmlNamesAreChecked) {
  EngineFolder folder;
  qv::ParserFieldTable table = lineTable();
  qv::ParseRequest request{"X12,CSV", "", "", "", "", ""};
  // Nothing was set, so CTL61100C writes no record and does not even create the file.
  auto result = qv::CTL61100C(table, request, "none.csv", {});
  EXPECT_FALSE(result.written);
  EXPECT_FALSE(fs::exists(folder.path() / "none.csv"));
  // Element names may hold letters, digits, '_', '.' and '-', but may not start with a digit or
  // contain a blank. Text escaping turns &, <, > and " into entities.
  EXPECT_TRUE(qv::isXmlElementName("PROC_1.A-b"));
  EXPECT_FALSE(qv::isXmlElementName("1BAD"));
  EXPECT_FALSE(qv::isXmlElementName("TWO WORDS"));
  EXPECT_EQ(qv::escapeXmlText("A&B <\"x\">"), "A&amp;B &lt;&quot;x&quot;&gt;");

  // A map field named 1BAD is reported in v7map.log when a run with XML output logs the map.
  qvtest::writeFile(folder.path() / "bad.cfg", "KEYFIELD=CLP\r\nFIELD=1BAD,5,CLP,,,1\r\n");
  auto args = engineArgs("remit.835", "bad.cfg", "X12,XML", "", "out.xml");
  args.options.mapLog = true;
  qv::runParseEngine(args);
  EXPECT_TRUE(contains(folder.read("v7map.log"), "not a valid XML element name : 1BAD"));
}

// Calls that name the same map share what was read from it: a later call
// starts from an empty field table (nothing of the earlier call's claims),
// and a map file that changed under the same name is read again.
TEST(MapLoad, EachCallStartsEmptyAndAChangedMapIsReadAgain) {
  EngineFolder folder;
  const std::string remit = folder.read("remit.835");
  std::string cut = remit;  // the first claim without its payer claim number (CLP07)
  // The replace takes 14 characters, exactly "*MC*PAYERCLM1~", so the first CLP keeps its other
  // elements but ends at CLP06.
  cut.replace(cut.find("*MC*PAYERCLM1~"), 14, "*MC~");
  qvtest::writeFile(folder.path() / "cut.835", cut);
  struct Case {
    const char* map;
    const char* source;
    const char* expected;
  };
  // Case 2 reuses case 1's map on cut.835: an empty PAYERCLM for PCN001 shows nothing carried over
  // from case 1. Cases 3 and 4 rewrite reused.cfg under the same name, and the new column sets
  // show that the changed file was read again.
  const Case cases[] = {
      {"KEYFIELD=CLP\r\nFIELD=CLAIMID,20,CLP,,,1\r\nFIELD=PAYERCLM,20,CLP,,,7\r\n", "remit.835",
       "PCN001,PAYERCLM1\r\nPCN002,PAYERCLM2\r\n"},
      {"KEYFIELD=CLP\r\nFIELD=CLAIMID,20,CLP,,,1\r\nFIELD=PAYERCLM,20,CLP,,,7\r\n", "cut.835",
       "PCN001,\r\nPCN002,PAYERCLM2\r\n"},
      {"KEYFIELD=CLP\r\nFIELD=PAID,10,CLP,,,4\r\n", "remit.835", "120\r\n60\r\n"},
      {"KEYFIELD=CLP\r\nFIELD=PAID,10,CLP,,,4\r\nFIELD=CLAIMID,20,CLP,,,1\r\n", "cut.835",
       "120,PCN001\r\n60,PCN002\r\n"},
  };
  for (const Case& c : cases) {
    qvtest::writeFile(folder.path() / "reused.cfg", c.map);
    // OW is passed each time, and each expected text holds only this run's rows.
    const auto result = qv::runParseEngine(engineArgs(c.source, "reused.cfg", "X12,CSV", "OW", "out.csv"));
    EXPECT_TRUE(result.ok) << c.source << "\n" << result.log;
    EXPECT_EQ(folder.read("out.csv"), c.expected) << c.map << c.source;
  }
}

TEST(Output, FileNameHelpers) {
  // CTL61100Q adds the extension when the name has none and replaces only the last one otherwise.
  // With its flag at 1 the name is returned as given. CTL61100W appends the name to the list.
  EXPECT_EQ(qv::CTL61100Q("claims", "xml", 0), "claims.xml");
  EXPECT_EQ(qv::CTL61100Q("claims.837.txt", "csv", 0), "claims.837.csv");
  EXPECT_EQ(qv::CTL61100Q("claims.txt", "csv", 1), "claims.txt");
  EXPECT_EQ(qv::CTL61100W("b", {"a"}), (std::vector<std::string>{"a", "b"}));
}

TEST(Options, TokensMatchByTheirFirstCharacters) {
  // Tokens match by their leading characters and ignore case: "ho" gives HeaderLine, "SLX" PerLine
  // and "DEBUG2" Debug. No OW token is present, so Overwrite is false.
  qv::ParseRequest request{"X12,CSV", "", "", "ho,SLX, ML,DEBUG2", "", ""};
  EXPECT_TRUE(qv::CTL61100J(request, qv::OptionKeyword::HeaderLine));
  EXPECT_FALSE(qv::CTL61100J(request, qv::OptionKeyword::Overwrite));
  EXPECT_TRUE(qv::CTL61100J(request, qv::OptionKeyword::Debug));
  EXPECT_TRUE(qv::CTL61100J(request, qv::OptionKeyword::PerLine));
  EXPECT_FALSE(qv::CTL61100J(request, qv::OptionKeyword::MultiLine));  // " ML" has a leading blank
  // CTL61100L gives 1 for position 1 of "x,so" and 0 for position 2.
  EXPECT_EQ(qv::CTL61100L("x,so", 1), 1);
  EXPECT_EQ(qv::CTL61100L("x,so", 2), 0);
}

TEST(MultiLine, LineOneBlockIsRepeated) {
  qv::ParserMap map = qv::parseMap(
                          "FIELD=CLAIMID,10,CLM,,,1\r\n"
                          "FIELD=SVC1,10,SV1,,,1,,COND1,,,1\r\n"
                          "FIELD=AMT1,10,SV1,,,2,,CLAIMID,,,1\r\n"
                          "FIELD=TOTAL,10,CLM,,,2\r\n")
                          .map;
  // CTL61100Z repeats the line-1 block three times, inserted where the block stood, so TOTAL
  // follows the last copy.
  qv::ParserFieldTable table = qv::CTL61100Z(qv::placeMapFields(map), 3);
  EXPECT_EQ(table.nameList,
            (std::vector<std::string>{"CLAIMID", "SVC1", "AMT1", "SVC2", "AMT2", "SVC3", "AMT3", "TOTAL"}));
  // A condition field ending in the line number is renumbered (COND1 to COND2). CLAIMID is kept as
  // it is, and each copy carries its own service line number.
  EXPECT_EQ(table.rows[3].conditionField(), "COND2");
  EXPECT_EQ(table.rows[4].conditionField(), "CLAIMID");
  EXPECT_EQ(table.rows[5].serviceLineNumber(), "3");
  // A count of 0 leaves the four placed rows unchanged.
  EXPECT_EQ(qv::CTL61100Z(qv::placeMapFields(map), 0).rows.size(), 4u);
}

// The matcher reads elements and components in X12 numbering; past the last
// element a blank last element stands for the missing ones, and its
// component 1 is that blank text too.
TEST(SegmentMatcher, ElementsComponentsAndTheBlankTail) {
  const qv::ParserMap map = qv::parseMap(
                                "FIELD=AMOUNT,10,SV1,,,2\r\n"
                                "FIELD=PROC,10,SV1,,,1,2\r\n"
                                "FIELD=MISSING,10,SV1,,,6\r\n"
                                "FIELD=MISSINGPART,10,SV1,,,6,1\r\n")
                                .map;
  struct Case {
    std::string_view segment;
    std::vector<std::string> values;  // AMOUNT, PROC, MISSING, MISSINGPART
  };
  const Case cases[] = {
      {"SV1*HC:99213:25*100", {"100", "99213", "", ""}},
      {"SV1*HC*100", {"100", "", "", ""}},
      {"SV1*HC:1*5*  ", {"5", "1", "  ", "  "}},
      {"SV1", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    qv::ParserFieldTable table = qv::placeMapFields(map);
    // The element separator is '*' and the component separator ':'.
    qv::matchSegment(table, c.segment, '*', ':', 0, qv::RecentSegments());
    std::vector<std::string> values;
    // Worked case: "SV1*HC:1*5*  " gives AMOUNT 5 and PROC 1. Elements 4 to 6 are missing, so
    // element 6 and its component 1 both read the blank last element "  ".
    for (const auto& row : table.rows) values.push_back(row.value);
    EXPECT_EQ(values, c.values) << c.segment;
  }
}

// An id names the rows whose segment column begins with it, in row order,
// whether the matcher works out its own index or shares the map's (ids
// longer than the indexed prefixes are looked for row by row).
TEST(SegmentMatcher, AnIdNamesTheRowsWhoseSegmentBeginsWithIt) {
  const qv::ParserMap map = qv::parseMap(
                                "FIELD=A,10,NM1,,,1\r\n"
                                "FIELD=B,10,N3,,,1\r\n"
                                "FIELD=C,10,N,,,1\r\n"
                                "FIELD=D,10,NM1,,,2\r\n"
                                "FIELD=E,10,ABCDEFGHIJK,,,1\r\n")
                                .map;
  struct Case {
    std::string_view id;
    std::vector<int> rows;
  };
  // "N" names NM1, N3, N and NM1 (rows 0 to 3). "NM12" names nothing, because no segment column
  // begins with it. The 11-character row E is found both by its first 8 characters and by its full
  // id, but not by a 12-character id.
  const Case cases[] = {
      {"N", {0, 1, 2, 3}}, {"NM", {0, 3}},       {"NM1", {0, 3}},          {"NM12", {}},
      {"X", {}},           {"ABCDEFGH", {4}},    {"ABCDEFGHIJK", {4}},     {"ABCDEFGHIJKL", {}},
  };
  const qv::ParserFieldTable placed = qv::placeMapFields(map);
  const auto shared = qv::SegmentMatcher::indexOf(placed);
  for (const bool sharing : {false, true}) {
    // Each pass works on a fresh copy of the placed table, so the matcher built with its own index
    // and the one given the map's index start alike.
    qv::ParserFieldTable table = placed;
    qv::LookupScripts scripts;
    qv::SegmentMatcher matcher = sharing ? qv::SegmentMatcher(table, scripts, shared) : qv::SegmentMatcher(table, scripts);
    // rowsOf must give the same rows, in map order, whether or not the index is shared.
    for (const Case& c : cases) EXPECT_EQ(matcher.rowsOf(c.id).rows, c.rows) << c.id << (sharing ? " shared" : "");
  }
}

}  // namespace
