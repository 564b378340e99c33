#include "x12/raw_segments.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

struct Seen {
  std::string bytes, id;
  std::uint64_t offset;
  bool terminated;
  char element;
};

std::vector<Seen> scan(const fs::path& file, std::string* error = nullptr) {
  qv::RawSegmentScanner scanner;
  std::vector<Seen> seen;
  if (!scanner.open(file)) {
    if (error) *error = scanner.error();
    return seen;
  }
  scanner.forEach([&](const qv::RawSegment& s) {
    seen.push_back({std::string(s.bytes), std::string(s.id()), s.offset, s.terminated, s.delimiters.element});
    return true;
  });
  return seen;
}

TEST(RawSegmentScanner, ExactBytesOffsetsAndDelimitersPerInterchange) {
  qvtest::TempDir dir;
  std::string other = kIsa;
  for (char& c : other)
    if (c == '*') c = '|';
  other[104] = '^';
  other[105] = '!';
  other[82] = 'U';
  const std::string bytes = "\xEF\xBB\xBF" + kIsa + "\r\nNM1*IL~\r\n" + other + "\nN3|A B!  tail*x\r\n";
  qvtest::writeFile(dir / "f.x12", bytes);
  const std::vector<Seen> seen = scan(dir / "f.x12");
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].bytes, "\xEF\xBB\xBF" + kIsa);  // the byte-order mark leads the ISA
  EXPECT_EQ(seen[0].id, "ISA");
  EXPECT_EQ(seen[1].bytes, "\r\nNM1*IL~");
  EXPECT_EQ(seen[1].id, "NM1");
  EXPECT_EQ(seen[1].offset, 3u + 106u);
  EXPECT_EQ(seen[2].bytes, "\r\n" + other);
  EXPECT_EQ(seen[2].element, '|');
  EXPECT_EQ(seen[3].bytes, "\nN3|A B!");
  EXPECT_EQ(seen[3].id, "N3");
  EXPECT_FALSE(seen[4].terminated);
  EXPECT_EQ(seen[4].bytes, "  tail*x\r\n");
  std::string joined;
  for (const Seen& s : seen) joined += s.bytes;
  EXPECT_EQ(joined, bytes);
}

TEST(RawSegmentScanner, SegmentsAcrossBlockEndsComeWhole) {
  qvtest::TempDir dir;
  // Segments of a length that does not divide the block, and an ISA that
  // straddles a block end.
  std::string bytes = kIsa;
  const std::string segment = "\r\nNM1*IL*1*DOE*JOHN****MI*123456789~";
  while (bytes.size() < qv::RawSegmentScanner::kBlockSize - 50) bytes += segment;
  bytes += "\r\n" + kIsa;
  while (bytes.size() < 2 * qv::RawSegmentScanner::kBlockSize + 77) bytes += segment;
  qvtest::writeFile(dir / "f.x12", bytes);
  const std::vector<Seen> seen = scan(dir / "f.x12");
  std::string joined;
  int isas = 0;
  for (const Seen& s : seen) {
    joined += s.bytes;
    if (s.id == "ISA") ++isas;
    else EXPECT_EQ(s.bytes, segment);
  }
  EXPECT_EQ(isas, 2);
  EXPECT_EQ(joined, bytes);
}

TEST(RawSegmentScanner, NoUsableIsaGivesTheLoadersText) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "none.x12", "GS*HC~ST*837~");
  std::string error;
  EXPECT_TRUE(scan(dir / "none.x12", &error).empty());
  EXPECT_EQ(error, "<ERROR> No ISA segment found");
  EXPECT_TRUE(scan(dir / "missing.x12", &error).empty());
  EXPECT_NE(error.find("File not found"), std::string::npos);
}

}  // namespace
