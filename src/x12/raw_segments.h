// Reading an X12 file as its exact bytes, segment by segment: the scanner of
// the file tools (de-identifier, file compare, file information).
//
// Unlike the engine's segment reader, nothing is changed: each segment comes
// with the line breaks (or any other bytes) in front of its id, its
// terminator and its file offset, so a tool can copy the file byte for byte.
//
//   RawSegmentScanner scanner;
//   if (!scanner.open(file)) { ui().alert(scanner.error()); return; }
//   scanner.forEach([&](const RawSegment& s) { ...; return true; },
//                   [&](uint64_t done, uint64_t total) { meter... });
//
// The first interchange is found as the viewers find it (the first "ISA" in
// any case, checked for its fixed layout), so bytes before it, such as a
// UTF-8 byte-order mark, do not shift the delimiters; those bytes lead the
// first segment. The delimiters are read again at every later ISA. The file
// is read in blocks; only the segment being cut is kept across a block end.
// A tool that does not copy the file may cap what is kept of one segment
// (keepAtMost): a longer segment comes with its first bytes only, its whole
// length and `cut` set, the rest handed to a skipped-bytes visitor, so the
// memory of a read does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "x12/delimiters.h"

namespace qv {

// True for the bytes that may stand between one segment's terminator and the
// next id: line breaks, blanks and tabs.
inline bool isSegmentGap(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The program's id rule: the id begins with key (compared byte by byte; the
// ids of the file tools are short, so no library call per test).
inline bool idBeginsWith(std::string_view id, std::string_view key) {
  if (id.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (id[i] != key[i]) return false;
  return true;
}

// Drops line breaks, blanks and tabs at both ends.
std::string_view trimGaps(std::string_view text);
// Piece k (1 is the id) of a segment text without its terminator; empty
// when there is none.
std::string_view pieceOf(std::string_view text, char separator, int k);
// The number of pieces of a segment text (1 + its separators).
int pieceCount(std::string_view text, char separator);
// An operating-system error number right-aligned in two characters, as the
// file tools' messages show it ("Cfile <ERROR> FC-Fread # 5").
std::string errorNumberText(int error);

// One segment as the file holds it.
struct RawSegment {
  std::string_view bytes;  // leading bytes, id, elements and terminator (when terminated)
  std::size_t idStart = 0;  // where the id begins in bytes
  std::uint64_t offset = 0;  // file offset of bytes[0]
  bool terminated = true;    // false only for the bytes after the last terminator
  bool cut = false;          // bytes holds only the segment's first bytes (keepAtMost)
  std::uint64_t length = 0;  // the segment's whole length in the file (bytes.size() unless cut)
  Delimiters delimiters;     // of the interchange the segment belongs to

  // From the id up to, not including, the terminator.
  std::string_view text() const {
    std::string_view t = bytes.substr(idStart);
    if (terminated && !cut && !t.empty()) t.remove_suffix(1);
    return t;
  }
  // The id: the text up to the first element separator, trailing gap bytes dropped.
  std::string_view id() const;
};

class RawSegmentScanner {
 public:
  // Reading stops when the visitor answers false.
  using Visitor = std::function<bool(const RawSegment&)>;
  // After every block: bytes read so far and the file's size.
  using BlockDone = std::function<void(std::uint64_t done, std::uint64_t total)>;
  // The bytes of a cut segment that were not kept, in file order.
  using BytesSkipped = std::function<void(std::string_view bytes, std::uint64_t offset)>;

  // Checks the file and finds its first interchange. False with error() set
  // (the loader's texts: missing file, no ISA, a short or malformed ISA; a
  // file larger than kIsaSearchBytes with no ISA in them is refused without
  // being read on).
  bool open(const std::filesystem::path& file);
  // Keeps at most this many bytes of one segment (0, the default: all).
  void keepAtMost(std::size_t bytes) { longest_ = bytes; }
  const std::string& error() const { return error_; }
  const Delimiters& firstDelimiters() const { return first_; }
  std::uint64_t isaOffset() const { return isaOffset_; }
  std::uint64_t size() const { return size_; }

  // Hands every segment to visit in file order, the bytes after the last
  // terminator (when there are any) as an unterminated segment. False when a
  // read failed (error() says why) or the visitor stopped.
  bool forEach(const Visitor& visit, const BlockDone& blockDone = {}, const BytesSkipped& skipped = {});

  // The block size of the reads.
  static constexpr std::size_t kBlockSize = std::size_t(1) << 20;

 private:
  std::filesystem::path file_;
  std::string error_;
  Delimiters first_;
  std::uint64_t isaOffset_ = 0;
  std::uint64_t size_ = 0;
  std::size_t longest_ = 0;
};

}  // namespace qv
