// An 837 file read in pieces: each piece is whole claim units with the rows
// they are read from (envelope and set header, the billing provider's loop,
// the trailer); only a file of one interchange of 837 sets is read so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "x12/claim_pieces.h"
#include "x12/delimiters.h"

namespace qv {
namespace {

std::shared_ptr<ClaimPieces> piecesOf(const std::filesystem::path& file, std::size_t pieceBytes) {
  const std::string bytes = qvtest::readFile(file);
  const InterchangeStart start = locateInterchange(bytes);
  return ClaimPieces::open(file, start.delimiters, start.isaOffset.value_or(0), pieceBytes);
}

std::vector<std::string> idsOf(const SegmentTable& t) {
  std::vector<std::string> ids;
  for (std::size_t k = 1; k <= t.rowCount(); ++k) ids.emplace_back(t.id(k));
  return ids;
}

TEST(ClaimPieces, EachClaimIsAPieceWithItsHeaderProviderAndTrailer) {
  // 837p_two_claims: one billing provider (HL 1) and two subscribers.
  const auto pieces = piecesOf(qvtest::fixture("x12/837p_two_claims.x12"), 1);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->pieceCount(), 2u);  // HL 1 begins the first piece; HL 3 the second
  EXPECT_EQ(pieces->billingProviderNames(), 1u);
  const SharedSegmentTable first = pieces->next(), second = pieces->next();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(pieces->next());
  EXPECT_TRUE(pieces->error().empty());
  const std::vector<std::string> head = {"ISA", "GS", "ST", "BHT", "NM1", "PER", "NM1", "HL", "PRV", "NM1", "N3", "N4", "REF"};
  const std::vector<std::string> tail = {"SE", "GE", "IEA"};
  std::vector<std::string> expected = head;
  for (const char* id : {"HL", "SBR", "NM1", "DMG", "NM1", "CLM", "HI", "LX", "SV1", "DTP"}) expected.push_back(id);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(idsOf(*first), expected);
  // The second subscriber's piece reads its provider's loop again.
  expected = head;
  for (const char* id : {"HL", "SBR", "NM1", "NM1", "CLM", "LX", "SV1", "DTP"}) expected.push_back(id);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(idsOf(*second), expected);
  EXPECT_NE(second->text(14).find("HL*3*1*22"), std::string_view::npos);
  EXPECT_DOUBLE_EQ(pieces->doneShare(), 1.0);
  // The claims of a piece are numbered from 1 in it.
  EXPECT_EQ(findClaimStarts(*second, ClaimNumbering::File).count(), 1u);
}

// two_sets with a second claim in the first set (as many provider HLs as
// subscriber HLs would begin the claims at the providers): set 0001
// (SUBMITTER ONE, CLINIC ONE, claims A1 and A2) and set 0002 (SUBMITTER
// TWO, CLINIC TWO, claim B1), each with HL ids from 1.
std::string twoSetsOfThreeClaims() {
  std::string text = qvtest::readFile(qvtest::fixture("x12/two_sets.x12"));
  text.insert(text.find("SE*9*0001~"), "HL*3*1*22*0~SBR*P*18*******CI~NM1*IL*1*DOE*JANE****MI*M4~CLM*A2*15.00***11:B:1*Y*A*Y*Y~");
  return text;
}

std::shared_ptr<ClaimPieces> piecesOfText(const qvtest::TempDir& dir, const std::string& text) {
  qvtest::writeFile(dir / "file.x12", text);
  return piecesOf(dir / "file.x12", 1);
}

TEST(ClaimPieces, APieceOfALaterSetOpensWithTheFirstSetsHeaderAndProviderLoop) {
  qvtest::TempDir dir;
  const auto pieces = piecesOfText(dir, twoSetsOfThreeClaims());
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->pieceCount(), 3u);
  EXPECT_EQ(pieces->setCount(), 2u);
  EXPECT_EQ(pieces->billingProviderNames(), 2u);
  const SharedSegmentTable first = pieces->next(), middle = pieces->next(), second = pieces->next();
  ASSERT_TRUE(first && middle && second);
  EXPECT_FALSE(pieces->next());
  const std::vector<std::string> firstIds = {"ISA", "GS", "ST", "BHT", "NM1", "HL", "NM1", "HL", "SBR", "NM1", "CLM", "SE", "GE", "IEA"};
  EXPECT_EQ(idsOf(*first), firstIds);
  EXPECT_EQ(first->text(11), "CLM*A1*10.00***11:B:1*Y*A*Y*Y");
  EXPECT_EQ(first->text(12), "SE*9*0001");
  // The second set's piece: the first set's header and provider loop, then
  // its own provider, claim and SE, and the file's GE and IEA.
  const std::vector<std::string> secondIds = {"ISA", "GS", "ST",  "BHT", "NM1", "HL", "NM1", "HL",
                                              "NM1", "HL", "SBR", "NM1", "CLM", "SE", "GE",  "IEA"};
  ASSERT_EQ(idsOf(*second), secondIds);
  EXPECT_EQ(second->text(3), "ST*837*0001*005010X222A1");
  EXPECT_EQ(second->text(5), "NM1*41*2*SUBMITTER ONE*****46*S1");
  EXPECT_EQ(second->text(7), "NM1*85*2*CLINIC ONE*****XX*1111111111");
  EXPECT_EQ(second->text(9), "NM1*85*2*CLINIC TWO*****XX*2222222222");
  EXPECT_EQ(second->text(13), "CLM*B1*20.00***11:B:1*Y*A*Y*Y");
  EXPECT_EQ(second->text(14), "SE*9*0002");
  EXPECT_EQ(findClaimStarts(*second, ClaimNumbering::File).count(), 1u);
}

TEST(ClaimPieces, OnlyAFileOfOneInterchangeOf837SetsIsReadInPieces) {
  for (const char* name : {"two_interchanges.x12", "two_interchanges_three_sets.x12", "835_two_claims.x12",
                           "999_rejects_claim.x12"})
    EXPECT_FALSE(piecesOf(qvtest::fixture(std::string("x12/") + name), 1)) << name;
  EXPECT_FALSE(piecesOf(qvtest::fixture("x12/837p_two_claims.x12"), kWholeFileOnly));
  // Two sets read whole: in two interchanges (each exported with a first
  // block of its own); with a row between the sets other than GE and GS (a
  // whole table counts it to the first set's last claim); with the first
  // provider loop lacking its NM1*85 (the whole file reads the first one it
  // finds, in a later loop).
  const std::string twoSets = twoSetsOfThreeClaims();
  {
    qvtest::TempDir dir;
    EXPECT_TRUE(piecesOfText(dir, twoSets));
  }
  const std::string isa = twoSets.substr(0, twoSets.find("ST*837*0001"));
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"SE*9*0001~", "SE*9*0001~GE*1*102~IEA*1*000000102~" + isa},
        {"SE*9*0001~", "SE*9*0001~NTE*ADD*BETWEEN~"},
        {"HL*1**20*1~NM1*85*2*CLINIC ONE*****XX*1111111111~", "HL*1**20*1~"}}) {
    std::string changed = twoSets;
    changed.replace(changed.find(from), from.size(), to);
    qvtest::TempDir dir;
    EXPECT_FALSE(piecesOfText(dir, changed)) << to;
  }
  // A second functional group of the same interchange is read in pieces.
  std::string twoGroups = twoSets;
  twoGroups.replace(twoGroups.find("SE*9*0001~") + 10, 0, "GE*1*102~GS*HC*SUBMITTER01*RECEIVER01*20240115*1230*103*X*005010X222A1~");
  twoGroups.replace(twoGroups.find("GE*2*102~"), 9, "GE*1*103~");
  qvtest::TempDir groupsDir;
  const auto grouped = piecesOfText(groupsDir, twoGroups);
  ASSERT_TRUE(grouped);
  grouped->next();
  grouped->next();
  const SharedSegmentTable last = grouped->next();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(last->rowCount() - 1), "GE*1*103");
  // HL ids that repeat, or a subscriber under a provider other than the one
  // before it: the readers find parents by id anywhere in the file.
  const std::string fixture = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  for (const auto& [from, to] : {std::pair{"HL*3*1*22", "HL*2*1*22"}, std::pair{"HL*3*1*22", "HL*3*2*22"}}) {
    std::string changed = fixture;
    changed.replace(changed.find(from), std::string(from).size(), to);
    qvtest::TempDir treeDir;
    qvtest::writeFile(treeDir / "tree.x12", changed);
    EXPECT_FALSE(piecesOf(treeDir / "tree.x12", 1)) << to;
  }
  // A file ending inside a segment is loaded whole (the load tells the user).
  qvtest::TempDir dir;
  std::string bytes = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  while (!bytes.empty() && bytes.back() != '~') bytes.pop_back();
  qvtest::writeFile(dir / "cut.x12", bytes + "IEA*1");
  EXPECT_FALSE(piecesOf(dir / "cut.x12", 1));
  qvtest::writeFile(dir / "whole.x12", bytes + "\r\n");
  EXPECT_TRUE(piecesOf(dir / "whole.x12", 1));
}

TEST(ClaimPieces, AFileThatShrinksWhileReadStopsWithAnError) {
  qvtest::TempDir dir;
  const std::string bytes = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  std::string many = bytes.substr(0, bytes.find("HL*3*"));
  const std::string claim = bytes.substr(bytes.find("HL*3*") + 5, bytes.find("SE*") - bytes.find("HL*3*") - 5);
  for (int id = 3; id < 42; ++id) many += "HL*" + std::to_string(id) + "*" + claim;
  many += bytes.substr(bytes.find("SE*"));
  qvtest::writeFile(dir / "many.x12", many);
  const auto pieces = piecesOf(dir / "many.x12", 1);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->pieceCount(), 40u);
  ASSERT_TRUE(pieces->next());
  std::filesystem::resize_file(dir / "many.x12", many.size() / 2);
  std::size_t handed = 1;
  while (pieces->next()) ++handed;
  EXPECT_LT(handed, 40u);
  EXPECT_NE(pieces->error().find("could not be read completely"), std::string::npos) << pieces->error();
}

}  // namespace
}  // namespace qv
