// Map verification: the summary, the tag table, the per-line questions, the
// rewrite with its backup, and verify.log, under a fixed clock.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "maps/entry_points.h"
#include "maps/map_verification.h"
#include "platform/kit/scripted_ui.h"
#include "generated_maps.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A constant clock keeps the Date and Time lines of verify.log equal to the golden files. std::tm
// counts years from 1900 and months from zero.
std::tm fixedClock() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  return t;
}

// Resumes each search just after the inserted text, so a replacement that contains from is not
// matched again. Goldens use it to put the temporary folder in place of {DIR}, and the LF copies
// use it to turn CR LF into LF.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Each test runs in a fresh temporary folder that is made the current directory, so verify.log and
// Backup_MapN.dat land there. A ScriptedUi, bound by UiScope, replays queued answers and records
// every prompt. Members are initialised in declaration order: the folder exists before cwd enters
// it, and ui exists before scope binds to it.
struct MapVerificationTest : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  // Copies a fixture from maps/verify into the temp folder under its own file name and returns the
  // new path, so verification can rewrite the copy and not the fixture.
  std::string copy(const std::string& fixture) {
    const fs::path to = dir / fs::path(fixture).filename();
    qvtest::writeFile(to, qvtest::readFile(qvtest::fixture("maps/verify/" + fixture)));
    return to.string();
  }
  std::string golden(const std::string& fixture) {
    return replaceAll(qvtest::readFile(qvtest::fixture("maps/verify/" + fixture)), "{DIR}", dir.path().string());
  }
  std::string verifyLog() { return qvtest::readFile(dir / "verify.log"); }
  // Alerts are listed by their text and other prompt kinds by their title, which is where each
  // kind carries its message.
  std::vector<std::string> promptTitles(const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& p : ui.promptsOf(kind)) out.push_back(kind == "alert" ? p.text : p.title);
    return out;
  }
};

// Answers are queued in the order verification asks: the map to verify, the reference, then one
// choice for each differing line, where index 1 means No.
TEST_F(MapVerificationTest, OneQuestionForTheChangedLineAndNoKeepsIt) {
  const std::string map = copy("map.cfg");
  const std::string reference = copy("reference.cfg");
  const std::string before = qvtest::readFile(map);
  ui.answerText(map);
  ui.answerText(reference);
  ui.answerChoice(1);  // No
  qv::verifyParserMap(fixedClock());

  // SUBID differs; DX1 is DX1's own line, never DX10's; CLAIMID is equal.
  ASSERT_EQ(ui.promptsOf("choose").size(), 1u);
  EXPECT_EQ(ui.promptsOf("choose")[0].title, "FIELD=SUBID Apply Changes?");
  EXPECT_EQ(ui.promptsOf("choose")[0].text, "Old-> FIELD=SUBID,16,NM1,IL,2,8\nNew-> FIELD=SUBID,16,NM1,IL,2,9");
  EXPECT_EQ(promptTitles("open"), (std::vector<std::string>{"Select a map file you wish to verify.",
                                                            "Select the map file you wish verify against."}));
  EXPECT_EQ(promptTitles("alert"),
            (std::vector<std::string>{"You will need to select a map file to verify your map file against."}));
  // With every change declined, no update question is asked and the map is left byte for byte as
  // it was.
  EXPECT_TRUE(ui.promptsOf("yesno").empty());
  EXPECT_EQ(qvtest::readFile(map), before);
  EXPECT_EQ(verifyLog(), golden("verify_subid.log"));
}

TEST_F(MapVerificationTest, VerifyingAMapAgainstItselfAsksNothingAndWritesNothing) {
  const std::string map = copy("reference.cfg");
  const std::string before = qvtest::readFile(map);
  ui.answerText(map);
  ui.answerText(map);
  qv::verifyParserMap(fixedClock());
  EXPECT_TRUE(ui.promptsOf("choose").empty());
  EXPECT_TRUE(ui.promptsOf("yesno").empty());
  EXPECT_EQ(qvtest::readFile(map), before);
}

TEST_F(MapVerificationTest, UpdateWithoutBackupRewritesEveryLineWhateverTheLineEnds) {
  // The last line counts whether or not a line end follows it.
  const std::string header = "X12TRANSACTIONTYPE=837P";
  const std::string old = "FIELD=SUBID,16,NM1,IL,2,8";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", header + "\r\nFIELD=CLAIMID,20,CLM,,,1\r\n" + old + "\r\n"},
      {"last line without CR", header + "\r\nFIELD=CLAIMID,20,CLM,,,1\r\n" + old},
      {"LF only", header + "\nFIELD=CLAIMID,20,CLM,,,1\n" + old + "\n"},
      {"CR only", header + "\rFIELD=CLAIMID,20,CLM,,,1\r" + old + "\r"},
  };
  // Whatever line ends the input used, the rewrite ends every line with CR LF and appends the
  // end-of-file byte.
  const std::string written = header + "\r\nFIELD=CLAIMID,20,CLM,,,1\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n\x1A";
  const std::string reference = copy("reference.cfg");
  for (const auto& c : cases) {
    // The folder, reference and ScriptedUi are shared across the loop, so queued answers and
    // recorded prompts are reset before each case.
    ui.clear();
    qvtest::writeFile(dir / "m.cfg", c.text);
    ui.answerText((dir / "m.cfg").string());
    ui.answerText(reference);
    ui.answerChoice(0);  // Yes
    ui.answerYes();      // Apply Changes
    ui.answerNo();       // no backup
    qv::verifyParserMap(fixedClock());
    EXPECT_EQ(ui.promptsOf("choose").size(), 1u) << c.name;
    EXPECT_EQ(promptTitles("yesno"), (std::vector<std::string>{"Update Map?", "Backup Map?"})) << c.name;
    EXPECT_EQ(ui.promptsOf("yesno")[0].text, "Apply Changes to " + (dir / "m.cfg").string());
    EXPECT_EQ(ui.promptsOf("yesno")[1].text, "Make a backup of the data in file " + (dir / "m.cfg").string() + "?");
    EXPECT_EQ(qvtest::readFile(dir / "m.cfg"), written) << c.name;
    // Answering No to the backup question must leave no backup file behind.
    EXPECT_FALSE(fs::exists(dir / "Backup_Map1.dat"));
    // Three lines are counted in every case, including a last line with no line end after it.
    EXPECT_NE(verifyLog().find("Lines =3\r\n"), std::string::npos) << c.name;
  }
}

TEST_F(MapVerificationTest, YesToAllAndNoToAllAnswerForTheRestOfTheRun) {
  const std::string reference = copy("reference.cfg");
  const std::string original =
      "X12TRANSACTIONTYPE=837P\r\nFIELD=CLAIMID,20,CLM\r\nFIELD=SUBID,16,NM1,IL,2,8\r\nFIELD=DX1,30,HI,,,1\r\n";
  // Yes to All at the first question takes all three lines; the backup
  // goes to the first free name.
  qvtest::writeFile(dir / "three.cfg", original);
  // A backup name already in use is skipped, not overwritten. Backup_Map1.dat keeps its text and
  // the copy of the original goes to Backup_Map2.dat.
  qvtest::writeFile(dir / "Backup_Map1.dat", "older backup");
  ui.answerText((dir / "three.cfg").string());
  ui.answerText(reference);
  // Choice 2 answers this line and every later one, so only one choose prompt appears. The two Yes
  // answers go to the update and backup questions.
  ui.answerChoice(2);  // Yes to All
  ui.answerYes();
  ui.answerYes();
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(ui.promptsOf("choose").size(), 1u);
  // All three differing lines take the reference text: CLAIMID and DX1 gain columns, and SUBID's
  // last column changes from 8 to 9.
  EXPECT_EQ(qvtest::readFile(dir / "three.cfg"),
            "X12TRANSACTIONTYPE=837P\r\nFIELD=CLAIMID,20,CLM,,,1\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n"
            "FIELD=DX1,30,HI,,,1,2\r\n\x1A");
  EXPECT_EQ(qvtest::readFile(dir / "Backup_Map1.dat"), "older backup");
  EXPECT_EQ(qvtest::readFile(dir / "Backup_Map2.dat"), original);
  EXPECT_EQ(promptTitles("alert").back(), "Creating Backup_Map2.dat");

  // No to All: one question, nothing changed, no update question.
  ui.clear();
  qvtest::writeFile(dir / "three.cfg", original);
  ui.answerText((dir / "three.cfg").string());
  ui.answerText(reference);
  ui.answerChoice(3);  // No to All
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(ui.promptsOf("choose").size(), 1u);
  EXPECT_TRUE(ui.promptsOf("yesno").empty());
  // No to All declines every line, so the file still holds the original text.
  EXPECT_EQ(qvtest::readFile(dir / "three.cfg"), original);

  // Answering each line: Yes, No, Yes writes exactly those two.
  ui.clear();
  ui.answerText((dir / "three.cfg").string());
  ui.answerText(reference);
  // Choices go to CLAIMID, SUBID and DX1 in file order. The Yes and No after them apply the
  // changes without a backup.
  ui.answerChoice(0);
  ui.answerChoice(1);
  ui.answerChoice(0);
  ui.answerYes();
  ui.answerNo();
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(ui.promptsOf("choose").size(), 3u);
  // SUBID keeps its old last column 8, while the two lines answered Yes take the reference text.
  EXPECT_EQ(qvtest::readFile(dir / "three.cfg"),
            "X12TRANSACTIONTYPE=837P\r\nFIELD=CLAIMID,20,CLM,,,1\r\nFIELD=SUBID,16,NM1,IL,2,8\r\n"
            "FIELD=DX1,30,HI,,,1,2\r\n\x1A");
}

// A tagged list is converted first. The Set Source File Type chooser comes before the reference is
// picked, then each of the two converted lines gets its own question.
TEST_F(MapVerificationTest, ATaggedListBecomesAMapWithTheNewHeader) {
  const std::string list = copy("tagged.txt");
  const std::string reference = copy("reference835.cfg");
  ui.answerText(list);
  ui.answerChoice(3);  // 835
  ui.answerText(reference);
  ui.answerChoice(0);
  ui.answerChoice(0);
  ui.answerYes();
  ui.answerNo();
  qv::verifyParserMap(fixedClock());
  ASSERT_EQ(ui.promptsOf("choose").size(), 3u);
  EXPECT_EQ(ui.promptsOf("choose")[0].title, "Set Source File Type");
  // Converted tags show as FIELD= rows with empty columns, which the reference text then fills.
  EXPECT_EQ(ui.promptsOf("choose")[1].text, "Old-> FIELD=SUBLNAME,,,,,,,,\nNew-> FIELD=SUBLNAME,35,NM1,QC,2,3");
  EXPECT_EQ(ui.promptsOf("choose")[2].text, "Old-> FIELD=PATDOB,,,,,,,,,\nNew-> FIELD=PATDOB,8,DMG,D8,2,2");
  // The rewritten list is compared with a golden file after {DIR} in it is replaced by this test's
  // folder.
  EXPECT_EQ(qvtest::readFile(list), golden("tagged_835_written.cfg"));
  // The converted count follows the list's own summary.
  EXPECT_NE(verifyLog().find(" - Segment Count =         0\r\n - Field Count =         2\r\nFile to Verify Against ="),
            std::string::npos)
      << verifyLog();
}

// CTL61300AA maps a source type and a tag to a FIELD= line with empty columns, and the comma count
// differs by row. An unknown tag, a type the table does not serve, or an empty type gives empty
// text. Tags match whole names: SUB and SUBSTATE find no row though SUBST and SUBSTATUS do, and
// the 837D tag SUBIDCODE yields a line named SUBID.
TEST_F(MapVerificationTest, TheTagTable) {
  struct Case {
    const char* type;
    const char* tag;
    const char* line;
  } cases[] = {
      {"835", "SUBLNAME", "FIELD=SUBLNAME,,,,,,,,"},
      {"837I", "SUBFNAME", "FIELD=SUBFNAME,,,,,,,,"},
      {"837P", "SUBMI", "FIELD=SUBMI,,,,,,,,,"},
      {"837D", "SUBIDCODE", "FIELD=SUBID,,,,,,,,,"},
      {"837P", "SUBST", "FIELD=SUBST,,,,,,,,,"},
      {"837P", "SUBSTATUS", "FIELD=SUBSTATUS,,,,,,,,,"},  // its own row, not SUBST's
      {"837P", "PATREL", "FIELD=PATREL,,,,,,,,,"},
      {"837P", "SUB", ""},      // no row of that name
      {"837P", "SUBSTATE", ""},
      {"270", "SUBLNAME", ""},  // a type the table does not serve
      {"", "SUBLNAME", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::CTL61300AA(c.type, c.tag), c.line) << c.type << " " << c.tag;

  // convertTaggedLines turns known tags into their rows and prefixes every other line with four
  // asterisks and a blank, keeping it as a comment. Only unmatched tags are listed in unknownTags;
  // plain text such as Subscriber list is not.
  const qv::TaggedConversion converted = qv::convertTaggedLines(
      "837P", {"<FIELD>SUBSTATUS</FIELD>", "Subscriber list", "<FIELD>SUBNICKNAME</FIELD>", "<FIELD>PATDOB</FIELD>"});
  EXPECT_EQ(converted.lines,
            (std::vector<std::string>{"FIELD=SUBSTATUS,,,,,,,,,", "**** Subscriber list",
                                      "**** <FIELD>SUBNICKNAME</FIELD>", "FIELD=PATDOB,,,,,,,,,"}));
  EXPECT_EQ(converted.unknownTags, std::vector<std::string>{"SUBNICKNAME"});
}

// An unknown tag is named in verify.log and is also kept in the written map as a commented line,
// just before the end-of-file byte.
TEST_F(MapVerificationTest, AnUnknownTagIsNamedInTheReport) {
  qvtest::writeFile(dir / "list.txt", "<FIELD>PATDOB</FIELD>\r\n<FIELD>SUBNICKNAME</FIELD>\r\n");
  const std::string reference = copy("reference835.cfg");
  ui.answerText((dir / "list.txt").string());
  // Choice 3 is the 835 source type, matching the 835 reference. The one Yes is for PATDOB, the
  // single known line that differs.
  ui.answerChoice(3);
  ui.answerText(reference);
  ui.answerChoice(0);
  ui.answerYes();
  ui.answerNo();
  qv::verifyParserMap(fixedClock());
  EXPECT_NE(verifyLog().find(" - Unknown Tag =SUBNICKNAME\r\n"), std::string::npos) << verifyLog();
  const std::string written = qvtest::readFile(dir / "list.txt");
  EXPECT_NE(written.find("FIELD=PATDOB,8,DMG,D8,2,2\r\n**** <FIELD>SUBNICKNAME</FIELD>\r\n\x1A"), std::string::npos)
      << written;
}

// Cancelling the source type chooser ends the run before any reference is asked for. There is one
// open prompt and no alert, the list is untouched, and the log says why.
TEST_F(MapVerificationTest, ClosingTheTypeChooserStopsBeforeConverting) {
  const std::string list = copy("tagged.txt");
  const std::string before = qvtest::readFile(list);
  ui.answerText(list);
  ui.answerCancel();
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(ui.promptsOf("open").size(), 1u);  // no reference asked
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  EXPECT_EQ(qvtest::readFile(list), before);
  const std::string log = verifyLog();
  EXPECT_NE(log.find(" - Source File Type not set: the map was not converted\r\n\x1A"), std::string::npos) << log;
}

// With the first picker cancelled, the log holds only its heading, date and time lines, then the
// end-of-file byte.
TEST_F(MapVerificationTest, ACancelledPickerWritesTheReportAndStops) {
  ui.answerCancel();
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(verifyLog(), "Verify Log\r\nDate:03/05/26\r\nTime:14:07:09\r\n\x1A");
  // A missing reference stops after the map's lines.
  const std::string map = copy("map.cfg");
  ui.clear();
  ui.answerText(map);
  // A reference path that does not exist stops verification after the map's own summary, so the
  // log has no reference section and no question is asked.
  ui.answerText((dir / "nowhere.cfg").string());
  qv::verifyParserMap(fixedClock());
  const std::string log = verifyLog();
  EXPECT_EQ(log.find("File to Verify Against"), std::string::npos);
  EXPECT_NE(log.find(" - Segment Count =         0\r\n\x1A"), std::string::npos);
  EXPECT_TRUE(ui.promptsOf("choose").empty());
}

TEST_F(MapVerificationTest, NoBackupMeansNoRewrite) {
  const std::string map = copy("map.cfg");
  const std::string reference = copy("reference.cfg");
  const std::string before = qvtest::readFile(map);
  // Every backup name from 1 to kMaxMapBackups is taken beforehand. The alert's range ends at
  // Backup_Map998.dat, and no Backup_Map999.dat may be created.
  for (int n = 1; n <= qv::kMaxMapBackups; ++n) qvtest::writeFile(dir / ("Backup_Map" + std::to_string(n) + ".dat"), "");
  ui.answerText(map);
  ui.answerText(reference);
  ui.answerChoice(0);
  ui.answerYes();
  ui.answerYes();
  qv::verifyParserMap(fixedClock());
  EXPECT_EQ(qvtest::readFile(map), before);
  EXPECT_FALSE(fs::exists(dir / "Backup_Map999.dat"));
  // There are three alerts: the one before the reference picker, then one saying no backup name is
  // free, then one saying the map was left unchanged.
  const auto alerts = promptTitles("alert");
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[1], "No backup name is free (Backup_Map1.dat to Backup_Map998.dat).");
  EXPECT_EQ(alerts[2], "The map " + map + " was not changed, since no backup could be made.");
}

TEST_F(MapVerificationTest, FailedWritesAreShownAndLeaveTheMap) {
  const std::string map = copy("map.cfg");
  const std::string reference = copy("reference.cfg");
  const std::string before = qvtest::readFile(map);
  ui.answerText(map);
  ui.answerText(reference);
  ui.answerChoice(0);
  ui.answerYes();
  ui.answerNo();
  // A file-size limit below the map's size: every write fails, as on a
  // full disk (root ignores permissions, a limit it does not).
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 64 bytes is below the size of the map, so both the rewrite and verify.log fail.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  qv::verifyParserMap(fixedClock());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(qvtest::readFile(map), before);
  const auto alerts = promptTitles("alert");
  ASSERT_EQ(alerts.size(), 3u);
  // Each failure alert starts with a fixed text followed by the system's reason, so only the
  // prefix is compared.
  EXPECT_EQ(alerts[1].rfind("The map " + map + " could not be written: ", 0), 0u) << alerts[1];
  EXPECT_EQ(alerts[2].rfind("verify.log could not be written: ", 0), 0u) << alerts[2];
  // No temporary file is left behind after the failed writes.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// expected is indexed by item, so its first entry is never used. Item 1 is the transaction type,
// with the key matched without case and the value trimmed; item 2 is the first VERSION. Items 3
// and 4 are the key header and key line values. Item 5 counts FIELD= lines in either case (2), and
// item 6 counts SEGMENT= lines (1).
TEST_F(MapVerificationTest, SummaryItems) {
  const std::vector<std::string> lines = {"* x",       "  x12transactiontype=837I ", "VERSION=5010",
                                          "VERSION=4010", "KEYHEADERFIELD=HL,,,20",  "KEYLINEFIELD=SV2",
                                          "FIELD=A,1",  "field=B,2",                 "SEGMENT=1,ISA",
                                          "KEYFIELD=CLM"};
  const char* expected[] = {"", "837I", "5010", "HL,,,20", "SV2", "2", "1"};
  for (int item = 1; item <= 6; ++item) EXPECT_EQ(qv::CTL61300W(lines, item), expected[item]) << item;
}

// Each sample map and each generated claim map, four in all, goes through three checks: against
// itself, against a copy with three changed FIELD= lines, and against an LF-only copy.
TEST_F(MapVerificationTest, RealMapsAgainstThemselvesChangedCopiesAndLfCopies) {
  std::vector<std::pair<std::string, std::string>> maps;
  for (const char* name : {"837p.cfg", "835.cfg"})
    maps.emplace_back(name, qvtest::readFile(fs::path(QV_SOURCE_DIR) / "samples" / name));
  for (auto& generated : qvtest::generatedClaimMaps()) maps.push_back(std::move(generated));
  ASSERT_EQ(maps.size(), 4u);
  for (const auto& [name, text] : maps) {
    ASSERT_FALSE(text.empty()) << name;
    qvtest::writeFile(dir / name, text);
    const std::string reference = (dir / name).string();

    // Against itself: no question, nothing written.
    ui.clear();
    ui.answerText(reference);
    ui.answerText(reference);
    qv::verifyParserMap(fixedClock());
    EXPECT_TRUE(ui.promptsOf("choose").empty()) << name;
    EXPECT_EQ(qvtest::readFile(reference), text);

    // A copy with three changed FIELD= lines: three questions; Yes writes
    // exactly those back.
    std::vector<std::string> lines = qv::verificationLines(text);
    int changed = 0;
    std::vector<std::string> changedLines = lines;
    for (auto& line : changedLines)
      if (line.rfind("FIELD=", 0) == 0 && changed < 3) {
        // The first three FIELD= rows are cut to the field name plus a width of 1, so each differs
        // from the reference and gets its own question.
        line = qv::fieldLineName(line) + ",1";
        ++changed;
      }
    ASSERT_EQ(changed, 3);
    std::string copyText;
    for (const auto& l : changedLines) copyText += l + "\r\n";
    qvtest::writeFile(dir / "copy.cfg", copyText);
    ui.clear();
    ui.answerText((dir / "copy.cfg").string());
    ui.answerText(reference);
    for (int i = 0; i < 3; ++i) ui.answerChoice(0);
    ui.answerYes();
    ui.answerNo();
    qv::verifyParserMap(fixedClock());
    EXPECT_EQ(ui.promptsOf("choose").size(), 3u) << name;
    std::string expected;
    for (const auto& l : lines) expected += l + "\r\n";
    // Accepting all three restores the reference lines, written with CR LF and the end-of-file
    // byte.
    EXPECT_EQ(qvtest::readFile(dir / "copy.cfg"), expected + "\x1A") << name;

    // An LF-only copy of the same map matches line for line.
    qvtest::writeFile(dir / "lf.cfg", replaceAll(text, "\r\n", "\n"));
    ui.clear();
    ui.answerText((dir / "lf.cfg").string());
    ui.answerText(reference);
    qv::verifyParserMap(fixedClock());
    EXPECT_TRUE(ui.promptsOf("choose").empty()) << name;
    // The LF-only copy counts as many lines as the CR LF original.
    EXPECT_NE(verifyLog().find("Lines =" + std::to_string(lines.size()) + "\r\n"), std::string::npos);
  }
}

}  // namespace
