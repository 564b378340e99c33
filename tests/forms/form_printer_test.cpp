// The printed CMS-1500 on a recording printer: every run of characters in
// its cells from the origin moved by form.cfg, the picture only with
// ARTSWITCH on (the user's file, else the one drawn), the fixed-pitch font
// in the size of the settings, the printer errors; and form.cfg as the
// alignment dialog leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "forms/entry_points.h"
#include "forms/form_alignment.h"
#include "forms/form_settings.h"
#include "forms/forms_fixture.h"
#include "platform/files/files.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"

namespace {

using namespace qv;
using namespace qv::forms;

// The printer steps expected for the hand-written page of claim 3 (the last
// page of the golden text pages): lines 4 to 64, one text step per run of
// characters between blanks, from the origin row and column.
std::string expectedClaim3Steps(double row0, double column0) {
  const std::string text = qvtest::readFile(qvtest::fixture("forms/837p_forms.pages72.txt"));
  const std::vector<std::string_view> lines = splitLines(text);
  const std::size_t first = lines.size() - 72;
  std::string out;
  char buffer[64];
  for (std::size_t line = 4; line <= 64; ++line) {
    const std::string_view l = lines[first + line - 1];
    for (std::size_t i = 0; i < l.size();) {
      if (l[i] == ' ') {
        ++i;
        continue;
      }
      const std::size_t end = std::min(l.find(' ', i), l.size());
      std::snprintf(buffer, sizeof buffer, "text %.2f %.2f ", row0 + static_cast<double>(line - 4),
                    column0 + static_cast<double>(i));
      out += buffer + std::string(l.substr(i, end - i)) + "\n";
      i = end;
    }
  }
  return out;
}

// The record without the steps of the drawn form picture (its boxes and
// their captions in the small Arial type).
std::string withoutDrawnPicture(const std::string& described) {
  std::string out;
  for (std::string_view line : splitLines(described))
    if (!line.starts_with("frame ") && line.find("[font Arial") == std::string_view::npos)
      out += std::string(line) + "\n";
  return out;
}

TEST(FormPrinter, EachRunInItsCellsFromTheOriginAndTheOffsets) {
  qvtest::FormsFixture f;
  struct Case {
    const char* name;
    std::string config;  // form.cfg ("" none)
    bool picture;        // A1585.V7X in the folder
    double row0, column0;
    bool pictureFileDrawn;
    bool outlineDrawn;   // the program's own picture
  };
  const Case cases[] = {
      {"no form.cfg", "", true, 0.30, 0.01, true, false},
      {"offsets 5 and 12 (1/300 inch: 0.1 line, 0.4 cell)",
       "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>  5</VERTICAL><HORIZONTAL> 12</HORIZONTAL>\x1A",
       true, 0.40, 0.41, true, false},
      {"preprinted forms, tags in any case",
       "<artswitch>OFF</artswitch><VERTICAL>  0</VERTICAL><HORIZONTAL>  0</HORIZONTAL>", true, 0.30, 0.01, false,
       false},
      {"no picture file: the form drawn by the program", "", false, 0.30, 0.01, false, true},
      {"no picture file, preprinted forms", "<ARTSWITCH>OFF</ARTSWITCH>", false, 0.30, 0.01, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir dir;
    if (!c.config.empty()) qvtest::writeFile(dir / "form.cfg", c.config);
    if (c.picture) qvtest::writeFile(dir / "a1585.v7x", "picture");
    qvtest::CurrentDir here(dir.path());
    ScriptedUi ui;
    UiScope scope{ui};
    print::PageRecorder recorder(1200, 1200);
    qvtest::RecordingPrinter printer(recorder);
    EXPECT_EQ(CTL702PRTI(f.call(), 3, 3), "");
    std::string expected = "document  CMS-1500 Printing/Preview \npage 1 portrait\n";
    if (c.pictureFileDrawn) expected += "image 0.00 0.00 62.00 80.00 " + (dir / "a1585.v7x").string() + "\n";
    expected += expectedClaim3Steps(c.row0, c.column0) + "end page\nend document\n";
    EXPECT_EQ(withoutDrawnPicture(recorder.describe()), expected);
    const bool framed = recorder.describe().find("\nframe ") != std::string::npos;
    EXPECT_EQ(framed, c.outlineDrawn);
    // No picture is no fault: nothing is asked or told.
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    ASSERT_EQ(ui.promptsOf("notice").size(), 1u);
    EXPECT_EQ(ui.promptsOf("notice")[0].title, " Printing/Preview...");
    EXPECT_EQ(ui.promptsOf("notice")[0].text, "CMS-1500 Printing/Preview");
  }
}

TEST(FormPrinter, PagesOfTheRangeAndTheGridOfTheSheet) {
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  ScriptedUi ui;
  UiScope scope{ui};
  print::PageRecorder recorder(600, 300);
  qvtest::RecordingPrinter printer(recorder);
  EXPECT_EQ(CTL702PRTI(f.call(), 1, 3), "");
  ASSERT_EQ(recorder.pages().size(), 5u);  // 2 + 1 pages of claim 1, one each of claims 2 and 3
  const print::PrintGrid& grid = recorder.pages()[0].grid;
  EXPECT_DOUBLE_EQ(grid.lineHeight, 300.0 * 11 / 66);
  EXPECT_DOUBLE_EQ(grid.columnWidth, 600.0 * 8.5 / 85);
  // Without form.cfg and without a picture file: the form drawn on every
  // page, no alert.
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  for (const print::RecordedPage& page : recorder.pages())
    EXPECT_TRUE(std::any_of(page.items.begin(), page.items.end(),
                            [](const print::RecordedItem& i) { return i.kind == print::RecordedItem::Kind::Frame; }));
}

TEST(FormPrinter, NoUsablePrinterGivesTheErrorAndPrintsNothing) {
  qvtest::FormsFixture f;
  for (bool registered : {false, true}) {
    ScriptedUi ui;
    UiScope scope{ui};
    print::PageRecorder recorder(0, 0);
    std::optional<qvtest::RecordingPrinter> printer;
    if (registered) printer.emplace(recorder);
    EXPECT_EQ(CTL702PRTI(f.call(), 1, 3), "ERROR PLEN=0");
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
    EXPECT_EQ(ui.promptsOf("alert")[0].text, "Windows Printer Device OS Error");
    EXPECT_TRUE(recorder.pages().empty());
  }
}

TEST(FormPrinter, FontOfPosition29) {
  struct Case {
    char letter;
    const char* family;
    int points;
  };
  // The font keys' own names decide: A, E, I are the Arial keys, B, F, J the
  // Courier New keys.
  for (const Case& c : {Case{'A', "Arial", 8}, Case{'B', "Courier New", 8}, Case{'C', "Times New Roman", 8},
                        Case{'D', "Sans Serif", 8}, Case{'E', "Arial", 10}, Case{'G', "Times New Roman", 10},
                        Case{'J', "Courier New", 12}, Case{'K', "Times New Roman", 12}, Case{'L', "Sans Serif", 12},
                        Case{'Z', "Times New Roman", 10}, Case{'M', "Times New Roman", 10}}) {
    const FormFont font = formFontOf(c.letter, 10);
    EXPECT_EQ(font.family, c.family) << c.letter;
    EXPECT_EQ(font.points, c.points) << c.letter;
  }
  // Through the settings file, on the printed page: the size of the letter
  // in the fixed-pitch face, each character one cell (0.1 inch) wide.
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  qvtest::CurrentDir here(dir.path());
  qvtest::writeFile(dir / "form.cfg", "<ARTSWITCH>OFF</ARTSWITCH>");
  for (const auto& [key, points] :
       {std::pair{"FONT=SANSERIF8", 8}, std::pair{"FONT=ARIAL12", 12}, std::pair{"", 10}}) {
    qvtest::writeFile(dir / "v7.ini", std::string("[CMS1500]\r\n") + key + "\r\n");
    ScriptedUi ui;
    UiScope scope{ui};
    print::PageRecorder recorder(1200, 1200);
    qvtest::RecordingPrinter printer(recorder);
    CTL702PRTI(f.call(), 3, 3);
    ASSERT_FALSE(recorder.pages().empty());
    const print::RecordedItem& item = recorder.pages()[0].items.front();
    EXPECT_EQ(item.font.family, "Courier New") << key;
    EXPECT_DOUBLE_EQ(item.font.height, points * 1200.0 / 72) << key;
    EXPECT_DOUBLE_EQ(item.font.width, 120.0) << key;
  }
}

TEST(FormAlignment, FormCfgAfterEachButtonAndAfterAClose) {
  const std::string initial = "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0212</FORMREVISION>"
                              "<VERTICAL> 7</VERTICAL><HORIZONTAL>3</HORIZONTAL>";
  struct Case {
    const char* name;
    std::string stored;  // form.cfg before ("" none)
    AlignmentAnswer answer;
    std::string expected;  // the file after
  };
  const Case cases[] = {
      {"closed, no file: the defaults", "", {AlignmentButton::Closed, 9, 9},
       "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>  0</VERTICAL><HORIZONTAL>  0</HORIZONTAL>"},
      {"closed keeps the stored values", initial, {AlignmentButton::Closed, 9, 9}, initial},
      {"Continue", initial, {AlignmentButton::Continue, 5, 12},
       "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0212</FORMREVISION><VERTICAL>  5</VERTICAL><HORIZONTAL> 12</HORIZONTAL>"},
      {"Print Form", initial, {AlignmentButton::PrintForm, 7, 3},
       "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0212</FORMREVISION><VERTICAL>  7</VERTICAL><HORIZONTAL>  3</HORIZONTAL>"},
      {"Use Preprinted Forms", "", {AlignmentButton::UsePreprinted, 120, 0},
       "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>120</VERTICAL><HORIZONTAL>  0</HORIZONTAL>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir dir;
    if (!c.stored.empty()) qvtest::writeFile(dir / "form.cfg", c.stored + "\x1A");
    qvtest::CurrentDir here(dir.path());
    std::string fileWhileOpen;
    FormConfig shown;
    registerFormAlignmentDialog([&](const FormConfig& current) {
      fileWhileOpen = qvtest::readFile(dir / "form.cfg");
      shown = current;
      return c.answer;
    });
    EXPECT_EQ(CTL702PRTK(), c.expected);
    registerFormAlignmentDialog({});
    EXPECT_EQ(qvtest::readFile(dir / "form.cfg"), c.expected + "\x1A");
    // The file exists while the dialog is open, with the values shown.
    EXPECT_EQ(fileWhileOpen.substr(0, fileWhileOpen.size() - 1),
              formConfigText(shown.vertical, shown.horizontal, shown.artSwitch, shown.revision));
  }
  // CTL702PRTL writes the tags in its own order whatever it is handed.
  qvtest::TempDir dir;
  EXPECT_EQ(CTL702PRTL(dir / "form.cfg", " 1", " 2", "ON", "1290"),
            "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>1290</FORMREVISION><VERTICAL> 1</VERTICAL><HORIZONTAL> 2</HORIZONTAL>");
  EXPECT_EQ(qvtest::readFile(dir / "form.cfg").back(), '\x1A');
  EXPECT_EQ(leadingNumber(" 12abc"), 12);
  EXPECT_EQ(leadingNumber("x5"), 0);
}

}  // namespace
