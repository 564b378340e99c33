// The segment reader of the parse engine: it reads an X12 file in blocks
// and hands out one segment at a time, so the engine's memory does not grow
// with the file. It knows only bytes and delimiters; what a segment means is
// the record assembler's business.
//
//   SegmentReader reader;
//   reader.open(file, isaOffset, delimiters);
//   RawSegment segment;
//   while (reader.next(segment)) ...      // segment.text valid until next()
//
// A segment is the bytes up to the terminator, without the blanks, tabs, CR,
// LF and commas in front of it (the layout of indented or wrapped files);
// inside it CR and LF are dropped and a comma reads as a blank (our CSV
// output has no quoting of its own for X12 values). At every segment that
// begins an interchange ("ISA" followed by a well-formed fixed-layout ISA)
// the delimiters are read again, so an interchange with other delimiters
// than the one before it is cut with its own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "x12/delimiters.h"

namespace qv {

struct SegmentReaderOptions {
  // Bytes asked for in one read. The engine reads in blocks of at most
  // 1,000,000 bytes; tests pass small blocks to cut segments across reads.
  std::size_t blockSize = 1000000;
  // A segment longer than this is not kept: its first bytes and its length
  // are handed out (RawSegment::length) so that the caller can report it.
  // Real segments are a few hundred bytes; a file whose terminator is wrong
  // is one long "segment" that would otherwise be held whole.
  std::size_t longestSegment = 4000000;
};

struct RawSegment {
  std::string_view text;        // the segment, ready to cut; valid until the next call
  std::uint64_t endOffset = 0;  // file offset of its terminator (the file size when unterminated)
  std::uint64_t length = 0;     // bytes between its first byte and its terminator
  bool terminated = true;       // false for a tail without terminator at the end of the file
  bool tooLong = false;         // longer than longestSegment: text holds only its first bytes
  bool newDelimiters = false;   // an ISA whose delimiters differ from the ones before it
  std::string isaError;         // an "ISA" segment whose fixed layout cannot be read (delimiters kept)

  // Back to a new segment's state, keeping the error text's storage.
  void clear() {
    text = {};
    endOffset = length = 0;
    terminated = true;
    tooLong = newDelimiters = false;
    isaError.clear();
  }
};

class SegmentReader {
 public:
  explicit SegmentReader(SegmentReaderOptions options = {});
  ~SegmentReader();
  SegmentReader(const SegmentReader&) = delete;
  SegmentReader& operator=(const SegmentReader&) = delete;

  // Opens the file and starts at offset (normally the first ISA) with the
  // delimiters of that interchange. False with error set when the file
  // cannot be opened.
  bool open(const std::filesystem::path& file, std::uint64_t offset, const Delimiters& delimiters,
            std::string& error);
  // The same over a file's bytes read already (a small file read once serves
  // every pass over it); the bytes must outlive the reader.
  void open(std::string_view bytes, std::uint64_t offset, const Delimiters& delimiters);
  // The next segment; false at the end of the file or after a read error.
  // With separators, the places of the element separators in the segment's
  // text are put there too, found by the same scan (none for a segment too
  // long to keep).
  bool next(RawSegment& segment, std::vector<std::uint32_t>* separators = nullptr);

  const Delimiters& delimiters() const { return delimiters_; }
  std::uint64_t fileSize() const { return fileSize_; }
  // The "Cfile <ERROR> FC-Fread #nn" text of a read that failed, or empty.
  const std::string& readError() const { return readError_; }

 private:
  // What a byte is to the scan. Plain bytes are the hot path; everything
  // else is looked up in one table built from the delimiters.
  enum class ByteClass : unsigned char {
    Plain,       // part of the segment as it stands
    Terminator,  // ends the segment
    Separator,   // the element separator: part of the segment, its place noted when asked
    Rewritten,   // CR or LF (dropped) or comma (read as a blank): the segment needs a cleaned copy
  };
  void classify();
  // Reads the next block behind what is buffered; false at the end of the file.
  void start(std::uint64_t offset, bool regularFile, const Delimiters& delimiters);
  ssize_t readAt(char* into, std::size_t want) const;
  bool fill();
  // Makes at least n bytes available from start_ (fewer at the end of the file).
  bool ensure(std::size_t n);
  bool layoutByte(char c) const;
  std::size_t scan(const char* data, std::size_t i, std::size_t available, bool& rewrite,
                   std::vector<std::uint32_t>* separators) const;
  bool noteByte(const char* data, std::size_t i, bool& rewrite, std::vector<std::uint32_t>* separators) const;
  void readInterchangeDelimiters(RawSegment& segment);

  SegmentReaderOptions options_;
  int fd_ = -1;
  const char* bytes_ = nullptr;  // the file's bytes when opened over them (fd_ is then -1)
  std::uint64_t fileSize_ = 0;
  std::uint64_t filePosition_ = 0;    // where the next read starts
  std::uint64_t bufferOffset_ = 0;    // file offset of buffer_[0]
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t block_ = 0;  // bytes read at a time: the options' block, or less for a short file
  std::size_t start_ = 0, end_ = 0;   // unread bytes: buffer_[start_, end_)
  bool endOfFile_ = false;
  Delimiters delimiters_;
  ByteClass classes_[256] = {};
  bool layout_[256] = {};          // bytes in front of a segment that are layout
  bool plainDelimiters_ = false;   // see classify()
  // The terminator and the element separator sixteen times each, as the
  // scan compares them.
  alignas(16) char terminators_[16] = {};
  alignas(16) char elementSeparators_[16] = {};
  std::string cleaned_;               // the copy of a segment that held CR, LF or commas
  std::string readError_;
};

}  // namespace qv
