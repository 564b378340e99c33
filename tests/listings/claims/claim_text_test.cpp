// The claim text of an 837 claim unit in its three views. The expected
// texts under tests/fixtures/listings/ are written by hand from the hand-made
// X12 files beside them; each line of a view is one line of the file.
#include "listings/claims/claim_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "claims/claim_fixture.h"
#include "claims/claim_scan.h"
#include "listings/entry_points.h"

namespace {

using qv::listings::ClaimTextView;
using qv::listings::renderClaimText;

const qv::claims::UserExportFields kNoUserFields;

struct Loaded {
  explicit Loaded(std::string bytes)
      : table(qvtest::loadClaimBytes(std::move(bytes))), starts(qvtest::claimStartsBySet(table)) {}
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
};

Loaded loadListingFixture(const std::string& name) {
  return Loaded(qvtest::readFile(qvtest::fixture("listings/" + name)));
}

// The dialog hands one empty line; the view's first line replaces it.
std::vector<std::string> render(const Loaded& file, int claim, int occurrence, ClaimTextView view) {
  std::vector<std::string> lines{""};
  renderClaimText(lines, {file.table, file.starts, claim, occurrence}, view, kNoUserFields);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

struct GoldenCase {
  const char* fixture;
  int occurrence;  // for the narrative: the number of CLMs shown
  ClaimTextView view;
  const char* golden;
};

class ClaimTextGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ClaimTextGolden, MatchesTheHandWrittenText) {
  const GoldenCase& c = GetParam();
  const Loaded file = loadListingFixture(c.fixture);
  const std::string expected = qvtest::readFile(qvtest::fixture(std::string("listings/") + c.golden));
  EXPECT_EQ(joined(render(file, 1, c.occurrence, c.view)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ClaimTextGolden,
    testing::Values(
        // A professional claim unit with two CLMs, drawn with both.
        GoldenCase{"837p_two_clms.x12", 2, ClaimTextView::Narrative, "837p_two_clms.view0.txt"},
        GoldenCase{"837p_two_clms.x12", 1, ClaimTextView::Loops, "837p_two_clms.view1.txt"},
        GoldenCase{"837p_two_clms.x12", 1, ClaimTextView::Form, "837p_two_clms.view2.txt"},
        // An institutional claim with twelve value codes and a revenue line without a procedure code.
        GoldenCase{"837i_value_codes.x12", 1, ClaimTextView::Narrative, "837i_value_codes.view0.txt"},
        GoldenCase{"837i_value_codes.x12", 1, ClaimTextView::Loops, "837i_value_codes.view1.txt"},
        GoldenCase{"837i_value_codes.x12", 1, ClaimTextView::Form, "837i_value_codes.view2.txt"},
        // A dental claim whose patient is not the subscriber.
        GoldenCase{"837d_one_claim.x12", 1, ClaimTextView::Narrative, "837d_one_claim.view0.txt"},
        GoldenCase{"837d_one_claim.x12", 1, ClaimTextView::Loops, "837d_one_claim.view1.txt"},
        GoldenCase{"837d_one_claim.x12", 1, ClaimTextView::Form, "837d_one_claim.view2.txt"}),
    [](const testing::TestParamInfo<GoldenCase>& param) {
      std::string name = param.param.golden;
      name = name.substr(0, name.find(".txt"));
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// The occurrence of the ClaimRef is the number of CLMs the narrative shows:
// drawn again with 1 (the other views' occurrence) only the first CLM
// appears, without "Claim :" headings; more than the unit holds shows no
// empty blocks.
TEST(ClaimTextNarrative, ShowsAsManyClmsAsTheOccurrenceSays) {
  const Loaded file = loadListingFixture("837p_two_clms.x12");
  const std::vector<std::string> one = render(file, 1, 1, ClaimTextView::Narrative);
  EXPECT_TRUE(hasLine(one, "Claim ID : PC1   Claim Amount : 200.00"));
  EXPECT_FALSE(hasLine(one, "Claim ID : PC2   Claim Amount : 75.5"));
  EXPECT_FALSE(hasLine(one, "   Claim : 1"));
  EXPECT_EQ(one.back(), "");

  const std::vector<std::string> two = render(file, 1, 2, ClaimTextView::Narrative);
  EXPECT_EQ(render(file, 1, 9, ClaimTextView::Narrative), two);
  EXPECT_FALSE(hasLine(two, "   Claim : 3"));
}

TEST(ClaimTextLines, FirstLineReplacesTheGivenLineAndLaterOnesAreAppended) {
  const Loaded file = loadListingFixture("837d_one_claim.x12");
  std::vector<std::string> lines{"earlier", "placeholder"};
  renderClaimText(lines, {file.table, file.starts, 1, 1}, ClaimTextView::Form, kNoUserFields);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier");
  EXPECT_EQ(lines[1], "Box 1 : Type of Transaction ");
  EXPECT_EQ(lines.back(), "Box 58 : Additional Provider ID");  // the dental view ends without an empty line

  // The index name forwards to the same renderer.
  std::vector<std::string> viaIndex{""};
  qv::listings::CTL70203C(viaIndex, {file.table, file.starts, 1, 1}, ClaimTextView::Form, kNoUserFields);
  EXPECT_EQ(viaIndex, std::vector<std::string>(lines.begin() + 1, lines.end()));
}

// A claim whose first service line is none of SV1, SV2 or SV3 has the type
// "Claim Type Error": its narrative is drawn, the loop and form views keep
// the one line they were given.
TEST(ClaimTextLines, UnknownClaimTypeAddsNothingToLoopAndFormViews) {
  const Loaded file(
      "ISA*00*          *00*          *ZZ*S              *ZZ*R              *240115*1230*^*00501*000000001*0*T*:~"
      "GS*HC*S*R*20240115*1230*1*X*005010X222A1~ST*837*0001~HL*1**20*1~NM1*85*2*ONLY CLINIC~"
      "HL*2*1*22*0~SBR*P*18~NM1*IL*1*DOE*JO~CLM*X1*10~LX*1~SE*9*0001~GE*1*1~IEA*1*000000001~");
  for (ClaimTextView view : {ClaimTextView::Loops, ClaimTextView::Form}) {
    std::vector<std::string> lines{"kept"};
    renderClaimText(lines, {file.table, file.starts, 1, 1}, view, kNoUserFields);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  }
  const std::vector<std::string> narrative = render(file, 1, 1, ClaimTextView::Narrative);
  EXPECT_TRUE(hasLine(narrative, "Claim Type : Claim Type Error"));
  EXPECT_EQ(narrative.back(), "");
}

// Lines whose field name the dictionary did not know were always hidden or
// blank; they read the dictionary's names of the same values.
// The names a view asks stay resolved from view to view, but no value does:
// a file loaded where the last one was (the same table object) shows its
// own submitter and billing provider, values every claim of a file shares.
TEST(ClaimTextNarrative, AFileLoadedInPlaceOfAnotherShowsItsOwnValues) {
  const std::string north = qvtest::readFile(qvtest::fixture("listings/837p_two_clms.x12"));
  std::string south = north;
  for (const std::string from : {"NORTH BILLING", "NORTH CLINIC"})
    south.replace(south.find(from), 5, "SOUTH");
  Loaded file(north);
  const std::vector<std::string> first = render(file, 1, 2, ClaimTextView::Narrative);
  EXPECT_TRUE(hasLine(first, "   Submitter : NORTH BILLING")) << joined(first);
  EXPECT_TRUE(hasLine(first, "   Billing Provider : NORTH CLINIC")) << joined(first);

  file = Loaded(south);
  const std::vector<std::string> second = render(file, 1, 2, ClaimTextView::Narrative);
  EXPECT_TRUE(hasLine(second, "   Submitter : SOUTH BILLING")) << joined(second);
  EXPECT_TRUE(hasLine(second, "   Billing Provider : SOUTH CLINIC")) << joined(second);
  EXPECT_FALSE(hasLine(second, "   Submitter : NORTH BILLING"));
}

TEST(ClaimTextMends, ValuesUnderTheDictionaryNames) {
  const qvtest::LoadedClaims professional("837p_5010.x12");
  std::vector<std::string> form{""};
  renderClaimText(form, professional.claim(1), ClaimTextView::Form, kNoUserFields);
  // Box 10 shows the related causes (CLM11); box 17b the referring NPI, not its qualifier.
  EXPECT_TRUE(hasLine(form, "            Auto Accident")) << joined(form);
  EXPECT_TRUE(hasLine(form, "        1111111111")) << joined(form);
  EXPECT_FALSE(hasLine(form, "        XX"));

  const qvtest::LoadedClaims institutional("837i_5010.x12");
  std::vector<std::string> narrative{""};
  renderClaimText(narrative, institutional.claim(1), ClaimTextView::Narrative, kNoUserFields);
  // SV206 of line 1 is the unit rate.
  EXPECT_TRUE(hasLine(narrative, "              Unit Rate: 1000.00")) << joined(narrative);
}

TEST(ClaimTextMends, PayerPriorPaymentIsShown) {
  const Loaded file(
      "ISA*00*          *00*          *ZZ*S              *ZZ*R              *240115*1230*^*00501*000000001*0*T*:~"
      "GS*HC*S*R*20240115*1230*1*X*005010X222A1~ST*837*0001~HL*1**20*1~NM1*85*2*ONLY CLINIC~"
      "HL*2*1*22*0~SBR*P*18~NM1*IL*1*DOE*JO~CLM*X1*10~AMT*C4*7.25~LX*1~SV1*HC:99211*10*UN*1~"
      "SE*11*0001~GE*1*1~IEA*1*000000001~");
  EXPECT_TRUE(hasLine(render(file, 1, 1, ClaimTextView::Narrative), "   Payer Prior Payment : 7.25"));
}

// A claim with another payer (SBR*S, OI): the loop view lists the other
// insurance subscriber and the other payer's address, the narrative the
// secondary insurance block.
TEST(ClaimTextLoops, OtherInsuranceIsListed) {
  const qvtest::LoadedClaims file("837p_5010.x12");
  std::vector<std::string> loops{""};
  renderClaimText(loops, file.claim(1), ClaimTextView::Loops, kNoUserFields);
  const std::vector<std::string> tail(loops.end() - 7, loops.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Other Insurance Subscriber:", "      JANE DOE", "",
                                            "      Secondary Coverage", "         SECOND PAYER",
                                            "         2 SECOND PAYER RD", "         PEORIA, IL 61601"}))
      << joined(loops);

  std::vector<std::string> narrative{""};
  renderClaimText(narrative, file.claim(1), ClaimTextView::Narrative, kNoUserFields);
  EXPECT_TRUE(hasLine(narrative, "SECONDARY Insurance Subscriber:"));
  EXPECT_TRUE(hasLine(narrative, "         Group Name:SECOND GROUP"));
}

// With more than one billing provider in the file, the narrative shows the
// provider of the claim's own group at the hierarchical level.
TEST(ClaimTextNarrative, TwoBillingProvidersShowTheHierarchicalLevel) {
  const qvtest::LoadedClaims file("837p_5010.x12");
  std::vector<std::string> lines{""};
  renderClaimText(lines, file.claim(4), ClaimTextView::Narrative, kNoUserFields);
  EXPECT_TRUE(hasLine(lines, "Hierarchial Claim Level"));
  EXPECT_TRUE(hasLine(lines, "   Billing Provider : SECOND CLINIC")) << joined(lines);
}

// Every 837 of the shared samples: every claim draws in all three views
// without failing; the narrative always ends with its empty line, and the
// loop and form views add lines for the three known claim types.
TEST(ClaimTextSamples, EveryClaimOfEverySampleDrawsInAllViews) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  int files = 0;
  int claimsDrawn = 0;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    if (cols.size() < 5 || !cols[4].starts_with("837")) continue;
    ++files;
    const Loaded file(qvtest::readFile(folder / cols[0]));
    claimsDrawn += static_cast<int>(file.starts.count());
    // Claim numbers outside the index draw without failing (below 1 every
    // claim value is empty; above the count the last claim answers).
    for (int outside : {0, static_cast<int>(file.starts.count()) + 1})
      for (ClaimTextView view : {ClaimTextView::Narrative, ClaimTextView::Loops, ClaimTextView::Form})
        EXPECT_FALSE(render(file, outside, 1, view).empty()) << cols[0];
    for (int claim = 1; claim <= static_cast<int>(file.starts.count()); ++claim) {
      const int clms = qv::claims::clmCount(file.table, file.starts, claim);
      const std::vector<std::string> narrative = render(file, claim, clms < 1 ? 1 : clms, ClaimTextView::Narrative);
      ASSERT_GT(narrative.size(), 3u) << cols[0] << " claim " << claim;
      EXPECT_EQ(narrative.front(), "Subscriber:") << cols[0] << " claim " << claim;
      EXPECT_EQ(narrative.back(), "") << cols[0] << " claim " << claim;
      std::string type;
      for (const std::string& text : narrative)
        if (text.starts_with("Claim Type : ")) type = text.substr(13);
      const bool known = type == "Professional" || type == "Institutional" || type == "Dental";
      for (ClaimTextView view : {ClaimTextView::Loops, ClaimTextView::Form}) {
        const std::vector<std::string> lines = render(file, claim, 1, view);
        if (known) {
          EXPECT_GT(lines.size(), 10u) << cols[0] << " claim " << claim;
        } else {
          EXPECT_EQ(lines.size(), 1u) << cols[0] << " claim " << claim;
        }
      }
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(claimsDrawn, 100);
}

}  // namespace

namespace {

// claims/837p_dependents.x12: claim 3 (KIM) is billed by the second
// billing provider (CLINIC B, NPI 2222222223, EIN 222222222); claim 2 (LEE)
// holds the CLMs of two dependents; claim 1 (SMITH) is his own patient.
TEST(ClaimTextOwnData, FormsShowTheClaimsOwnProviderAndPatient) {
  const Loaded file(qvtest::readFile(qvtest::fixture("claims/837p_dependents.x12")));
  const auto kim = render(file, 3, 1, ClaimTextView::Form);
  for (const char* line : {"   EIN : 222222222", "         CLINIC B", "         BUFFALO, NY 14201", "           2222222223",
                           "          Employers Identification Number  :  222222222"})
    EXPECT_TRUE(hasLine(kim, line)) << line << "\n" << joined(kim);
  EXPECT_FALSE(hasLine(kim, "         CLINIC A")) << joined(kim);
  // Box 17a: the referring provider's first secondary id and its type.
  const auto box17a = std::find(kim.begin(), kim.end(), "Box 17a : Referring Provider Legacy ID");
  ASSERT_NE(box17a, kim.end());
  EXPECT_TRUE(std::next(box17a)->starts_with("        G2     ")) << *std::next(box17a);
  const auto kimLoops = render(file, 3, 1, ClaimTextView::Loops);
  EXPECT_TRUE(hasLine(kimLoops, "         CLINIC B")) << joined(kimLoops);

  const auto ben = render(file, 2, 2, ClaimTextView::Form);
  EXPECT_TRUE(hasLine(ben, "        LEE, BEN  ")) << joined(ben);
  EXPECT_TRUE(hasLine(ben, "        20120404")) << joined(ben);
  EXPECT_TRUE(hasLine(ben, "        Child")) << joined(ben);
  EXPECT_TRUE(hasLine(render(file, 2, 1, ClaimTextView::Form), "        LEE, ANN  "));

  // Patient = subscriber: boxes 2, 3, 5, 6 from the subscriber, "Self".
  const auto smith = render(file, 1, 1, ClaimTextView::Form);
  for (const char* line : {"        SMITH, JOHN Q ", "        19700101", "        10 SMITH RD", "        ALBANY, NY 12202",
                           "        Self", "        20240201"})
    EXPECT_TRUE(hasLine(smith, line)) << line << "\n" << joined(smith);
}

}  // namespace

namespace {

// A real file with two billing providers: claim 2 is billed by KILDARE.
TEST(ClaimTextOwnData, SampleClaimOfTheSecondBillingProvider) {
  const std::filesystem::path file = qvtest::sharedDir() / "samples" / "x12" /
      "Inteligenz_X12Parser/tests/OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/INS/_837P/_5010/Example1_2_And_3_Combined.txt";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared sample folder";
  const Loaded loaded(qvtest::readFile(file));
  const auto form = render(loaded, 2, 1, ClaimTextView::Form);
  for (const char* line : {"   EIN : 123456789", "         KILDARE", "           1999996666"})
    EXPECT_TRUE(hasLine(form, line)) << line << "\n" << joined(form);
  EXPECT_FALSE(hasLine(form, "   EIN : 587654321")) << joined(form);
}

}  // namespace
