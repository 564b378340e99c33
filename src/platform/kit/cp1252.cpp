/*
 * Converts between Windows-1252 bytes and UTF-8 through one 32-entry table for 0x80-0x9F; every
 * other byte equals its code point. Encoding decodes one well-formed UTF-8 sequence at a time and
 * looks its character up with cp1252ByteOf, writing the replacement byte where either step fails.
 */
#include "platform/kit/cp1252.h"

#include <array>

namespace qv {
namespace {

// Unicode characters of the bytes 0x80-0x9F; the undefined bytes keep
// their C1 control.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Writes at most three bytes; every caller here passes characters below U+10000 (table values and
// bytes up to 0xFF). U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[i]. Returns its length and sets c, or
// returns 0 when the bytes there are not a well-formed sequence.
size_t decodeUtf8(std::string_view text, size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, c = b0 & 0x07;
  } else {
    return 0;
  }
  // A lead byte whose sequence would run past the end is rejected, so the loop never reads beyond
  // text.
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms fail the per-length minimum: C0 80 builds 0, below 0x80, so 0 is returned; C3
  // A9 builds (3 << 6) | 0x29 = 0xE9 and returns 2.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b < 0xA0) {
      appendUtf8(out, kHighControls[b - 0x80]);
    } else {
      appendUtf8(out, b);  // 0xA0-0xFF are Latin-1
    }
  }
  return out;
}

int cp1252ByteOf(char32_t c) {
  // ASCII and 0xA0-0xFF map to themselves; anything else is searched in the table, which also
  // sends the five C1 controls back to their own bytes, while U+0080 finds no entry.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (size_t k = 0; k < kHighControls.size(); ++k)
    if (kHighControls[k] == c) return static_cast<int>(0x80 + k);
  return -1;
}

std::string utf8ToCp1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t len = decodeUtf8(utf8, i, c);
    if (len == 0) {  // one replacement per malformed byte, then resynchronise
      out.push_back(replacement);
      // A truncated E2 80 thus gives two replacements: E2 fails for lack of bytes, then 80 fails
      // as a lone continuation byte.
      ++i;
      continue;
    }
    const int b = cp1252ByteOf(c);
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
    i += len;
  }
  return out;
}

}  // namespace qv
