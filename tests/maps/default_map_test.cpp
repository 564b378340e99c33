// Default maps: which name stands for which map, where it is found and
// written, and what a created map holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maps/entry_points.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Each case gets a fresh temporary folder holding one map, so Find can only return that file's
// name or an empty string; present is the file written, asked is the name passed to Find, and
// found is the expected result, where empty means the map was declined.
TEST(DefaultMap, FindTakesTheMapOfTheSameGuide) {
  struct Case {
    const char* present;  // the one map in the folder
    const char* asked;
    const char* found;
  } cases[] = {
      {"005010X222A2.cfg", "005010X222A1.cfg", "005010X222A2.cfg"},  // other addenda
      {"005010X222A2.cfg", "837p.cfg", "005010X222A2.cfg"},          // the engine's transaction name
      {"004010X098A1.cfg", "837P.cfg", "004010X098A1.cfg"},          // ... or its 4010 map
      {"005010X212A.cfg", "005010X212A.cfg", "005010X212A.cfg"},
      {"005010X212A.cfg", "005010X212B.cfg", ""},                    // a 277 never takes the 276 map
      {"004010X093A1A.cfg", "004010X093A1B.cfg", ""},
      {"005010X279A.cfg", "005010X279A1.cfg", "005010X279A.cfg"},    // no pair letter: the first of the pair
      {"005010X224A2.cfg", "005010X224A2.cfg", ""},                  // dental has no default map
      {"005010X224A2.cfg", "837d.cfg", ""},
      {"005010X221.cfg", "005010X.cfg", ""},                         // too short to name a guide
      {"005010X221.cfg", "004010X091A1.cfg", ""},                    // the other version is not taken
  };
  for (const Case& c : cases) {
    // Labels any failure with the folder's map and the asked name, so a failing row in the table
    // is easy to find.
    SCOPED_TRACE(std::string(c.present) + " / " + c.asked);
    qvtest::TempDir dir;
    // Moves the working directory into the temporary folder, so the bare names written and asked
    // resolve inside it and the folder is left afterwards.
    qvtest::CurrentDir cwd(dir.path());
    qvtest::writeFile(dir / c.present, "X12TRANSACTIONTYPE=837\r\n");
    EXPECT_EQ(qv::CTLD61300Q(c.asked, qv::DefaultMapMode::Find), c.found);
  }
}

// Create is asked for an addenda name and writes and returns a different name, the one Find later
// resolves to.
TEST(DefaultMap, CreateWritesTheBodyWithEverythingIncludedAndTenLines) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  // While the scope lives, prompts go to the scripted UI; the empty prompt list at the end shows
  // that Create asked nothing.
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("005010X222A1.cfg", qv::DefaultMapMode::Create), "005010X222A2.cfg");
  const std::string map = qvtest::readFile(dir / "005010X222A2.cfg");
  // No comment header: the body's empty first line comes first.
  EXPECT_EQ(map.rfind("\r\nX12TRANSACTIONTYPE=837P\r\nVERSION=5010\r\n", 0), 0u);
  // Header lines start with '*', so no line starting with '*' means no comment header was written.
  EXPECT_FALSE(contains(map, "\r\n*"));
  // The map file ends with the 0x1A end-of-file byte after the body.
  EXPECT_EQ(map.back(), '\x1A');
  EXPECT_TRUE(contains(map, "\r\nFIELD=SUBID,"));    // subscriber
  // PROC10 present and PROC11 absent together pin the service line count at exactly ten.
  EXPECT_TRUE(contains(map, "\r\nFIELD=PROC10,"));   // ten service lines
  EXPECT_FALSE(contains(map, "\r\nFIELD=PROC11,"));
  EXPECT_TRUE(ui.prompts().empty());
  // Once written, the same name finds it.
  EXPECT_EQ(qv::CTLD61300Q("005010X222A1.cfg", qv::DefaultMapMode::Find), "005010X222A2.cfg");
}

// This map is compared whole against the fixture with the end-of-file byte added, so any change to
// the 835 4010 defaults shows up here.
TEST(DefaultMap, RemittanceHoldsTheFieldsOfFourProviderAdjustments) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("004010X091A1.cfg", qv::DefaultMapMode::Create), "004010X091A1.cfg");
  const std::string map = qvtest::readFile(dir / "004010X091A1.cfg");
  // The defaults map with the subscriber, patient and service provider
  // blocks put in by hand.
  EXPECT_EQ(map, qvtest::readFile(qvtest::fixture("maps/templates/835_4010_default_map.cfg")) + "\x1A");
  EXPECT_TRUE(contains(map, "\r\nX12TRANSACTIONTYPE=835\r\nVERSION=4010\r\n"));
  // A payment's PLB segments reach the CSV, XML and tables and go back.
  EXPECT_TRUE(contains(map, "\r\nFIELD=PROVADJREFID4,16,PLB,,,1,,,4\r\n"));
  // PROVADJREFID4 present and PROVADJREFID5 absent pin the number of provider adjustment blocks at
  // four.
  EXPECT_FALSE(contains(map, "FIELD=PROVADJREFID5"));
  EXPECT_TRUE(contains(map, "\r\nSEGMENT=4,PLB:PROVADJREFID4,$PROVADJREFID4,$PROVADJPERIOD4,"));
  EXPECT_TRUE(contains(map, "\r\nFIELD=SUBID"));
}

// Compared whole against its fixture, so the institutional 5010 body, with one of each count and
// ten lines, is fixed byte for byte.
TEST(DefaultMap, InstitutionalClaim5010IsTheWholeBodyWithCountsOfOneAndTenLines) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("005010X223A2.cfg", qv::DefaultMapMode::Create), "005010X223A2.cfg");
  const std::string map = qvtest::readFile(dir / "005010X223A2.cfg");
  // Billing provider at batch level with its address, every family with
  // plain names, service lines 01 to 10.
  EXPECT_EQ(map, qvtest::readFile(qvtest::fixture("maps/templates/837i_5010_default_map.cfg")) + "\x1A");
  EXPECT_TRUE(ui.prompts().empty());
}

// The folder part of the asked name is kept: the map is created and found beside it, not in the
// working directory.
TEST(DefaultMap, TransactionNamesCreateTheir5010MapBesideTheNameAsked) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  fs::create_directory(dir / "maps");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_EQ(qv::CTLD61300Q("maps/835.cfg", qv::DefaultMapMode::Create), "maps/005010X221.cfg");
  EXPECT_TRUE(fs::exists(dir / "maps" / "005010X221.cfg"));
  EXPECT_EQ(qv::CTLD61300Q("maps/835.cfg", qv::DefaultMapMode::Find), "maps/005010X221.cfg");
  // A backslash separator is accepted in the asked name, and the returned name uses a forward
  // slash.
  EXPECT_EQ(qv::CTLD61300Q("maps\\835.cfg", qv::DefaultMapMode::Find), "maps/005010X221.cfg");
  // With no folder the search looks only in the working directory, where no map was written, so
  // nothing is found.
  EXPECT_EQ(qv::CTLD61300Q("835.cfg", qv::DefaultMapMode::Find), "");
}

TEST(DefaultMap, NamesWithoutADefaultMapAndFailedWritesGiveNoName) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // Dental, the 820 name, an unknown name and an empty name all return an empty name from Create.
  for (const char* name : {"005010X224A2.cfg", "837d.cfg", "820.cfg", "mine.cfg", ""})
    EXPECT_EQ(qv::CTLD61300Q(name, qv::DefaultMapMode::Create), "") << name;
  // The folder staying empty shows that none of those names wrote a file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // The folder "absent" does not exist, so the write fails.
  EXPECT_EQ(qv::CTLD61300Q("absent/835.cfg", qv::DefaultMapMode::Create), "");
  // One alert in total: the failed write raised it, and the names in the loop raised none.
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
}

// ---------------------------------------------------------------------------
// The whole set

TEST(DefaultMapSet, InsuranceSetIsTheTransactionMapsWithoutVersion) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  // Before any map exists, the check for the X12N set reports false.
  EXPECT_FALSE(qv::CTLD61300S("X12N"));
  qv::CTLD61300R(false, "X12N");  // not enabled: not even asked
  EXPECT_TRUE(ui.prompts().empty());
  // With no scripted answer the yes/no prompt takes No, so nothing is written, but the question is
  // still recorded.
  qv::CTLD61300R(true, "X12N");   // no answer: No
  EXPECT_TRUE(fs::is_empty(dir.path()));

  ui.answerYes();
  qv::CTLD61300R(true, "X12N");
  // Two yes/no prompts: the unanswered one above and the one just answered Yes.
  ASSERT_EQ(ui.promptsOf("yesno").size(), 2u);
  EXPECT_EQ(ui.prompts()[1].title, "Generate Maps");
  EXPECT_EQ(ui.prompts()[1].text, "Maps are needed to parse files. Generate Default Maps?");
  // Each of these eleven transaction-named maps is written with no header and no VERSION line.
  for (const char* name : {"837I.cfg", "835.cfg", "276.cfg", "277.cfg", "270.cfg", "271.cfg", "278a.cfg", "278b.cfg",
                           "834.cfg", "837p.cfg", "837d.cfg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir / name));
    const std::string map = qvtest::readFile(dir / name);
    EXPECT_EQ(map.rfind("\r\nX12TRANSACTIONTYPE=", 0), 0u);
    EXPECT_FALSE(contains(map, "VERSION="));
  }
  // 820 is not part of the set.
  EXPECT_FALSE(fs::exists(dir / "820.cfg"));
  EXPECT_TRUE(contains(qvtest::readFile(dir / "835.cfg"), "\r\nFIELD=SUBID"));
  EXPECT_TRUE(qv::CTLD61300S("X12N"));
  // With the whole set present nothing is asked, so the prompt count stays at two.
  qv::CTLD61300R(true, "X12N");  // present: nothing asked
  EXPECT_EQ(ui.prompts().size(), 2u);

  // Removing a single map is enough to make the X12N set count as incomplete.
  fs::remove(dir / "278b.cfg");
  EXPECT_FALSE(qv::CTLD61300S("X12N"));
  // X12Q reports true in this same folder, where no X12Q map was written.
  EXPECT_TRUE(qv::CTLD61300S("X12Q"));
}

// Scripted answers are taken in prompt order: generate, transaction button, version, release, the
// identifier, a count, and the save path.
TEST(DefaultMapSet, SupplyChainSetIsOneCatalogueMapOfferedForSaving) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cwd(dir.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  EXPECT_FALSE(qv::CTLD61300S("X12M"));
  ui.answerYes();
  ui.answerChoice(0);   // 850 Purchase Order
  ui.answerText("004");
  // Cancel on the release field keeps its default "050", giving the name 004050UCS.cfg from
  // version "004", "050" and "UCS".
  ui.answerCancel();    // release keeps "050"
  ui.answerText("UCS");
  ui.answerNumber(3);
  ui.answerText("004050UCS.cfg");
  qv::CTLD61300R(true, "X12M");
  // Every scripted answer was consumed, so no prompt in the run was skipped.
  EXPECT_EQ(ui.pendingAnswers(), 0u);
  EXPECT_EQ(ui.prompts().back().title, "Save Map");
  EXPECT_EQ(ui.prompts().back().text, "File Not Present ");
  const std::string map = qvtest::readFile(dir / "004050UCS.cfg");
  std::vector<std::string> lines;
  // Splits on CRLF; text after the last CRLF, here the 0x1A byte, is not taken as a line.
  for (std::size_t start = 0, end; (end = map.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(map.substr(start, end - start));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "********** Vexa Software Parser Map");
  EXPECT_EQ(lines[1].rfind("********** Generated :", 0), 0u);
  // The 22-character prefix "********** Generated :" plus the 17-character stamp "mm/dd/yy
  // hh:mm:ss" gives 39.
  EXPECT_EQ(lines[1].size(), 39u);  // mm/dd/yy hh:mm:ss
  EXPECT_EQ(lines[2].rfind("********** ", 0), 0u);
  // The title names the 832 catalogue even though the first button, marked 850 above, was chosen.
  EXPECT_EQ(lines[3], "************************** 832 Price/Sales Catalog");
  EXPECT_EQ(lines[4], std::string(50, '*'));
  EXPECT_EQ(lines[5], "********* File Name : 004050UCS.cfg");
  EXPECT_EQ(lines[6], "");
  // Everything after the file name line is the empty line, the 832 template and the end-of-file
  // byte.
  EXPECT_EQ(map.substr(map.find("\r\n", map.find("File Name")) + 2),
            "\r\n" + qvtest::readFile(qvtest::fixture("maps/templates/832.cfg")) + "\x1A");
  EXPECT_TRUE(qv::CTLD61300S("X12M"));
}
