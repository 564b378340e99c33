// The run values of a request, the acknowledgement file picker, and the
// block-wise file reads.
#include <gtest/gtest.h>

#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "x12/ack_notes.h"
#include "x12/entry_points.h"
#include "x12/block_read.h"
#include "x12/segment_access.h"

namespace qv {
namespace {

TEST(RunValues, NamesPickSlotsOfTheRequest) {
  ParseRequest r{"X12,CSV", "in.837", "out/", "HO,OW", "claims", "six"};
  struct Case {
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"PARSETYPE", "X12,CSV"},     {"sourcefile", "in.837"},     {"DestinationFolder", "out/"},
      {"PARSEOPTIONS", "HO,OW"},    {"DESTINATIONFILE", "claims"}, {"X12TYPE", "837"},
      {"X12TYPEX", "837"},          {"DESTINATION", ""},          {"", ""},
      {"SOURCE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CTL70200AV(c.name, r, "837"), c.want) << c.name;
}

TEST(AckFilePicker, AsksOnlyWhenAsked) {
  ScriptedUi sui;
  UiScope scope(sui);
  sui.answerText("ack.997");
  EXPECT_EQ(CTL70200Q(true, "*.997"), "ack.997");
  ASSERT_EQ(sui.prompts().size(), 1u);
  EXPECT_EQ(sui.prompts()[0].kind, "open");
  EXPECT_EQ(sui.prompts()[0].title, "Select 997 File");
  sui.answerCancel();
  EXPECT_EQ(CTL70200Q(true, "*.*"), "");
  EXPECT_EQ(CTL70200Q(false, "*.*"), "");
  EXPECT_EQ(sui.prompts().size(), 2u);
}

TEST(BlockReads, SizeBlocksHeaderAndIsaBytes) {
  const auto file = qvtest::fixture("x12/two_sets.x12");
  const std::string bytes = qvtest::readFile(file);
  ASSERT_FALSE(bytes.empty());
  const Delimiters d{'~', '*', ':', '^'};
  EXPECT_EQ(CTL70200AP(file), bytes.size());
  EXPECT_EQ(CTL70200AP(qvtest::fixture("x12/missing.x12")), 0u);

  // The last claim HL of the file is the HL*22 of the second set.
  const std::size_t lastHl22 = bytes.rfind("HL*2*1*22*0~");
  FileBlock whole = CTL70200AQ(file, 0, 1'000'000, BlockKind::ClaimBlock, d);
  EXPECT_EQ(whole.bytes, bytes);  // the size is cut at the end of the file
  ASSERT_TRUE(whole.cut);
  EXPECT_EQ(*whole.cut, lastHl22);
  // A block that ends inside that HL cuts at the HL*20 before it.
  FileBlock part = CTL70200AQ(file, 0, lastHl22 + 5, BlockKind::ClaimBlock, d);
  ASSERT_TRUE(part.cut);
  EXPECT_EQ(*part.cut, bytes.rfind("HL*1**20*1~"));
  // Offsets count from the block's position.
  FileBlock later = CTL70200AQ(file, 100, 1'000'000, BlockKind::ClaimBlock, d);
  ASSERT_TRUE(later.cut);
  EXPECT_EQ(*later.cut, lastHl22 - 100);
  EXPECT_FALSE(CTL70200AQ(file, 0, 200, BlockKind::ClaimBlock, d).cut);  // ISA and GS only
  EXPECT_TRUE(CTL70200AQ(file, bytes.size() + 10, 50, BlockKind::ClaimBlock, d).bytes.empty());

  const std::string st = "ST*837*0001*005010X222A1~";
  FileBlock header = CTL70200AQ(file, 0, 4096, BlockKind::EnvelopeHeader, d);
  EXPECT_EQ(header.bytes, bytes.substr(0, bytes.find(st) + st.size()));
  EXPECT_EQ(header.bytes.substr(header.bytes.size() - st.size()), st);
  EXPECT_TRUE(CTL70200AQ(file, 0, 120, BlockKind::EnvelopeHeader, d).bytes.empty());  // ST not whole
  EXPECT_TRUE(CTL70200AQ(file, 0, 4096, static_cast<BlockKind>(3), d).bytes.empty());

  // The ISA ends "*0*T*:~": bytes 100 to 105.
  EXPECT_EQ(CTL70200AR(file, IsaTailByte::UsageIndicator, 0), 'T');
  EXPECT_EQ(CTL70200AR(file, IsaTailByte::SeparatorBeforeUsage, 0), '*');
  EXPECT_EQ(CTL70200AR(file, IsaTailByte::AcknowledgmentRequested, 0), '0');
  EXPECT_EQ(CTL70200AR(file, IsaTailByte::UsageIndicator, 3), '~');
  EXPECT_EQ(CTL70200AR(file, static_cast<IsaTailByte>(4), 0), '\0');
  EXPECT_EQ(CTL70200AR(file, IsaTailByte::UsageIndicator, bytes.size()), '\0');
  EXPECT_EQ(CTL70200AR(qvtest::fixture("x12/missing.x12"), IsaTailByte::UsageIndicator, 0), '\0');
}

// Blocks find HL and ST as the loader reads ids: blanks around the id are
// not part of it.
TEST(BlockReads, BlanksAroundAnIdAreNotPartOfIt) {
  std::string bytes = qvtest::readFile(qvtest::fixture("x12/two_sets.x12"));
  ASSERT_FALSE(bytes.empty());
  for (const char* id : {"HL", "ST"})
    for (std::size_t at = bytes.find(std::string("~") + id + "*"); at != std::string::npos;
         at = bytes.find(std::string("~") + id + "*", at + 1))
      bytes.replace(at, 4, std::string("~\r\n ") + id + " \t*");
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "blanks.x12", bytes);
  const Delimiters d{'~', '*', ':', '^'};
  const FileBlock whole = CTL70200AQ(dir / "blanks.x12", 0, 1'000'000, BlockKind::ClaimBlock, d);
  ASSERT_TRUE(whole.cut);
  EXPECT_EQ(*whole.cut, bytes.rfind("HL \t*2*1*22*0~"));
  const std::string st = "ST \t*837*0001*005010X222A1~";
  EXPECT_EQ(CTL70200AQ(dir / "blanks.x12", 0, 4096, BlockKind::EnvelopeHeader, d).bytes,
            bytes.substr(0, bytes.find(st) + st.size()));
}

}  // namespace
}  // namespace qv
