// The conversion runner: output names, overwrite questions, folders, OUTFILE=,
// destinations, unsupported types and the log lines of each path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "base/state.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/run_plan.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The product code handed to every run; the log-header test expects it verbatim in the log's first
// line.
constexpr const char* kCode = "V7K2P612";

// Each test runs in a fresh temporary folder that is also the current directory, so relative names
// such as "B.X12", "out" or "837p.cfg" resolve there.
struct ConversionRun : ::testing::Test {
  qvtest::TempDir dir;
  // Must stay declared after dir because it reads dir.path() while being built; members are
  // constructed in declaration order.
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  // Routes prompts to the scripted UI for the fixture's lifetime; tests queue answers with
  // answerYes or answerNo and read back what was asked through promptsOf.
  qv::UiScope scope{ui};
  std::string sample;

  // Copies the 837P sample and its map into the folder and keeps the sample text, so tests can
  // write more copies or altered variants of it.
  void SetUp() override {
    const fs::path samples = fs::path(QV_SOURCE_DIR) / "samples";
    sample = qvtest::readFile(samples / "professional.837p");
    qvtest::writeFile(dir / "837p.cfg", qvtest::readFile(samples / "837p.cfg"));
    qvtest::writeFile(dir / "B.X12", sample);
    // Registers no conversion dialog, so a run cannot reach one set by an earlier test.
    qv::setConversionDialog(nullptr);
  }
  // exitStatus is program-wide state that failing runs set to 1; resetting it keeps one test's
  // failure out of the next test's checks.
  void TearDown() override { qv::state().exitStatus = 0; }
  std::string run(const std::string& type, const std::string& source, const std::string& destination,
                  const std::string& options, qv::RunnerMode mode = qv::RunnerMode::WithoutDialog) {
    // Both base folders are the temp folder; the returned string is the run's whole log, which the
    // tests search.
    return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, source, destination, options), dir.path(),
                           dir.path(), mode, "", kCode});
  }
  // Plain substring search; callers append "\r\n" themselves when they mean a whole line ending
  // there.
  bool has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }
  // Log lines as their texts, without the time in front.
  int count(const std::string& log, const std::string& text) {
    int n = 0;
    // Each search restarts one byte past the last hit, so every occurrence counts, e.g. count("ab
    // ab", "ab") is 2.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  // Paths are relative to the temp folder, e.g. read("out/B.csv").
  std::string read(const std::string& name) { return qvtest::readFile(dir / name); }
};

// Expected outputs: with change set, the name is cut at its first "." and given the lowercased
// second half of the type, so "B.TEST.X12" with "X12,CSV" gives "B.csv". Without change the name
// stays, and a name without a dot ("B") stays as it is.
TEST(ConversionNames, OutputNameTable) {
  struct Case {
    std::string name, type;
    bool change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"B.X12", "X12,CSV", true, "B.csv"},        {"B.X12", "X12,CSV", false, "B.X12"},
      {"B.TEST.X12", "X12,CSV", true, "B.csv"},   {"B", "X12,XML", true, "B"},
      {"claims.csv", "CSV,X12", true, "claims.x12"}, {"a.xml", "xml,x12", true, "a.x12"},
  };
  // Streaming name and type identifies which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(qv::convertedFileName(c.name, c.type, c.change), c.expected) << c.name << " " << c.type;
}

TEST(ConversionNames, TypesAndOptions) {
  // The check comes before the dereference on the next line, since an unknown type yields nothing.
  ASSERT_TRUE(qv::conversionTypeOf("x12,csv"));
  EXPECT_EQ(qv::conversionTypeOf("x12,csv")->type, qv::ConversionType::X12ToCsv);
  // A one-word type and an unknown target both give no type, while HL7,XML is known but marked
  // unsupported.
  EXPECT_FALSE(qv::conversionTypeOf("X12"));  // a cancelled output-type chooser
  EXPECT_FALSE(qv::conversionTypeOf("X12,ODBC"));
  EXPECT_FALSE(qv::conversionTypeOf("HL7,XML")->supported);
  std::vector<std::string> events;
  // Options are comma-separated and read without regard to case ("re" and "MAPLOG" both count);
  // each recognised option appends its event text to events in token order.
  const qv::RequestOptions o = qv::readRunOptions(
      qv::RunKind::Conversion, "re,ow,MAPLOG,dsn=x,ce,cr,map=a.cfg,outfile=Out.csv,parselog=run.log", &events);
  EXPECT_TRUE(o.retainExtension && o.overwrite && o.mapLog && o.changeExtension && o.segmentLineBreaks);
  EXPECT_FALSE(o.deleteSource);  // "DSN=..." is not DS
  EXPECT_EQ(o.map, "a.cfg");
  EXPECT_EQ(o.outFile, "Out.csv");
  // Map and OutFile events carry no value; the parselog option gives two events, the second naming
  // the file.
  EXPECT_EQ(events, (std::vector<std::string>{"Retain File Extension.", "Overwrite Files Set to Yes.", "Map Log ON.",
                                              "Convert destination File Extesion.",
                                              "Add CR/LF to end of X12 Segment.", "Map = ", "OutFile = ",
                                              "Parselog = ", "Parse Log Set to : run.log"}));
  // Trailing blanks are trimmed, but a path with a blank inside it yields nothing.
  EXPECT_EQ(qv::pathWithoutBlanks("/data/in   "), "/data/in");
  EXPECT_FALSE(qv::pathWithoutBlanks("/my data/in"));
}

// The Database Parser and the conversion read one grammar: a token names a
// keyword only when it begins with it; blanks after it do not matter.
TEST(RunOptions, BothRunsReadTheSameOptionsFromTheSameText) {
  // Each row gives an option text and the DS, OW, HO and MAP results expected from it. A token
  // that begins with a blank or tab names nothing (" DS", "HO, DS"), trailing letters still count
  // ("OWX" sets OW), and in "map=a.cfg, map=b.cfg" the second token starts with a blank, so a.cfg
  // stays.
  struct Case {
    const char* text;
    bool ds, ow, ho;
    const char* map;
  } cases[] = {
      {"DS", true, false, false, ""},
      {"ds ,ow\t,ho", true, true, true, ""},
      {" DS", false, false, false, ""},
      {"HO, DS", false, false, true, ""},
      {"HO,\tDS", false, false, true, ""},
      {"\tDS,MAP=a.cfg", false, false, false, "a.cfg"},
      {" OW,DSN=x", false, false, false, ""},
      {"OWX,HOY,map= b.cfg ", false, true, true, "b.cfg"},
      {"map=a.cfg, map=b.cfg", false, false, false, "a.cfg"},
  };
  for (const Case& c : cases) {
    // Every row is read once per run kind; both must give identical results.
    for (const qv::RunKind kind : {qv::RunKind::Tables, qv::RunKind::Conversion}) {
      std::vector<std::string> events;
      const qv::RequestOptions o = qv::readRunOptions(kind, c.text, &events);
      // DS is checked twice, so a token can neither set it silently nor announce it without
      // setting it.
      const bool announcedDs =
          std::find(events.begin(), events.end(), "Delete Source File Set to Yes.") != events.end();
      EXPECT_EQ(o.deleteSource, c.ds) << c.text;
      EXPECT_EQ(announcedDs, c.ds) << c.text;
      EXPECT_EQ(o.overwrite, c.ow) << c.text;
      EXPECT_EQ(o.headerLine, c.ho) << c.text;
      EXPECT_EQ(o.map, c.map) << c.text;
    }
  }
}

// The run silences the raw browser while it lasts and gives the viewer its
// mode back, also when it fails.
TEST_F(ConversionRun, RunModeIsRestoredAfterTheRun) {
  // "NOPE,X12" is an unknown type, so the second pass checks that the mode comes back after a
  // failed run too.
  for (const char* type : {"X12,CSV", "NOPE,X12"}) {
    // Set before each run so the check sees a restored value, not one left over from the pass
    // before.
    qv::state().RunMode = qv::RunMode::StatusOnly;
    run(type, "B.X12", "out", "map=837p.cfg");
    EXPECT_EQ(qv::state().RunMode, qv::RunMode::StatusOnly) << type;
  }
}

TEST_F(ConversionRun, OutputNamesOfOneFile) {
  qvtest::writeFile(dir / "B.TEST.X12", sample);
  struct Case {
    std::string source, options, output;
  };
  // Cases: by default the name is cut at its first dot; "re" keeps the source's extension; "re,ce"
  // changes it after all; outfile= names the output relative to the working folder, ignoring the
  // destination.
  const std::vector<Case> cases = {
      {"B.X12", "", "out/B.csv"},
      {"B.X12", "re", "out/B.X12"},
      {"B.X12", "re,ce", "out/B.csv"},
      {"B.TEST.X12", "", "out/B.csv"},
      {"B.X12", "outfile=one.csv", "one.csv"},
  };
  for (const Case& c : cases) {
    // Earlier outputs are removed, so the existence check proves that this case wrote its file.
    fs::remove_all(dir / "out");
    fs::remove(dir / "one.csv");
    const std::string log = run("X12,CSV", c.source, "out", "map=837p.cfg," + c.options);
    EXPECT_TRUE(fs::exists(dir / c.output)) << c.options << "\n" << log;
    // PCLM1001 is a claim id from the sample; finding it shows converted content rather than an
    // empty file.
    EXPECT_NE(read(c.output).find("PCLM1001"), std::string::npos) << c.options;
    EXPECT_TRUE(has(log, " - Reading File : " + c.source + "\r\n")) << log;
  }
  // The XML target follows the same naming rule, giving out/B.xml.
  const std::string log = run("X12,XML", "B.X12", "out", "map=837p.cfg");
  EXPECT_TRUE(has(log, " - Writing File : out/B.xml\r\n"));
  EXPECT_NE(read("out/B.xml").find("<CLAIMID>PCLM1001</CLAIMID>"), std::string::npos);
}

TEST_F(ConversionRun, BlankDestinationWritesIntoTheCurrentFolder) {
  // With no destination, the output lands in the current folder and the log names it with no
  // folder part.
  std::string log = run("X12,CSV", "B.X12", "", "map=837p.cfg");
  EXPECT_TRUE(has(log, " - Writing File : B.csv\r\n")) << log;
  EXPECT_TRUE(fs::exists(dir / "B.csv"));
  // RPMN renames it there too, never at the root of the file system.
  log = run("X12,CSV", "B.X12", "", "map=837p.cfg,ow,rpmn");
  EXPECT_TRUE(has(log, " - Rename with Prefix Map Name.\r\n"));
  // The RPMN path is logged relative to "./", never as an absolute root path.
  EXPECT_TRUE(has(log, " - RPMN : ./")) << log;
  EXPECT_FALSE(has(log, " - RPMN : /")) << log;
}

// Three stages against an existing out/B.csv: No keeps "old" and logs that no CSV was made, Yes
// replaces it, and ow replaces it without asking.
TEST_F(ConversionRun, OverwriteAskDeclineAndOw) {
  qvtest::writeFile(dir / "out/B.csv", "old");
  ui.answerNo();
  std::string log = run("X12,CSV", "B.X12", "out", "map=837p.cfg");
  // Exactly one question per run, and its title is compared as the program spells it.
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Overwite File?");
  EXPECT_EQ(ui.promptsOf("yesno")[0].text, "out/B.csv already exists. Overwrite it?");
  EXPECT_TRUE(has(log, " - CSV Not Created \r\n"));
  EXPECT_EQ(read("out/B.csv"), "old");

  ui.answerYes();
  log = run("X12,CSV", "B.X12", "out", "map=837p.cfg");
  EXPECT_NE(read("out/B.csv").find("PCLM1001"), std::string::npos);

  qvtest::writeFile(dir / "out/B.csv", "old");
  // Drops recorded prompts so the emptiness check below sees only this run's.
  ui.clear();
  log = run("X12,CSV", "B.X12", "out", "map=837p.cfg,ow");
  EXPECT_TRUE(ui.promptsOf("yesno").empty());
  EXPECT_TRUE(has(log, " - Overwrite Files Set to Yes.\r\n"));
  EXPECT_NE(read("out/B.csv").find("PCLM1001"), std::string::npos);
}

// For a folder source, only files holding X12 are converted; notes.txt never even reaches the log.
// Without ow an existing output is logged and left alone; with ow it is erased and rewritten.
TEST_F(ConversionRun, FolderOfX12FilesSkipsOtherFilesAndExistingOutputs) {
  qvtest::writeFile(dir / "in/B.X12", sample);
  qvtest::writeFile(dir / "in/C.X12", sample);
  qvtest::writeFile(dir / "in/notes.txt", "not X12");
  qvtest::writeFile(dir / "out/C.csv", "old");
  std::string log = run("X12,CSV", "in", "out", "map=837p.cfg");
  EXPECT_TRUE(has(log, " - The source is a Folder.\r\n"));
  EXPECT_TRUE(has(log, " -  -  Dir/ File: in/B.X12\r\n"));
  EXPECT_FALSE(has(log, "notes.txt"));
  EXPECT_TRUE(has(log, " - File Exists : out/C.csv\r\n"));
  EXPECT_TRUE(fs::exists(dir / "out/B.csv"));
  EXPECT_FALSE(fs::exists(dir / "out/notes.txt"));
  EXPECT_EQ(read("out/C.csv"), "old");

  log = run("X12,CSV", "in", "out", "map=837p.cfg,ow");
  EXPECT_TRUE(has(log, " -  -  Erased : out/C.csv\r\n"));
  EXPECT_NE(read("out/C.csv").find("PCLM1001"), std::string::npos);
}

// CSV sources in a folder are not screened for an ISA segment, so both CSV files become X12
// outputs.
TEST_F(ConversionRun, FolderOfCsvFilesIsNotFilteredByIsa) {
  qvtest::writeFile(dir / "claims.cfg", qvtest::readFile(qvtest::fixture("parse/reverse/claims.cfg")));
  const std::string csv = qvtest::readFile(qvtest::fixture("parse/reverse/claims.csv"));
  qvtest::writeFile(dir / "csv/a.csv", csv);
  qvtest::writeFile(dir / "csv/b.csv", csv);
  const std::string log = run("CSV,X12", "csv", "x12", "map=claims.cfg");
  EXPECT_TRUE(fs::exists(dir / "x12/a.x12")) << log;
  EXPECT_TRUE(fs::exists(dir / "x12/b.x12")) << log;
}

TEST_F(ConversionRun, OneOutfileForAFolderKeepsEveryFile) {
  qvtest::writeFile(dir / "in/B.X12", sample);
  std::string second = sample;
  // Turns every "PCLM" into "QCLM", e.g. PCLM1002 becomes QCLM1002, so the second file's claims
  // can be told apart in the shared output.
  for (std::size_t at = second.find("PCLM"); at != std::string::npos; at = second.find("PCLM", at + 1))
    second[at] = 'Q';
  qvtest::writeFile(dir / "in/C.X12", second);
  qvtest::writeFile(dir / "all.csv", "old");
  const std::string log = run("X12,CSV", "in", "out", "map=837p.cfg,ow,ho,outfile=all.csv");
  // A single erase means the old file is cleared once, before the first source, and the second
  // source adds to the first one's output instead of wiping it.
  EXPECT_EQ(count(log, "Erased : all.csv"), 1) << log;
  const std::string all = read("all.csv");
  EXPECT_EQ(all.find("old"), std::string::npos);
  EXPECT_NE(all.find("PCLM1001"), std::string::npos) << all;
  EXPECT_NE(all.find("QCLM1002"), std::string::npos) << all;
  // With ho, one header line across both files.
  EXPECT_EQ(count(all, "Claim Id"), 1);  // one header line
  EXPECT_TRUE(ui.promptsOf("yesno").empty());
}

// Names cut at their first "." meet: with OW the second file must not erase
// or replace the first one's output; it gets its whole name instead.
TEST_F(ConversionRun, FilesSharingAStemKeepTheirOwnOutputs) {
  // demo.one.837 and demo.two.B.837 both cut to "demo", so both would become out/demo.csv; with ow
  // the second file gets its whole name, demo.two.B.csv.
  fs::create_directory(dir / "in");
  // The second file's claim becomes PCLM2002, so each output shows which source it came from.
  const std::string second = std::regex_replace(sample, std::regex("PCLM1002"), "PCLM2002");
  qvtest::writeFile(dir / "in/demo.one.837", sample);
  qvtest::writeFile(dir / "in/demo.two.B.837", second);
  qvtest::writeFile(dir / "in/demo.two.B.csv", "not x12");  // a name the fallback must not take blindly
  const std::string log = run("X12,CSV", "in", "out", "map=837p.cfg,ow");
  EXPECT_EQ(count(log, "Writing File : "), 2) << log;
  EXPECT_NE(read("out/demo.csv").find("PCLM1002"), std::string::npos);
  EXPECT_NE(read("out/demo.two.B.csv").find("PCLM2002"), std::string::npos) << log;
  EXPECT_TRUE(has(log, "Output name already used in this run : out/demo.csv ; written as : out/demo.two.B.csv")) << log;
  // A third file meeting both names gets a number.
  qvtest::writeFile(dir / "in/demo.two.B.x12x", second);
  fs::remove_all(dir / "out");
  const std::string again = run("X12,CSV", "in", "out", "map=837p.cfg,ow");
  EXPECT_EQ(count(again, "Writing File : "), 3) << again;
  EXPECT_TRUE(fs::exists(dir / "out/demo.csv") && fs::exists(dir / "out/demo.two.B.csv")) << again;
  // Exactly three entries in out show that no output replaced another.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 3) << again;
}

// A missing nested destination is created; a destination that is a plain file is refused, left
// untouched and sets exit status 1.
TEST_F(ConversionRun, DestinationFolderIsCreatedOrRefused) {
  std::string log = run("X12,CSV", "B.X12", "new/deeper", "map=837p.cfg");
  EXPECT_TRUE(has(log, " - Destination Folder Created.\r\n"));
  EXPECT_TRUE(fs::is_regular_file(dir / "new/deeper/B.csv"));

  qvtest::writeFile(dir / "plain.file", "keep");
  log = run("X12,CSV", "B.X12", "plain.file", "map=837p.cfg,ow");
  EXPECT_TRUE(has(log, " - The destination file exists.\r\n"));
  EXPECT_TRUE(has(log, "<ERROR> The destination is a file; a destination folder is needed : plain.file"));
  EXPECT_EQ(read("plain.file"), "keep");
  EXPECT_EQ(qv::state().exitStatus, 1);
}

// HL7 is recognised and logged but not supported, so ds deletes nothing and no output folder
// appears. A CSV source without MAP= is refused, and a one-word type is unknown.
TEST_F(ConversionRun, NothingIsConvertedOrDeletedForHl7AndUnknownTypes) {
  qvtest::writeFile(dir / "msg.hl7", "MSH|^~\\&|\r");
  std::string log = run("HL7,CSV", "msg.hl7", "out", "ds");
  EXPECT_TRUE(has(log, " - Parse HL7 to CSV.\r\n"));
  EXPECT_TRUE(has(log, "<ERROR> HL7,CSV conversion is not supported in this build; nothing converted."));
  EXPECT_TRUE(fs::exists(dir / "msg.hl7"));
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_EQ(qv::state().exitStatus, 1);

  qvtest::writeFile(dir / "a.csv", "1,2\r\n");
  log = run("CSV,X12", "a.csv", "out", "ow");
  EXPECT_TRUE(has(log, "<ERROR> A CSV or XML source needs the MAP= option naming its parser map; nothing converted."));
  EXPECT_FALSE(fs::exists(dir / "out/a.x12"));

  log = run("X12", "B.X12", "out", "map=837p.cfg");
  EXPECT_TRUE(has(log, "<ERROR> Conversion type not known : X12"));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// The extensionless source "B" keeps its name under X12,CSV, so writing into its own folder would
// give in/B again; the link case shows that the match is found through the link.
TEST_F(ConversionRun, OutputNeverReplacesItsSource) {
  qvtest::writeFile(dir / "in/B", sample);
  // The link's target "in" is relative to the link's own folder, i.e. the temp folder.
  fs::create_directory_symlink("in", dir / "link");
  // The destination as the source's own folder, and through a link to it.
  for (const char* destination : {"in", "link"}) {
    SCOPED_TRACE(destination);
    const std::string log = run("X12,CSV", "in/B", destination, "map=837p.cfg,ow");
    EXPECT_TRUE(has(log, "<ERROR> The output would replace its source; nothing converted : in/B"));
    EXPECT_EQ(read("in/B"), sample);
  }
}

TEST_F(ConversionRun, DeleteSourceAfterConverting) {
  qvtest::writeFile(dir / "claims.cfg", qvtest::readFile(qvtest::fixture("parse/reverse/claims.cfg")));
  qvtest::writeFile(dir / "c.csv", qvtest::readFile(qvtest::fixture("parse/reverse/claims.csv")));
  // ds removes the source only after the X12 output exists.
  const std::string log = run("CSV,X12", "c.csv", "x12", "map=claims.cfg,ds");
  EXPECT_TRUE(has(log, " - Delete Source File Set to Yes.\r\n"));
  EXPECT_TRUE(fs::exists(dir / "x12/c.x12"));
  EXPECT_FALSE(fs::exists(dir / "c.csv"));
}

// A DS or OW that does not begin its token (a blank or a tab before it)
// names nothing: the source stays and an existing output is not replaced
// without asking.
TEST_F(ConversionRun, DeleteAndOverwriteOnlyWhenTheTokenBeginsWithThem) {
  qvtest::writeFile(dir / "claims.cfg", qvtest::readFile(qvtest::fixture("parse/reverse/claims.cfg")));
  const std::string csv = qvtest::readFile(qvtest::fixture("parse/reverse/claims.csv"));
  // Each text puts DS after a blank or a tab, so it must not be read as DS.
  for (const char* options : {"map=claims.cfg, DS", "map=claims.cfg,HO, DS", "map=claims.cfg,\tDS"}) {
    qvtest::writeFile(dir / "c.csv", csv);
    fs::remove_all(dir / "x12");
    const std::string log = run("CSV,X12", "c.csv", "x12", options);
    EXPECT_TRUE(fs::exists(dir / "x12/c.x12")) << options;
    EXPECT_TRUE(fs::exists(dir / "c.csv")) << options;
    EXPECT_FALSE(has(log, "Delete Source File Set to Yes.")) << options;
  }
  // " OW": the existing output is asked about, and kept on No.
  qvtest::writeFile(dir / "x12/c.x12", "kept");
  ui.clear();
  ui.answerNo();
  // " OW" names nothing, so the existing c.x12 is asked about and, on No, kept.
  run("CSV,X12", "c.csv", "x12", "map=claims.cfg, OW");
  EXPECT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(read("x12/c.x12"), "kept");
}

TEST_F(ConversionRun, LogHeaderParametersAndFooter) {
  const std::string log = run("X12,CSV", "B.X12", "out", "map=837p.cfg,parselog=conv.log");
  // The log must open with a header line carrying the product code, then "Conversion " and the
  // start time.
  EXPECT_EQ(log.rfind("Vexa Software Model V7K2P612 X12 Conversion Log\r\nConversion \r\nStarted ", 0), 0u) << log;
  for (const char* line :
       {"\r\n--------------------------------\r\n   Parser Version Number :  1.25C-31\r\n",
        "      Sub Version Number :  1.25C-31\r\n", "         Hardware memory : ", " megs\r\n",
        "        Operating System : ", " - Type Paramter : X12,CSV\r\n", " - Source Parameter : B.X12\r\n",
        " - Destination Parameter : out\r\n", " - Options Paramter : map=837p.cfg,parselog=conv.log\r\n",
        " - Destination Control : 1\r\n", " - Parselog = \r\n",
        "\r\n--------------------------------\r\n\r\nParse Ended   "})
    EXPECT_TRUE(has(log, line)) << line;
  // After each file a line with the time and a blank.
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n[0-9]{2}:[0-9]{2}:[0-9]{2} \r\n-{32}\r\n")));
  // parselog= sends the log to conv.log, which holds exactly the returned text plus one 0x1A
  // end-of-file byte; no parse.log is written.
  EXPECT_EQ(read("conv.log"), log + '\x1a');
  EXPECT_FALSE(fs::exists(dir / "parse.log"));
}

TEST_F(ConversionRun, BlankRequestNeedsTheDialog) {
  qvtest::writeFile(dir / "parse.log", "earlier run\r\n\x1a");
  ui.answerYes();
  // Empty type and source in NotGiven mode start the user interface. An existing parse.log prompts
  // a merge question, and Yes brings its earlier text into this log.
  const std::string log = run("", "", "", "", qv::RunnerMode::NotGiven);
  EXPECT_TRUE(has(log, " - Parameter 1 and 2 are empty. Start User Interface \r\n"));
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Merge Parse Log?");
  EXPECT_EQ(ui.promptsOf("yesno")[0].text, "There is already a Parse.log. Add to it?");
  EXPECT_TRUE(has(log, "\r\nearlier run\r\n"));
  EXPECT_TRUE(has(log, " - Parameter 1 empty. \r\n"));
  // The interface itself is unavailable in this build and says so in an alert.
  ASSERT_FALSE(ui.promptsOf("alert").empty());
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Not available in this build.");
}

}  // namespace
