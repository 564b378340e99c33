#include "platform/kit/cp1252.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
  unsigned char byte;
  const char* utf8;
};

// Hand-typed from the Windows-1252 code chart.
const ByteCase kByteCases[] = {
    {0x41, "A"},
    {0x80, "\xE2\x82\xAC"},  // euro sign
    {0x85, "\xE2\x80\xA6"},  // ellipsis
    {0x8A, "\xC5\xA0"},      // S caron
    {0x91, "\xE2\x80\x98"},  // left single quotation mark
    {0x92, "\xE2\x80\x99"},  // right single quotation mark (the apostrophe of our texts)
    {0x93, "\xE2\x80\x9C"},
    {0x96, "\xE2\x80\x93"},  // en dash
    {0x97, "\xE2\x80\x94"},  // em dash
    {0x99, "\xE2\x84\xA2"},  // trade mark
    {0x9F, "\xC5\xB8"},      // Y diaeresis
    // The five undefined bytes keep their C1 control.
    {0x81, "\xC2\x81"},
    {0x8D, "\xC2\x8D"},
    {0x8F, "\xC2\x8F"},
    {0x90, "\xC2\x90"},
    {0x9D, "\xC2\x9D"},
    {0xA0, "\xC2\xA0"},
    {0xE9, "\xC3\xA9"},
    {0xFF, "\xC3\xBF"},
};

TEST(Cp1252, ConvertsEachByteBothWays) {
  for (const auto& c : kByteCases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(qv::cp1252ToUtf8(byte), c.utf8) << "byte " << int(c.byte);
    EXPECT_EQ(qv::utf8ToCp1252(c.utf8), byte) << "byte " << int(c.byte);
  }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(qv::utf8ToCp1252(qv::cp1252ToUtf8(all)), all);
}

TEST(Cp1252, ConvertsAWholeText) {
  EXPECT_EQ(qv::cp1252ToUtf8("Federal Taxpayer\x92s Identification Number"),
            "Federal Taxpayer\xE2\x80\x99s Identification Number");
  EXPECT_EQ(qv::cp1252ToUtf8(""), "");
}

struct ReplacementCase {
  const char* name;
  std::string utf8;
  std::string expected;
};

TEST(Cp1252, ReplacesWhatItCannotHold) {
  const ReplacementCase cases[] = {
      {"arrow U+2192", "a\xE2\x86\x92z", "a?z"},
      {"emoji, four bytes", "\xF0\x9F\x98\x80", "?"},
      {"Greek alpha", "\xCE\xB1", "?"},
      {"stray continuation byte", "a\x80z", "a?z"},
      {"invalid lead byte", "\xFF", "?"},
      {"truncated sequence at end", "ab\xE2\x80", "ab??"},
      {"truncated sequence before ASCII", "\xE2\x80Z", "??Z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"surrogate half", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::utf8ToCp1252(c.utf8), c.expected) << c.name;
  EXPECT_EQ(qv::utf8ToCp1252("\xE2\x86\x92", '_'), "_");
}

TEST(Cp1252, ByteOfCharacter) {
  EXPECT_EQ(qv::cp1252ByteOf(U'\u2019'), 0x92);
  EXPECT_EQ(qv::cp1252ByteOf(U'\u00E9'), 0xE9);
  EXPECT_EQ(qv::cp1252ByteOf(U'\u0092'), -1);  // the C1 control of a defined byte has none
  EXPECT_EQ(qv::cp1252ByteOf(U'\u0100'), -1);
}

}  // namespace
