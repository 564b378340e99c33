// Each claim of a unit, and each claim of a later set, shown with its own
// patient, billing provider and lines in the three views. Expected lines are
// worked by hand from the fixtures, or read from the sample files with the
// tests' own reader (x12_oracle.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "claims/claim_fixture.h"
#include "claims/claim_scan.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/claims/claim_text.h"
#include "x12_oracle.h"

namespace {

using qv::listings::ClaimTextView;
using Lines = std::vector<std::string>;

const qv::claims::UserExportFields kNoUserFields;

// A file as the claim screens hold it, drawn in a view.
struct Shown : qvtest::ShownClaims {
  using ShownClaims::ShownClaims;
  Lines render(int n, int occurrence, ClaimTextView view) const {
    Lines lines{""};
    qv::listings::renderClaimText(lines, claim(n, occurrence), view, kNoUserFields);
    return lines;
  }
};

Shown fixtureFile(const std::string& name) { return Shown(qvtest::readFile(qvtest::fixture(name))); }

bool has(const Lines& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}
std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
// The index of the first line that is `wanted`; lines.size() when none.
std::size_t indexOf(const Lines& lines, const std::string& wanted, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i] == wanted) return i;
  return lines.size();
}

// claims/837p_dependents.x12, claim 2: subscriber PAT LEE with two
// dependents, ANN (CLM C2) and BEN (CLM C3), each in a patient loop of
// their own.
TEST(OwnClaimText, TwoDependentsEachStandWithTheirOwnClaim) {
  const Shown file = fixtureFile("claims/837p_dependents.x12");
  const Lines view0 = file.render(2, 2, ClaimTextView::Narrative);
  const std::size_t first = indexOf(view0, "   Claim : 1"), second = indexOf(view0, "   Claim : 2");
  ASSERT_LT(first, second) << joined(view0);
  ASSERT_LT(second, view0.size()) << joined(view0);
  const std::size_t ann = indexOf(view0, "      ANN LEE"), ben = indexOf(view0, "      BEN LEE");
  EXPECT_GT(ann, first) << joined(view0);
  EXPECT_LT(ann, second) << joined(view0);
  EXPECT_GT(ben, second) << joined(view0);
  EXPECT_LT(ben, view0.size()) << joined(view0);
  EXPECT_EQ(indexOf(view0, "Claim ID : C2   Claim Amount : 200.00"), indexOf(view0, "      ANN LEE") + 9) << joined(view0);
  // One patient block per claim, none above the claims.
  EXPECT_EQ(std::count(view0.begin(), view0.end(), "Patient:"), 2) << joined(view0);
  // The loop view of each claim names its own patient.
  EXPECT_TRUE(has(file.render(2, 1, ClaimTextView::Loops), "      ANN LEE"));
  EXPECT_TRUE(has(file.render(2, 2, ClaimTextView::Loops), "      BEN LEE"));
  EXPECT_FALSE(has(file.render(2, 2, ClaimTextView::Loops), "      ANN LEE"));

  // A unit of one patient keeps its single block above the claims.
  const Lines kim = file.render(3, 2, ClaimTextView::Narrative);
  EXPECT_EQ(std::count(kim.begin(), kim.end(), "Patient:"), 0) << joined(kim);
}

// The claim data dialog steps views 1 and 2 through the unit's claims:
// claim 3 of claims/837p_dependents.x12 holds CLMs C4 and C5.
TEST(OwnClaimText, TheDialogReachesEveryClaimOfTheUnitInViewsOneAndTwo) {
  const Shown file = fixtureFile("claims/837p_dependents.x12");
  qv::listings::ClaimDataView view(file.table, file.starts, 3, kNoUserFields);
  ASSERT_EQ(view.unitClaimCount(), 2);
  EXPECT_FALSE(view.stepUnitClaim(1)) << "view 0 shows every claim of the unit already";
  view.changeView();
  view.changeView();
  ASSERT_EQ(view.view(), ClaimTextView::Form);
  EXPECT_TRUE(has(view.lines(), "            C4")) << joined(view.lines());
  EXPECT_FALSE(view.stepUnitClaim(-1));
  ASSERT_TRUE(view.stepUnitClaim(1));
  EXPECT_EQ(view.unitClaim(), 2);
  EXPECT_TRUE(has(view.lines(), "            C5")) << joined(view.lines());
  EXPECT_FALSE(has(view.lines(), "            C4"));
  EXPECT_FALSE(view.stepUnitClaim(1));
  // The claim chosen stays through the views; view 0 keeps every claim.
  view.changeView();
  EXPECT_EQ(view.view(), ClaimTextView::Narrative);
  EXPECT_TRUE(has(view.lines(), "   Claim : 2"));
  view.changeView();
  EXPECT_EQ(view.unitClaim(), 2);
  EXPECT_EQ(view.lines(), file.render(3, 2, ClaimTextView::Loops));

  qv::listings::ClaimDataView single(file.table, file.starts, 1, kNoUserFields);
  EXPECT_EQ(single.unitClaimCount(), 1);
  single.changeView();
  EXPECT_FALSE(single.stepUnitClaim(1));
}

// claims/837p_lines_numbered_on.x12 shown with its sets together: claim 3
// (B1) is of the second set, billed by CLINIC B; its only line is LX*7.
TEST(OwnClaimText, AClaimOfALaterSetShowsItsOwnBillingProviderAndLines) {
  const Shown file = fixtureFile("claims/837p_lines_numbered_on.x12");
  const Lines view0 = file.render(3, 1, ClaimTextView::Narrative);
  EXPECT_TRUE(has(view0, "   Billing Provider : CLINIC B")) << joined(view0);
  EXPECT_FALSE(has(view0, "   Billing Provider : CLINIC A")) << joined(view0);
  EXPECT_TRUE(has(view0, "   Service Line 1 : ")) << joined(view0);
  EXPECT_TRUE(has(view0, "      Procedure Code : 99211")) << joined(view0);
  EXPECT_TRUE(has(view0, "Claim Type : Professional")) << joined(view0);
  const Lines view1 = file.render(3, 1, ClaimTextView::Loops);
  const std::size_t loop = indexOf(view1, "  -Loop 2010AA : -  Billing Provider : ");
  ASSERT_LT(loop + 1, view1.size()) << joined(view1);
  EXPECT_EQ(view1[loop + 1], "         CLINIC B");
  const Lines view2 = file.render(3, 1, ClaimTextView::Form);
  EXPECT_TRUE(has(view2, "   EIN : 222222222")) << joined(view2);
  EXPECT_TRUE(has(view2, "         CLINIC B")) << joined(view2);
  EXPECT_TRUE(has(view2, "           2222222223")) << joined(view2);
  // Claim 2's lines LX*2 and LX*3 are its lines 1 and 2.
  const Lines a2 = file.render(2, 1, ClaimTextView::Narrative);
  EXPECT_TRUE(has(a2, "   Service Line 2 : ")) << joined(a2);
  EXPECT_TRUE(has(a2, "      Procedure Code : 99215")) << joined(a2);
}

// Example1_2_And_3_Combined.txt: claim 2 is billed by KILDARE (the second
// HL*20 of the first set); view 0 names no other billing provider for it.
TEST(OwnClaimText, ViewZeroNamesNoOtherProviderAsTheBatchLevel) {
  const std::filesystem::path path = qvtest::sharedDir() / "samples" / "x12" /
      "Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/INS/_837P/_5010/Example1_2_And_3_Combined.txt";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared sample folder";
  const Shown file(qvtest::readFile(path));
  const Lines view0 = file.render(2, 1, ClaimTextView::Narrative);
  EXPECT_TRUE(has(view0, "   Billing Provider : KILDARE")) << joined(view0);
  EXPECT_FALSE(has(view0, "   Billing Provider : BEN KILDARE SERVICE")) << joined(view0);
  EXPECT_FALSE(has(view0, "   Batch Level")) << joined(view0);
  // Claim 1 is billed by the file's first provider: its batch level stays.
  EXPECT_TRUE(has(file.render(1, 1, ClaimTextView::Narrative), "   Billing Provider : BEN KILDARE SERVICE"));
}

// Every CLM of the named samples, through the screens' merged table: the
// form view of each (reached in the dialog by stepping the unit) shows its
// own claim id, billing provider and first procedure; view 0 of its unit
// names its own billing provider; no claim is of type "Claim Type Error".
TEST(OwnClaimText, EveryClaimOfTheNamedSamplesInItsOwnForm) {
  const char* const kSamples[] = {
      "x12_many_claims.txt", "x12_valid.txt", "x12_valid_different_separators.txt",
      "x12_segments_out_of_order.txt", "x12_missing_last_isa.txt", "x12_multiple_gs.txt",
      "x12_multiple_st.txt", "x12_complex.txt"};
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12" / "imsweb_x12-parser/src/test/resources/837_5010";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no shared sample folder";
  int formsChecked = 0;
  for (const char* name : kSamples) {
    const std::string bytes = qvtest::readFile(folder / name);
    const std::vector<qvtest::oracle::Claim> expected = qvtest::oracle::claimsOf(qvtest::oracle::commasAsBlanks(bytes));
    const Shown file(bytes);
    // The claim list's title names the type of the last claim.
    EXPECT_EQ(qv::listings::claimTypeOf(file.table, file.starts, kNoUserFields), "PROFESSIONAL") << name;
    std::size_t next = 0;
    for (int claim = 1; claim <= static_cast<int>(file.starts.count()); ++claim) {
      qv::listings::ClaimDataView dialog(file.table, file.starts, claim, kNoUserFields);
      EXPECT_NE(dialog.claimType(), "CLAIM TYPE ERROR") << name << " claim " << claim;
      const Lines view0 = dialog.lines();
      dialog.changeView();
      dialog.changeView();
      for (int j = 1; j <= dialog.unitClaimCount(); ++j, ++next) {
        if (j > 1) {
          ASSERT_TRUE(dialog.stepUnitClaim(1));
        }
        ASSERT_LT(next, expected.size()) << name;
        const qvtest::oracle::Claim& want = expected[next];
        const std::string where = std::string(name) + " claim " + std::to_string(claim) + " CLM " + std::to_string(j);
        const Lines& form = dialog.lines();
        EXPECT_TRUE(has(form, "            " + want.id)) << where << "\n" << joined(form);
        EXPECT_TRUE(has(form, "         " + want.billingProvider)) << where << "\n" << joined(form);
        ASSERT_FALSE(want.lines.empty()) << where;
        EXPECT_NE(std::find_if(form.begin(), form.end(),
                               [&](const std::string& line) { return line.find(want.lines.front().procedure) != std::string::npos; }),
                  form.end())
            << where << "\n" << joined(form);
        EXPECT_TRUE(has(view0, "   Billing Provider : " + want.billingProvider)) << where << "\n" << joined(view0);
        ++formsChecked;
      }
    }
    EXPECT_EQ(next, expected.size()) << name;
  }
  EXPECT_GT(formsChecked, 830);
}

}  // namespace
