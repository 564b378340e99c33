// X12 delimiter and element helpers.
//
// The ISA segment has a fixed layout of 106 bytes including its terminator,
// so the delimiters of an interchange sit at fixed offsets from the "I" of
// ISA: element separator at 103, sub-element separator (ISA16) at 104 and
// segment terminator at 105. From version 00501 on, ISA11 (offset 82) holds
// the repetition separator.
//
// The file forms answer as they always have; loaders work on a buffer
// already in memory through the buffer forms below. Functions
// that take a `std::vector<std::string>* alerts` add the texts that the
// caller must show in an "Alert" box; they never show anything themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The delimiters of one interchange. `repetition` is '\0' when the
// interchange has none (versions before 00501).
struct Delimiters {
  char terminator = '~';
  char element = '*';
  char subElement = '>';
  char repetition = '\0';

  bool hasRepetition() const { return repetition != '\0'; }
  bool operator==(const Delimiters&) const = default;
};

// Fixed layout of the ISA segment.
inline constexpr std::size_t kIsaLength = 106;
inline constexpr std::size_t kIsaElementSeparatorOffset = 103;
inline constexpr std::size_t kIsaSubElementOffset = 104;
inline constexpr std::size_t kIsaTerminatorOffset = 105;
inline constexpr std::size_t kIsaRepetitionOffset = 82;

// ---- Buffer forms (used by loaders) ----------------------------------------

// Offset of the first "ISA" (any case) in the buffer, or nullopt.
std::optional<std::size_t> findIsaOffset(std::string_view buffer);

// The delimiters of the ISA segment starting at isaOffset. Bytes beyond the
// buffer read as blanks, as the file form does. The repetition separator is
// taken from ISA11 when ISA12 (the version) is 00501 or later.
Delimiters readDelimiters(std::string_view buffer, std::size_t isaOffset);

// Checks that a well-formed ISA segment starts at isaOffset: at least 106
// bytes, sixteen element separators with the first right after "ISA" and the
// last at offset 103, and a terminator that differs from both separators.
// Returns "" when the segment is usable, else a message for the user.
std::string validateIsa(std::string_view buffer, std::size_t isaOffset);

// Everything a loader needs to start: where the ISA is, its delimiters and,
// when the buffer cannot be read as an interchange, the message to show.
struct InterchangeStart {
  std::optional<std::size_t> isaOffset;
  Delimiters delimiters;
  std::string error;  // "" when usable
  // The file's size when it was opened (readInterchangeStart only).
  std::optional<std::uint64_t> fileSize;
  bool ok() const { return error.empty(); }
};
InterchangeStart locateInterchange(std::string_view buffer);

// True when ISA12 of the segment at isaOffset is 00501 or later.
bool isaVersionHasRepetition(std::string_view buffer, std::size_t isaOffset);

// ---- File forms ------------------------------------------------------------

// True when the first three bytes of the file, upper-cased, are "ISA".
// Alerts: "<ERROR> ISA Check FC-Open #nn", " <ERROR> ISA Check FC-Read #nn".
bool fileStartsWithIsa(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr);

// Offset of the first "ISA" (any case) minus 1: -1 for a file that begins
// with ISA; 0 when the file holds no ISA or does not exist (so 0 is also the
// answer for an ISA at offset 1; use findIsaOffsetInFile to tell them apart).
// Alerts: "<ERROR> ISA Check FC-Open #nn", "Cfile <ERROR> FC-Fread #nn".
long isaOffsetMinusOne(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr);

// Offset of the first "ISA" (any case) in the file; nullopt when there is
// none or the file cannot be read. Reads only as far as the ISA, and no
// further than the first `within` bytes.
std::optional<std::size_t> findIsaOffsetInFile(const std::filesystem::path& file,
                                               std::vector<std::string>* alerts = nullptr,
                                               std::size_t within = SIZE_MAX);

// How far into a file its first ISA is looked for before the file is
// refused as not X12: whatever leads an interchange (a byte-order mark, a
// mail header, a few blank lines) is far shorter, and a large file that is
// not X12 is then refused without being read whole.
inline constexpr std::size_t kIsaSearchBytes = std::size_t(1) << 20;
// The message for a file larger than kIsaSearchBytes with no ISA in them.
std::string noIsaInFirstBytesText(const std::filesystem::path& file);

// Which byte readIsaByte reads.
enum class IsaByte {
  Terminator = 1,           // 105 + isaOffset
  ElementSeparator = 2,     // 103 + isaOffset
  SubElementSeparator = 3,  // 104 + isaOffset
  FirstByte = 101,          // of the file, whatever the offset
  SecondByte = 102,
  ThirdByte = 103,
};

// One byte of the file. One blank when the file does not exist, is too
// short, or the byte is none of the above.
// Alerts: "Cfile <ERROR> FC-Open #nn <file>", "Cfile <ERROR> FC-Fread #nn".
char readIsaByte(const std::filesystem::path& file, IsaByte which, long isaOffset,
                 std::vector<std::string>* alerts = nullptr);

// The delimiters of the file's first interchange, with the error a loader
// shows when there is no usable ISA (missing file, no ISA, short or
// malformed ISA). With firstBytesOnly the ISA is looked for only in the
// first kIsaSearchBytes (noIsaInFirstBytesText when a larger file has none
// there).
InterchangeStart readInterchangeStart(const std::filesystem::path& file, bool firstBytesOnly = false);

}  // namespace qv
