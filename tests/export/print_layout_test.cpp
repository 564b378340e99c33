#include "export/print_layout.h"

#include <gtest/gtest.h>

#include "listings/listing_fixture.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

const std::string kRule(80, '-');

struct RemittanceFixture {
  SegmentTable table = qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("export/two_claims.835")));
  ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::Set);
  TempDir dir;
  FieldCatalogue catalogue = fullCatalogue({"835", "", false, dir.path()});
  PrintLayoutPages pages(const ExportMap& selection) {
    return buildPrintLayout({&table, &starts, "835", &catalogue, &selection, ClaimNumbering::Set});
  }
};

TEST(PrintLayout, KindsBreakLinesAndTotalledMoneyIsSummedInCents) {
  RemittanceFixture f;
  const PrintLayoutPages pages = f.pages({"CLAIMPATCTL", "PATRESPONSIBLE"});
  EXPECT_EQ(pages.fields, (std::vector<std::string>{
                              "",
                              "Basic Field Location:",
                              kRule,
                              "Field_1              ",
                              "Field_2         ",
                              "",
                              "Field Descriptions",
                              kRule,
                              "Field_1       CLAIMPATCTL       Claim Patient Control Number",
                              "Field_2       PATRESPONSIBLE    Patient Responsibility",
                              "",
                          }));
  EXPECT_EQ(pages.listing, (std::vector<std::string>{
                               "PCN0077              ",
                               "20.00           ",
                               "PCN0078              ",
                               "50.50           ",
                               "",
                           }));
  EXPECT_EQ(pages.totals, (std::vector<std::string>{
                              "Claim Patient Control Number                                               0",
                              "Patient Responsibility                                                 70.50",
                              "",
                          }));
}

TEST(PrintLayout, LabelsNamesWithoutRowsAndPrefixSelections) {
  RemittanceFixture f;
  // The twelfth label in a width of 5 is cut to five characters and a blank.
  ExportMap twelve(11, "CLAIMPATCTL");
  twelve.push_back("CLAIMFREQ");
  // Six labels of 21 fill a line of the page; the rest go on the next.
  const PrintLayoutPages twelvePages = f.pages(twelve);
  EXPECT_EQ(twelvePages.fields[3].size(), 6u * 21);
  const std::string location = twelvePages.fields[4];
  EXPECT_EQ(location.size(), 5u * 21 + 6);
  EXPECT_TRUE(location.ends_with("Field_11             Field ")) << location;

  // A name the catalogue lacks takes a row of its own, width 12, not the
  // width of the name before it.
  const PrintLayoutPages unknown = f.pages({"CLAIMPATCTL", "NOSUCHFIELD"});
  EXPECT_EQ(unknown.fields[3], "Field_1              Field_2      ");
  EXPECT_EQ(unknown.fields[8], "Field_2       NOSUCHFIELD       NOSUCHFIELD");
  EXPECT_EQ(unknown.listing[0], "PCN0077              " + std::string(13, ' '));

  // "CLAIM" is described by every row that begins with it.
  const PrintLayoutPages prefix = f.pages({"CLAIM"});
  const std::vector<std::string> described(prefix.fields.begin() + 7, prefix.fields.end() - 1);
  const char* names[] = {"CLAIMPATCTL",    "CLAIMSTATUSCODE", "CLAIMSTATUSDESC",            "CLAIMTOTALCHARGE",
                         "CLAIMTOTALPAID", "CLAIMFREQ",       "CLAIMMSTATEMENTPERIODSTART", "CLAIMMSTATEMENTPERIODEND"};
  ASSERT_EQ(described.size(), std::size(names));
  for (std::size_t i = 0; i < described.size(); ++i)
    EXPECT_TRUE(described[i].starts_with(std::string("Field_1       ") + names[i])) << described[i];

  // No names: the fixed lines, and an empty line per claim.
  const PrintLayoutPages none = f.pages({""});
  EXPECT_EQ(none.fields.size(), 7u);
  EXPECT_EQ(none.totals, std::vector<std::string>{""});
}

TEST(PrintLayout, EachButtonPrintsItsPageLandscapeUnderItsTitle) {
  RemittanceFixture f;
  const ExportMap selection{"CLAIMPATCTL", "CLAIMTOTALPAID"};
  const PrintLayoutSource source{&f.table, &f.starts, "835", &f.catalogue, &selection, ClaimNumbering::Set};
  const PrintLayoutPages pages = buildPrintLayout(source);
  struct Case {
    PrintLayoutPage page;
    const char* title;
    const std::vector<std::string>* lines;
  } cases[] = {{PrintLayoutPage::Listing, "Listing", &pages.listing},
               {PrintLayoutPage::Fields, "Fields", &pages.fields},
               {PrintLayoutPage::Totals, "Totals", &pages.totals}};
  for (const Case& c : cases) {
    ScriptedUi ui;
    UiScope scope(ui);
    ui.answerChoice(2);  // Clipboard
    const std::vector<std::string> returned = printLayoutPage(source, c.page);
    EXPECT_EQ(ui.promptsOf("choose").at(0).title, "Send to:");
    EXPECT_EQ(ui.promptsOf("notice").at(0).title, std::string("Printing ") + c.title + " ....");
    std::string text;
    for (const std::string& line : *c.lines) text += line + "\r\n";
    EXPECT_EQ(ui.clipboardText(), text) << c.title;
    EXPECT_EQ(returned.empty(), c.page != PrintLayoutPage::Fields);
  }
  EXPECT_EQ(pages.listing[3], "200.00          ");  // money formatted with two decimals
}

TEST(PrintLayout, OtherSetsHearThatLayoutsAreFor835AndPrintNothing) {
  const SegmentTable table = qvtest::loadSet(
      "ST*277*0001~BHT*0010*08*1*20240101*1200*DG~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~HL*3*2*19*1~"
      "HL*4*3*22*0~NM1*QC*1*DOE*JANE~TRN*2*T1~STC*A1:20*20240101~SE*11*0001~");
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::Set);
  TempDir dir;
  const FieldCatalogue catalogue = fullCatalogue({"277", "", false, dir.path()});
  const ExportMap selection{"SUBFNAME"};
  ScriptedUi ui;
  UiScope scope(ui);
  printLayoutPage({&table, &starts, "277", &catalogue, &selection, ClaimNumbering::Set}, PrintLayoutPage::Listing);
  // The alert ends the action: no "Send to:" follows it.
  ASSERT_EQ(ui.prompts().size(), 1u);
  EXPECT_EQ(ui.prompts()[0].kind, "alert");
  EXPECT_EQ(ui.prompts()[0].text, "Print layouts exist for 835 remittances only.");
}

// A selection wider than the page goes on over several lines, each within
// the page's width, every value kept in order; nothing is cut but a field
// wider than the page.
TEST(PrintLayout, WideSelectionsWrapToThePage) {
  RemittanceFixture f;
  const ExportMap twenty(20, "CLAIMPATCTL");  // 20 fields of 21 characters
  const PrintLayoutPages pages = f.pages(twenty);
  std::vector<std::string> claimLines;
  std::string joined;
  for (const std::string& line : pages.listing) {
    EXPECT_LE(line.size(), kPrintLayoutWidth) << line;
    joined += line;
  }
  std::string expected;
  for (const char* id : {"PCN0077", "PCN0078"})
    for (int i = 0; i < 20; ++i) expected += id + std::string(14, ' ');
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(pages.listing.size(), 2u * 4 + 1);  // 6 + 6 + 6 + 2 fields a claim, and the empty line
}

}  // namespace
}  // namespace qv::exporting
