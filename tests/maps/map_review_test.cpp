// The Parser Mapping Tool's file list, review lines and labelled view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/entry_points.h"
#include "maps/map_review.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

TEST(MapReview, LabelledViewOfFieldLines) {
  struct Case {
    const char* line;
    const char* view;
  } cases[] = {
      {"FIELD=SUBID,16,NM1,IL,2,9",
       "Field Name \n\r  SUBID\n\rWidth : 16\n\rSegment Type : NM1\n\rQualifier : IL\n\r"
       "Qulifier Position : 2\n\rElement Position : 9\n\r"},
      // Empty columns 1, 2, 3 and 6 keep their labels, the others vanish.
      {"\n field=,,,,,,,", "Field Name \n\r  \n\rWidth : \n\rSegment Type : \n\rElement Position : \n\r"},
      // A trailing comma's empty last column shows nothing.
      {"FIELD=A,1,CLM,,,1,", "Field Name \n\r  A\n\rWidth : 1\n\rSegment Type : CLM\n\rElement Position : 1\n\r"},
      {"FIELD=PROC01,10,SV1,,,1,2,CLAIMID,3,HL,1,Procedure code,4,5,UPPER,HI,BK,1,OFF,extra",
       "Field Name \n\r  PROC01\n\rWidth : 10\n\rSegment Type : SV1\n\rElement Position : 1\n\r"
       "Sub Element Position:2\n\rConditional Field\n\r  CLAIMID\n\rOccurence:3\n\rLevel:HL\n\r"
       "Service Line : 1\n\rDescription\n\rProcedure code\n\rData Starting Position :4\n\r"
       "Length of Data:5\n\rFunction \n\r  UPPER\n\rPrevious Segment :HI\n\rSegment Qualifier :BK\n\r"
       "Qualifier Position :1\n\rToggle Off Field :OFF\n\r"},
      {"KEYFIELD=CLM", ""},
      {"* FIELD=SUBID", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::CTLD61300O(c.line), c.view) << c.line;
}

TEST(MapReview, ReviewLinesEndAtEveryCarriageReturn) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "a.cfg", "\r\nX12TRANSACTIONTYPE=835\r\nFIELD=A,\x0B" "1\rFIELD=B\nSEGMENT=tail");
  // The text after the last CR ("FIELD=B\nSEGMENT=tail") is not listed.
  const std::vector<std::string> expected = {"", "\nX12TRANSACTIONTYPE=835", "\nFIELD=A,1"};
  EXPECT_EQ(qv::reviewMapLines(dir / "a.cfg", {}), expected);
  const std::vector<std::string> previous = {"kept"};
  EXPECT_EQ(qv::CTLD61300N(dir / "missing.cfg", previous), previous);
}

TEST(MapReview, MapFileListIsSortedAndKeepsThePreviousListWhenEmpty) {
  qvtest::TempDir dir;
  const std::vector<std::string> start = {""};
  EXPECT_EQ(qv::CTLD61300J(dir.path(), start), start);
  qvtest::writeFile(dir / "b.cfg", "x");
  qvtest::writeFile(dir / "A.CFG", "x");
  qvtest::writeFile(dir / "notes.txt", "x");
  std::filesystem::create_directory(dir / "dir.cfg");
  EXPECT_EQ(qv::listMapFiles(dir.path(), start), std::vector<std::string>({"A.CFG", "b.cfg"}));
  EXPECT_EQ(qv::CTL61300G(""), "");
  EXPECT_EQ(qv::CTL61300G("/w/a.cfg"), "Selected File : /w/a.cfg");
}

TEST(MapReview, SmallAccessorsOfTheToolsLists) {
  const std::vector<std::string> row = {"a", " b ", ""};
  EXPECT_EQ(qv::CTL61300F(row, 1), "a");
  EXPECT_EQ(qv::CTLD61300M(row, 2), " b ");
  EXPECT_EQ(qv::CTL61300F(row, 0), "");
  EXPECT_EQ(qv::CTL61300F(row, 4), "");
  // A list entry comes back without its blanks; a blank entry is empty.
  const std::vector<std::string> list = {"  835.cfg ", "   "};
  EXPECT_EQ(qv::CTLD61300K(list, 1), "835.cfg");
  EXPECT_EQ(qv::CTLD61300K(list, 2), "");
  EXPECT_EQ(qv::CTLD61300K(list, 3), "");
  // Every "&" becomes the line number, in decimal without leading zeros.
  EXPECT_EQ(qv::CTL61300AB(7, "FIELD=X&,1,EB,,,1,,,,,&"), "FIELD=X7,1,EB,,,1,,,,,7");
  EXPECT_EQ(qv::CTL61300AB(10, "&&"), "1010");
  EXPECT_EQ(qv::CTL61300AB(3, "none"), "none");
  // One column at a time, as the labelled view builds itself.
  std::string view = qv::CTLD61300P(1, "SUBID", "");
  view = qv::CTLD61300P(2, "16", view);
  view = qv::CTLD61300P(4, "", view);  // an empty qualifier shows nothing
  EXPECT_EQ(view, "Field Name \n\r  SUBID\n\rWidth : 16\n\r");
  EXPECT_EQ(qv::CTLD61300P(20, "x", "kept"), "kept");
}

TEST(MapReview, WholeTextAndReplacingTheConfiguration) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "other.cfg", "FIELD=A,1,CLM,,,1\r\n");
  EXPECT_EQ(qv::CTLD61300L(dir / "other.cfg"), "FIELD=A,1,CLM,,,1\r\n");
  EXPECT_EQ(qv::CTLD61300L(dir / "missing.cfg"), "");

  {  // Yes, then a file: its text replaces the current one.
    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    ui.answerYes();
    ui.answerText((dir / "other.cfg").string());
    EXPECT_EQ(qv::CTL61300A("current", dir.path()), "FIELD=A,1,CLM,,,1\r\n");
    ASSERT_FALSE(ui.prompts().empty());
    EXPECT_EQ(ui.prompts().front().title, "WARNING ");
    EXPECT_EQ(ui.prompts().front().text, "Replace current configuration?");
  }
  {  // No keeps the text.
    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    ui.answerNo();
    EXPECT_EQ(qv::CTL61300A("current", dir.path()), "current");
  }
  {  // Yes, then a file that does not exist: the text stays.
    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    ui.answerYes();
    ui.answerText((dir / "gone.cfg").string());
    EXPECT_EQ(qv::CTL61300A("current", dir.path()), "current");
  }
}
