// "Create 835" writes one claim as an interchange of its own. Its output is
// read back by an independent strict X12 reader (node-x12, installed by
// scripts/install-test-tools.sh); the test skips when node or the reader is
// missing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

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

std::filesystem::path nodeX12() { return std::filesystem::path(QV_BINARY_DIR) / "test-tools/node_modules/node-x12"; }

// Runs the strict reader; its output, and whether it accepted the file.
std::pair<bool, std::string> strictRead(const std::filesystem::path& file) {
  const std::string command = "node '" + (std::filesystem::path(QV_SOURCE_DIR) / "tests/support/x12_strict_read.js").string() +
                              "' '" + nodeX12().string() + "' '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 512> buffer{};
  while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) out += buffer.data();
  const int status = pipe ? pclose(pipe.release()) : -1;
  return {status == 0, out};
}

bool haveStrictReader() {
  return std::system("node --version >/dev/null 2>&1") == 0 && std::filesystem::exists(nodeX12() / "package.json");
}

TEST(ClaimCopy, EachClaimIsAValidInterchange) {
  if (!haveStrictReader()) GTEST_SKIP() << "node or node-x12 missing (scripts/install-test-tools.sh)";
  const qv::SegmentTable table = loadFixture("edge.835");
  qvtest::TempDir dir;
  const char* const patientControl[] = {"PCN001", "PCN002", "PCN003", "PCN004"};
  for (int claim = 1; claim <= 4; ++claim) {
    const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, claim);
    const std::filesystem::path file = dir / ("claim" + std::to_string(claim) + ".835");
    qvtest::writeFile(file, text);
    const auto [ok, out] = strictRead(file);
    ASSERT_TRUE(ok) << "claim " << claim << ": " << out << "\n" << text;
    // Control numbers of the copied header, one group and one set.
    EXPECT_NE(out.find("ISA13=201\nIEA=1,201\nGS06=201\nGE=1,201\nST02=0001\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("CLP=") + patientControl[claim - 1] + "\n"), std::string::npos) << out;
  }
}

TEST(ClaimCopy, SegmentsOfTheCopy) {
  const qv::SegmentTable table = loadFixture("one_plb.835");
  const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 1);
  // The header rows, the claim, one recounted SE (ST to SE: 30 segments),
  // one GE and one IEA: the source's own trailers are not copied.
  EXPECT_EQ(text.rfind("SE*30*0001~GE*1*201~IEA*1*000000201~"), text.size() - 36);
  EXPECT_EQ(text.find("GE*"), text.rfind("GE*"));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 2), "");
}

TEST(ClaimCopy, LaterClaimKeepsItsLx) {
  const qv::SegmentTable table = loadFixture("edge.835");
  const std::string text = qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 3);
  EXPECT_NE(text.find("N4*SPRINGFIELD*IL*62701~LX*1~CLP*PCN003*"), std::string::npos) << text;
  EXPECT_EQ(text.find("PCN002"), std::string::npos);
  // Rows after the set's last claim (the PLBs) belong to it.
  EXPECT_EQ(text.find("PLB*"), std::string::npos);
  EXPECT_NE(qv::copyClaimAsInterchange(table, qv::ClaimNumbering::File, 4).find("PLB*"), std::string::npos);
}

}  // namespace
