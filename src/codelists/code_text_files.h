// Published code texts read at run time.
//
// The descriptions of the published X12 code lists (claim adjustment reason
// codes, remittance advice remark codes, service and insurance types, ...)
// are copyrighted and not compiled into the program. They are read from CSV
// files in the code-list folder: header "code,text", RFC 4180 quoting, CR LF
// (LF and CR are accepted too). Each file is read once, on first use, and
// kept until the folder is changed.
//
// Encoding: the files are UTF-8; every text the program keeps is a
// Windows-1252 byte string. A text is converted to Windows-1252 when it is
// loaded (characters without a Windows-1252 byte become '?', a right single
// quotation mark becomes 0x92), so every text the lookups return is in the
// one encoding, and it is converted to UTF-8 again only for display.
//
// Bad input never fails a lookup: a missing or unreadable file (or one
// larger than kMaxCodeTextFileBytes) is treated as empty, and a malformed
// record (not two fields, an empty code, an unterminated quote) is skipped
// while the rest of the file is kept. The status of each file tells what
// happened.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

// File names of the published lists, looked up in the folder ignoring case.
inline constexpr std::string_view kReasonCodeFile = "carc.csv";       // claim adjustment reasons
inline constexpr std::string_view kRemarkCodeFile = "rarc.csv";       // remittance advice remarks
inline constexpr std::string_view kServiceTypeFile = "eb03.csv";      // 271 EB03 service types
inline constexpr std::string_view kInsuranceTypeFile = "eb04.csv";    // 271 EB04 insurance types
inline constexpr std::string_view kEntityIdentifierFile = "entity.csv";  // 277 STC01-3 entities

inline constexpr std::size_t kMaxCodeTextFileBytes = 16u * 1024u * 1024u;

// The code-list folder. Setting it drops every text read so far; the files
// are read again from the new folder on the next lookup.
void setCodeListFolder(const std::filesystem::path& folder);
std::filesystem::path codeListFolder();
// The default: the folder "codelists" beside the program.
std::filesystem::path defaultCodeListFolder();

// The published text of a code (exact code: no trimming, case counts), or
// nothing when the file of the list is absent or has no text for the code.
std::optional<std::string> publishedCodeText(std::string_view fileName, std::string_view code);

// Counts the changes of the folder, so that a cache built from the texts can
// tell that it is out of date.
unsigned codeListGeneration();

struct CodeTextFileStatus {
  bool found = false;         // the file exists in the folder
  bool loaded = false;        // it was read (possibly with skipped records)
  std::size_t entries = 0;    // codes with a text
  std::size_t skipped = 0;    // malformed records and repeated codes left out
  std::string problem;        // why the file was not read, or the first skipped record
};
// Reads the file when it was not read yet and tells how that went.
CodeTextFileStatus codeTextFileStatus(std::string_view fileName);

// What a screen that shows codes of the given lists says once, where the
// codes appear, when some of their texts are missing: which files were not
// found (or hold no text) in which folder, and that CODELISTS= in the
// [SYSTEM] section of v7.ini names the folder. "" when every list has texts.
std::string missingCodeTextsHint(std::initializer_list<std::string_view> fileNames);

// The parsing step on its own: CSV bytes (UTF-8) to code -> Windows-1252
// text. A first record "code,text" is the header and left out; the first
// text of a code that occurs twice is kept; a record with an empty text gives
// no entry. Codes are trimmed of blanks; line breaks inside a quoted text
// become one blank.
struct ParsedCodeTexts {
  std::unordered_map<std::string, std::string> texts;
  std::size_t skipped = 0;
  std::string problem;
};
ParsedCodeTexts parseCodeTextCsv(std::string_view bytes);

}  // namespace qv
