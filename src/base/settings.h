// The settings file v7.ini and its readers.
//
// The file is read once into memory by SettingsFile, line by line: a line
// ends at CR, LF or 0x1A (CR LF and LF CR are one line end), control bytes
// (TAB included) are dropped, a line is cut to 80 bytes and trimmed of
// blanks at both ends. Keys, section names and flag letters are matched on
// the upper-cased line; values are handed out as written, so a value that
// names a file or folder keeps its case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr const char* kSettingsFileName = "v7.ini";
// A settings file is a few hundred lines of 80 bytes at most; a larger file
// is not a settings file (a log or an export saved under the name) and is
// refused before it is read, so it cannot slow every reader of the settings.
inline constexpr std::uintmax_t kLargestSettingsFile = std::uintmax_t(1) << 20;

// The message for a settings file over kLargestSettingsFile; "" when the
// size is within it.
std::string oversizedSettingsFileText(const std::filesystem::path& file, std::uintmax_t size);
// True when file is over kLargestSettingsFile: the caller reads none of it.
// The user is told once per file and size in a process (every reader of
// the settings asks again).
bool refuseOversizedSettingsFile(const std::filesystem::path& file);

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
  // file gives an empty SettingsFile with present() false. A file over
  // kLargestSettingsFile is not read: every reader gets its defaults,
  // loadErrors() says why, and the user is told once per file.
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

// The flag strings a settings read works on: each carries its defaults in,
// and the reader changes the letters that matching keys name (positions
// from 1).
struct SettingsFlagStrings {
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

// What a settings read returns; the numbers are the ones callers have
// always passed.
enum class SettingsMode {
  SystemFlags = 1,       // flags.system after [SYSTEM]
  EnrollmentFlags = 2,   // flags.enrollment after [ENROLLMENT SCREEN]
  ClaimScreenFlags = 3,  // flags.claimScreen after [CLAIM SCREEN]
  ProcessingFlags = 4,   // flags.processing after [PROCESSING] and selected [PROCESSING-x]
  Pass5 = 5,             // flags.pass5, unchanged
  FormFlags = 6,         // flags.form after [HCFA1500], [CMS1500] and selected [...-x]
  Pass7 = 7,             // flags.pass7, unchanged
  Pass8 = 8,             // flags.pass8, unchanged
  Pass9 = 9,             // flags.pass9, unchanged
  DataCommunications = 10,        // DATACOMMUNICATIONS= or [TRANSLATOR] COMMAND= (48 blanks when unset)
  DataCommunicationsAgain = 11,   // the same value as DataCommunications
  CommunicationsFolder = 12,      // COMMUNICATIONSDIRECTORY= (48 blanks when unset)
  SetPos = 13,                    // SETPOS= of the form sections (two blanks)
  SetTos = 14,                    // SETTOS= (one blank)
  SetTosUdf1 = 15,                // SETTOSUDF1= to SETTOSUDF5=, a later SETTOS= wins (one blank)
  SetTosUdf2 = 16,
  SetTosUdf3 = 17,
  SetTosUdf4 = 18,
  SetTosUdf5 = 19,
  X12Flags = 20,                  // flags.x12 after [X12] and selected [X12-x]
  TransactionSegmentOffset = 21,  // TRANSACTIONSEGOFFSET= of [X12] as a number ("0")
};

// Reads the settings and returns the value that the mode selects (see
// SettingsMode). Identity sections ([PROCESSING-x], [HCFA1500-x],
// [CMS1500-x], [X12-x]) are read when their identity begins with the
// identity argument (any, when it is empty). A value outside SettingsMode
// gives "".
std::string readSettingsValue(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags,
                              const SettingsFile& settings);
// The same on v7.ini of the current folder.
std::string readSettingsValue(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags);

// What the data-folder read gives when [SYSTEM] has no DATADIRECTORY=.
enum class DataFolderFallback {
  Empty = 0,         // an empty text
  GivenDefault = 1,  // the default handed in
};

// DATADIRECTORY= of [SYSTEM] as written (no identity section is read);
// without it, the fallback.
std::string readDataFolderSetting(DataFolderFallback fallback, std::string_view defaultValue,
                                  const SettingsFile& settings);
std::string readDataFolderSetting(DataFolderFallback fallback, std::string_view defaultValue);

}  // namespace qv
