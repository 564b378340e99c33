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

// How writeTextFile treats the file; the numbers are the ones callers have
// always passed.
enum class TextFileWrite {
  Create = 1,           // create it empty (an existing file is truncated)
  Append = 2,           // append the text unchanged to an existing file (an absent file receives nothing)
  CreateReadOnly = 10,  // create it empty and mark it read-only
  CreateHidden = 11,    // create it empty (Linux has no hidden attribute)
  CreateSystem = 12,    // create it empty (Linux has no system attribute)
};

// Writes a text file as the mode says; a value outside TextFileWrite does
// nothing. Errors are not reported.
// A symbolic link in the file's place is never written through: creating
// replaces the link by the file, appending to a link writes nothing.
void writeTextFile(std::string_view text, const std::filesystem::path& file, TextFileWrite mode);
// Only Create and Append of writeTextFile; the attribute modes do nothing.
void createOrAppendTextFile(std::string_view text, const std::filesystem::path& file, TextFileWrite mode);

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
std::string loadTextRecords(const std::filesystem::path& file, int fieldNumber, std::vector<std::string>& records);

}  // namespace qv
