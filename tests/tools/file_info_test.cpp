/*
 * Checks the summary that readFileInformation builds from an X12 file on disk: claim, service-line
 * and remittance counts with their totals in cents, the outline tree, and the report of control
 * bytes with their offsets. Each test writes its bytes to f.x12 in a fresh temporary folder
 * through read and inspects the FileInformation that comes back. A few tests also call
 * leadingAmountCents, formatCents and controlCharReport directly. The tree is reached from kNone,
 * whose single child is the file node, then by child index.
 */
#include "tools/file_info.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A fixed-width interchange header of 106 bytes ending in '~', so the element separator '*' and
// the '~' terminator come from it; the control-byte offsets below are counted past its 106 bytes.
const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

// The texts of the children of a node, in order.
std::vector<std::string> childrenOf(const qv::CompactTree& tree, qv::CompactTree::Node node) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < tree.childCount(node); ++i) texts.emplace_back(tree.text(tree.child(node, i)));
  return texts;
}

// Always overwrites the same file name, so each call reads only the bytes it is given.
qv::FileInformation read(const qvtest::TempDir& dir, const std::string& bytes) {
  qvtest::writeFile(dir / "f.x12", bytes);
  return qv::readFileInformation(dir / "f.x12");
}

TEST(FileInformation, ClaimsOfAn837AndTheOutline) {
  qvtest::TempDir dir;
  // Claims add A1 100 + A2 200.50 + A3 50 = 350.50, and the three SV1 lines add 60 + 40 + 200.5 =
  // 300.50.
  const qv::FileInformation info =
      read(dir, kIsa + "GS*HC*S*R~ST*837*0001~HL*1**20*1~HL*2*1*22*0~SBR*P*18~CLM*A1*100~SV1*HC:99213*60~"
                       "SV1*HC:99214*40~CLM*A2*200.50~SV1*HC:1*200.5~CLM*A3*50~SE*9*0001~GE*1*1~IEA*1*000000001~");
  EXPECT_EQ(info.claims, 3);
  EXPECT_EQ(qv::formatCents(info.claimsTotalCents), "350.50");
  EXPECT_EQ(info.batches, 1);
  EXPECT_EQ(info.serviceLines, 3);
  EXPECT_EQ(qv::formatCents(info.serviceTotalCents), "300.50");
  EXPECT_EQ(info.remittances, 0);
  EXPECT_TRUE(info.error.empty());
  const qv::CompactTree& tree = info.tree;
  // kNone acts as the parent of the top level, and a file gives exactly one node there, whose text
  // is the path.
  ASSERT_EQ(tree.childCount(qv::CompactTree::kNone), 1u);
  const auto root = tree.child(qv::CompactTree::kNone, 0);
  EXPECT_EQ(tree.text(root), (dir / "f.x12").string());
  EXPECT_EQ(childrenOf(tree, root),
            (std::vector<std::string>{"INTERCHANGE CONTROL HEADER          1", "ISA", "IEA"}));
  // Child 0 is the numbered header label, so index 1 is the ISA node.
  const auto isa = tree.child(root, 1);
  EXPECT_EQ(childrenOf(tree, isa), (std::vector<std::string>{"Batch", "ST_         1", "SE"}));
  const auto set = tree.child(isa, 1);
  EXPECT_EQ(childrenOf(tree, set), (std::vector<std::string>{"Subscriber", "SBR"}));
  const auto sbr = tree.child(set, 1);
  const std::vector<std::string> claims = childrenOf(tree, sbr);
  // Each CLM here has three pieces (CLM, id, amount), which gives four children per claim and 3 ×
  // 4 = 12.
  ASSERT_EQ(claims.size(), 12u);  // per claim: each piece, then CLM02
  EXPECT_EQ(std::vector<std::string>(claims.begin(), claims.begin() + 4),
            (std::vector<std::string>{"CLM CLM", "CLM A1", "CLM 100", "100"}));
}

TEST(FileInformation, RemittancesOfAn835) {
  qvtest::TempDir dir;
  // Remittances sum the third CLP element, 150 + 25.25 = 175.25; service lines sum the second SVC
  // element, 150 + 25.25 + 0, to the same total.
  const qv::FileInformation info =
      read(dir, kIsa + "GS*HP*S*R~ST*835*0001~CLP*P1*1*150*100**12*R1~SVC*HC:99213*150*100~CLP*P2*1*25.25*0~"
                       "SVC*HC:1*25.25*0~SVC*HC:2*0*0~SE*7*0001~GE*1*1~IEA*1*000000001~");
  EXPECT_EQ(info.remittances, 2);
  EXPECT_EQ(qv::formatCents(info.remittanceTotalCents), "175.25");
  EXPECT_EQ(info.serviceLines, 3);
  EXPECT_EQ(qv::formatCents(info.serviceTotalCents), "175.25");
  EXPECT_EQ(info.claims, 0);
  EXPECT_EQ(info.claimsTotalCents, 0);
  const auto root = info.tree.child(qv::CompactTree::kNone, 0);
  // Root, then the ISA node at index 1, then the transaction set at index 1 under it.
  const auto set = info.tree.child(info.tree.child(root, 1), 1);
  const std::vector<std::string> remits = childrenOf(info.tree, set);
  ASSERT_EQ(remits.size(), 2u);
  EXPECT_EQ(remits[0], "CLP  150");
  const std::vector<std::string> first = childrenOf(info.tree, info.tree.child(set, 0));
  EXPECT_EQ(first.front(), "CLP CLP");
  EXPECT_EQ(first.back(), "SVC 150");
}

TEST(FileInformation, TwoInterchangesAreNumbered) {
  qvtest::TempDir dir;
  const std::string one = kIsa + "ST*837*1~SE*1*1~IEA*1*000000001~";
  // The same interchange twice gives header labels numbered 1 and 2, each followed by its ISA and
  // IEA.
  const qv::FileInformation info = read(dir, one + one);
  const auto root = info.tree.child(qv::CompactTree::kNone, 0);
  EXPECT_EQ(childrenOf(info.tree, root),
            (std::vector<std::string>{"INTERCHANGE CONTROL HEADER          1", "ISA", "IEA",
                                      "INTERCHANGE CONTROL HEADER          2", "ISA", "IEA"}));
  // There is no GS segment in either interchange, yet batches comes out as 2.
  EXPECT_EQ(info.batches, 2);
}

TEST(FileInformation, ControlCharacterReportWithPositions) {
  qvtest::TempDir dir;
  // A byte-order mark before the ISA: the delimiters still come from the ISA.
  const qv::FileInformation info = read(dir, "\xEF\xBB\xBF" + kIsa + "\r\nST*837*1~\r\nCLM*A*12.34~\r\n");
  EXPECT_EQ(info.claims, 1);
  EXPECT_EQ(qv::formatCents(info.claimsTotalCents), "12.34");
  // Offsets are zero-based and include the three-byte mark: the ISA fills 3..108, so the first CR
  // is at 109, and ST*837*1~ (9 bytes) after the CR LF puts the next CR at 120.
  EXPECT_EQ(qv::controlCharReport(info),
            "Character(13):Position(109)\r\nCharacter(10):Position(110)\r\n"
            "Character(13):Position(120)\r\nCharacter(10):Position(121)\r\n"
            "Character(13):Position(134)\r\nCharacter(10):Position(135)\r\n");
}

TEST(FileInformation, AmountsSumInCents) {
  qvtest::TempDir dir;
  std::string bytes = kIsa + "ST*837*1~";
  // A thousand amounts of 0.10 must total exactly 100.00, which summing whole cents guarantees.
  for (int i = 0; i < 1000; ++i) bytes += "CLM*A*0.10~";
  const qv::FileInformation info = read(dir, bytes);
  EXPECT_EQ(info.claims, 1000);
  EXPECT_EQ(qv::formatCents(info.claimsTotalCents), "100.00");
  struct Case {
    const char* value;
    std::int64_t cents;
  };
  // 3.456 rounds to 346 cents, only the leading number counts so 7X gives 700, and text with no
  // digits gives 0.
  for (const Case& c : {Case{"12", 1200}, Case{"-5.5", -550}, Case{"3.456", 346}, Case{"7X", 700}, Case{"", 0},
                        Case{"ABC", 0}, Case{".05", 5}})
    EXPECT_EQ(qv::leadingAmountCents(c.value), c.cents) << c.value;
  EXPECT_EQ(qv::formatCents(-5), "-0.05");
}

TEST(FileInformation, NoIsaGivesZeroCountersButTheReport) {
  qvtest::TempDir dir;
  // Without an ISA no counter moves, yet each LF is still reported, at offsets 9 and 19.
  const qv::FileInformation info = read(dir, "ST*837*1~\nCLM*A*10~\n");
  EXPECT_EQ(info.error, "<ERROR> No ISA segment found");
  EXPECT_EQ(info.claims, 0);
  EXPECT_EQ(info.batches, 0);
  EXPECT_EQ(info.tree.size(), 1u);
  EXPECT_EQ(qv::controlCharReport(info), "Character(10):Position(9)\r\nCharacter(10):Position(19)\r\n");
  // A missing file sets error, reports no control bytes and leaves a one-node tree, as in the
  // no-ISA case.
  const qv::FileInformation missing = qv::readFileInformation(dir / "missing.x12");
  EXPECT_FALSE(missing.error.empty());
  EXPECT_TRUE(missing.controlChars.empty());
  EXPECT_EQ(missing.tree.size(), 1u);
}

}  // namespace
