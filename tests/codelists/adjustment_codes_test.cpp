#include "codelists/adjustment_codes.h"

#include <gtest/gtest.h>

#include "code_list_folder.h"
#include "codelists/entry_points.h"

namespace {

using qv::CTL91715;
using qv::CTL91716;

TEST(AdjustmentCodes, ListsHoldTheCodesOfTheEdition) {
  const auto& reasons = qv::claimAdjustmentReasonCodes();
  ASSERT_EQ(reasons.size(), 280u);
  EXPECT_EQ(reasons[0], "1");
  EXPECT_EQ(reasons[224], "225");
  EXPECT_EQ(reasons[225], "A0");
  EXPECT_EQ(reasons[233], "A8");
  EXPECT_EQ(reasons[234], "B1");
  EXPECT_EQ(reasons[256], "B23");
  EXPECT_EQ(reasons[257], "D1");
  EXPECT_EQ(reasons[278], "D22");
  EXPECT_EQ(reasons[279], "W1");

  const auto& remarks = qv::remittanceRemarkCodes();
  ASSERT_EQ(remarks.size(), 781u);
  EXPECT_EQ(remarks[0], "M1");
  EXPECT_EQ(remarks[143], "M144");
  EXPECT_EQ(remarks[144], "MA01");
  EXPECT_EQ(remarks[152], "MA09");
  EXPECT_EQ(remarks[153], "MA10");
  EXPECT_EQ(remarks[277], "MA134");
  EXPECT_EQ(remarks[278], "N1");
  EXPECT_EQ(remarks[278 + 365], "N366");
  EXPECT_EQ(remarks[278 + 366], "N368");
  EXPECT_EQ(remarks[780], "N504");
}

TEST(AdjustmentCodes, WithoutTheFolderEveryCodeAnswersItself) {
  qvtest::useNoCodeLists();
  for (const char* code : {"1", "45", "A1", "W1", "", "226", "45 "}) EXPECT_EQ(CTL91715(code), code);
  for (const char* code : {"M1", "MA01", "N504", "", "N367"}) EXPECT_EQ(CTL91716(code), code);
}

TEST(AdjustmentCodes, EveryCodeHasItsPublishedText) {
  QV_REQUIRE_SHARED_CODE_LISTS();
  for (const auto& code : qv::claimAdjustmentReasonCodes()) EXPECT_NE(CTL91715(code), code);
  for (const auto& code : qv::remittanceRemarkCodes()) EXPECT_NE(CTL91716(code), code);
  EXPECT_EQ(qv::codeTextFileStatus(qv::kReasonCodeFile).entries, 280u);
  EXPECT_EQ(qv::codeTextFileStatus(qv::kRemarkCodeFile).entries, 781u);
}

TEST(AdjustmentCodes, ExampleTexts) {
  QV_REQUIRE_SHARED_CODE_LISTS();
  EXPECT_EQ(CTL91715("1"), "Deductible Amount");
  EXPECT_EQ(CTL91715("2"), "Coinsurance Amount");
  // The list carried here is a later edition, which added a note to 45 and
  // A1 and reworded W1; the opening words are those of the program's list.
  EXPECT_EQ(CTL91715("45").rfind(
                "Charge exceeds fee schedule/maximum allowable or contracted/legislated fee arrangement.", 0),
            0u);
  EXPECT_EQ(CTL91715("A1").rfind("Claim/Service denied.", 0), 0u);
  EXPECT_EQ(CTL91715("W1").rfind("Workers' compensation jurisdictional fee schedule adjustment.", 0), 0u);

  EXPECT_EQ(CTL91716("M1"), "X-ray not taken within the past 12 months or near enough to the start of treatment.");
  EXPECT_EQ(CTL91716("M28"),
            "This does not qualify for payment under Part B when Part A coverage is exhausted or not "
            "otherwise available.");
  EXPECT_EQ(CTL91716("M144"),
            "Pre-/post-operative care payment is included in the allowance for the surgery/procedure.");
  EXPECT_EQ(CTL91716("N504"), "Incomplete/invalid Work Status Report.");
}

TEST(AdjustmentCodes, CodesMatchExactly) {
  QV_REQUIRE_SHARED_CODE_LISTS();
  EXPECT_NE(CTL91715("45"), CTL91715("4"));
  EXPECT_EQ(CTL91715("4").rfind("The procedure code is inconsistent with the modifier used", 0), 0u);
  EXPECT_EQ(CTL91716("M10"),
            "Equipment purchases are limited to the first or the tenth month of medical necessity.");
  EXPECT_NE(CTL91716("N10"), CTL91716("N1"));
  EXPECT_NE(CTL91716("MA01"), "MA01");
  // Not listed, other case, other length: the code comes back as it is.
  for (const char* code : {"226", "45 ", " 45", "a1", "0", ""}) EXPECT_EQ(CTL91715(code), code) << "'" << code << "'";
  for (const char* code : {"N367", "m1", "MA1", "M1 ", "M145", "MA135", "N505", "M", ""})
    EXPECT_EQ(CTL91716(code), code) << "'" << code << "'";
  // A reason code is not a remark code and the other way round.
  EXPECT_EQ(CTL91715("M1"), "M1");
  EXPECT_EQ(CTL91716("45"), "45");
}

// A remark text found in the folder for a code the program does not list
// (N367 is not in the edition the program carries) is not used.
TEST(AdjustmentCodes, TextsForUnlistedCodesAreNotUsed) {
  qv::setCodeListFolder(qvtest::fixture("codelists/published"));
  EXPECT_EQ(CTL91716("N367"), "N367");
  EXPECT_EQ(CTL91716("M1"), "Remark text with a typographic apostrophe: payer\x92s (test text)");
  EXPECT_EQ(CTL91715("1"), "1");  // no reason list in that folder
}

}  // namespace
