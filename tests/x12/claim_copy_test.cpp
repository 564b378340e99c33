// "Create 835" writes one claim as an interchange of its own. Its output is
// read back by an independent strict X12 reader (node-x12, installed by
// scripts/install-test-tools.sh); the test skips when node or the reader is
// missing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>
#include <cctype>

#include "test_support.h"
#include "x12/claim_copy.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

qv::SegmentTable loadFixture(const std::string& name) {
  std::string bytes = qvtest::readFile(qvtest::fixture("remits/" + name));
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable t;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(t, std::move(bytes), count, start.delimiters, qv::LoopList{}, start.isaOffset.value_or(0));
  return t;
}

using qvtest::haveStrictX12Reader;
using qvtest::strictX12Read;

TEST(ClaimCopy, EachClaimIsAValidInterchange) {
  if (!haveStrictX12Reader()) GTEST_SKIP() << "node or node-x12 missing (scripts/install-test-tools.sh)";
  const qv::SegmentTable table = loadFixture("edge.835");
  qvtest::TempDir dir;
  const char* const patientControl[] = {"PCN001", "PCN002", "PCN003", "PCN004"};
  for (int claim = 1; claim <= 4; ++claim) {
    const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, claim);
    const std::filesystem::path file = dir / ("claim" + std::to_string(claim) + ".835");
    qvtest::writeFile(file, text);
    const auto [ok, out] = strictX12Read(file);
    ASSERT_TRUE(ok) << "claim " << claim << ": " << out << "\n" << text;
    // Control numbers of the copied header, one group and one set.
    EXPECT_NE(out.find("ISA13=201\nIEA=1,201\nGS06=201\nGE=1,201\nST02=0001\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("CLP=") + patientControl[claim - 1] + "\n"), std::string::npos) << out;
  }
}

TEST(ClaimCopy, SegmentsOfTheCopy) {
  const qv::SegmentTable table = loadFixture("one_plb.835");
  const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 1);
  // The header rows, the claim, one recounted SE (ST to SE: 29 segments,
  // the check's PLB of another reference left with the check), one GE and
  // one IEA: the source's own trailers are not copied.
  EXPECT_EQ(text.rfind("SE*29*0001~GE*1*201~IEA*1*000000201~"), text.size() - 36);
  EXPECT_NE(text.find("~BPR*I*70*C*CHK*"), std::string::npos) << text;
  EXPECT_EQ(text.find("GE*"), text.rfind("GE*"));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 2), "");
}

// The loader takes an interchange whose first segment reads "ISa" or
// "isa"; its claims copy as they do with "ISA", and the whole-file copy
// closes the interchange with its own control number.
TEST(ClaimCopy, AnInterchangeStartWrittenInAnotherCaseCopiesLikeISA) {
  const std::string bytes = qvtest::readFile(qvtest::fixture("remits/one_plb.835"));
  const qv::SegmentTable plain = loadFixture("one_plb.835");
  const std::string expected = qv::copyClaimAsInterchange(plain, qv::ClaimNumbering::File, 1);
  const std::string expectedWhole = qv::copyClaimAsInterchange(plain, qv::ClaimNumbering::File, 0);
  ASSERT_FALSE(expected.empty());
  ASSERT_NE(expectedWhole.find("~IEA*1*000000201~"), std::string::npos) << expectedWhole;
  for (const char* start : {"ISa", "isa"}) {
    SCOPED_TRACE(start);
    std::string changed = bytes;
    changed.replace(changed.find("ISA"), 3, start);
    const qv::InterchangeStart found = qv::locateInterchange(changed);
    ASSERT_TRUE(found.isaOffset.has_value());
    qv::SegmentTable table;
    const std::size_t count = qv::countTerminators(changed, found.delimiters.terminator);
    qv::loadSegmentTable(table, std::move(changed), count, found.delimiters, qv::LoopList{}, *found.isaOffset);
    std::string copy = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 1);
    ASSERT_EQ(copy.substr(0, 3), start);
    copy.replace(0, 3, "ISA");
    EXPECT_EQ(copy, expected);
    std::string whole = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 0);
    whole.replace(0, 3, "ISA");
    EXPECT_EQ(whole, expectedWhole);
  }
}

TEST(ClaimCopy, LaterClaimKeepsItsLx) {
  const qv::SegmentTable table = loadFixture("edge.835");
  const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 3);
  EXPECT_NE(text.find("N4*SPRINGFIELD*IL*62701~LX*1~CLP*PCN003*"), std::string::npos) << text;
  EXPECT_EQ(text.find("PCN002"), std::string::npos);
  // The PLBs of the fixture name other references (REF1 to REF3): they
  // concern the provider's whole check and go with no claim's copy.
  EXPECT_EQ(text.find("PLB*"), std::string::npos);
  EXPECT_EQ(qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 4).find("PLB*"), std::string::npos);
}

// ---- Balance, read back with a reader of our own ---------------------------------

// Amount text in millionths (sign, digits, up to six decimals).
long long units(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const bool negative = text[i] == '-';
  if (negative || text[i] == '+') ++i;
  long long whole = 0, fraction = 0;
  int decimals = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) whole = whole * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && decimals < 6; ++i, ++decimals)
      fraction = fraction * 10 + (text[i] - '0');
  for (; decimals < 6; ++decimals) fraction *= 10;
  const long long v = whole * 1000000 + fraction;
  return negative ? -v : v;
}

std::vector<std::vector<std::string>> segmentsOf(const std::string& text) {
  const char element = text[3], terminator = text[105];
  std::vector<std::vector<std::string>> out;
  std::stringstream segments(text);
  std::string segment;
  while (std::getline(segments, segment, terminator)) {
    const std::size_t start = segment.find_first_not_of("\r\n \t");
    if (start == std::string::npos) continue;
    std::vector<std::string> fields;
    std::stringstream parts(segment.substr(start));
    std::string field;
    while (std::getline(parts, field, element)) fields.push_back(field);
    out.push_back(std::move(fields));
  }
  return out;
}

std::string field(const std::vector<std::string>& segment, std::size_t n) {
  return n < segment.size() ? segment[n] : std::string();
}

// What makes a one-claim copy a sound 835: BPR02 = CLP04 sum less the PLB
// amounts; one set whose SE01 counts ST to SE; every LX followed by a
// claim; exactly one ISA/GS/ST and their trailers. "" when sound.
std::string copyFault(const std::string& text) {
  const auto segments = segmentsOf(text);
  long long paid = 0, plb = 0, bpr = 0;
  int sets = 0, setSegments = 0, claims = 0;
  std::string lastId;
  for (const auto& s : segments) {
    const std::string& id = s[0];
    if (id == "ST") {
      ++sets;
      setSegments = 0;
    }
    ++setSegments;
    if (id == "BPR") bpr = units(field(s, 2));
    if (id == "CLP") {
      ++claims;
      paid += units(field(s, 4));
    }
    if (id == "PLB")
      for (std::size_t e = 4; e <= 14; e += 2) plb += units(field(s, e));
    if (id == "SE" && std::to_string(setSegments) != field(s, 1))
      return "SE01 " + field(s, 1) + " for " + std::to_string(setSegments) + " segments";
    if (lastId == "LX" && id != "TS3" && id != "TS2" && id != "CLP") return "LX without a claim";
    if ((lastId == "TS3" || lastId == "TS2") && id != "TS2" && id != "CLP") return "provider group without a claim";
    if (id == "LX" || id == "TS3" || id == "TS2" || id == "CLP") lastId = id;
    else if (id != "LX") lastId = lastId == "LX" || lastId == "TS3" || lastId == "TS2" ? "other" : lastId;
  }
  if (sets != 1 || claims != 1) return std::to_string(sets) + " sets, " + std::to_string(claims) + " claims";
  if (bpr != paid - plb)
    return "BPR02 " + std::to_string(bpr) + " != CLP04 " + std::to_string(paid) + " - PLB " + std::to_string(plb);
  return {};
}

TEST(ClaimCopy, CopiesOfSeveralPaymentsAndProviderGroupsBalance) {
  // Set 1 pays 155.00 (two provider groups, claims A1 and A2, a PLB with a
  // 30.00 recovery naming A2 and a -5.00 interest of the check); set 2
  // pays 777.00 for claim B1 under its own payer.
  const qv::SegmentTable table = loadFixture("two_payments.835");
  struct Case {
    int claim;
    const char* bpr;        // the copy's payment
    const char* group;      // its provider group, as it stands
    const char* notInCopy;  // another set's or group's header
  } cases[] = {
      {1, "BPR*I*100*C*CHK", "LX*1~TS3*1111111111*11*20241231*1*150.00~CLP*A1*", "LX*2"},
      {2, "BPR*I*50*C*CHK", "LX*2~TS3*2222222222*11*20241231*1*200.00~TS2*0~CLP*A2*", "TS3*1111111111"},
      {3, "BPR*I*777*C*CHK", "LX*1~TS3*3333333333*11*20241231*1*800.00~CLP*B1*", "PAYER ONE"},
  };
  for (const Case& c : cases) {
    const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, c.claim);
    EXPECT_EQ(copyFault(text), "") << text;
    EXPECT_NE(text.find(c.bpr), std::string::npos) << text;
    EXPECT_NE(text.find(c.group), std::string::npos) << text;
    EXPECT_EQ(text.find(c.notInCopy), std::string::npos) << text;
  }
  // Only the pair that names the claim goes with it.
  const std::string a2 = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 2);
  EXPECT_NE(a2.find("PLB*1111111111*20241231*WO:A2*30.00~SE*"), std::string::npos) << a2;
  EXPECT_NE(qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 3).find("TRN*1*TRACE2*"), std::string::npos);
}

TEST(ClaimCopy, EverySampleClaimCopyBalances) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  int copies = 0;
  for (const auto& [path, type] : qvtest::samplePathsOfTypes({"835"})) {
    std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / path);
    const qv::InterchangeStart start = qv::locateInterchange(bytes);
    ASSERT_TRUE(start.ok()) << path;
    qv::SegmentTable table;
    const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
    qv::loadSegmentTable(table, std::move(bytes), count, start.delimiters, qv::LoopList{}, *start.isaOffset);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
    for (std::size_t claim = 1; claim <= starts.count(); ++claim, ++copies) {
      const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, static_cast<int>(claim));
      ASSERT_FALSE(text.empty()) << path << " claim " << claim;
      // The copy is read with the terminator at 105 of its own ISA.
      EXPECT_EQ(copyFault(text), "") << path << " claim " << claim << "\n" << text;
    }
  }
  EXPECT_GT(copies, 100);
}

}  // namespace

#include "x12/table_cuts.h"

namespace {

// The hub's merged table keeps the first set's header only; the copy of a
// claim of the second set still carries its own set's header.
TEST(ClaimCopy, MergedSetsCopyEachClaimsOwnSet) {
  const qv::SegmentTable merged = qv::mergeSets(loadFixture("two_payments.835"), 2);
  const std::string b1 = qv::copyClaimAsInterchange(merged, qv::ClaimNumbering::Set, 3);
  EXPECT_EQ(copyFault(b1), "") << b1;
  for (const char* part : {"ST*835*0002*", "BPR*I*777*C*CHK", "TRN*1*TRACE2*", "N1*PR*PAYER TWO~",
                           "LX*1~TS3*3333333333*11*20241231*1*800.00~CLP*B1*"})
    EXPECT_NE(b1.find(part), std::string::npos) << part << "\n" << b1;
  EXPECT_EQ(b1.find("PAYER ONE"), std::string::npos) << b1;
  const std::string a2 = qv::copyClaimAsInterchange(merged, qv::ClaimNumbering::Set, 2);
  EXPECT_EQ(copyFault(a2), "") << a2;
  EXPECT_NE(a2.find("TRN*1*TRACE1*"), std::string::npos) << a2;
}

}  // namespace

namespace {

// The balanced copies of several payments, and of a merged table, are read
// by the independent strict reader too.
TEST(ClaimCopy, CopiesOfSeveralPaymentsAreValidInterchanges) {
  if (!haveStrictX12Reader()) GTEST_SKIP() << "node or node-x12 missing (scripts/install-test-tools.sh)";
  const qv::SegmentTable table = loadFixture("two_payments.835");
  const qv::SegmentTable merged = qv::mergeSets(table, 2);
  qvtest::TempDir dir;
  // Claims 1 to 3 through the file; the merged table numbers them by its one set.
  const std::pair<const qv::SegmentTable*, qv::ClaimNumbering> sources[] = {{&table, qv::ClaimNumbering::File},
                                                                             {&merged, qv::ClaimNumbering::Set}};
  for (int claim = 1; claim <= 3; ++claim)
    for (const auto& [t, numbering] : sources) {
      const std::string text = qv::copyClaimAsInterchange(*t, numbering, claim);
      ASSERT_FALSE(text.empty()) << claim;
      const std::filesystem::path file = dir / ("copy" + std::to_string(claim) + ".835");
      qvtest::writeFile(file, text);
      const auto [ok, out] = strictX12Read(file);
      EXPECT_TRUE(ok) << "claim " << claim << ": " << out << "\n" << text;
    }
}

}  // namespace
