// Whole runs of the engine against outputs written by hand.
#include <gtest/gtest.h>

#include <ostream>

#include "engine_helpers.h"

namespace {

using qvtest::EngineFolder;
using qvtest::engineArgs;
using qvtest::golden;

// Describes one whole engine run: the source and map in the working folder, the type and options
// texts handed to engineArgs, the file the run writes, the golden file that output must equal byte
// for byte, and the count of records the run must report.
struct GoldenCase {
  const char* name;
  const char* source;
  const char* map;
  const char* type;
  const char* options;
  const char* destination;
  const char* golden;
  std::size_t records;
};

// A failing case is named by its name, not shown as bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Two pairs of cases share a golden file. Csv837PerLine and Csv837MultiLine both expect
// claims_lines.csv. Csv835KeyedOnClp and Csv835WithoutSe both expect remit.csv, so a source
// lacking SE still yields the same rows. Xml837 passes its type in lower case.
const GoldenCase kCases[] = {
    {"Csv837", "claims.837", "837p.cfg", "X12,CSV", "", "out.csv", "claims_plain.csv", 2},
    {"Csv837Header", "claims.837", "837p.cfg", "X12,CSV", "HO", "out.csv", "claims_header.csv", 2},
    {"Csv837PerLine", "claims.837", "837p.cfg", "X12,CSV", "HO,SL", "out.csv", "claims_lines.csv", 2},
    {"Csv837MultiLine", "claims.837", "837p_ml.cfg", "X12,CSV", "HO,ML", "out.csv", "claims_lines.csv", 2},
    {"Xml837", "claims.837", "837p.cfg", "x12,xml", "", "out.xml", "claims.xml", 2},
    {"Xml837PerLine", "claims.837", "837p.cfg", "X12,XML", "SL", "out.xml", "claims_lines.xml", 2},
    {"Csv835KeyedOnClp", "remit.835", "835.cfg", "X12,CSV", "", "out.csv", "remit.csv", 2},
    {"Csv835WithoutSe", "nose.835", "835.cfg", "X12,CSV", "", "out.csv", "remit.csv", 2},
    {"Csv835TwoSets", "twosets.835", "835gs.cfg", "X12,CSV", "", "out.csv", "remit_twosets.csv", 2},
    {"Csv835LookupScripts", "remit.835", "835lookup.cfg", "X12,CSV", "", "out.csv", "remit_lookup.csv", 2},
};

class EngineGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(EngineGolden, OutputMatchesByteForByte) {
  const GoldenCase& c = GetParam();
  // The folder must exist before the run: it makes a temporary folder current and copies the parse
  // fixtures into it, so the bare names in kCases resolve there.
  EngineFolder folder;
  qv::ParseEngineResult result = qv::runParseEngine(engineArgs(c.source, c.map, c.type, c.options, c.destination));
  // The run's log is printed only when the bytes differ. The output is compared whatever result.ok
  // says, which lets the case without SE pass.
  EXPECT_EQ(folder.read(c.destination), golden(c.golden)) << result.log;
  EXPECT_EQ(result.records, c.records);
}

// Each case's test name is its name field, so those names must be unique and valid as test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Runs, EngineGolden, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EngineLogs, EngineLogOfOneRun) {
  EngineFolder folder;
  qv::ParseEngineResult result = qv::runParseEngine(engineArgs("remit.835", "835.cfg", "X12,CSV", "", "out.csv"));
  EXPECT_TRUE(result.ok);
  // maskLog replaces times with TT:TT:TT and dates with MM/DD/YY, and blanks the operating system
  // and compiler lines, so the golden log holds on any day and machine.
  EXPECT_EQ(qvtest::maskLog(result.log), golden("remit_engine.log"));
}

TEST(EngineLogs, MapLogOfOneRun) {
  EngineFolder folder;
  auto args = engineArgs("remit.835", "small.cfg", "X12,CSV", "", "out.csv");
  // With mapLog set, the engine writes v7map.log into the working folder; this run's own result is
  // not checked.
  args.options.mapLog = true;
  qv::runParseEngine(args);
  EXPECT_EQ(qvtest::maskLog(folder.read("v7map.log")), golden("small_v7map.log"));
}

TEST(EngineLogs, FileEndingWithoutSeIsReportedAndStillWritten) {
  EngineFolder folder;
  qv::ParseEngineResult result = qv::runParseEngine(engineArgs("nose.835", "835.cfg", "X12,CSV", "", "out.csv"));
  // nose.835 ends without SE or IEA. The run is reported as failed, yet the Csv835WithoutSe case
  // shows that its rows are still written.
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.log.find("no SE segment"), std::string::npos);
  EXPECT_NE(result.log.find("no IEA segment"), std::string::npos);
}

}  // namespace
