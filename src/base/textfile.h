// Text-file helpers: small writers of whole or appended text, the number
// formatting used in file-error messages, and the line loader that turns a
// text file into records (the settings readers' line source).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The number written right-aligned in width characters (wider numbers are
// written whole).
std::string rightAligned(long long number, int width);

// Writes a text file: mode 1 creates it empty (an existing file is
// truncated); mode 2 appends the text unchanged to an existing file (an
// absent file receives nothing); modes 10, 11 and 12 create it empty and
// mark it read-only (10; Linux has no hidden or system attribute, so 11 and
// 12 only create it). Other modes do nothing. Errors are not reported.
void JXL_0001E(std::string_view text, const std::filesystem::path& file, int mode);
// Modes 1 and 2 of JXL_0001E with the file name third and the mode fourth.
template <typename Ignored>
void JXL_0001D(std::string_view text, const Ignored&, const std::filesystem::path& file, int mode) {
  if (mode == 1 || mode == 2) JXL_0001E(text, file, mode);
}
// Modes 1 and 2 of JXL_0001E.
void JXL_0001F(std::string_view text, const std::filesystem::path& file, int mode);

// Width of the one field of the settings scratch records: longer lines are
// cut to this many bytes.
inline constexpr std::size_t kSettingsLineWidth = 80;

// Cuts bytes into lines: CR LF and LF CR end one line, a lone CR, LF or 0x1A
// ends one line, a last line without a line end is kept when not empty.
// Other bytes below 32 (TAB included) are dropped; the 0-based file position
// and code of each dropped byte is reported through dropped (may be null).
struct DroppedByte {
  std::size_t position;
  unsigned char code;
};
std::vector<std::string> loadTextLines(std::string_view bytes, std::vector<DroppedByte>* dropped = nullptr);

// Loads the text file as records, one per line (see loadTextLines),
// appending them to records, and returns the text of the errors met ("" when
// none); a missing file gives "" and no record. Field number 1 stores each
// line cut to kSettingsLineWidth bytes; other numbers keep lines whole. The
// error texts name the failing step, the operating-system error number, the
// file and the field number; each dropped control byte adds a
// "Cfile <ERROR> FC-Fread Control Character #" entry.
std::string JXL_0026(const std::filesystem::path& file, int fieldNumber, std::vector<std::string>& records);

}  // namespace qv
