// The line report: "Send to:", the pages on the printer against pages
// written by hand from the layout rules, and the bytes of "File" and
// "Clipboard".
#include "print/line_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kit/scripted_ui.h"
#include "print/entry_points.h"
#include "print/print_test_support.h"
#include "test_support.h"

using namespace qv;
using namespace qv::print;

namespace {

enum Answer { Printer = 0, File = 1, Clipboard = 2, Cancel = 3, Closed = -1 };

LineReport reportOf(const std::vector<std::string>& lines, PageOrientation orientation, bool finish = true) {
  return {&lines, lines.size(), "Claims", orientation, finish, qvtest::fixedPrintTime()};
}

void answerDestination(ScriptedUi& ui, Answer answer) {
  if (answer == Closed)
    ui.answerCancel();
  else
    ui.answerChoice(answer);
}

struct PagesCase {
  const char* name;
  int lines;
  PageOrientation orientation;
  bool finish;
  const char* golden;
  int pages;
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class LineReportPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(LineReportPages, PrinterPagesMatchTheLayout) {
  const PagesCase& c = GetParam();
  ScriptedUi ui;
  UiScope scope(ui);
  PageRecorder recorder;
  qvtest::RecordingPrinter printer(recorder);
  const std::vector<std::string> lines = qvtest::numberedLines(c.lines);

  ui.answerChoice(Printer);
  printLineReport(reportOf(lines, c.orientation, c.finish));

  EXPECT_EQ(recorder.describe(), qvtest::readFile(qvtest::fixture(std::string("print/") + c.golden)));
  EXPECT_EQ(static_cast<int>(recorder.pages().size()), c.pages);
  // One question, one notice naming what is printed; no file asked.
  ASSERT_EQ(ui.prompts().size(), 2u);
  EXPECT_EQ(ui.prompts()[0].kind, "choose");
  EXPECT_EQ(ui.prompts()[0].title, "Send to:");
  EXPECT_EQ(ui.prompts()[1].kind, "notice");
  EXPECT_EQ(ui.prompts()[1].title, "Printing Claims ....");
  EXPECT_EQ(ui.prompts()[1].text, "Printing Claims ....");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReportPages,
    ::testing::Values(PagesCase{"NoLines", 0, PageOrientation::Portrait, true, "portrait-0.txt", 1},
                      PagesCase{"Portrait51", 51, PageOrientation::Portrait, true, "portrait-51.txt", 1},
                      PagesCase{"Portrait52", 52, PageOrientation::Portrait, true, "portrait-52.txt", 2},
                      PagesCase{"Portrait53", 53, PageOrientation::Portrait, true, "portrait-53.txt", 2},
                      PagesCase{"Landscape41", 41, PageOrientation::Landscape, true, "landscape-41.txt", 1},
                      PagesCase{"Landscape42", 42, PageOrientation::Landscape, true, "landscape-42.txt", 2},
                      PagesCase{"Landscape43", 43, PageOrientation::Landscape, true, "landscape-43.txt", 2},
                      PagesCase{"Unfinished", 3, PageOrientation::Portrait, false, "portrait-3-unfinished.txt", 1}),
    [](const ::testing::TestParamInfo<PagesCase>& each) { return std::string(each.param.name); });

// Answers that output nothing, and the one blank line that stops after the
// questions: no printer is made, nothing is announced or copied.
TEST(LineReport, NothingIsOutputWithoutADestinationOrWithOneBlankLine) {
  struct Case {
    const char* name;
    Answer answer;
    std::vector<std::string> lines;
    std::vector<std::string> promptKinds;
  };
  const std::vector<Case> cases = {
      {"cancel", Cancel, {"a line"}, {"choose"}},
      {"closed", Closed, {"a line"}, {"choose"}},
      {"blank on the printer", Printer, {"     "}, {"choose"}},
      {"blank to a file", File, {"   "}, {"choose", "save"}},
      {"empty to the clipboard", Clipboard, {""}, {"choose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir dir;
    qvtest::CurrentDir here(dir.path());
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder recorder;
    qvtest::RecordingPrinter printer(recorder);
    answerDestination(ui, c.answer);
    if (c.answer == File) ui.answerText((dir / "out.txt").string());
    printLineReport(reportOf(c.lines, PageOrientation::Portrait));
    std::vector<std::string> kinds;
    for (const auto& p : ui.prompts()) kinds.push_back(p.kind);
    EXPECT_EQ(kinds, c.promptKinds);
    EXPECT_EQ(printer.made, 0);
    EXPECT_TRUE(recorder.describe().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
    EXPECT_EQ(ui.pendingAnswers(), 0u);
  }
  // The file question: its title, the mask and offered name.
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(File);
  const std::vector<std::string> blank = {" "};
  printLineReport(reportOf(blank, PageOrientation::Portrait));
  ASSERT_EQ(ui.promptsOf("save").size(), 1u);
  EXPECT_EQ(ui.promptsOf("save")[0].title, "Destination File");
  EXPECT_EQ(ui.promptsOf("save")[0].text, "x12data.txt");
}

// "File" and "Clipboard" carry the same text: each of the first count
// lines with CR LF, no header, no page break, no end line; the file adds
// the one 0x1A byte of files written whole.
TEST(LineReport, FileAndClipboardHoldTheLinesWithCrLf) {
  const std::vector<std::string> lines = {"CLAIM 1  PAID ", "", "CLAIM 2\tDENIED", "not asked for"};
  qvtest::TempDir dir;
  for (Answer answer : {File, Clipboard}) {
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(answer);
    if (answer == File) ui.answerText((dir / "x12data.txt").string());
    LineReport report = reportOf(lines, PageOrientation::Landscape);
    report.count = 3;
    printLineReport(report);
    const std::string text = "CLAIM 1  PAID \r\n\r\nCLAIM 2\tDENIED\r\n";
    if (answer == File) {
      EXPECT_EQ(qvtest::readFile(dir / "x12data.txt"), text + '\x1a');
      EXPECT_TRUE(ui.clipboardText().empty());
    } else {
      EXPECT_EQ(ui.clipboardText(), text);
    }
    EXPECT_EQ(ui.promptsOf("notice").size(), 1u);
    EXPECT_TRUE(ui.promptsOf("alert").empty());
  }
  // A count past the end of the lines outputs the lines there are.
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(Clipboard);
  LineReport report = reportOf(lines, PageOrientation::Portrait);
  report.count = 99;
  printLineReport(report);
  EXPECT_EQ(ui.clipboardText(), "CLAIM 1  PAID \r\n\r\nCLAIM 2\tDENIED\r\nnot asked for\r\n");
}

// An unfinished report still asks, but writes and copies nothing.
TEST(LineReport, UnfinishedWritesNoFileAndSetsNoClipboard) {
  qvtest::TempDir dir;
  const std::vector<std::string> lines = {"one", "two"};
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(File);
  ui.answerText((dir / "x12data.txt").string());
  ui.answerChoice(Clipboard);
  printLineReport(reportOf(lines, PageOrientation::Portrait, false));
  printLineReport(reportOf(lines, PageOrientation::Portrait, false));
  EXPECT_FALSE(std::filesystem::exists(dir / "x12data.txt"));
  EXPECT_TRUE(ui.promptsOf("clipboard").empty());
}

// A file that cannot be written is named with the reason; a cancelled file
// dialog writes nothing and says nothing.
TEST(LineReport, UnwritableFileGivesAnAlertAndACancelledDialogIsQuiet) {
  qvtest::TempDir dir;
  const std::vector<std::string> lines = {"one"};
  const auto missing = dir / "no such folder" / "x12data.txt";
  {
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(File);
    ui.answerText(missing.string());
    printLineReport(reportOf(lines, PageOrientation::Portrait));
    const auto alerts = ui.promptsOf("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].text.find(missing.string() + " cannot be written: "), std::string::npos) << alerts[0].text;
    EXPECT_NE(alerts[0].text.find("No such file or directory"), std::string::npos) << alerts[0].text;
  }
  if (::geteuid() != 0) {
    // A folder without write permission (root writes anyway).
    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(File);
    ui.answerText((locked / "x12data.txt").string());
    printLineReport(reportOf(lines, PageOrientation::Portrait));
    EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
    ::chmod(locked.c_str(), 0755);
  }
  {
    qvtest::CurrentDir here(dir.path());
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(File);
    ui.answerCancel();
    printLineReport(reportOf(lines, PageOrientation::Portrait));
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// A printer that cannot paint gives an Alert and no pages; so does a run
// with no printer at all.
TEST(LineReport, NoUsablePrinterGivesAnAlert) {
  const std::vector<std::string> lines = {"one"};
  for (bool registered : {true, false}) {
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder deadPrinter(0, 0);
    std::unique_ptr<qvtest::RecordingPrinter> printer;
    if (registered) printer = std::make_unique<qvtest::RecordingPrinter>(deadPrinter);
    ui.answerChoice(Printer);
    printLineReport(reportOf(lines, PageOrientation::Portrait));
    const auto alerts = ui.promptsOf("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "No printer can be used to print Claims.");
    EXPECT_TRUE(deadPrinter.describe().empty());
  }
}

// The page number is right-aligned in three places and counts every page;
// an orientation sets its own header columns.
TEST(LineReport, HeaderCountsPagesAndTheEntryPointsForward) {
  PageRecorder recorder;
  const std::vector<std::string> lines = qvtest::numberedLines(52 * 10);
  LineReport report = reportOf(lines, PageOrientation::Portrait);
  EXPECT_EQ(writeLineReportPages(recorder, report), 11);
  const auto& page11 = recorder.pages().back().items;
  ASSERT_FALSE(page11.empty());
  EXPECT_EQ(page11.front().text, "      Page : 11");

  const PrintGrid grid = printGrid(1200, 1200, PageOrientation::Landscape);
  PageRecorder header;
  EXPECT_DOUBLE_EQ(CTL702PRTD(header, grid, 2, 123, "EOB", qvtest::fixedPrintTime(), true), 5);
  EXPECT_DOUBLE_EQ(CTL702PRTD(header, grid, 2, 1, "EOB", qvtest::fixedPrintTime(), false), 2);
  ASSERT_EQ(header.pages().size(), 1u);
  EXPECT_EQ(header.pages()[0].items[0].text, "      Page :123");
  EXPECT_EQ(header.pages()[0].items[0].column, 138);
}

// The page model of a device: 8 × 11 inch units cut into 66 × 80 or 92 ×
// 120, the header offset 100 device units in lines, the print font.
TEST(PrintGrid, UnitsOfTheDevice) {
  struct Case {
    double dpiX, dpiY;
    PageOrientation orientation;
    double h, c, t, fontHeight, fontWidth;
  };
  const std::vector<Case> cases = {
      {1200, 1200, PageOrientation::Portrait, 200, 120, 0.5, 220, 120},
      {1200, 1200, PageOrientation::Landscape, 13200.0 / 92, 80, 100 / (13200.0 / 92), 13200.0 / 90, 80},
      {300, 600, PageOrientation::Portrait, 100, 30, 1, 110, 30},
  };
  for (const Case& c : cases) {
    const PrintGrid grid = printGrid(c.dpiX, c.dpiY, c.orientation);
    EXPECT_DOUBLE_EQ(grid.heightUnit, c.dpiY * 11);
    EXPECT_DOUBLE_EQ(grid.widthUnit, c.dpiX * 8);
    EXPECT_DOUBLE_EQ(grid.lineHeight, c.h);
    EXPECT_DOUBLE_EQ(grid.columnWidth, c.c);
    EXPECT_DOUBLE_EQ(grid.headerOffset, c.t);
    EXPECT_DOUBLE_EQ(grid.font.height, c.fontHeight);
    EXPECT_DOUBLE_EQ(grid.font.width, c.fontWidth);
    EXPECT_EQ(grid.font.family, "Courier New");
  }
  EXPECT_EQ(printGrid(0, 0, PageOrientation::Portrait).heightUnit, 0);
}

// The destination letters and the question through the Ui.
TEST(PrintDestination, LettersAndTheQuestion) {
  const std::vector<std::pair<int, std::string>> answers = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "Z"}, {-1, ""}};
  for (const auto& [index, letter] : answers) EXPECT_EQ(destinationLetter(destinationOfChoice(index)), letter);
  ScriptedUi ui;
  UiScope scope(ui);
  ui.answerChoice(2);
  EXPECT_EQ(CTL702PRTR(), PrintDestination::Clipboard);
  EXPECT_EQ(CTL702PRTR(), PrintDestination::Closed);  // nothing queued: the dialog closed
  EXPECT_EQ(ui.promptsOf("choose").size(), 2u);
}

}  // namespace
