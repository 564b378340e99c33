// 837 claims through CSV and XML and back to X12 keep the loops they hang
// under: their own billing provider, subscriber and patient, with an HL tree
// whose parents and child codes are right. Each output is judged by
// x12_claim_tree.py, a reader of its own that compares the claims with the
// source X12 (never with our own output), and by node-x12's strict reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/state.h"
#include "parse/engine/engine_helpers.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  bool ok = false;
  std::string output;
};
ToolRun runTool(const std::string& command) {
  ToolRun run;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    run.ok = pclose(pipe) == 0;
  }
  return run;
}

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }
bool haveStrictReader() {
  return fs::exists(fs::path(QV_SOURCE_DIR) / ".node/node_modules/node-x12/package.json") &&
         std::system("command -v node >/dev/null 2>&1") == 0;
}

// The independent reader's verdict on an output against its source.
ToolRun claimTreeCheck(const fs::path& source, const fs::path& output) {
  const fs::path script = fs::path(QV_SOURCE_DIR) / "tests/parse/convert/x12_claim_tree.py";
  return runTool("python3 '" + script.string() + "' check '" + source.string() + "' '" + output.string() + "'");
}

ToolRun strictRead(const fs::path& file) {
  const fs::path modules = fs::path(QV_SOURCE_DIR) / ".node/node_modules";
  const fs::path script = fs::path(QV_SOURCE_DIR) / "tests/parse/convert/x12_strict_check.js";
  return runTool("NODE_PATH='" + modules.string() + "' node '" + script.string() + "' '" + file.string() + "'");
}

// A folder with the office's sender and receiver (a CSV has no envelope
// columns) where sources go to CSV or XML with a default map and back.
struct RoundTrip {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  RoundTrip() { qvtest::writeFile(dir / "v7.ini", "[X12]\r\nISA06=OFFICE\r\nISA08=PAYER\r\nCOMMAND=0\r\n"); }

  // The X12 written back from `kind` ("CSV" or "XML"); the logs on failure.
  fs::path back(const fs::path& source, const std::string& map, const std::string& kind, std::string& logs) {
    const std::string name = source.stem().string();
    const std::string folder = name + kind;
    fs::copy_file(source, dir / (name + ".x12"), fs::copy_options::overwrite_existing);
    auto run = [&](const std::string& type, const std::string& from, const std::string& to) {
      return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, from, to, "map=" + map + ",ow"),
                             dir.path(), dir.path(), qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
    };
    logs = run("X12," + kind, name + ".x12", folder);
    logs += run(kind + ",X12", folder + "/" + name + (kind == "CSV" ? ".csv" : ".xml"), folder + "/back");
    qv::state().exitStatus = 0;
    return dir / folder / "back" / (name + ".x12");
  }
};

TEST(ClaimTree, EachClaimComesBackUnderItsOwnLoops) {
  struct Case {
    const char* fixture;
    std::vector<const char*> written;  // hand-read from the fixture
    const char* notWritten = nullptr;
  };
  const Case cases[] = {
      {"two_billing_providers",
       {"~HL*1**20*1~NM1*85*2*NORTH CLINIC*****XX*1111111112~N3*1 NORTH ST~N4*AUSTIN*TX*78701~REF*EI*111111111~"
        "HL*2*1*22*0~",
        "~HL*3**20*1~NM1*85*2*SOUTH CLINIC*****XX*2222222223~N3*2 SOUTH ST~N4*DALLAS*TX*75201~REF*EI*222222222~"
        "HL*4*3*22*0~SBR*P*18*******CI~"}},
      {"patient_under_subscriber",
       {"~HL*2*1*22*1~SBR*P********CI~NM1*IL*1*SMITH*JACK****MI*222334444~NM1*PR*2*PLAN CO*****PI*P01~"
        "HL*3*2*23*0~PAT*19~NM1*QC*1*SMITH*TED~N3*236 N MAIN ST~N4*MIAMI*FL*33413~DMG*D8*20130501*M~CLM*TED01*",
        "~HL*4*1*22*0~SBR*P*18*******CI~NM1*IL*1*SMITH*JANE****MI*333445555~", "*X*005010X222A2~"}},
      {"person_billing_provider",
       {"~NM1*41*2*SUBMITTER CO*****46*S01~PER*IC*JERRY*TE*3055552222~NM1*40*2*PLAN CO*****46*P01~HL*1**20*1~"
        "NM1*85*1*KILDARE*BEN****XX*1999996666~N3*1234 SEAWAY ST~N4*MIAMI*FL*33111~REF*EI*123456789~",
        "~NM1*77*2*KILDARE ASSOCIATES*****XX*1581234567~N3*2345 OCEAN BLVD~N4*MIAMI*FL*33111~"}},
      {"date_range", {"~DTP*472*RD8*20061010-20061025~", "~DTP*472*D8*20061026~"}},
      {"other_payer",
       {"~SBR*S*18*******CI~NM1*IL*1*JONES*BEN****MI*INS222~",
        "~HI*ABK:J020~SBR*P*01*******12~CAS*PR*1*21.89~AMT*D*21.11~OI***Y*P**Y~NM1*IL*1*JONES*ANNA****MI*JS001~"
        "NM1*PR*2*FIRST PLAN*****PI*P01~LX*1~",
        "~DTP*472*D8*20240220~SVD*P01*21.11*HC:99213**1~CAS*CO*42*21.89~DTP*573*D8*20240301~"},
       "SBR*S*01"},
  };
  RoundTrip trip;
  const std::string map = qv::createDefaultMap("005010X222A1.cfg");
  ASSERT_FALSE(map.empty());
  for (const Case& c : cases) {
    for (const std::string kind : {"CSV", "XML"}) {
      SCOPED_TRACE(std::string(c.fixture) + " through " + kind);
      const fs::path source = qvtest::fixture(std::string("parse/claim_tree/") + c.fixture + ".x12");
      std::string logs;
      const fs::path output = trip.back(source, map, kind, logs);
      ASSERT_TRUE(fs::exists(output)) << logs;
      const std::string x12 = qvtest::readFile(output);
      for (const char* text : c.written) EXPECT_NE(x12.find(text), std::string::npos) << text << "\n" << x12;
      if (c.notWritten) {
        EXPECT_EQ(x12.find(c.notWritten), std::string::npos) << x12;
      }
      if (havePython()) {
        const ToolRun check = claimTreeCheck(source, output);
        EXPECT_TRUE(check.ok) << check.output << x12;
      }
      if (haveStrictReader()) {
        const ToolRun strict = strictRead(output);
        EXPECT_TRUE(strict.ok) << strict.output;
      }
    }
  }
}

// Every well-formed 837 sample of the shared folder, with the default map of
// its kind and version.
TEST(ClaimTree, SharedSamplesKeepTheirClaimsProvidersSubscribersAndPatients) {
  const fs::path samples = qvtest::sharedDir() / "samples" / "x12";
  if (!qvtest::haveSharedSamples() || !fs::exists(samples / "INDEX.tsv")) GTEST_SKIP() << "no sample folder";
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  RoundTrip trip;
  int n = 0;
  for (const std::vector<std::string>& columns : qvtest::sampleIndexRows()) {
    if (columns.size() < 13 || columns[12].find("MALFORMED") != std::string::npos) continue;
    const std::string& kind = columns[3];
    const bool v5010 = columns[5].rfind("005010", 0) == 0;
    std::string map;
    if (kind == "837P") map = v5010 ? "005010X222A1.cfg" : "004010X098A1.cfg";
    else if (kind == "837I") map = v5010 ? "005010X223A2.cfg" : "004010X096A1.cfg";
    else if (kind == "837D") map = v5010 ? "005010X224A2.cfg" : "004010X097A1.cfg";
    else continue;
    SCOPED_TRACE(columns[0]);
    // Each map in a folder of its own: default maps of two versions may
    // share a file name.
    const std::string folder = "maps_" + fs::path(map).stem().string();
    fs::create_directories(trip.dir / folder);
    std::string made = qv::findDefaultMap(folder + "/" + map);
    if (made.empty()) made = qv::createDefaultMap(folder + "/" + map);
    if (made.empty() && kind == "837D") {
      // No default map stands for the 4010 dental guide: the catalogue's
      // dental map of that version, as the map generator writes it.
      const qv::MapTemplateExpansion e = qv::MapTemplateCatalogue::expand(
          qv::defaultMapAnswers(qv::TransactionIndex::Dental837, qv::VersionOption::Version4010));
      ASSERT_TRUE(e.ok()) << e.error;
      std::string text;
      for (const std::string& line : e.lines) text += line + "\r\n";
      made = folder + "/" + map;
      qvtest::writeFile(trip.dir / made, text);
    }
    ASSERT_FALSE(made.empty()) << map;
    // Each sample under a name of its own: several share a file name.
    fs::create_directories(trip.dir / "in");
    const fs::path source = trip.dir / "in" / ("sample" + std::to_string(++n) + ".x12");
    fs::copy_file(samples / columns[0], source);
    for (const std::string through : {"CSV", "XML"}) {
      SCOPED_TRACE(through);
      std::string logs;
      const fs::path output = trip.back(source, made, through, logs);
      ASSERT_TRUE(fs::exists(output)) << logs;
      const ToolRun check = claimTreeCheck(source, output);
      EXPECT_TRUE(check.ok) << check.output;
      if (haveStrictReader()) {
        const ToolRun strict = strictRead(output);
        EXPECT_TRUE(strict.ok) << strict.output;
      }
    }
  }
  EXPECT_GE(n, 30);  // the well-formed 837 samples of the index
}

}  // namespace
