// The segment stream hands out, in order, exactly what the segment reader
// reads (text, offsets, flags, delimiters) with the text cut into elements,
// across batch borders, and stops cleanly when the loop stops early.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_helpers.h"
#include "parse/engine/segment_reader.h"
#include "parse/engine/segment_stream.h"
#include "x12/segment_view.h"

namespace {

namespace fs = std::filesystem;

struct Seen {
  std::string text;
  std::uint64_t endOffset = 0, length = 0;
  bool terminated = true, tooLong = false, newDelimiters = false;
  std::string isaError;
  qv::Delimiters delimiters;
  std::vector<std::string> elements;
  bool operator==(const Seen&) const = default;
};

Seen seenOf(const qv::RawSegment& raw, const qv::Delimiters& delimiters) {
  return {std::string(raw.text), raw.endOffset, raw.length, raw.terminated, raw.tooLong,
          raw.newDelimiters,    raw.isaError,  delimiters, {}};
}

std::vector<Seen> readDirectly(const fs::path& file, qv::SegmentReaderOptions options) {
  qv::SegmentReader reader(options);
  std::string error;
  EXPECT_TRUE(reader.open(file, 0, {}, error)) << error;
  std::vector<Seen> out;
  qv::RawSegment raw;
  while (reader.next(raw)) {
    Seen seen = seenOf(raw, reader.delimiters());
    if (!raw.tooLong) {
      const qv::SegmentView view(raw.text, reader.delimiters().element);
      for (int i = 0; i <= static_cast<int>(view.elementCount()); ++i) seen.elements.emplace_back(view.element(i));
    }
    out.push_back(std::move(seen));
  }
  return out;
}

std::vector<Seen> readStreamed(const fs::path& file, qv::SegmentReaderOptions options) {
  qv::SegmentReader reader(options);
  std::string error;
  EXPECT_TRUE(reader.open(file, 0, {}, error)) << error;
  qv::SegmentStream stream(reader);
  std::vector<Seen> out;
  while (const qv::StreamedSegment* s = stream.next()) {
    Seen seen = seenOf(s->raw, s->delimiters);
    for (std::size_t i = 0; i < s->elementCount; ++i) seen.elements.emplace_back(s->elements[i]);
    out.push_back(std::move(seen));
  }
  EXPECT_EQ(stream.readError(), reader.readError());
  return out;
}

std::string isa(char element, char component, char terminator) {
  std::string text = "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *260304*0506*^*00501*000000042*1*T*:~";
  std::replace(text.begin(), text.end(), '*', element);
  text[104] = component;
  text[105] = terminator;
  return text;
}

TEST(SegmentStream, HandsOutWhatTheReaderReadsInOrderAcrossBatches) {
  qvtest::TempDir dir;
  const fs::path file = dir.path() / "mixed.x12";
  std::string text = isa('*', ':', '~') + "\n";
  // More segments than one batch holds, of several widths.
  for (int i = 0; i < 3 * static_cast<int>(qv::SegmentStream::kBatchSegments); ++i)
    text += "NM1*IL*1*NAME" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'X') + "**~\n";
  // Segments larger than a batch's text, one under and one over the
  // longest kept, a CR LF and a comma inside one, empty segments.
  text += "REF*F8*" + std::string(3 * qv::SegmentStream::kBatchBytes, 'A') + "~";
  text += "NTE*" + std::string(7 * qv::SegmentStream::kBatchBytes, 'B') + "~";
  text += "N3*12\r\n MAIN,STREET~~~";
  // A second interchange with other delimiters, one whose ISA cannot be
  // read, and a tail without terminator.
  text += isa('|', '>', '!') + "ST|837|0001!SE|2|0001!IEA|1|000000042!";
  text += "ISA|00|short!";
  text += "GE|1|1";
  qvtest::writeFile(file, text);

  for (const qv::SegmentReaderOptions options :
       {qv::SegmentReaderOptions{}, qv::SegmentReaderOptions{4096, 5 * qv::SegmentStream::kBatchBytes}}) {
    SCOPED_TRACE(options.blockSize);
    const std::vector<Seen> expected = readDirectly(file, options);
    ASSERT_GT(expected.size(), 3 * qv::SegmentStream::kBatchSegments);
    const std::vector<Seen> streamed = readStreamed(file, options);
    ASSERT_EQ(streamed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(streamed[i], expected[i]);
    }
    // The file's features all came through.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Seen& s) { return s.newDelimiters; }));
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Seen& s) { return !s.isaError.empty(); }));
    EXPECT_FALSE(expected.back().terminated);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const Seen& s) { return s.tooLong; }),
              options.longestSegment < 7 * qv::SegmentStream::kBatchBytes ? 1 : 0);
  }
}

TEST(SegmentStream, ALoopThatStopsEarlyEndsTheReadingThread) {
  qvtest::TempDir dir;
  const fs::path file = dir.path() / "long.x12";
  std::string text = isa('*', ':', '~');
  for (int i = 0; i < 200000; ++i) text += "LX*" + std::to_string(i) + "~";
  qvtest::writeFile(file, text);
  for (int taken : {0, 1, 5000}) {
    qv::SegmentReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(file, 0, {}, error));
    qv::SegmentStream stream(reader);
    for (int i = 0; i < taken; ++i) ASSERT_NE(stream.next(), nullptr);
    // The stream's end waits for its thread, which waits for room ahead.
  }
}

}  // namespace
