// An 837 file read in pieces: each piece is whole claim units with the rows
// they are read from (envelope and set header, the billing provider's loop,
// the trailer); only a file of one interchange and one 837 set is read so.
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

TEST(ClaimPieces, OnlyAFileOfOne837SetIsReadInPieces) {
  for (const char* name : {"two_interchanges.x12", "two_interchanges_three_sets.x12", "two_sets.x12",
                           "835_two_claims.x12", "999_rejects_claim.x12"})
    EXPECT_FALSE(piecesOf(qvtest::fixture(std::string("x12/") + name), 1)) << name;
  EXPECT_FALSE(piecesOf(qvtest::fixture("x12/837p_two_claims.x12"), kWholeFileOnly));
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
