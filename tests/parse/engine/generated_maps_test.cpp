// Maps written from the template catalogue, used by the engine on small X12
// files: the fields that identify a claim and its lines get their values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "map_records.h"
#include "maps/map_templates.h"
#include "parse/engine/engine.h"
#include "test_support.h"

namespace {

using qvtest::splitAt;
using Record = qvtest::MapRecord;

// Checks that maps expanded from the template catalogue fill the fields that identify claims and
// their lines when the engine parses small X12 fixtures. It also checks that an X12-to-CSV run
// with no map writes the default map for the file's guide and reuses it on the next run.
// parseWithGeneratedMap expands the answers, runs the engine on a fixture under x12/, and returns
// one field-name-to-value record per CSV line. Tests that call the engine directly first make a
// temporary directory the current one. The engine's relative names (in.x12, out.csv and the map it
// writes) then resolve inside that directory, where the checks read them.
std::vector<Record> parseWithGeneratedMap(const qv::MapGenerationAnswers& answers, const std::string& x12Fixture) {
  return qvtest::parseWithCatalogueMap(answers, qvtest::fixture("x12/" + x12Fixture));
}

}  // namespace

TEST(GeneratedMaps, ProfessionalClaimsFillTheirKeyFields) {
  // Professional 837 at 5010 with the subscriber loop and two service lines, so line fields come
  // numbered 01 and 02 (PROC01, AMT01, DOS01).
  qv::MapGenerationAnswers a;
  a.transaction = qv::TransactionIndex::Professional837;
  a.version = qv::VersionOption::Version5010;
  a.includeSubscriber = true;
  a.serviceLineCount = 2;
  std::vector<Record> records = parseWithGeneratedMap(a, "837p_two_claims.x12");
  // ASSERT rather than EXPECT: records[0] and records[1] are read below, so the test must stop if
  // the count differs.
  ASSERT_EQ(records.size(), 2u);
  Record& first = records[0];
  EXPECT_EQ(first["SUBID"], "MEM123456");
  EXPECT_EQ(first["SUBLNAME"], "DOE");
  EXPECT_EQ(first["CLAIMID"], "PCN0001");
  EXPECT_EQ(first["CLAIMAMT"], "150.00");
  EXPECT_EQ(first["DX1"], "J069");
  EXPECT_EQ(first["PROC01"], "99213");
  EXPECT_EQ(first["AMT01"], "100.00");
  EXPECT_EQ(first["DOS01"], "20240110");
  EXPECT_EQ(first["BILLINGPROVIDERID"], "1234567893");
  // SOURCEFILE is in.x12 because parseWithMapLines copies every fixture to that name before the
  // engine reads it.
  EXPECT_EQ(first["SOURCEFILE"], "in.x12");
  // The second subscriber's NM1 ends before its ID element, and the claim
  // fields wait for the subscriber ID.
  Record& second = records[1];
  EXPECT_EQ(second["SUBID"], "");
  EXPECT_EQ(second["CLAIMID"], "");
  // The billing provider is still filled on the broken claim, because its loop precedes any
  // subscriber and waits for no subscriber id.
  EXPECT_EQ(second["BILLINGPROVIDERID"], "1234567893");
}

TEST(GeneratedMaps, RemittanceClaimsFillTheirKeyFields) {
  // Remittance 835 with the patient loop and one service line, so line fields end in 01.
  qv::MapGenerationAnswers a;
  a.transaction = qv::TransactionIndex::Remittance835;
  a.version = qv::VersionOption::Version5010;
  a.includePatient = true;
  a.serviceLineCount = 1;
  std::vector<Record> records = parseWithGeneratedMap(a, "835_two_claims.x12");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["CLAIMID"], "PCN0077");
  EXPECT_EQ(records[0]["CLAIMTOTALCHARGE"], "100.00");
  EXPECT_EQ(records[0]["CLAIMTOTALPAID"], "70.00");
  EXPECT_EQ(records[0]["PATID"], "MEM654321");
  EXPECT_EQ(records[0]["PROCEDURE01"], "99214");
  EXPECT_EQ(records[0]["PROCPAYAMT01"], "70.00");
  // Both claims expect the same trace reference: one value of the whole payment, repeated on every
  // claim record.
  EXPECT_EQ(records[0]["TRACEREFID"], "CHK0012345");
  EXPECT_EQ(records[1]["CLAIMID"], "PCN0078");
  EXPECT_EQ(records[1]["PATLNAME"], "ROE");
  EXPECT_EQ(records[1]["PROCEDURE01"], "99212");
  EXPECT_EQ(records[1]["TRACEREFID"], "CHK0012345");
}

TEST(GeneratedMaps, AParseWithoutItsMapCreatesTheDefaultMapAndUsesItNextTime) {
  qvtest::TempDir dir;
  // The map the engine writes lands in dir, which is why the existence check below uses dir /
  // "005010X221.cfg".
  qvtest::CurrentDir cwd(dir.path());
  qvtest::writeFile(dir / "in.x12", qvtest::readFile(qvtest::fixture("x12/835_two_claims.x12")));
  qv::ParseEngineArgs args;
  args.productCode = "V7K2P612";
  args.request.type = "X12,CSV";
    args.type = qv::RequestType::X12ToCsv;
  // No map name is given, so the engine must detect the set and look for its map itself.
  args.request.source = "in.x12";
  args.request.destination = "out.csv";
  auto contains = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };

  // First run: the set's map 835.cfg is absent, so the engine writes the default map under the
  // guide name 005010X221.cfg and uses it.
  qv::ParseEngineResult first = qv::runParseEngine(args);
  EXPECT_TRUE(first.ok) << first.log;
  EXPECT_TRUE(contains(first.log, " - X12 Detected Map File NOT Present 835.cfg\r\n")) << first.log;
  EXPECT_TRUE(contains(first.log, " - Created and Used Map file 005010X221.cfg\r\n"));
  ASSERT_TRUE(std::filesystem::exists(dir / "005010X221.cfg"));
  const std::string output = qvtest::readFile(dir / "out.csv");
  // One record per claim, each carrying its claim id and the check number.
  EXPECT_TRUE(contains(output, "PCN0077")) << output;
  EXPECT_TRUE(contains(output, "PCN0078"));
  EXPECT_TRUE(contains(output, "CHK0012345"));
  // Pieces longer than one character are counted, which skips the empty piece after a final
  // newline and a lone CR or end-of-file byte.
  std::size_t records = 0;
  for (std::string_view line : splitAt(output, '\n'))
    if (line.size() > 1) ++records;
  EXPECT_EQ(records, 2u);

  // Removing the output ensures the comparison below reads what the second run wrote, not what the
  // first run left.
  std::filesystem::remove(dir / "out.csv");
  // Second run: the saved map is found, so the log says Used and never Created, and the CSV must
  // match the first byte for byte.
  qv::ParseEngineResult second = qv::runParseEngine(args);
  EXPECT_TRUE(second.ok) << second.log;
  EXPECT_TRUE(contains(second.log, " - Used Map file 005010X221.cfg\r\n")) << second.log;
  EXPECT_FALSE(contains(second.log, "Created and Used"));
  EXPECT_EQ(qvtest::readFile(dir / "out.csv"), output);
}

TEST(GeneratedMaps, RealFilesWithoutTheirMapGetTheirDefaultMap) {
  // These cases need the shared sample tree, and the test is skipped when it is absent.
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  struct Case {
    const char* sample;
    const char* map;
    const char* value;  // a value the records must carry
  } cases[] = {
      {"_837P/_5010/Example1_HealthInsurance.txt", "005010X222A2.cfg", "26463774"},
      {"_835/_5010/ExampleFromNth.txt", "005010X221.cfg", "9999999999-999"},
      {"_271/_5010/Example_3_1_2.txt", "005010X279B.cfg", "SMITH"},
  };
  auto contains = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
  // Each sample runs in its own temporary directory, so a map created for one case cannot be found
  // by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    const auto source = qvtest::sharedDir() / "samples/x12/Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/"
                                              "_SampleEdiFiles/INS" / c.sample;
    // A missing sample file is passed over without failing, so fewer than three cases may actually
    // run.
    if (!std::filesystem::exists(source)) continue;
    qvtest::TempDir dir;
    qvtest::CurrentDir cwd(dir.path());
    qvtest::writeFile(dir / "in.x12", qvtest::readFile(source));
    qv::ParseEngineArgs args;
    args.productCode = "V7K2P612";
    args.request.type = "X12,CSV";
    args.type = qv::RequestType::X12ToCsv;
    args.request.source = "in.x12";
    args.request.destination = "out.csv";
    qv::ParseEngineResult first = qv::runParseEngine(args);
    EXPECT_TRUE(contains(first.log, std::string(" - Created and Used Map file ") + c.map + "\r\n")) << first.log;
    EXPECT_TRUE(contains(qvtest::readFile(dir / "out.csv"), c.value));
    std::filesystem::remove(dir / "out.csv");
    qv::ParseEngineResult second = qv::runParseEngine(args);
    // The second run must reuse the map the first run created, named by the same guide file name.
    EXPECT_TRUE(contains(second.log, std::string(" - Used Map file ") + c.map + "\r\n")) << second.log;
  }
}
