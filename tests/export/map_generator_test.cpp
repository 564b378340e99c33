/*
 * Tests the export map generator by scripting the answers to its dialogs and checking the field
 * names it produces. Each test installs a ScriptedUi through a UiScope and queues every answer
 * before calling generatorFieldLines or generateExportMap. The generator then takes those answers
 * in order. The cases cover repeated diagnosis groups, range checks on counts, nested remittance
 * adjustments, a whole run that writes and opens the XML file, and both name-joining forms of
 * addMapName.
 */
#include "export/fields/map_generator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export/fields/export_map.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::readFile;
using qvtest::TempDir;

// Reads the generator's output lines back into names, so each test can compare plain name lists.
ExportMap namesOfLines(const std::string& lines) { return readXmlMap(lines); }

// Yes/no answers in order; a count answer is queued as text.
void answer(ScriptedUi& ui, std::initializer_list<const char*> answers) {
  // Answers are taken in the order queued, so this list must follow the generator's questions
  // exactly; one missing answer shifts every later prompt.
  for (const char* a : answers) {
    const std::string s = a;
    if (s == "y")
      ui.answerYes();
    else if (s == "n")
      ui.answerNo();
    else
      ui.answerText(s);
  }
}

// Returns up to count names starting at the first match, or an empty map if there is none. The
// count is clipped to what remains: with 10 names and a match at index 8, a count of 5 gives left
// 2 and so two names.
ExportMap slice(const ExportMap& all, const std::string& first, std::size_t count) {
  const auto it = std::find(all.begin(), all.end(), first);
  if (it == all.end()) return {};
  const auto left = static_cast<std::size_t>(all.end() - it);
  return ExportMap(it, it + static_cast<std::ptrdiff_t>(std::min(count, left)));
}

TEST(MapGenerator, InstitutionalRepeatedGroupsBySegmentsAndElements) {
  struct Case {
    const char* segments;
    const char* elements;
    ExportMap expected;
  } cases[] = {
      {"1", "3", {"ADMITDX", "PRINCIPALDX", "OTHERDX01", "OTHERDX02", "OTHERDX03"}},
      {"2", "2", {"ADMITDX", "PRINCIPALDX", "OTHERDXA1", "OTHERDXA2", "OTHERDXB1", "OTHERDXB2"}},
      {"0", "5", {"ADMITDX", "PRINCIPALDX"}},
  };
  for (const Case& c : cases) {
    ScriptedUi ui;
    UiScope scope(ui);
    // Eleven No answers pass the earlier questions; the twelfth, Yes, is the OtherDX question
    // checked at index 11 below, followed by the segment and element counts.
    answer(ui, {"n", "n", "n", "n", "n", "n", "n", "n", "n", "n", "n", "y", c.segments, c.elements});
    const ExportMap names = namesOfLines(generatorFieldLines(GeneratorType::I837));
    ExportMap expected{"CLAIMID", "CLAIMAMT", "POSCODE", "ICNDCN"};
    // The four claim names always come first, whatever the diagnosis counts.
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(names, expected) << c.segments << "x" << c.elements;
    EXPECT_EQ(ui.promptsOf("yesno").at(11).title, "OtherDX");
    EXPECT_EQ(ui.promptsOf("text").at(0).text, "Number of Other Diagnosis Segments to include?");
    EXPECT_EQ(ui.promptsOf("text").at(1).title, "Number of Other Diagnosis Elements to include per Segment?");
  }
}

TEST(MapGenerator, CountsOutOfRangeAreAskedAgain) {
  ScriptedUi ui;
  UiScope scope(ui);
  // Diagnosis: 25 segments accepted, then 13 elements refused, then 1.
  answer(ui, {"n", "n", "n", "n", "n", "n", "n", "n", "n", "n", "n", "y", "25", "13", "1"});
  const ExportMap names = namesOfLines(generatorFieldLines(GeneratorType::I837));
  const auto alerts = ui.promptsOf("alert");
  // Only one alert appears: 25 is accepted as a segment count, while 13 elements exceeds the
  // maximum of 12 and is refused once.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].text, "Must be 0 minimum 12 maximum.");
  EXPECT_EQ(names.back(), "OTHERDXA25");
  // There are three text prompts: the segments, the refused element count, and the element
  // question asked again.
  EXPECT_EQ(ui.promptsOf("text").size(), 3u);

  // A count the user leaves (closes) keeps its default; text before the
  // number counts 0.
  EXPECT_EQ(leadingCount(" 10"), 10);
  // A non-digit before the number gives 0, while digits followed by letters still count.
  EXPECT_EQ(leadingCount("x5"), 0);
  EXPECT_EQ(leadingCount("7abc"), 7);
}

TEST(MapGenerator, RemittanceServiceLineAdjustmentsAndProviderAdjustments) {
  struct Case {
    const char* occurrences;
    ExportMap expected;  // after PROCREMARKCODE1
  } cases[] = {
      {"1",
       {"PROCADJGRPCODE1.1", "PROCADJCODE1.1", "PROCADJAMT1.1", "PROCADJQTY1.1", "PROCADJGRPCODE1.2",
        "PROCADJCODE1.2", "PROCADJAMT1.2", "PROCADJQTY1.2"}},
      {"0", {"PROCADJGRPCODE1.1", "PROCADJGRPCODE1.2"}},
      {"2",
       {"PROCADJGRPCODE1.1", "PROCADJCODE1.1.1", "PROCADJAMT1.1.1", "PROCADJQTY1.1.1", "PROCADJCODE1.1.2",
        "PROCADJAMT1.1.2", "PROCADJQTY1.1.2", "PROCADJGRPCODE1.2"}},
  };
  for (const Case& c : cases) {
    ScriptedUi ui;
    UiScope scope(ui);
    // Four No answers, a Yes, then three counts; the last count, varied per case, sets how many
    // code, amount and quantity triples each adjustment group holds.
    answer(ui, {"n", "n", "n", "n", "y", "1", "2", c.occurrences, "n"});
    const ExportMap names = namesOfLines(generatorFieldLines(GeneratorType::X835));
    EXPECT_EQ(names.front(), "DATEOFSERVICE1");
    // For "2", the slice holds 1 + 6 + 1 = 8 names, ending at PROCADJGRPCODE1.2; that group's own
    // six nested names come after the slice, hence the extra 6.
    EXPECT_EQ(names.size(), 28 + c.expected.size() + (std::string(c.occurrences) == "2" ? 6 : 0));
    EXPECT_EQ(slice(names, "PROCADJGRPCODE1.1", c.expected.size()), c.expected) << c.occurrences;
  }

  ScriptedUi ui;
  UiScope scope(ui);
  // A provider adjustment count of 10 gives 200 names, checked by position within the tenth
  // adjustment.
  answer(ui, {"n", "n", "n", "n", "n", "y", "10"});
  const ExportMap names = namesOfLines(generatorFieldLines(GeneratorType::X835));
  ASSERT_EQ(names.size(), 200u);
  EXPECT_EQ(names[180], "PROVADJREFID10");
  EXPECT_EQ(names[183], "PROVADJREASONIDA10");
  EXPECT_EQ(names.back(), "PROVADJAMTF10");
  EXPECT_EQ(ui.promptsOf("text").at(0).text, "Number of additional claim adjustments to include?");
}

TEST(MapGenerator, WholeRunWritesTheMapAndOpensIt) {
  // Closing "Select Transaction Type" gives 837I; every other answer No.
  {
    TempDir dir;
    ScriptedUi ui;
    UiScope scope(ui);
    LaunchRecorder launches;
    ui.answerCancel();
    ui.answerYes();
    generateExportMap(dir.path());
    EXPECT_EQ(ui.promptsOf("yesno").at(0).title, " Create a V7837I.XML Mapping File?");
    EXPECT_EQ(ui.promptsOf("yesno").at(0).text, "Do you wish to create an 837I map file?");
    // The file is compared byte for byte, including the CRLF line ends and the final byte after
    // the closing tag.
    EXPECT_EQ(readFile(dir / "v7837i.xml"),
              "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<CONFIGURATION>\r\n"
              "<FIELD>CLAIMID</FIELD>\r\n<FIELD>CLAIMAMT</FIELD>\r\n<FIELD>POSCODE</FIELD>\r\n"
              "<FIELD>ICNDCN</FIELD>\r\n</CONFIGURATION>\r\n\x1a");
    ASSERT_EQ(launches.launches().size(), 1u);
    // The launch's last argument is the written file's path.
    EXPECT_EQ(launches.launches()[0].back(), (dir / "v7837i.xml").string());
  }
  // 837P with every answer No still writes the claim and diagnosis names.
  {
    TempDir dir;
    ScriptedUi ui;
    UiScope scope(ui);
    LaunchRecorder launches;
    ui.answerChoice(1);
    ui.answerYes();
    generateExportMap(dir.path());
    EXPECT_EQ(readXmlMap(readFile(dir / "v7837p.xml")),
              (ExportMap{"CLAIMID", "CLAIMAMT", "POSCODE", "ICNDCN", "DX1", "DX2", "DX3", "DX4", "DX5"}));
  }
  // An existing map kept: it is opened unchanged; declining to create
  // writes and opens nothing.
  {
    TempDir dir;
    qvtest::writeFile(dir / "V7271.XML", "mine");
    ScriptedUi ui;
    UiScope scope(ui);
    LaunchRecorder launches;
    // Choice 5 is the 271 map; answering No to erasing keeps the existing file, which is still
    // opened.
    ui.answerChoice(5);
    ui.answerNo();
    generateExportMap(dir.path());
    EXPECT_EQ(ui.promptsOf("yesno").at(0).title, " Erase Existing V7271.XML Mapping File?");
    EXPECT_EQ(ui.promptsOf("yesno").at(0).text,
              "A map file already exists. Do you wish to replace the existing 271 map file?");
    EXPECT_EQ(readFile(dir / "V7271.XML"), "mine");
    ASSERT_EQ(launches.launches().size(), 1u);
    EXPECT_EQ(launches.launches()[0].back(), (dir / "V7271.XML").string());

    // Declining creation leaves the launch count at the one from the step above.
    ui.answerChoice(7);
    ui.answerNo();
    generateExportMap(dir.path());
    EXPECT_FALSE(std::filesystem::exists(dir / "v7277.xml"));
    EXPECT_EQ(launches.launches().size(), 1u);
  }
  // 270: the written file in the documented spelling, the result shown.
  {
    TempDir dir;
    qvtest::writeFile(dir / "V7270.XML", "old");
    ScriptedUi ui;
    UiScope scope(ui);
    LaunchRecorder launches;
    ui.answerChoice(4);
    // The Yes erases the old V7270.XML; the two No answers and a count of 0 shape the 20 names
    // written.
    ui.answerYes();
    ui.answerNo();
    ui.answerNo();
    ui.answerText("0");
    generateExportMap(dir.path());
    EXPECT_EQ(ui.promptsOf("alert").at(0).text, "true");
    // The uppercase file is removed, and the map is written under its lowercase name.
    EXPECT_FALSE(std::filesystem::exists(dir / "V7270.XML"));
    EXPECT_EQ(readXmlMap(readFile(dir / "v7270.xml")).size(), 20u);
  }
}

TEST(MapGenerator, AddNameForms) {
  // Form 1 joins names with commas, with no leading comma when empty; form 2 appends a FIELD
  // element line.
  EXPECT_EQ(addMapName("", "A", 1), "A");
  EXPECT_EQ(addMapName("A", "B", 1), "A,B");
  EXPECT_EQ(addMapName("x", "B", 2), "x<FIELD>B</FIELD>\r\n");
}

}  // namespace
}  // namespace qv::exporting
