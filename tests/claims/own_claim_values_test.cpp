// Every claim of an 837 answers with its own service lines, type, patient
// and billing provider, read the way the claim screens read them: the sets
// of the file merged into one table and the claims numbered through the
// file. The expected values come from the file itself, through a reader of
// the tests' own (x12_oracle.h) or worked by hand from the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "claims/claim_fields.h"
#include "claims/claim_fixture.h"
#include "claims/claim_scan.h"
#include "x12_oracle.h"

namespace {

using qvtest::oracle::Line;

const qv::claims::UserExportFields kNoUserFields;

// A file as the claim screens hold it when its sets are shown together.
struct MergedFile : qvtest::ShownClaims {
  using ShownClaims::ShownClaims;
  std::string value(int n, int occurrence, const std::string& name) const {
    return qv::claims::claimFieldValue(claim(n, occurrence), name, kNoUserFields);
  }
  std::string header(int n, int occurrence, const std::string& name) const {
    return qv::claims::headerFieldValue(claim(n, occurrence), name, kNoUserFields);
  }
  // Every line of the claim's professional, institutional or dental names.
  std::vector<Line> lines(int unit, int occurrence) const {
    std::vector<Line> out;
    auto at = [&](const std::string& name) { return value(unit, occurrence, name); };
    for (int n = 1; n <= 98; ++n) {
      const std::string k = std::to_string(n);
      if (!at("PROC" + k).empty())
        out.push_back({"SV1", at("PROC" + k), at("AMT" + k)});
      else if (!at("ILINE" + k).empty())
        out.push_back({"SV2", at("IPROC" + k), at("IAMT" + k)});
      else if (!at("DPROC" + k).empty())
        out.push_back({"SV3", at("DPROC" + k), at("DAMT" + k)});
      else
        break;
    }
    return out;
  }
};

std::string typeOfFirstLine(const std::vector<Line>& lines) {
  if (lines.empty()) return "Claim Type Error";
  return lines.front().id == "SV1" ? "Professional" : lines.front().id == "SV2" ? "Institutional" : "Dental";
}

// Hand-worked from tests/fixtures/claims/837p_lines_numbered_on.x12: the
// lines of A2 are LX*2 and LX*3, the one line of B1 is LX*7; B1 stands in a
// second set billed by CLINIC B; the pay-to's N3 has a second line, the
// billing provider's none.
TEST(OwnClaimValues, LinesCountedInOrderWhateverLxNumbersThem) {
  const MergedFile file(qvtest::readFile(qvtest::fixture("claims/837p_lines_numbered_on.x12")));
  ASSERT_EQ(file.starts.count(), 3u);
  EXPECT_EQ(file.lines(1, 1), (std::vector<Line>{{"SV1", "99213", "100"}}));
  EXPECT_EQ(file.lines(2, 1), (std::vector<Line>{{"SV1", "99214", "150"}, {"SV1", "99215", "175"}}));
  EXPECT_EQ(file.lines(3, 1), (std::vector<Line>{{"SV1", "99211", "50"}}));
  EXPECT_EQ(file.value(2, 1, "DOS2"), "20240212");
  EXPECT_EQ(file.value(2, 1, "PROC02"), "99215");
  EXPECT_EQ(file.value(2, 1, "PROC3"), "");
  EXPECT_EQ(file.value(2, 1, "PROC0"), "");
  EXPECT_EQ(file.value(2, 1, "PROC"), "");
  for (int claim : {1, 2, 3}) EXPECT_EQ(file.value(claim, 1, "CLAIMTYPE"), "Professional") << claim;

  EXPECT_EQ(file.header(3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME"), "CLINIC B");
  EXPECT_EQ(file.header(3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERADDR1"), "2 B STREET");
  EXPECT_EQ(file.header(3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERID"), "2222222223");
  EXPECT_EQ(file.value(3, 1, "CLAIMBILLINGPROVIDERNAME"), "CLINIC B");
  EXPECT_EQ(file.header(1, 1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME"), "CLINIC A");
  // The billing provider's own N3 has one line: no other loop's second line.
  EXPECT_EQ(file.header(1, 1, "BILLINGPROVIDERADDR2"), "");
  EXPECT_EQ(file.header(1, 1, "PAYTOPROVIDERADDR2"), "DEPT PAYTO");
  EXPECT_EQ(file.value(1, 1, "SUBADDR2"), "APT SUB");
}

// An amount of more digits than any claim holds is read up to a trillion
// dollars, the further digits not taken, rather than overflowing the total.
TEST(OwnClaimValues, AnAmountOfTooManyDigitsStopsAtATrillion) {
  std::string bytes = qvtest::readFile(qvtest::fixture("claims/837p_lines_numbered_on.x12"));
  const std::size_t at = bytes.find("CLM*A1*100*");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 11, "CLM*A1*99999999999999999999999999.99*");
  const MergedFile file(bytes);
  EXPECT_EQ(file.value(1, 1, "MULTICLAIMTOTAL"), "999999999999.99");
  EXPECT_EQ(file.value(2, 1, "MULTICLAIMTOTAL"), "325.00");
}

// The same with the real files: every CLM of every 837 sample, through the
// merged table, against the file read by the tests' own reader.
TEST(OwnClaimValues, EveryClaimOfTheSamplesHasItsOwnLinesPatientAndProvider) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  int claimsChecked = 0, secondClaimsOfUnits = 0;
  for (const std::vector<std::string>& row : qvtest::sampleIndexRows()) {
    if (row.size() < 13 || !row[4].starts_with("837")) continue;
    // Left to the tests of their own faults: a file the tests' reader
    // cannot cut (UTF-16, an ISA of other widths, ids cut apart) and one of
    // several interchanges (the screens show one at a time).
    const std::string& notes = row[12];
    bool readable = true;
    for (const char* fault : {"UTF-16", "ISA field widths", "bad segment id", "multi-ISA"})
      readable = readable && notes.find(fault) == std::string::npos;
    if (!readable) continue;
    const std::string& path = row[0];
    const std::string bytes = qvtest::readFile(folder / path);
    const std::vector<qvtest::oracle::Claim> expected = qvtest::oracle::claimsOf(qvtest::oracle::commasAsBlanks(bytes));
    const MergedFile file(bytes);
    std::size_t next = 0;  // the oracle's next CLM
    for (int claim = 1; claim <= static_cast<int>(file.starts.count()); ++claim) {
      const int clms = qv::claims::clmCount(file.table, file.starts, claim);
      for (int j = 1; j <= clms; ++j, ++next) {
        ASSERT_LT(next, expected.size()) << path;
        const qvtest::oracle::Claim& want = expected[next];
        const std::string where = path + " claim " + std::to_string(claim) + " CLM " + std::to_string(j);
        ASSERT_EQ(file.value(claim, j, "CLAIMID"), want.id) << where;
        EXPECT_EQ(file.lines(claim, j), want.lines) << where;
        EXPECT_EQ(file.value(claim, j, "CLAIMTYPE"), typeOfFirstLine(want.lines)) << where;
        EXPECT_EQ(file.value(claim, j, "PATLNAME"), want.patientLast) << where;
        EXPECT_EQ(file.value(claim, j, "PATFNAME"), want.patientFirst) << where;
        EXPECT_EQ(file.header(claim, j, "HIERARCHIALCLAIMBILLINGPROVIDERNAME"), want.billingProvider) << where;
        EXPECT_EQ(file.header(claim, j, "HIERARCHIALCLAIMBILLINGPROVIDERID"), want.billingProviderId) << where;
        EXPECT_EQ(file.header(claim, j, "HIERARCHIALCLAIMBILLINGPROVIDERADDR2"), want.billingProviderAddr2) << where;
        EXPECT_EQ(file.header(claim, j, "BILLINGPROVIDERADDR2"), expected.front().billingProviderAddr2) << where;
        ++claimsChecked;
        secondClaimsOfUnits += j > 1 ? 1 : 0;
      }
    }
    EXPECT_EQ(next, expected.size()) << path << ": CLMs the claim list does not reach";
  }
  EXPECT_GT(claimsChecked, 1000);
  EXPECT_GT(secondClaimsOfUnits, 0);
}

}  // namespace
