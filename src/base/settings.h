// The settings file v7.ini and its readers.
//
// The file is read once into memory by SettingsFile, line by line: a line
// ends at CR, LF or 0x1A (CR LF and LF CR are one line end), control bytes
// (TAB included) are dropped, a line is cut to 80 bytes and trimmed of
// blanks at both ends. Keys, section names and flag letters are matched on
// the upper-cased line; values are handed out as written, so a value that
// names a file or folder keeps its case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr const char* kSettingsFileName = "v7.ini";

struct SettingsLine {
  std::string text;   // trimmed, case as written
  std::string upper;  // the same, upper-cased: used for every match
};

// How a section read by SettingsFile::sectionLines ends.
enum class SectionEnd {
  NextHeader,            // at the next line that begins with "["
  NextHeaderOrCommand0,  // ... or at a line that begins with "COMMAND=0"
  Command0Only,          // only at a line that begins with "COMMAND=0"
  Never,                 // runs to the end of the file
};

class SettingsFile {
 public:
  SettingsFile() = default;  // no settings file: every reader uses its defaults

  // Loads v7.ini from the folder (its name found ignoring case). A missing
  // file gives an empty SettingsFile with present() false.
  static SettingsFile load(const std::filesystem::path& folder = ".");
  static SettingsFile fromBytes(std::string_view bytes);

  bool present() const { return present_; }
  const std::filesystem::path& path() const { return path_; }
  const std::vector<SettingsLine>& lines() const { return lines_; }
  // Error text of the line loader (dropped control bytes, read errors).
  const std::string& loadErrors() const { return loadErrors_; }

  // The lines of every section whose header line begins with header (e.g.
  // "[X12UDF]"; compared upper-cased), in file order, without the header
  // lines themselves and without a "COMMAND=0" line that ends a section.
  std::vector<const SettingsLine*> sectionLines(std::string_view header,
                                                SectionEnd end = SectionEnd::NextHeader) const;

  // The value of the last line in those sections that begins with key
  // (compared upper-cased; "=" is added when key lacks it), as written.
  std::optional<std::string> value(std::string_view header, std::string_view key,
                                   SectionEnd end = SectionEnd::NextHeader) const;

 private:
  bool present_ = false;
  std::filesystem::path path_;
  std::vector<SettingsLine> lines_;
  std::string loadErrors_;
};

// Start-up defaults of the flag strings.
inline constexpr const char* kSystemFlagsDefault = "BAABA$AAAAAAAAAA";
inline constexpr const char* kFormFlagsDefault =
    "AAAAAAABAABAAACAAAAAAAAAAAAAGAAAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAA";

// The flag-string arguments of V7INI: each carries its defaults in, and the
// reader changes the letters that matching keys name (positions from 1).
struct V7IniFlags {
  std::string system;       // [SYSTEM], 16 letters
  std::string enrollment;   // [ENROLLMENT SCREEN], 16
  std::string claimScreen;  // [CLAIM SCREEN], 16
  std::string processing;   // [PROCESSING], 64
  std::string pass5;
  std::string form;  // [HCFA1500], [CMS1500], 64
  std::string pass7;
  std::string pass8;
  std::string pass9;
  std::string x12;  // [X12], 16
};

// Reads the settings and returns the value that the mode selects:
//  1 system, 2 enrollment, 3 claim-screen, 4 processing, 6 form, 20 X12
//  flags; 5, 7, 8, 9 the pass arguments unchanged; 10, 11 the data
//  communications command (48 blanks when unset); 12 the communications
//  folder (48 blanks); 13 SETPOS (two blanks); 14 SETTOS and 15 to 19
//  SETTOSUDF1 to 5 (one blank); 21 TRANSACTIONSEGOFFSET as a number ("0").
// Identity sections ([PROCESSING-x], [HCFA1500-x], [CMS1500-x], [X12-x]) are
// read when their identity begins with the identity argument (any, when it
// is empty). Unknown modes give "".
std::string V7INI(int mode, std::string_view identity, V7IniFlags& flags, const SettingsFile& settings);
// The same on v7.ini of the current folder.
std::string V7INI(int mode, std::string_view identity, V7IniFlags& flags);

// DATADIRECTORY= of [SYSTEM] as written; without it, the default for mode 1
// and "" for every other mode.
std::string V7INIA(int mode, std::string_view defaultValue, const SettingsFile& settings);
std::string V7INIA(int mode, std::string_view defaultValue);

}  // namespace qv
