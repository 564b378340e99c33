// Windows-1252 <-> UTF-8.
//
// The system keeps its texts (code texts, X12 data, maps, settings) as the
// Windows-1252 bytes they are stored in and converts only where a text
// reaches a widget or a printed page, and back where a typed text returns.
//
// The 27 defined characters of 0x80-0x9F map to their Unicode characters
// (0x92 -> U+2019, 0x80 -> U+20AC, ...). The five undefined bytes 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D map to the C1 controls U+0081, U+008D, U+008F,
// U+0090 and U+009D (as Windows itself does), so that any byte string
// survives the round trip cp1252 -> UTF-8 -> cp1252 unchanged.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Every byte becomes one character; the result is always valid UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

// Characters that Windows-1252 cannot hold, and every byte of a malformed
// UTF-8 sequence (stray continuation bytes, truncated or overlong forms,
// surrogates, values above U+10FFFF), become the replacement byte.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// The Windows-1252 byte of a Unicode character, or -1 when it has none.
int cp1252ByteOf(char32_t character);

}  // namespace qv
