// One interactive generation run: the questions in order with their
// captions, the header lines, the body, and the Save Map step that writes
// the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maps/entry_points.h"
#include "maps/map_generator.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using qv::ScriptedUi;

// 14 March 2026, 09:05:07 local time.
std::tm fixedTime() {
  // Zero-initialising the tm leaves every field not set below at zero, so the header stamp is the
  // same on every run.
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from zero; stamp() shows the text these fields produce.
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Ends every line with CRLF, including the last, matching how the header lines precede the body.
std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Reads an expected map body from the templates fixtures folder.
std::string golden(const std::string& name) { return qvtest::readFile(qvtest::fixture("maps/templates/" + name)); }

// The 50-star rule line used in headers.
const std::string kStars(50, '*');

// The header of every X12N map up to the file name line.
std::vector<std::string> stamp(const std::string& name) {
  // These lines are matched exactly, spacing included.
  return {"********** Vexa Software   Parser Map", "********** Generated :03/14/26 09:05:07",
          "********** Review every field against your trading partner's guide before use", kStars,
          "********* File Name : " + name};
}

// One recorded prompt: kind is the dialog type used in these tests ("yesno", "choose", "number",
// "open", "alert"), plus its title and text.
struct ExpectedPrompt {
  std::string kind, title, text;
};

// Checks the count first with ASSERT, so the indexing below stays in range when the counts differ.
void expectPrompts(const ScriptedUi& ui, const std::vector<ExpectedPrompt>& expected) {
  const auto& seen = ui.prompts();
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].title, expected[i].title);
    EXPECT_EQ(seen[i].text, expected[i].text);
  }
}

// Number prompts use the question as both title and text.
ExpectedPrompt number(const std::string& question) { return {"number", question, question}; }

// Positions in the transaction chooser, which lists its buttons column by
// column: 270, 271, 276, 277, 278 request, 278 response, then 837I, 837P,
// 837D, 835, 834, 820.
constexpr int k837I = 6, k835 = 9, k278Response = 5, k271 = 1;
// Positions in the option chooser: transaction based, 5010, 4010.
constexpr int kOption5010 = 1, kOption4010 = 2;

}  // namespace

// Every prompt of the institutional 5010 run is answered, and both the text and the full prompt
// sequence are checked.
TEST(MapGenerator, InstitutionalClaimAsksEveryQuestionAndWritesTheCountedBody) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();  // generate
  ui.answerChoice(k837I);
  ui.answerChoice(kOption5010);
  ui.answerNumber(2);  // service lines
  ui.answerNo();       // no include file
  ui.answerYes();      // billing provider
  ui.answerNo();       // not at batch level
  ui.answerYes();      // subscriber
  ui.answerYes();      // patient
  ui.answerYes();      // coverage
  ui.answerYes();      // service provider: the body does not read it
  // The nine counts go, in order, to the nine number prompts that follow the include questions in
  // the list below.
  for (double count : {3, 0, 2, 1, 3, 1, 1, 2, 1}) ui.answerNumber(count);

  // composeGeneratedMap returns the name and text; the time passed in fills the header stamp.
  qv::GeneratedMap map = qv::composeGeneratedMap("X12N", "/work", fixedTime());
  // No answer left over means every scripted question was asked.
  EXPECT_EQ(ui.pendingAnswers(), 0u);
  EXPECT_EQ(map.name, "005010X223A2.cfg");
  std::vector<std::string> header = stamp("005010X223A2.cfg");
  // The header is the stamp followed by the version line, the transaction title and a star rule.
  header.insert(header.end(),
                {"********* X12 Version 5010", "********* 837I Claim Submission Configuration", kStars});
  EXPECT_EQ(map.text, crlf(header) + golden("837i_5010_counts.cfg"));

  expectPrompts(ui, {
                        {"yesno", "WARNING", "Generate New Map?"},
                        {"choose", "Generate X12N Configuration", ""},
                        {"choose", "Select x12 Version Mapping Option", ""},
                        number("Number of Service Lines"),
                        {"yesno", "Service Line Include", "Do you have a Service Line Include File?"},
                        {"yesno", "INCLUDE BILLING PROVIDER", "Include Billing Provider Information?"},
                        {"yesno", "BILLING PROVIDER MAP", "Map Billing Provider at Batch Level?"},
                        {"yesno", "INCLUDE SUBSCRIBER", "Include Subscriber Information?"},
                        {"yesno", "INCLUDE PATIENT", "Include Patient Information?"},
                        {"yesno", "INCLUDE COVERAGE", "Include Coverage Information?"},
                        {"yesno", "INCLUDE SERVICE PROVIDER", "Include Service Provider Information?"},
                        number("Number of Other Diagnosis Segments"),
                        number("Number of Other Procedure Segments"),
                        number("Number of Occurence Span Segments"),
                        number("Number of Occurence Codes Segments"),
                        number("Number of Value Codes Segments"),
                        number("Number of Condition Code Segments"),
                        number("Number of Treatment Code Segments"),
                        number("Number of Admitting Diagnosis Code Segments"),
                        number("Number of Visit Reason Segments"),
                    });
}

// After the first three answers nothing is scripted, so each prompt takes its default: No for
// yes/no and the offered number for counts.
TEST(MapGenerator, NoToBillingProviderSkipsTheBatchQuestionAnd4010SkipsTheLastCounts) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(k837I);
  ui.answerChoice(kOption4010);
  // Every other prompt takes its default: No, and the number offered.
  qv::GeneratedMap map = qv::composeGeneratedMap("X12N", "/work", fixedTime());
  std::vector<std::string> header = stamp("004010X096A1.cfg");
  header.insert(header.end(),
                {"********* X12 Version 4010", "********* 837I Claim Submission Configuration", kStars});
  EXPECT_EQ(map.text, crlf(header) + golden("837i_4010_defaults.cfg"));
  std::vector<std::string> titles;
  for (const auto& p : ui.prompts()) titles.push_back(p.title);
  const std::vector<std::string> expected = {
      "WARNING", "Generate X12N Configuration", "Select x12 Version Mapping Option", "Number of Service Lines",
      "Service Line Include", "INCLUDE BILLING PROVIDER", "INCLUDE SUBSCRIBER", "INCLUDE PATIENT",
      "INCLUDE COVERAGE", "INCLUDE SERVICE PROVIDER", "Number of Other Diagnosis Segments",
      "Number of Other Procedure Segments", "Number of Occurence Span Segments",
      "Number of Occurence Codes Segments", "Number of Value Codes Segments", "Number of Condition Code Segments",
      "Number of Treatment Code Segments"};
  // 20 prompts in the 5010 run, less the batch question skipped by No to billing provider, less
  // the last two counts that 4010 omits, gives these 17.
  EXPECT_EQ(titles, expected);
}

// Prompts 0 to 4 are the warning, both choosers, service lines and the include file question; 5 to
// 8 are the includes, and the adjustment count at 9 appears only because adjustments were answered
// Yes.
TEST(MapGenerator, RemittanceAsksItsIncludesAndTheAdjustmentCountOnlyAfterYes) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(k835);
  ui.answerChoice(kOption5010);
  ui.answerNumber(2);
  ui.answerNo();
  ui.answerYes();  // subscriber
  ui.answerYes();  // patient
  ui.answerYes();  // service provider
  ui.answerYes();  // provider adjustments
  ui.answerNumber(2);
  qv::GeneratedMap map = qv::composeGeneratedMap("X12N", "/work", fixedTime());
  std::vector<std::string> header = stamp("005010X221.cfg");
  header.insert(header.end(), {"********* X12 Version 5010", "********* 835 Claim Submission Configuration", kStars});
  EXPECT_EQ(map.text, crlf(header) + golden("835_5010_includes.cfg"));
  const auto asked = ui.prompts();
  ASSERT_EQ(asked.size(), 10u);
  EXPECT_EQ(asked[5].title, "INCLUDE SUBSCRIBER");
  EXPECT_EQ(asked[6].title, "INCLUDE PATIENT");
  EXPECT_EQ(asked[7].title, "INCLUDE SERVICE PROVIDER");
  EXPECT_EQ(asked[8].title, "INCLUDE PROVIDER ADJUSTMENTS");
  EXPECT_EQ(asked[9].title, "Number of Provider Adjustment Segments");
}

// The include file's text "REF,&" is read from a real file, and the temporary folder is passed as
// the working folder.
TEST(MapGenerator, IncludeFileTextIsRepeatedOnEveryServiceLine) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "lines.inc", "REF,&");
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(k271);
  ui.answerChoice(kOption4010);
  ui.answerNumber(2);
  ui.answerYes();
  // The file-open dialog is answered with the include file's path as text.
  ui.answerText((dir / "lines.inc").string());
  ui.answerNumber(2);  // message segments
  qv::GeneratedMap map = qv::composeGeneratedMap("X12N", dir.path(), fixedTime());
  std::vector<std::string> header = stamp("004010X092A1B.cfg");
  header.insert(header.end(),
                {"********* X12 Version 4010", "********* 271 Eligibility Response Configuration", kStars});
  EXPECT_EQ(map.text, crlf(header) + golden("271_4010_include_text.cfg"));
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select the Mapping Service Line Include file to use.");
  EXPECT_EQ(ui.promptsOf("number").back().title, "Number Message Segments");
}

// Closing the option chooser leaves no version chosen, so the name is empty and the text has no
// VERSION line, yet the service line count is still asked and takes 3.
TEST(MapGenerator, ClosedOptionChooserGivesNoNameNoVersionLineAndTheResponseMapHasNoTitle) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(k278Response);
  ui.answerCancel();  // option chooser closed
  ui.answerNumber(3);
  qv::GeneratedMap map = qv::composeGeneratedMap("X12N", "/work", fixedTime());
  EXPECT_EQ(map.name, "");
  // stamp("") ends in an empty file name, and the body follows straight after it with no version
  // or title lines.
  const std::string expectedStart = crlf(stamp("")) + "\r\nX12TRANSACTIONTYPE=278\r\n";
  EXPECT_EQ(map.text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(map.text.find("VERSION="), std::string::npos);
}

// Each case ends the run before a map exists; prompts is the number of dialogs shown before it
// stops.
TEST(MapGenerator, LeavingEarlyGivesNothingToSave) {
  struct Case {
    const char* industry;
    bool generate;
    int transaction;  // -1: the chooser is closed
    std::size_t prompts;
  } cases[] = {
      {"X12N", false, 0, 1},   // No to "Generate New Map?"
      {"X12N", true, -1, 2},   // Exit in the transaction chooser
      {"X12Q", true, 0, 1},    // an industry without maps
      {"X12M", true, -1, 2},   // Exit in the industry map dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.industry);
    ScriptedUi ui;
    qv::UiScope scope(ui);
    c.generate ? ui.answerYes() : ui.answerNo();
    // Only the cancel cases script a second answer; the others stop after the first prompt.
    if (c.transaction < 0) ui.answerCancel();
    qv::GeneratedMap map = qv::composeGeneratedMap(c.industry, "/work", fixedTime());
    EXPECT_EQ(map.name, "");
    EXPECT_EQ(map.text, "");
    EXPECT_EQ(ui.prompts().size(), c.prompts);
  }
}

// Version keeps "005" on Cancel, and " 040 " is trimmed to "040", so with "VICS" the name becomes
// 005040VICS.cfg.
TEST(MapGenerator, SupplyChainMapTakesItsNameFromTheIndustryFields) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(2);  // 856 Shipment Notice/Manifest: any button gives the same name
  ui.answerCancel();   // version keeps "005"
  ui.answerText(" 040 ");
  ui.answerText("VICS");
  ui.answerNumber(4);  // asked, read by nothing
  qv::GeneratedMap map = qv::composeGeneratedMap("X12M", "/work", fixedTime());
  EXPECT_EQ(map.name, "005040VICS.cfg");
  // The body is the 832 template even though button 2 was chosen.
  EXPECT_EQ(map.text, crlf(stamp("005040VICS.cfg")) + golden("832.cfg"));
  EXPECT_EQ(ui.prompts()[1].title, "Generate X12M Map");
  EXPECT_EQ(ui.prompts()[2].text, "Version");
  // Index 5 follows the warning, the chooser, version, release and the identifier field.
  EXPECT_EQ(ui.prompts()[5].title, "Number of Service Lines");
}

// X12F gives the name 005050.cfg but an empty text.
TEST(MapGenerator, OtherIndustriesNameTheMapWithoutText) {
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(0);  // 824 Application Advice
  qv::GeneratedMap map = qv::composeGeneratedMap("X12F", "/work", fixedTime());
  EXPECT_EQ(map.name, "005050.cfg");
  EXPECT_EQ(map.text, "");
}

// With default 10: Cancel returns 10, 2.7 truncates to 2, -5 rises to 0, 5000 falls to 999, and
// 100 passes unchanged.
TEST(MapGenerator, NumericPromptKeepsTheDefaultOnCancelAndHoldsTheRange) {
  struct Case {
    bool cancel;
    double typed;
    int expected;
  } cases[] = {{true, 0, 10}, {false, 4, 4}, {false, 2.7, 2}, {false, -5, 0}, {false, 5000, 999}, {false, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedUi ui;
    qv::UiScope scope(ui);
    c.cancel ? ui.answerCancel() : ui.answerNumber(c.typed);
    EXPECT_EQ(qv::askCount("Number of Service Lines", 10), c.expected);
  }
}

TEST(MapFileNameTable, NamesByTransactionAndOption) {
  using qv::TransactionIndex;
  using qv::VersionOption;
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::Institutional837, VersionOption::Version4010),
            "004010X096A1.cfg");
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::ClaimStatusResponse277, VersionOption::Version5010),
            "005010X212B.cfg");
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::ReviewRequest278, VersionOption::TransactionBased),
            "278a.cfg");
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::PaymentOrder820, VersionOption::Version5010),
            "005010X218.cfg");
  // No option, or the Exit button, gives no name.
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::Dental837, VersionOption::None), "");
  EXPECT_EQ(qv::MapFileNameTable::name(TransactionIndex::Exit, VersionOption::Version5010), "");
}

// ---------------------------------------------------------------------------
// Save Map and the map writer

TEST(SaveMap, ContinueWritesTheTextWithTheEndOfFileByte) {
  qvtest::TempDir dir;
  ScriptedUi ui;
  qv::UiScope scope(ui);
  const std::string path = (dir / "new.cfg").string();
  // The typed path is padded with spaces, and the result is the trimmed path.
  ui.answerText("  " + path + "  ");
  EXPECT_EQ(qv::saveMapDialog(path + "   ", "\r\nX12TRANSACTIONTYPE=835\r\n"), path);
  // The text is written unchanged with 0x1A appended.
  EXPECT_EQ(qvtest::readFile(dir / "new.cfg"), "\r\nX12TRANSACTIONTYPE=835\r\n\x1A");
  ASSERT_EQ(ui.prompts().size(), 1u);
  EXPECT_EQ(ui.prompts()[0].title, "Save Map");
  // The trailing space in "File Not Present " is part of the expected text.
  EXPECT_EQ(ui.prompts()[0].text, "File Not Present ");
}

TEST(SaveMap, CancelWritesNothing) {
  qvtest::TempDir dir;
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerCancel();
  // Cancel still returns the offered path, but no file is created.
  EXPECT_EQ(qv::CTLD61300H((dir / "new.cfg").string(), "X12TRANSACTIONTYPE=835\r\n"), (dir / "new.cfg").string());
  EXPECT_FALSE(fs::exists(dir / "new.cfg"));
}

TEST(SaveMap, AnExistingFileIsReplacedOnlyAfterYes) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "old.cfg", "old");
  const std::string path = (dir / "old.cfg").string();
  {
    ScriptedUi ui;
    qv::UiScope scope(ui);
    ui.answerText(path);
    // No to the replace question leaves the old content in place.
    ui.answerNo();
    qv::saveMapDialog(path, "new\r\n");
    EXPECT_EQ(ui.prompts()[0].text, "File Present ");
    EXPECT_EQ(ui.prompts()[1].title, "OVERWRITE?");
    EXPECT_EQ(ui.prompts()[1].text, "Replace " + path + " ?");
    EXPECT_EQ(qvtest::readFile(dir / "old.cfg"), "old");
  }
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  // A single Yes is scripted; the trailing space is trimmed, and the file now holds the new text
  // plus 0x1A.
  EXPECT_EQ(qv::CTLD61300I(path + " ", "new\r\n"), path);
  EXPECT_EQ(qvtest::readFile(dir / "old.cfg"), "new\r\n\x1A");
}

// Three failures: empty text, a parent folder that does not exist, and a path that is itself a
// folder.
TEST(SaveMap, AnEmptyTextOrAnUnwritablePathIsReportedAndWritesNothing) {
  qvtest::TempDir dir;
  struct Case {
    std::string path, text;
  } cases[] = {
      {(dir / "empty.cfg").string(), ""},
      {(dir / "missing" / "x.cfg").string(), "X12TRANSACTIONTYPE=835\r\n"},
      {dir.path().string(), "X12TRANSACTIONTYPE=835\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScriptedUi ui;
    qv::UiScope scope(ui);
    ui.answerYes();  // should a replace question come, the folder itself
    EXPECT_FALSE(qv::writeMapFile(c.path, c.text));
    // Each failing case raises exactly one alert.
    EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
  }
  EXPECT_FALSE(fs::exists(dir / "empty.cfg"));
  // The missing parent folder is not created by the failed write.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

// A full 835 4010 run ends in the Save Map step, whose answer is the path the file is written to.
TEST(SaveMap, AGenerationRunEndsInTheSaveStepUnderTheWorkingFolder) {
  qvtest::TempDir dir;
  ScriptedUi ui;
  qv::UiScope scope(ui);
  ui.answerYes();
  ui.answerChoice(k835);
  ui.answerChoice(kOption4010);
  const std::string path = (dir / "004010X091A1.cfg").string();
  // Cancel keeps the default of 10 service lines.
  ui.answerCancel();  // service lines: 10
  ui.answerNo();      // include file
  // Four No answers decline subscriber, patient, service provider and provider adjustments, so no
  // adjustment count is asked.
  for (int i = 0; i < 4; ++i) ui.answerNo();
  ui.answerText(path);
  EXPECT_EQ(qv::CTL61300B("X12N", dir.path()), path);
  EXPECT_EQ(ui.prompts().back().text, "File Not Present ");
  const std::string written = qvtest::readFile(path);
  const std::string body = golden("835_4010_defaults.cfg") + "\x1A";
  // The body is checked as a suffix, since the header before it holds the run's own timestamp.
  ASSERT_GT(written.size(), body.size());
  EXPECT_EQ(written.substr(written.size() - body.size()), body);
  // The first header line is 37 characters, 10 stars plus " Vexa Software   Parser Map", and the
  // CRLF brings it to 39.
  EXPECT_EQ(written.substr(0, 39), "********** Vexa Software   Parser Map\r\n");
}
