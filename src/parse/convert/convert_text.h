// Small text rules every part of the conversion back to X12 shares: what
// counts as a blank value, names compared trimmed and upper-cased, ISA
// values cut and padded to their widths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace qv::convert_text {

inline bool blank(std::string_view text) { return trimBlanks(text).empty(); }

inline std::string upperTrimmed(std::string_view text) { return toUpper(trimBlanks(text)); }

// Cut to width, then padded with blanks to it.
inline std::string fitted(std::string value, std::size_t width) {
  if (value.size() > width) value.resize(width);
  value.append(width - value.size(), ' ');
  return value;
}

inline bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace qv::convert_text
