// Back to X12: CSV and XML sources through the conversion runner and the
// engine, checked against hand-written X12 files and an independent strict
// X12 reader; the envelope, the template rules and the readers on their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/state.h"
#include "parse/engine/engine_helpers.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "parse/convert/conversion_envelope.h"
#include "parse/convert/csv_source.h"
#include "parse/convert/template_expansion.h"
#include "parse/convert/xml_source.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "parse/convert/strict_set_read.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCode = "V7K2P612";

std::tm fixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  return t;
}

using qvtest::StrictRead;
using qvtest::strictX12SetRead;

struct ReverseFolder : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  void SetUp() override {
    qv::setEnvelopeClock(fixedClock);
    for (const char* f : {"claims.cfg", "claims.csv", "claims.xml"})
      fs::copy_file(qvtest::fixture(std::string("parse/reverse/") + f), dir / f);
  }
  void TearDown() override {
    qv::setEnvelopeClock({});
    qv::state().exitStatus = 0;
  }
  std::string convert(const std::string& type, const std::string& source, const std::string& options,
                      const std::string& destination = "out") {
    return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, source, destination, options), dir.path(),
                           dir.path(), qv::RunnerMode::WithoutDialog, "", kCode});
  }
  std::string read(const std::string& name) { return qvtest::readFile(dir / name); }
};

void expectStrictReaderAccepts(const fs::path& file, const std::string& summary) {
  const std::optional<StrictRead> strict = strictX12SetRead(file);
  if (!strict) GTEST_SKIP() << "node or node-x12 is not installed";
  EXPECT_TRUE(strict->ok) << strict->output;
  EXPECT_EQ(strict->output, summary);
}

TEST_F(ReverseFolder, CsvBecomesTheHandWrittenInterchange) {
  const std::string log = convert("CSV,X12", "claims.csv", "map=claims.cfg");
  const std::string x12 = read("out/claims.x12");
  EXPECT_EQ(x12, qvtest::readFile(qvtest::fixture("parse/reverse/claims_from_csv.x12"))) << log;
  EXPECT_EQ(x12.find('~'), 105u);  // the ISA is 106 bytes
  EXPECT_NE(log.find("Parse CSV to X12."), std::string::npos);
  EXPECT_NE(log.find("CSV header line skipped : "), std::string::npos);
  EXPECT_NE(log.find("Total CSV Record Count=2"), std::string::npos);
  EXPECT_NE(log.find("Value cleaned of a separator or terminator : PAYERNAME = ACME*HEALTH"), std::string::npos);
  EXPECT_EQ(log.find("WARNING : Envelope control number is empty"), std::string::npos);
  EXPECT_EQ(qv::state().exitStatus, 0);
  expectStrictReaderAccepts(dir / "out/claims.x12", "837 16\n");
}

TEST_F(ReverseFolder, XmlBecomesTheHandWrittenInterchange) {
  const std::string log = convert("XML,X12", "claims.xml", "map=claims.cfg");
  EXPECT_EQ(read("out/claims.x12"), qvtest::readFile(qvtest::fixture("parse/reverse/claims_from_xml.x12"))) << log;
  EXPECT_NE(log.find("Parse XML to X12."), std::string::npos);
  expectStrictReaderAccepts(dir / "out/claims.x12", "837 8\n");
}

// Envelope values from the XML BATCH block are cleaned of the separators as
// field values are: a sender id holding "*" and "~" must not add elements or
// end the ISA early, and an ISA11 that is the element separator cannot be
// the repetition separator.
// The map and the settings file are kept between conversions while they
// stay as they are; one edited between two conversions (the same size, a
// write time long past, as a copy or a restore leaves it) is read again.
TEST_F(ReverseFolder, FileEditedBetweenConversionsIsReadAgain) {
  std::string map = read("claims.cfg");
  const std::size_t sender = map.find("ISA06=SENDER");
  ASSERT_NE(sender, std::string::npos);
  map.replace(sender, 12, "ISA05=ZZ");  // the sender comes from v7.ini
  qvtest::writeFile(dir / "claims.cfg", map);
  qvtest::writeFile(dir / "v7.ini", "[X12]\r\nISA06=OFFICEA\r\nCOMMAND=0\r\n");
  struct Case {
    const char* file;
    const char* was;
    const char* now;
    const char* written;  // in the second output
  };
  const Case cases[] = {
      {"v7.ini", "OFFICEA", "OFFICEB", "*ZZ*OFFICEB        *ZZ*RECEIVER       *"},
      {"claims.cfg", "GS3=RECEIVER", "GS3=RECEIVEX", "~GS*HC*SENDER*RECEIVEX*"},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::last_write_time(dir / c.file, longAgo);
    convert("CSV,X12", "claims.csv", "map=claims.cfg,ow");
    std::string text = read(c.file);
    const std::size_t at = text.find(c.was);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.was).size(), c.now);
    qvtest::writeFile(dir / c.file, text);
    fs::last_write_time(dir / c.file, longAgo + std::chrono::minutes(1));
    const std::string log = convert("CSV,X12", "claims.csv", "map=claims.cfg,ow");
    EXPECT_NE(read("out/claims.x12").find(c.written), std::string::npos) << log << read("out/claims.x12");
  }
}

TEST_F(ReverseFolder, EnvelopeValuesHoldingSeparatorsAreCleaned) {
  fs::copy_file(qvtest::fixture("parse/reverse/envelope_separators.xml"), dir / "envelope.xml");
  const std::string log = convert("XML,X12", "envelope.xml", "map=claims.cfg");
  const std::string x12 = read("out/envelope.x12");
  ASSERT_GE(x12.size(), 106u) << log;
  EXPECT_EQ(x12.substr(0, 106),
            "ISA*00*          *00*          *ZZ*AB CD EF       *ZZ*RECEIVER       *260304*0506*^*00501*000000042*1*T*:~")
      << log;
  EXPECT_NE(x12.find("~GS*HC*SENDER*RECEIVER*20260304*0506*4 2*X*005010X222A1~ST*837*00 42*005010X222A1~"),
            std::string::npos)
      << x12;
  EXPECT_NE(x12.find("~SE*"), std::string::npos);
  EXPECT_NE(x12.find("~GE*1*4 2~IEA*1*000000042~"), std::string::npos) << x12;
  for (const char* note : {"Value cleaned of a separator or terminator : ISA06 = AB*CD~EF",
                           "Value cleaned of a separator or terminator : ISA11 = *",
                           "Value cleaned of a separator or terminator : GS06 = 4~2",
                           "Value cleaned of a separator or terminator : ST02 = 00:42"})
    EXPECT_NE(log.find(note), std::string::npos) << note << "\n" << log;
  expectStrictReaderAccepts(dir / "out/envelope.x12", "837 8\n");
}

// ML on an XML source: the map names line 1 only; the field table gets as
// many line blocks as the longest LINELEVEL block holds, so every line of
// the claim becomes its LX and SV1.
TEST_F(ReverseFolder, MultiLineXmlGivesEveryLineOfTheLineLevelBlock) {
  std::string map = read("claims.cfg");
  for (const char* line : {"FIELD=PROC02,10,SV1,,,1,2,CLAIMID,,,2\r\n", "FIELD=CHG02,10,SV1,,,2,,CLAIMID,,,2\r\n"})
    map.erase(map.find(line), std::string(line).size());
  qvtest::writeFile(dir / "ml.cfg", map);
  qvtest::writeFile(dir / "lines.xml",
                    "<EXPORTDATA>\r\n<CLAIM>\r\n<CLAIMID>C7</CLAIMID>\r\n<SUBLNAME>ROE</SUBLNAME>\r\n"
                    "<SUBID>M7</SUBID>\r\n<CLAIMAMT>150</CLAIMAMT>\r\n<LINELEVEL>\r\n<PROC1>99211</PROC1>\r\n"
                    "<CHG1>40</CHG1>\r\n<PROC2>99212</PROC2>\r\n<CHG2>50</CHG2>\r\n<PROC3>99213</PROC3>\r\n"
                    "<CHG3>60</CHG3>\r\n</LINELEVEL>\r\n</CLAIM>\r\n</EXPORTDATA>\r\n");
  const std::string log = convert("XML,X12", "lines.xml", "map=ml.cfg,ml");
  const std::string x12 = read("out/lines.x12");
  EXPECT_NE(x12.find("LX*1~SV1*HC:99211*40*UN*1~LX*2~SV1*HC:99212*50*UN*1~LX*3~SV1*HC:99213*60*UN*1~"),
            std::string::npos)
      << log << x12;
  // Without ML the map's one line is all there is.
  convert("XML,X12", "lines.xml", "map=ml.cfg,ow");
  const std::string single = read("out/lines.x12");
  EXPECT_NE(single.find("SV1*HC:99211*40*UN*1~"), std::string::npos) << single;
  EXPECT_EQ(single.find("99212"), std::string::npos) << single;
}

TEST(LineLevelCount, CountsTheLinesOfTheLongestBlock) {
  struct Case {
    const char* xml;
    int lines;
  } cases[] = {
      {"<CLAIM><CLAIMID>1</CLAIMID></CLAIM>", 0},
      {"<LINELEVEL><PROC1>A</PROC1><CHG1>1</CHG1><PROC2>B</PROC2><CHG2>2</CHG2></LINELEVEL>", 2},
      {"<LINELEVEL><PROC1>A</PROC1><CHG1>1</CHG1><PROC1>B</PROC1><CHG1>2</CHG1><PROC1>C</PROC1></LINELEVEL>", 3},
      {"<linelevel><proc1>A</proc1></linelevel><LINELEVEL><PROC1/><PROC2/><PROC3/><PROC4/></LINELEVEL>", 4},
      {"<LINELEVEL><PROC1>A</PROC1>", 1},  // a block cut off counts up to the end of the text
  };
  for (const Case& c : cases) EXPECT_EQ(qv::largestLineLevelCount(c.xml), c.lines) << c.xml;
}

TEST_F(ReverseFolder, LineBreaksAfterSegmentsWithTheCrOption) {
  convert("CSV,X12", "claims.csv", "map=claims.cfg,cr");
  std::string expected;
  for (char c : qvtest::readFile(qvtest::fixture("parse/reverse/claims_from_csv.x12"))) {
    expected += c;
    if (c == '~') expected += "\r\n";
  }
  EXPECT_EQ(read("out/claims.x12"), expected);
}

// A CSV written by our own output comes back as the same claims: the sample
// 837P goes to CSV, back to X12, and again to CSV; both CSV files agree
// field by field.
TEST_F(ReverseFolder, SampleClaimsSurviveTheRoundTrip) {
  const fs::path samples = fs::path(QV_SOURCE_DIR) / "samples";
  fs::copy_file(samples / "professional.837p", dir / "professional.837p");
  fs::copy_file(samples / "837p.cfg", dir / "837p.cfg");
  std::string map = qvtest::readFile(samples / "837p.cfg");
  map +=
      "VERSION=5010\r\nISA06=SAMPLECLINIC\r\nISA08=SAMPLEPAYER\r\nISA13=201\r\nGS1=HC\r\nGS2=SAMPLECLINIC\r\n"
      "GS3=SAMPLEPAYER\r\nGS6=201\r\nGS8=005010X222A1\r\nST2=0001\r\nST3=005010X222A1\r\n"
      "SEGMENT=1,BHT,0019,00,SAMPLE0201,20240402,1015,CH\r\nSEGMENT=1,HL,&HL,,20,1\r\n"
      "SEGMENT=2,HL,&HL,1,22,0\r\nSEGMENT=2,SBR,P,18,,,,,,,CI\r\nSEGMENT=2,NM1,IL,1,$SUBLNAME,,,,,MI,$SUBID\r\n"
      "SEGMENT=2,CLM,$CLAIMID,$CLAIMAMT,,,11:B:1,Y,A,Y,Y\r\nSEGMENT=3,LX:PROC,&LX\r\n"
      "SEGMENT=3,SV1,%HC;$PROC,$CHG,UN,1,,,1\r\n";
  qvtest::writeFile(dir / "back.cfg", map);

  convert("X12,CSV", "professional.837p", "map=837p.cfg,ho", "first");
  const std::string firstCsv = read("first/professional.csv");
  ASSERT_NE(firstCsv.find("PCLM1002"), std::string::npos) << firstCsv;
  convert("CSV,X12", "first/professional.csv", "map=back.cfg", "back");
  ASSERT_TRUE(fs::exists(dir / "back/professional.x12"));
  convert("X12,CSV", "back/professional.x12", "map=837p.cfg,ho", "second");
  const std::string secondCsv = read("second/professional.csv");

  auto rows = [](const std::string& csv) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> row;
    std::string value;
    for (char c : csv) {
      if (c == ',') {
        row.push_back(value);
        value.clear();
      } else if (c == '\n') {
        row.push_back(value);
        out.push_back(row);
        row.clear();
        value.clear();
      } else if (c != '\r') {
        value += c;
      }
    }
    return out;
  };
  const auto first = rows(firstCsv), second = rows(secondCsv);
  ASSERT_EQ(first.size(), 3u);  // the header and two claims
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t r = 0; r < first.size(); ++r) {
    ASSERT_EQ(second[r].size(), first[r].size()) << "row " << r;
    for (std::size_t c = 0; c < first[r].size(); ++c)
      EXPECT_EQ(second[r][c], first[r][c]) << "row " << r << " column " << first[0][c];
  }
  expectStrictReaderAccepts(dir / "back/professional.x12", "837 16\n");
}

// The default 837P map of the template catalogue carries SEGMENT= lines of
// its own: a CSV written with it converts back into an interchange that the
// strict reader accepts, with the service lines of the two-digit fields.
TEST_F(ReverseFolder, CatalogueMapConvertsBack) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "samples/professional.837p", dir / "professional.837p");
  const std::string map = qv::createDefaultMap("837p.cfg");
  ASSERT_FALSE(map.empty());
  // The sender and receiver a user adds to the map (without them nothing is
  // written); the control numbers are made.
  std::string mapText = read(map);
  if (!mapText.empty() && mapText.back() == '\x1a') mapText.pop_back();
  qvtest::writeFile(dir / map, mapText + "ISA06=CLINIC\r\nISA08=PAYER\r\n");
  convert("X12,CSV", "professional.837p", "map=" + map, "csv");
  const std::string log = convert("CSV,X12", "csv/professional.csv", "map=" + map, "x12");
  const std::string x12 = read("x12/professional.x12");
  ASSERT_FALSE(x12.empty()) << log;
  EXPECT_NE(x12.find("~CLM*PCLM1001*185***11:B:1*Y*A*Y*Y~"), std::string::npos) << x12;
  EXPECT_NE(x12.find("~LX*1~SV1*HC:99213*110*UN*1***1~LX*2~SV1*HC:81002*75*UN*1***1~"), std::string::npos) << x12;
  EXPECT_NE(x12.find("~ST*837*0001*005010X222A1~"), std::string::npos) << x12;
  const std::optional<StrictRead> strict = strictX12SetRead(dir / "x12/professional.x12");
  if (!strict) GTEST_SKIP() << "node or node-x12 is not installed";
  EXPECT_TRUE(strict->ok) << strict->output << "\n" << x12;
}

// The default 837D map carries its claims back: the hand-made dental claim
// goes to CSV and returns with its loops, CLM composite, SV3 composites and
// the strict reader's approval.
TEST_F(ReverseFolder, DentalMapConvertsBack) {
  const qv::MapTemplateExpansion e =
      qv::MapTemplateCatalogue::expand(qv::defaultMapAnswers(qv::TransactionIndex::Dental837, qv::VersionOption::Version5010));
  ASSERT_TRUE(e.ok()) << e.error;
  std::string map;
  for (const std::string& line : e.lines) map += line + "\r\n";
  qvtest::writeFile(dir / "837d.cfg", map + "ISA06=SENDER01\r\nISA08=RECEIVER01\r\n");
  fs::copy_file(qvtest::fixture("maps/bodies/837d.x12"), dir / "dental.x12");
  convert("X12,CSV", "dental.x12", "map=837d.cfg", "csv");
  const std::string log = convert("CSV,X12", "csv/dental.csv", "map=837d.cfg", "back");
  const std::string x12 = read("back/dental.x12");
  EXPECT_NE(x12.find("~BHT*0019*00*BATCHD01*20240301*0900*CH~NM1*41*2*SUBMITTER CO*****46*S01~"
                     "NM1*40*2*PLAN CO*****46*P01~HL*1**20*1~NM1*85*2*SMILE DENTAL*****XX*3334445550~"),
            std::string::npos)
      << log << x12;
  EXPECT_NE(x12.find("~HL*2*1*22*0~SBR*P*18*******CI~NM1*IL*1*BROWN*CARL****MI*INS333~NM1*PR*2*PLAN CO*****PI*P01~"
                     "CLM*DCN0201*250.00***11:B:1*Y*A*Y*Y~LX*1~SV3*AD:D0120*50.00****1~LX*2~SV3*AD:D1110*200.00****1~SE*"),
            std::string::npos)
      << x12;
  EXPECT_EQ(x12.find("REF*87"), std::string::npos);
  expectStrictReaderAccepts(dir / "back/dental.x12", "837 14\n");
}

// The default 837I map carries its claims back the same way.
TEST_F(ReverseFolder, InstitutionalMapConvertsBack) {
  const std::string map = qv::createDefaultMap("005010X223A2.cfg");
  ASSERT_FALSE(map.empty());
  std::string mapText = read(map);
  if (!mapText.empty() && mapText.back() == '\x1a') mapText.pop_back();
  qvtest::writeFile(dir / map, mapText + "ISA06=SENDER01\r\nISA08=RECEIVER01\r\n");
  fs::copy_file(qvtest::fixture("maps/bodies/837i.x12"), dir / "inst.x12");
  convert("X12,CSV", "inst.x12", "map=" + map, "csv");
  const std::string log = convert("CSV,X12", "csv/inst.csv", "map=" + map, "back");
  const std::string x12 = read("back/inst.x12");
  EXPECT_NE(x12.find("~BHT*0019*00*BATCHI01*20240301*0900*CH~NM1*41*2*SUBMITTER CO*****46*S01~"
                     "NM1*40*2*PLAN CO*****46*P01~HL*1**20*1~NM1*85*2*GENERAL HOSPITAL*****XX*1112223330~"
                     "N3*1 HOSPITAL WAY~N4*AUSTIN*TX*78701~HL*2*1*22*0~SBR*P*18*******MC~"
                     "NM1*IL*1*SMITH*ANNA****MI*INS111~NM1*PR*2*PLAN CO*****PI*P01~CLM*ICN0001*500.00***13:A:1**A*Y*Y~"),
            std::string::npos)
      << log << x12;
  EXPECT_NE(x12.find("~LX*1~SV2*0300*HC:80053*200.00*UN*1~DTP*472*D8*20240215~LX*2~"), std::string::npos) << x12;
  EXPECT_NE(x12.find("~HI*ABK:I10~"), std::string::npos) << x12;
  EXPECT_EQ(x12.find("REF*87"), std::string::npos);
  EXPECT_EQ(x12.find("PRV*BI*ZZ"), std::string::npos);
  const std::optional<StrictRead> strict = strictX12SetRead(dir / "back/inst.x12");
  if (strict) {
    EXPECT_TRUE(strict->ok) << strict->output;
  }
}

// ---- The envelope ----------------------------------------------------------------

qv::ParserMap mapOf(const std::string& text) { return qv::parseMap(text).map; }

TEST(Envelope, DefaultsMapSettingsAndVersions) {
  struct Case {
    std::string map;
    std::string isa, gsSt;
    std::vector<std::string> warnings;
  };
  const std::tm now = fixedClock();
  const std::vector<Case> cases = {
      // No settings: the defaults; blank control numbers warned about.
      {"X12TRANSACTIONTYPE=837I\r\nVERSION=4010\r\n",
       "ISA*00*          *00*          *ZZ*               *ZZ*               *260304*0506*U*00401*         *1*T*:~",
       "GS****20260304*0506**X~ST*837~",
       {"WARNING : Envelope control number is empty : ISA13", "WARNING : Envelope control number is empty : GS06",
        "WARNING : Envelope control number is empty : ST02"}},
      // 5010: "^" as repetition separator; settings too long for the ISA
      // give the defaults; a short numeric control number gets zeros.
      {"X12TRANSACTIONTYPE=835\r\nVERSION=5010\r\nISA05=ZZZ\r\nISA06=SIXTEEN-CHARS-XX\r\nISA07=01\r\n"
       "ISA08=PAYER\r\nISA11=UU\r\nISA13=123\r\nISA15=P\r\nGS1=HP\r\nGS6=9\r\nST2=0009\r\nST3=005010X221A1\r\n",
       "ISA*00*          *00*          *ZZ*               *01*PAYER          *260304*0506*^*00501*000000123*1*P*:~",
       "GS*HP***20260304*0506*9*X~ST*835*0009*005010X221A1~",
       {}},
      // A control number too long for ISA13 gives blanks; VERSION missing.
      {"X12TRANSACTIONTYPE=270\r\nISA13=1234567890\r\nGS6=1\r\nST2=1\r\n",
       "ISA*00*          *00*          *ZZ*               *ZZ*               *260304*0506*U*00000*         *1*T*:~",
       "GS****20260304*0506*1*X~ST*270*1~",
       {"WARNING : Envelope control number is empty : ISA13"}},
  };
  for (const Case& c : cases) {
    const qv::ParserMap map = mapOf(c.map);
    std::vector<std::string> warnings;
    const qv::EnvelopeValues v = qv::resolveEnvelope({}, map, &warnings);
    const std::string header = qv::envelopeHeaderText(v, map, false, {}, now);
    EXPECT_EQ(header, c.isa + c.gsSt) << c.map;
    EXPECT_EQ(header.find('~'), 105u) << c.map;
    EXPECT_EQ(warnings, c.warnings) << c.map;
    const std::string trailer = qv::envelopeTrailerText(v, 10, false, {});
    EXPECT_EQ(trailer, "SE*12" + (v.st02.empty() ? std::string() : "*" + v.st02) + "~GE*1" +
                           (v.gs06.empty() ? std::string() : "*" + v.gs06) + "~IEA*1*" + v.isa13 + "~")
        << c.map;
  }
}

TEST(Envelope, GivenValuesComeBeforeMapSettings) {
  const qv::ParserMap map = mapOf("X12TRANSACTIONTYPE=837D\r\nVERSION=5010\r\nISA06=FROMMAP\r\nGS6=5\r\n");
  qv::EnvelopeValues given;
  given.isa06 = "GIVEN";
  given.isa13 = "         ";  // blank: the map (none) and then the default
  const qv::EnvelopeValues v = qv::resolveEnvelope(given, map);
  EXPECT_EQ(v.isa06, "GIVEN          ");
  EXPECT_EQ(v.isa13, "         ");
  EXPECT_EQ(v.gs06, "5");
  EXPECT_EQ(qv::setIdOf(map), "837");
}

// ---- Templates -------------------------------------------------------------------

qv::ParserFieldTable tableOf(const std::vector<std::pair<std::string, std::string>>& values,
                             const std::string& extraFields = "") {
  std::string text = extraFields;
  for (const auto& [name, value] : values) text += "FIELD=" + name + ",10,X\r\n";
  qv::ParserFieldTable table = qv::placeMapFields(mapOf(text));
  for (std::size_t i = 0; i < values.size(); ++i) table.rows[i].value = values[i].second;
  return table;
}

TEST(Templates, ElementRules) {
  struct Case {
    std::string line;  // the SEGMENT= line
    int serviceLine;
    std::string expected;  // joined with "*", or "(none)"
  };
  const qv::ParserFieldTable table = tableOf({{"NAME", "  ACME  "},
                                              {"EMPTY", ""},
                                              {"PROC1", "99213"},
                                              {"MOD01", "25"},
                                              {"PROC2", ""},
                                              {"AMT", "10"}});
  const std::vector<Case> cases = {
      {"SEGMENT=2,NM1,PR,2,$NAME", 0, "NM1*PR*2*ACME"},
      {"SEGMENT=2,NM1:EMPTY,PR,2,$NAME", 0, "(none)"},         // required field blank
      {"SEGMENT=2,NM1:NAME,PR,2,$NAME", 0, "NM1*PR*2*ACME"},
      {"SEGMENT=2,NM1:$NAME,PR,2,$NAME", 0, "NM1*PR*2*ACME"},      // required field written as "$NAME"
      {"SEGMENT=2,NM1:$EMPTY,PR,2,$NAME", 0, "(none)"},
      {"SEGMENT=3,SV1:PROC,%HC;$PROC;$MOD,$AMT", 1, "SV1*HC:99213:25"},  // PROC1, MOD01; no AMT1
      {"SEGMENT=3,SV1:PROC,%HC;$PROC;$MOD,$AMT", 2, "(none)"},
      {"SEGMENT=2,HI,%$EMPTY;$EMPTY", 0, "(none)"},            // an empty composite is no element
      {"SEGMENT=2,HI,%BK;$EMPTY", 0, "HI*BK"},
      {"SEGMENT=2,REF,!EMPTY,X", 0, "(none)"},                 // "!" field blank drops the segment
      {"SEGMENT=2,REF,F8,!NAME", 0, "REF*F8*ACME"},
      {"SEGMENT=2,DTP,$EMPTY,,", 0, "(none)"},                 // nothing after the id
      {"SEGMENT=2,PER,IC,%TE;$AMT:NAME,X", 0, "PER*IC*TE:10*X"},   // conditional slot, field set
      {"SEGMENT=2,PER,IC,%TE;$AMT:EMPTY,X", 0, "PER*IC"},          // field blank: ends the segment
      {"SEGMENT=2,CLM,A,11:B:1", 0, "CLM*A*11:B:1"},               // ":" without a field is text
      {"SEGMENT=2,N3,$MISSING,$NAME", 0, "N3**ACME"},              // unknown field: empty text
  };
  for (const Case& c : cases) {
    const qv::ParserMap map = mapOf(c.line + "\r\n");
    ASSERT_EQ(map.segments.size(), 1u) << c.line;
    qv::TemplateCounters counters;
    const auto elements = qv::templateElements(map.segments[0], table, c.serviceLine, {}, counters);
    std::string joined = "(none)";
    if (elements) {
      std::vector<std::string> e = *elements;
      while (e.size() > 1 && e.back().empty()) e.pop_back();
      joined.clear();
      for (std::size_t i = 0; i < e.size(); ++i) joined += (i ? "*" : "") + e[i];
    }
    EXPECT_EQ(joined, c.expected) << c.line << " line " << c.serviceLine;
  }
}

TEST(Templates, LevelsCountersAndCleaning) {
  const qv::ParserMap map = mapOf(
      "SEGMENT=1,BHT,FIRST\r\nSEGMENT=2,HL,&HL,!CLAIM\r\nSEGMENT=2,HL,&HL\r\nSEGMENT=3,LX,&LX\r\nSEGMENT=3,SV1,$P\r\nSEGMENT=4,NTE,LAST\r\n"
      "FIELD=P1,10,SV1,,,1,,,,,1\r\nFIELD=P2,10,SV1,,,1,,,,,2\r\nFIELD=CLAIM,10,CLM,,,1\r\n");
  qv::ParserFieldTable table = qv::placeMapFields(map);
  qv::TemplateCounters counters;
  std::vector<qv::CleanedValue> cleaned;
  table.rows[0].value = "A*B";
  table.rows[1].value = "C";
  EXPECT_EQ(qv::expandTemplates(map.segments, table, 1, 3, false, {}, counters, &cleaned),
            "BHT*FIRST~HL*1~LX*1~SV1*A B~LX*2~SV1*C~");
  ASSERT_EQ(cleaned.size(), 1u);
  EXPECT_EQ(cleaned[0].field, "P1");
  EXPECT_EQ(cleaned[0].value, "A*B");
  table.rows[0].value = table.rows[1].value = "";
  // No service line data: the line templates still run once.
  EXPECT_EQ(qv::expandTemplates(map.segments, table, 2, 3, false, {}, counters), "HL*2~LX*1~");
  table.rows[1].value = "X~Y:Z";
  EXPECT_EQ(qv::expandTemplates(map.segments, table, 3, 3, true, {}, counters),
            "HL*3~\r\nLX*1~\r\nLX*2~\r\nSV1*X Y Z~\r\nNTE*LAST~\r\n");
  EXPECT_EQ(counters.segments, 13);
}

// ---- Readers -----------------------------------------------------------------------

TEST(Readers, CsvQuotingLineEndsAndHeader) {
  const qv::ParserFieldTable table = qv::placeMapFields(
      mapOf("FIELD=A,10,X,,,,,,,,,First\r\nFIELD=,10,X\r\nFIELD=B,10,X\r\nFIELD=C,10,X\r\n"));
  struct Case {
    std::string csv;
    std::vector<std::vector<std::string>> records;  // values of A, B, C
    bool header;
  };
  const std::vector<Case> cases = {
      {"First,B,C\r\n1,2,3\r\n", {{"1", "2", "3"}}, true},
      {"first , b,C\n1,2,3", {{"1", "2", "3"}}, true},                      // LF ends, last line unended
      {"1,2,3\r4,5,6\r", {{"1", "2", "3"}, {"4", "5", "6"}}, false},         // CR ends
      {"\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n", {{"a,b", "say \"hi\"", "two\r\nlines"}}, false},
      {"\r\n1,2\r\n\r\n,,\r\n3,,4\r\n\x1a", {{"1", "2", ""}, {"3", "", "4"}}, false},  // blank lines skipped
      {"1,2,3,4,5\r\n", {{"1", "2", "3"}}, false},                           // extra columns ignored
  };
  for (const Case& c : cases) {
    const qv::SourceRecords read = qv::readCsvRecords(c.csv, table);
    EXPECT_EQ(read.headerSkipped, c.header) << c.csv;
    ASSERT_EQ(read.records.size(), c.records.size()) << c.csv;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
      std::vector<std::string> values;
      for (const auto& [row, value] : read.records[r].values) values.push_back(value);
      // Named rows only: rows 0, 2 and 3 of the table.
      ASSERT_EQ(read.records[r].values.size(), 3u);
      EXPECT_EQ(read.records[r].values[1].first, 2u);
      EXPECT_EQ(values, c.records[r]) << c.csv;
    }
  }
  // The header's names are those of the table each read is given: a map
  // whose caption changed, then the first map again.
  const qv::ParserFieldTable renamed = qv::placeMapFields(
      mapOf("FIELD=A,10,X,,,,,,,,,Initial\r\nFIELD=,10,X\r\nFIELD=B,10,X\r\nFIELD=C,10,X\r\n"));
  EXPECT_EQ(qv::readCsvRecords("First,B,C\r\n1,2,3\r\n", renamed).error,
            "<ERROR> CSV header line names columns that are not fields of the map : First");
  EXPECT_TRUE(qv::readCsvRecords("Initial,B,C\r\n1,2,3\r\n", renamed).headerSkipped);
  EXPECT_TRUE(qv::readCsvRecords("First,B,C\r\n1,2,3\r\n", table).headerSkipped);
}

// A stream is read in blocks whose first is sized by the size the caller
// gives (none, the stream's own, or one the file had before it grew): the
// records are those of the whole text, whatever block a line or the final
// 0x1A byte falls in.
TEST(Readers, CsvStreamGivesTheRecordsOfTheWholeText) {
  const qv::ParserFieldTable table = qv::placeMapFields(mapOf("FIELD=A,10,X\r\nFIELD=B,10,X\r\n"));
  auto lines = [](std::size_t bytes) {
    std::string text;
    for (int n = 0; text.size() < bytes; ++n) text += std::to_string(n) + ",\"v" + std::to_string(n) + "\"\r\n";
    return text;
  };
  for (const std::string& text : {std::string("1,2\r\n3,4\x1a"), std::string("1,2"), lines(8190), lines(8193),
                                   lines(20000) + "\x1a"}) {
    const qv::SourceRecords whole = qv::readCsvRecords(text, table);
    ASSERT_TRUE(whole.error.empty());
    for (const std::uint64_t hint : {std::uint64_t{0}, std::uint64_t{text.size()}, std::uint64_t{text.size() / 2}}) {
      std::istringstream in(text);
      qv::CsvRecordSource source(in, table, hint);
      std::vector<qv::SourceRecord> records;
      for (qv::SourceRecord record; source.next(record);) records.push_back(record);
      EXPECT_TRUE(source.error().empty()) << source.error();
      ASSERT_EQ(records.size(), whole.records.size()) << text.size() << " " << hint;
      for (std::size_t r = 0; r < records.size(); ++r)
        EXPECT_EQ(records[r].values, whole.records[r].values) << text.size() << " " << hint << " " << r;
      EXPECT_EQ(source.bytesRead(), text.size() - (text.back() == '\x1a' ? 1 : 0)) << text.size() << " " << hint;
    }
  }
}

TEST(Readers, XmlEntitiesBatchAndErrors) {
  EXPECT_EQ(qv::decodeXmlEntities("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#65;&#x42; &bogus; &"),
            "a & b <c> \"d\" 'e' AB &bogus; &");
  const qv::ParserFieldTable table = qv::placeMapFields(mapOf("FIELD=NAME,10,X\r\nFIELD=ID,10,X\r\n"));
  const qv::SourceRecords read = qv::readXmlRecords(
      "<?xml version=\"1.0\"?><EXPORTDATA><BATCH><ISA06>ME</ISA06><SENDERID>LATER</SENDERID><PRODTEST>PX</PRODTEST>"
      "</BATCH><CLAIM><name>A\r\n&amp;B</name><ID/><OTHER>x</OTHER></CLAIM><!-- note <CLAIM> -->"
      "<CLAIM><ID>7</ID></CLAIM></EXPORTDATA>",
      table);
  EXPECT_TRUE(read.error.empty()) << read.error;
  ASSERT_EQ(read.records.size(), 2u);
  ASSERT_EQ(read.records[0].values.size(), 2u);
  EXPECT_EQ(read.records[0].values[0].second, "A&B");
  EXPECT_EQ(read.records[0].values[1].second, "");
  EXPECT_EQ(read.records[1].values[0].second, "7");
  EXPECT_EQ(read.envelope.isa06, "ME             ");
  EXPECT_EQ(read.envelope.isa15, "P");
  EXPECT_FALSE(qv::readXmlRecords("<EXPORTDATA><CLAIM><ID>1</ID>", table).error.empty());
  EXPECT_FALSE(qv::readXmlRecords("<EXPORTDATA><CLAIM><ID", table).error.empty());
}

// Bad CSV is an error naming the line, never a claim made of a header or a
// swallowed record; a byte order mark is no part of the first value.
TEST(Readers, CsvBomHeaderByNameAndBadQuotes) {
  const qv::ParserFieldTable table = qv::placeMapFields(
      mapOf("FIELD=CLAIMID,10,X,,,,,,,,,Claim Id\r\nFIELD=CLAIMAMT,10,X\r\nFIELD=SUBID,10,X\r\n"));
  struct Case {
    std::string csv;
    std::vector<std::vector<std::string>> records;  // values of CLAIMID, CLAIMAMT, SUBID
    std::string error;                              // the start of the error, or empty
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF" "C1,10,M1\r\n", {{"C1", "10", "M1"}}, ""},
      {"\xEF\xBB\xBF" "CLAIMID,CLAIMAMT,SUBID\r\nC1,10,M1\r\n", {{"C1", "10", "M1"}}, ""},
      // A header in another order, by name or caption, is read by name.
      {"subid,Claim Id,CLAIMAMT\r\nM1,C1,10\r\n", {{"C1", "10", "M1"}}, ""},
      {"SUBID,CLAIMID\r\nM1,C1\r\n", {{"C1", "", "M1"}}, ""},
      {"CLAIMID,AMOUNT\r\nC1,10\r\n", {}, "<ERROR> CSV header line names columns that are not fields of the map : AMOUNT"},
      {"C1,\"10,M1\r\nC2,20,M2\r\n", {}, "<ERROR> CSV quote not closed : the quoted value that begins on line 1"},
      {"C1,10,M1\r\nC2,\"20,M2\r\nC3,\"30\",M3\r\n", {},
       "<ERROR> CSV quote not closed : text follows the closing quote of the value that begins on line 2"},
      {"\"two\r\nlines\",1,2\r\nC3,\"x\r\n", {}, "<ERROR> CSV quote not closed : the quoted value that begins on line 3"},
  };
  for (const Case& c : cases) {
    const qv::SourceRecords read = qv::readCsvRecords(c.csv, table);
    EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << c.csv;
    if (c.error.empty()) {
      EXPECT_TRUE(read.error.empty()) << read.error;
    }
    ASSERT_EQ(read.records.size(), c.records.size()) << c.csv;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
      std::vector<std::string> values(3);
      for (const auto& [row, value] : read.records[r].values) values[row] = value;
      EXPECT_EQ(values, c.records[r]) << c.csv;
    }
  }
}

// XML that is not well formed gives no records and an error naming the
// line; CDATA is decoded; control bytes are refused with the element named.
TEST(Readers, XmlWellFormedCdataAndControlBytes) {
  const qv::ParserFieldTable table = qv::placeMapFields(mapOf("FIELD=NAME,10,X\r\nFIELD=ID,10,X\r\n"));
  struct Case {
    std::string xml, error, name;
  };
  const std::vector<Case> cases = {
      {"<EXPORTDATA><CLAIM><NAME><![CDATA[A & <B>]]></NAME><ID>1</ID></CLAIM></EXPORTDATA>", "", "A & <B>"},
      {"<EXPORTDATA>\n<CLAIM><NAME>A</NAME\n<ID>1</ID></CLAIM></EXPORTDATA>",
       "<ERROR> XML not well formed, line 2 : tag without its \">\"", ""},
      {"<EXPORTDATA><CLAIM><NAME>A</ID></CLAIM></EXPORTDATA>", "<ERROR> XML not well formed, line 1 : </ID> closes <NAME>",
       ""},
      {"<EXPORTDATA><CLAIM><NAME>A\x01" "B</NAME></CLAIM></EXPORTDATA>",
       "<ERROR> XML not well formed, line 1 : control byte 0x01 in element NAME", ""},
      {"<EXPORTDATA><CLAIM><NAME>A&#2;</NAME></CLAIM></EXPORTDATA>",
       "<ERROR> XML not well formed, line 1 : control character &#2; in element NAME", ""},
      {"<EXPORTDATA><CLAIM><NAME>A & B</NAME></CLAIM></EXPORTDATA>",
       "<ERROR> XML not well formed, line 1 : \"&\" that starts no known entity in element NAME", ""},
      {"<EXPORTDATA><CLAIM><NAME>A</NAME></CLAIM>", "<ERROR> XML EXPORTDATA element not closed", ""},
  };
  for (const Case& c : cases) {
    const qv::SourceRecords read = qv::readXmlRecords(c.xml, table);
    EXPECT_EQ(read.error, c.error) << c.xml;
    if (!c.error.empty()) {
      EXPECT_TRUE(read.records.empty()) << c.xml;
      continue;
    }
    ASSERT_EQ(read.records.size(), 1u) << c.xml;
    EXPECT_EQ(read.records[0].values[0].second, c.name) << c.xml;
  }
}

// A malformed XML source and a CSV whose quote swallows later records write
// no X12 at all, and the run fails.
TEST_F(ReverseFolder, MalformedSourcesWriteNothing) {
  struct Case {
    std::string type, file, text, error;
  } cases[] = {
      {"XML,X12", "tag.xml", "<EXPORTDATA><CLAIM><CLAIMID>C1</CLAIMID><SUBID>M1</SUBID></CLAIM>\r\n<CLAIM><CLAIMID>C2</CLAIMID\r\n</CLAIM></EXPORTDATA>",
       "<ERROR> XML not well formed, line 2 : tag without its \">\""},
      {"CSV,X12", "quote.csv", "C1,ROE,M1,10\r\nC2,\"DOE,M2,20\r\nC3,LEE,M3,30\r\n",
       "<ERROR> CSV quote not closed : the quoted value that begins on line 2"},
  };
  for (const Case& c : cases) {
    qvtest::writeFile(dir / c.file, c.text);
    const std::string log = convert(c.type, c.file, "map=claims.cfg");
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "out" / (c.file.substr(0, c.file.find('.')) + ".x12"))) << c.file;
    EXPECT_EQ(qv::state().exitStatus, 1);
    qv::state().exitStatus = 0;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 0);
}

// A 5010 source whose ISA11 is a letter ("U", as in 4010) must not turn
// that letter into a separator blanked out of every value.
TEST_F(ReverseFolder, LetterAsRepetitionSeparatorIsReplaced) {
  qvtest::writeFile(dir / "u.xml",
                    "<EXPORTDATA><BATCH><ISA11>U</ISA11></BATCH><CLAIM><CLAIMID>CU1</CLAIMID><SUBLNAME>RUIZ</SUBLNAME>"
                    "<SUBID>MU1</SUBID><CLAIMAMT>10</CLAIMAMT></CLAIM></EXPORTDATA>");
  const std::string log = convert("XML,X12", "u.xml", "map=claims.cfg");
  const std::string x12 = read("out/u.x12");
  EXPECT_EQ(x12.substr(81, 3), "*^*") << x12;
  EXPECT_NE(x12.find("NM1*IL*1*RUIZ*****MI*MU1~"), std::string::npos) << x12;
  EXPECT_NE(log.find("Envelope value made : ISA11 = ^ (was U)"), std::string::npos) << log;
}

// Two CSV files into one OUTFILE: the second interchange is added after the
// first, each with its own made control number.
TEST_F(ReverseFolder, OutfileGathersOneInterchangePerFile) {
  std::string map = read("claims.cfg");
  for (const char* key : {"ISA13=17\r\n", "GS6=17\r\n"}) map.erase(map.find(key), std::string(key).size());
  qvtest::writeFile(dir / "bare.cfg", map);
  fs::create_directory(dir / "in");
  fs::copy_file(dir / "claims.csv", dir / "in/a.csv");
  fs::copy_file(dir / "claims.csv", dir / "in/b.csv");
  const std::string log = convert("CSV,X12", "in", "map=bare.cfg,ow,outfile=all.x12");
  const std::string all = read("all.x12");
  ASSERT_EQ(all.find("ISA*", 1) == std::string::npos, false) << log << all;
  const std::size_t second = all.find("ISA*", 1);
  EXPECT_EQ(all.find("ISA*", second + 1), std::string::npos);
  EXPECT_NE(all.substr(90, 9), all.substr(second + 90, 9)) << all;
  EXPECT_NE(all.find("~IEA*1*" + all.substr(90, 9) + "~ISA*"), std::string::npos) << all;
  EXPECT_TRUE(all.size() > second && all.substr(all.size() - 17) == "~IEA*1*" + all.substr(second + 90, 9) + "~") << all;
}

// A map with envelope columns: the CSV's own values make the envelope.
TEST_F(ReverseFolder, CsvEnvelopeColumnsComeBeforeTheMap) {
  std::string map = read("claims.cfg");
  map.insert(map.find("FIELD=CLAIMID"), "FIELD=SENDERID,15,ISA,,,6,,,,1\r\nFIELD=ISA13,9,ISA,,,13,,,,1\r\n");
  qvtest::writeFile(dir / "env.cfg", map);
  qvtest::writeFile(dir / "env.csv", "SENDERID,ISA13,CLAIMID,SUBLNAME,SUBID,CLAIMAMT\r\nCSVSENDER,555,C1,ROE,M1,10\r\n");
  const std::string log = convert("CSV,X12", "env.csv", "map=env.cfg");
  const std::string x12 = read("out/env.x12");
  EXPECT_NE(x12.find("*ZZ*CSVSENDER      *ZZ*RECEIVER       *"), std::string::npos) << log << x12;
  EXPECT_NE(x12.find("*000000555*"), std::string::npos) << x12;
  EXPECT_NE(x12.find("~IEA*1*000000555~"), std::string::npos) << x12;
  expectStrictReaderAccepts(dir / "out/env.x12", "837 7\n");
}

// ML on an XML source whose lines all carry their line-1 names: every line
// becomes its own LX and SV1.
TEST_F(ReverseFolder, MultiLineXmlUnderLineOneNames) {
  qvtest::writeFile(dir / "same.xml",
                    "<EXPORTDATA><CLAIM><CLAIMID>C7</CLAIMID><SUBLNAME>ROE</SUBLNAME><SUBID>M7</SUBID>"
                    "<CLAIMAMT>150</CLAIMAMT><LINELEVEL><PROC1>99211</PROC1><CHG1>40</CHG1><PROC1>99212</PROC1>"
                    "<CHG1>50</CHG1><PROC1>99213</PROC1><CHG1>60</CHG1></LINELEVEL></CLAIM></EXPORTDATA>");
  std::string map = read("claims.cfg");
  for (const char* line : {"FIELD=PROC02,10,SV1,,,1,2,CLAIMID,,,2\r\n", "FIELD=CHG02,10,SV1,,,2,,CLAIMID,,,2\r\n"})
    map.erase(map.find(line), std::string(line).size());
  qvtest::writeFile(dir / "ml.cfg", map);
  const std::string log = convert("XML,X12", "same.xml", "map=ml.cfg,ml");
  const std::string x12 = read("out/same.x12");
  EXPECT_NE(x12.find("LX*1~SV1*HC:99211*40*UN*1~LX*2~SV1*HC:99212*50*UN*1~LX*3~SV1*HC:99213*60*UN*1~"),
            std::string::npos)
      << log << x12;
}

TEST_F(ReverseFolder, BadSourcesGiveClearErrors) {
  struct Case {
    std::string type, file, text, error;
  };
  const std::vector<Case> cases = {
      {"CSV,X12", "empty.csv", "\r\n\r\n", "<ERROR> No records to convert : "},
      {"XML,X12", "cut.xml", "<EXPORTDATA><CLAIM><CLAIMID>1", "<ERROR> XML CLAIM element not closed"},
  };
  for (const Case& c : cases) {
    qvtest::writeFile(dir / c.file, c.text);
    const std::string log = convert(c.type, c.file, "map=claims.cfg");
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "out" / (c.file.substr(0, c.file.find('.')) + ".x12"))) << c.file;
    EXPECT_EQ(qv::state().exitStatus, 1);
    qv::state().exitStatus = 0;
  }
}

// Without control numbers in the map or the source they are made: ISA13
// of nine digits (the time and the run's sequence), GS06 the same number,
// ST02 "0001", matched by the trailers. Without a sender or receiver id
// the conversion fails naming them and writes nothing; the [X12] section
// of v7.ini can give them.
TEST_F(ReverseFolder, MissingEnvelopeValuesAreMadeOrRefused) {
  std::string map = read("claims.cfg");
  for (const char* key : {"ISA13=17\r\n", "GS6=17\r\n", "ST2=0001\r\n", "GS1=HC\r\n", "GS2=SENDER\r\n",
                          "GS3=RECEIVER\r\n", "GS8=005010X222A1\r\n"})
    map.erase(map.find(key), std::string(key).size());
  qvtest::writeFile(dir / "bare.cfg", map);
  std::string log = convert("CSV,X12", "claims.csv", "map=bare.cfg");
  EXPECT_EQ(log.find("WARNING : Envelope control number is empty"), std::string::npos) << log;
  std::string x12 = read("out/claims.x12");
  ASSERT_GE(x12.size(), 106u) << log;
  const std::string isa13 = x12.substr(90, 9);
  EXPECT_EQ(isa13.substr(0, 6), "050600") << x12;
  EXPECT_EQ(isa13.find_first_not_of("0123456789"), std::string::npos) << isa13;
  const std::string gs06 = isa13.substr(isa13.find_first_not_of('0'));
  EXPECT_NE(x12.find("~GS*HC*SENDER*RECEIVER*20260304*0506*" + gs06 + "*X*005010X222A1~ST*837*0001*005010X222A1~"),
            std::string::npos)
      << x12;
  EXPECT_NE(x12.find("~SE*18*0001~GE*1*" + gs06 + "~IEA*1*" + isa13 + "~"), std::string::npos) << x12;
  EXPECT_NE(log.find("Envelope value made : ISA13 = " + isa13), std::string::npos) << log;
  expectStrictReaderAccepts(dir / "out/claims.x12", "837 16\n");

  for (const char* key : {"ISA06=SENDER\r\n", "ISA08=RECEIVER\r\n"}) map.erase(map.find(key), std::string(key).size());
  qvtest::writeFile(dir / "bare.cfg", map);
  fs::remove(dir / "out/claims.x12");
  log = convert("CSV,X12", "claims.csv", "map=bare.cfg");
  EXPECT_NE(log.find("<ERROR> The X12 envelope cannot be built; missing : ISA06 (sender id"), std::string::npos) << log;
  EXPECT_NE(log.find("ISA08 (receiver id"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir / "out/claims.x12"));
  EXPECT_EQ(qv::state().exitStatus, 1);
  qv::state().exitStatus = 0;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 0);  // no staged file left

  qvtest::writeFile(dir / "v7.ini", "[X12]\r\nISA06=INISENDER\r\nISA08=INIRECEIVER\r\nCOMMAND=0\r\n");
  log = convert("CSV,X12", "claims.csv", "map=bare.cfg,ow");
  x12 = read("out/claims.x12");
  EXPECT_NE(x12.find("*ZZ*INISENDER      *ZZ*INIRECEIVER    *"), std::string::npos) << log << x12;
  EXPECT_NE(x12.find("~GS*HC*INISENDER*INIRECEIVER*"), std::string::npos) << x12;
}

}  // namespace
