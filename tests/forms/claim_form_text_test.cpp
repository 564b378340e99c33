// The CMS-1500 text of a page and the text pages, against pages written by
// hand from the form's layout (tests/fixtures/forms/837p_forms.pages72.txt:
// claim 1 two pages of its first CLM and one of its second, claims 2 and 3
// one page each).
#include <algorithm>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "forms/entry_points.h"
#include "forms/forms_fixture.h"
#include "platform/files/files.h"

namespace {

using namespace qv;
using namespace qv::forms;

// The golden pages with only the first `length` lines of each 72.
std::string goldenPages(std::size_t length) {
  const std::string text = qvtest::readFile(qvtest::fixture("forms/837p_forms.pages72.txt"));
  std::string out;
  std::size_t k = 0;
  for (std::string_view line : splitLines(text)) {
    if (k++ % 72 < length) out += std::string(line) + "\r\n";
  }
  return out;
}

TEST(ClaimFormText, TextPagesOfEveryNameFormMatchTheHandWrittenPages) {
  qvtest::FormsFixture f;
  qvtest::TempDir dir;
  struct Case {
    std::string settings;  // v7.ini of the current folder ("" none)
    std::size_t length;
  };
  for (const Case& c : {Case{"", 72}, Case{"[CMS1500]\r\nTEXTFORMCONTROL=FORMFEED\r\n", 65},
                        Case{"[CMS1500]\r\nTEXTFORMCONTROL=FLAT\r\n", 72}}) {
    SCOPED_TRACE(c.settings);
    std::filesystem::remove(dir / "v7.ini");
    if (!c.settings.empty()) qvtest::writeFile(dir / "v7.ini", c.settings);
    qvtest::CurrentDir here(dir.path());
    const std::string text = CTL702PRTN(f.call(), 1, 3);
    EXPECT_EQ(text, goldenPages(c.length));
  }
  EXPECT_EQ(textPageLength('C'), 0u);
  EXPECT_EQ(textPageLength('B'), 65u);
}

TEST(ClaimFormText, PagesCountPerClaimAndOccurrenceAndSlotsFollowThePage) {
  qvtest::FormsFixture f;
  const std::vector<FormPage> pages = formPages(f.claims(), 1, 3, "PROC", kServiceSlotsPerPage);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ((std::vector<int>{pages[0].claim, pages[1].claim, pages[2].claim, pages[3].claim, pages[4].claim}),
            (std::vector<int>{1, 1, 1, 2, 3}));
  EXPECT_EQ(pages[1].page, 2);
  EXPECT_EQ(pages[2].occurrence, 2);
  // A range of one claim (the claim data dialog) gives that claim's pages.
  EXPECT_EQ(formPages(f.claims(), 2, 2, "PROC", kServiceSlotsPerPage).size(), 1u);
  // A claim without any procedure still gets one page.
  EXPECT_EQ(formPageCount(FormValues(f.claims(), 1, 1), "NOSUCHFIELD", 6), 1);
}

TEST(ClaimFormText, EachBillingProviderGroupKeepsItsOwnProvider) {
  // A second billing provider before claim 3: the provider values the run
  // keeps per group must not leak from one group into the next.
  std::string x12 = qvtest::readFile(qvtest::fixture("forms/837p_forms.x12"));
  x12.replace(x12.find("HL*4*1*22*1~"), 0,
              "HL*9**20*1~\nNM1*85*2*SOUTH CLINIC*****XX*1777777777~\nN3*1 SOUTH ST~\nN4*DALE*PA*19002~\n");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "two_groups.x12", x12);
  qvtest::FormsFixture f((dir / "two_groups.x12").string());
  const FormClaims claims = f.claims();  // one run: one cache for all pages
  std::vector<std::string> line60;
  for (const FormPage& page : formPages(claims, 1, 3, "PROC", kServiceSlotsPerPage))
    line60.push_back(claimFormText(claims, page, ClaimFormKind::Cms1500)[59].substr(50));
  EXPECT_EQ(line60, (std::vector<std::string>{"NORTH CLINIC", "NORTH CLINIC", "NORTH CLINIC", "NORTH CLINIC",
                                              "SOUTH CLINIC"}));
  // As a printed run lays them out: one memo cache for the count and the
  // pages, the last claim counted (of the second group) kept for the first
  // page (of the first group).
  qv::claims::ClaimMemoCache memos;
  std::vector<std::string> printed;
  for (const FormPage& page : formPages(claims, 1, 3, "PROC", kServiceSlotsPerPage, &memos)) {
    const auto rows = memos.use(claims.table, claims.starts, page.claim);
    printed.push_back(claimFormText(claims, page, ClaimFormKind::Cms1500)[59].substr(50));
  }
  EXPECT_EQ(printed, line60);
}

TEST(ClaimFormText, PageCountFollowsTheLastLineWithTheCountedField) {
  // Claim 2's one line replaced by `lines` lines, a procedure on each but
  // those listed: a line without one counts only below a line with one,
  // and lines past the fiftieth are not counted.
  struct Case {
    int lines;
    std::vector<int> withoutProcedure;
    int pages;
  };
  const Case cases[] = {{6, {}, 1}, {7, {}, 2}, {7, {7}, 1}, {8, {7}, 2}, {13, {1, 2, 3, 4, 5, 6, 7}, 3},
                        {13, {13}, 2}, {50, {}, 9}, {56, {}, 9}, {56, {50}, 9}, {2, {1, 2}, 1}};
  const std::string x12 = qvtest::readFile(qvtest::fixture("forms/837p_forms.x12"));
  const std::string line = "LX*1~\nSV1*HC:99213*75.5*UN*1***1~\nDTP*472*D8*20240108~\n";
  ASSERT_NE(x12.find(line), std::string::npos);
  qvtest::TempDir dir;
  for (const Case& c : cases) {
    std::string lines;
    for (int n = 1; n <= c.lines; ++n) {
      lines += "LX*" + std::to_string(n) + "~\n";
      if (std::find(c.withoutProcedure.begin(), c.withoutProcedure.end(), n) == c.withoutProcedure.end())
        lines += "SV1*HC:99213*1*UN*1***1~\n";
      lines += "DTP*472*D8*20240108~\n";
    }
    std::string edited = x12;
    edited.replace(edited.find(line), line.size(), lines);
    qvtest::writeFile(dir / "lines.x12", edited);
    qvtest::FormsFixture f((dir / "lines.x12").string());
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    EXPECT_EQ(formPages(f.claims(), 2, 2, "PROC", kServiceSlotsPerPage).size(), static_cast<std::size_t>(c.pages));
    // The same count through the claim's values one by one.
    EXPECT_EQ(formPageCount(FormValues(f.claims(), 2, 1), "PROC", kServiceSlotsPerPage), c.pages);
    // A professional claim has no dental or institutional lines.
    EXPECT_EQ(formPages(f.claims(), 2, 2, "DPROC", kServiceSlotsPerPage).size(), 1u);
    EXPECT_EQ(formPages(f.claims(), 2, 2, "IREVCODE", kServiceSlotsPerPage).size(), 1u);
  }
}

TEST(ClaimFormText, ARunKeepsEachOccurrencesOwnValues) {
  // One run reads claim 1's two CLMs, claim 2, then claim 1 again: each
  // value is its own occurrence's, whichever was read before; a claim
  // number below 1 reads nothing, also when asked again.
  qvtest::FormsFixture f;
  EXPECT_EQ(FormValues(f.claims(), 0, 0).claimValue("CLAIMID"), "");  // the first read of a run
  const FormClaims claims = f.claims();
  struct Case {
    int claim, occurrence;
    const char* claimId;
    const char* firstProcedure;
  };
  const Case cases[] = {{1, 1, "PC1", "99214"}, {1, 2, "PC1B", "99212"}, {2, 1, "PC2", "99213"},
                        {1, 2, "PC1B", "99212"}, {1, 1, "PC1", "99214"}, {0, 0, "", ""}, {0, 0, "", ""}};
  for (const Case& c : cases) {
    const FormValues v(claims, c.claim, c.occurrence);
    EXPECT_EQ(v.claimValue("CLAIMID"), c.claimId) << c.claim << "/" << c.occurrence;
    EXPECT_EQ(v.lineValue("PROC", 1), c.firstProcedure) << c.claim << "/" << c.occurrence;
    EXPECT_EQ(v.claimValue("CLAIMID"), c.claimId) << c.claim << "/" << c.occurrence;
  }
}

TEST(ClaimFormText, RunsAfterOneAnotherAndOnOtherThreadsReadTheirOwnValues) {
  // A run hands its room to the thread it ends on and the next run there
  // takes it over: nothing a run read counts for another, whether it ran
  // on that thread or ended there after running on another (the next run
  // there asks the claim id only at its fourth occurrence, as many
  // occurrences in as the ended run asked it last).
  qvtest::FormsFixture professional;
  qvtest::FormsFixture institutional("forms/837i_forms.x12");
  struct Read {
    int claim, occurrence;
    const char* claimId;
    const char* firstProcedure;
  };
  const Read reads[] = {{1, 1, "PC1", "99214"}, {1, 2, "PC1B", "99212"}, {2, 1, "PC2", "99213"}, {3, 1, "PC3", "99211"}};
  auto readAll = [&](const FormClaims& claims) {
    for (const Read& r : reads) {
      const FormValues v(claims, r.claim, r.occurrence);
      EXPECT_EQ(v.lineValue("PROC", 1), r.firstProcedure) << r.claim;
      EXPECT_EQ(v.claimValue("CLAIMID"), r.claimId) << r.claim;
    }
  };
  for (int run = 0; run < 3; ++run) {
    readAll(professional.claims());
    EXPECT_EQ(FormValues(institutional.claims(), 1, 1).claimValue("CLAIMID"), "IC1");
  }
  std::unique_ptr<FormClaims> ended;
  std::thread([&] {
    ended = std::make_unique<FormClaims>(professional.claims());
    readAll(*ended);
  }).join();
  std::thread([&] {
    ended.reset();
    const FormClaims next = professional.claims();
    for (const Read& r : {reads[3], reads[2], reads[1]})
      EXPECT_EQ(FormValues(next, r.claim, r.occurrence).lineValue("PROC", 1), r.firstProcedure) << r.claim;
    EXPECT_EQ(FormValues(next, 1, 1).claimValue("CLAIMID"), "PC1");
  }).join();
}

TEST(ClaimFormText, DiagnosisPointerLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "A"}, {"9", "I"}, {"10", "J"}, {"11", "K"}, {"12", "L"}, {"1:2", "A"},
      {" 3 ", "C"}, {"0", ""}, {"", ""}, {"X", ""}, {"13", "A"},
  };
  for (const auto& [pointer, letter] : cases) EXPECT_EQ(CTL702PRTU(pointer), letter) << pointer;
}

}  // namespace
