#include "parse/engine/segment_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Bytes of an overlong segment kept for its report (the log shows 80).
constexpr std::size_t kKeptOfOverlong = 256;

std::string readErrorText(int number) {
  char text[48];
  std::snprintf(text, sizeof text, "Cfile <ERROR> FC-Fread #%2d", number);
  return text;
}

// Adds a separator's place. Room is made out of line, so that the scan's
// loop keeps its registers.
[[gnu::noinline]] void makeRoom(std::vector<std::uint32_t>& places) { places.reserve(std::max<std::size_t>(16, 2 * places.capacity())); }

inline void notePlace(std::vector<std::uint32_t>& places, std::size_t place) {
  if (places.size() == places.capacity()) makeRoom(places);
  if (places.size() == places.capacity()) __builtin_unreachable();
  places.push_back(static_cast<std::uint32_t>(place));
}

}  // namespace

SegmentReader::SegmentReader(SegmentReaderOptions options) : options_(options) {
  if (options_.blockSize == 0) options_.blockSize = 1000000;
  if (options_.longestSegment < kIsaLength) options_.longestSegment = kIsaLength;
}

SegmentReader::~SegmentReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool SegmentReader::open(const std::filesystem::path& file, std::uint64_t offset, const Delimiters& delimiters,
                         std::string& error) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    char text[48];
    std::snprintf(text, sizeof text, "Cfile <ERROR> FC-Open #%2d ", errno);
    error = text + file.string();
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_size > 0) fileSize_ = static_cast<std::uint64_t>(info.st_size);
  start(offset, S_ISREG(info.st_mode), delimiters);
  return true;
}

void SegmentReader::open(std::string_view bytes, std::uint64_t offset, const Delimiters& delimiters) {
  bytes_ = bytes.data();
  fileSize_ = bytes.size();
  start(offset, true, delimiters);
}

void SegmentReader::start(std::uint64_t offset, bool regularFile, const Delimiters& delimiters) {
  filePosition_ = bufferOffset_ = offset;
  // A regular file shorter than a block is read in a block of its own size:
  // a batch of small files does not set up megabytes for each.
  block_ = options_.blockSize;
  if (regularFile) {
    const std::uint64_t left = fileSize_ > offset ? fileSize_ - offset : 0;
    if (left < block_) block_ = std::max<std::size_t>(static_cast<std::size_t>(left) + 1, 128);
  }
  capacity_ = std::max<std::size_t>(2 * block_, 256);
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  delimiters_ = delimiters;
  classify();
}

// Reads up to want bytes at the file position: from the file, or from its
// bytes when opened over them.
ssize_t SegmentReader::readAt(char* into, std::size_t want) const {
  if (!bytes_) return ::pread(fd_, into, want, static_cast<off_t>(filePosition_));
  if (filePosition_ >= fileSize_) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(want, fileSize_ - filePosition_));
  std::memcpy(into, bytes_ + filePosition_, n);
  return static_cast<ssize_t>(n);
}

void SegmentReader::classify() {
  std::fill(std::begin(classes_), std::end(classes_), ByteClass::Plain);
  classes_[static_cast<unsigned char>('\r')] = ByteClass::Rewritten;
  classes_[static_cast<unsigned char>('\n')] = ByteClass::Rewritten;
  classes_[static_cast<unsigned char>(',')] = ByteClass::Rewritten;
  if (classes_[static_cast<unsigned char>(delimiters_.element)] == ByteClass::Plain)
    classes_[static_cast<unsigned char>(delimiters_.element)] = ByteClass::Separator;
  classes_[static_cast<unsigned char>(delimiters_.terminator)] = ByteClass::Terminator;
  std::memset(terminators_, delimiters_.terminator, sizeof terminators_);
  std::memset(elementSeparators_, delimiters_.element, sizeof elementSeparators_);
  // A comma reads as a blank, so with a blank terminator it ends a segment.
  if (delimiters_.terminator == ' ') classes_[static_cast<unsigned char>(',')] = ByteClass::Terminator;
  // The usual delimiters (none of them a line break, comma or blank, and
  // all different) let the scan tell the bytes apart by what they equal.
  const auto usual = [](char c) { return c != '\r' && c != '\n' && c != ',' && c != ' '; };
  plainDelimiters_ = usual(delimiters_.terminator) && usual(delimiters_.element) &&
                     delimiters_.terminator != delimiters_.element;
  for (auto& layout : layout_) layout = false;
  for (const char c : {' ', '\t', '\r', '\n', ','})
    if (c != delimiters_.terminator) layout_[static_cast<unsigned char>(c)] = true;
}

// Blanks and tabs in front of a segment (indented files) are layout, and so
// are CR, LF and commas there (dropped or read as blanks).
bool SegmentReader::layoutByte(char c) const { return layout_[static_cast<unsigned char>(c)]; }

bool SegmentReader::fill() {
  if (endOfFile_ || (fd_ < 0 && !bytes_)) return false;
  // The unread bytes (a segment cut by the end of the last block) move to
  // the front; the next block goes behind them.
  if (start_ > 0) {
    const std::size_t keep = end_ - start_;
    if (keep > 0) std::memmove(buffer_.get(), buffer_.get() + start_, keep);
    bufferOffset_ += start_;
    start_ = 0;
    end_ = keep;
  }
  if (capacity_ - end_ < block_) {
    // Only a segment longer than a block gets here, and the scan stops
    // keeping one at longestSegment, so the buffer stays bounded.
    const std::size_t grown = end_ + block_;
    auto bigger = std::make_unique_for_overwrite<char[]>(grown);
    if (end_ > 0) std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  const std::size_t want = std::min(block_, capacity_ - end_);
  for (;;) {
    const ssize_t n = readAt(buffer_.get() + end_, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readError_ = readErrorText(errno);
      endOfFile_ = true;
      return false;
    }
    if (n == 0) {
      endOfFile_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    filePosition_ += static_cast<std::uint64_t>(n);
    return true;
  }
}

bool SegmentReader::ensure(std::size_t n) {
  while (end_ - start_ < n)
    if (!fill()) break;
  return end_ - start_ >= n;
}

void SegmentReader::readInterchangeDelimiters(RawSegment& segment) {
  ensure(kIsaLength);
  const std::string_view isa(buffer_.get() + start_, std::min(end_ - start_, kIsaLength));
  const std::string problem = validateIsa(isa, 0);
  if (!problem.empty()) {
    segment.isaError = problem;
    return;
  }
  const Delimiters found = readDelimiters(isa, 0);
  if (found == delimiters_) return;
  delimiters_ = found;
  segment.newDelimiters = true;
  classify();
}

// One byte that is not plain, at place i of the segment: false at the
// terminator.
inline bool SegmentReader::noteByte(const char* data, std::size_t i, bool& rewrite,
                                    std::vector<std::uint32_t>* separators) const {
  const ByteClass k = classes_[static_cast<unsigned char>(data[i])];
  if (k == ByteClass::Separator) {
    if (separators) notePlace(*separators, i);
  } else if (k == ByteClass::Terminator) {
    return false;
  } else if (k == ByteClass::Rewritten) {
    rewrite = true;
  }
  return true;
}

// The scan of a segment from place i: where its terminator stands, or
// available when the bytes end first. Sixteen bytes at a time are compared
// with every byte that is not plain (terminator, element separator, CR, LF,
// comma); only those found are looked at one by one.
inline std::size_t SegmentReader::scan(const char* data, std::size_t i, std::size_t available, bool& rewrite,
                                       std::vector<std::uint32_t>* separators) const {
#if defined(__SSE2__)
  const __m128i terminator = _mm_load_si128(reinterpret_cast<const __m128i*>(terminators_));
  const __m128i element = _mm_load_si128(reinterpret_cast<const __m128i*>(elementSeparators_));
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i comma = _mm_set1_epi8(',');
  for (; i + 16 <= available; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, terminator)));
    const auto cuts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, element)));
    const auto others = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)), _mm_cmpeq_epi8(bytes, comma))));
    if (plainDelimiters_) {
      // The bytes before the first terminator of the sixteen.
      const unsigned before = ends != 0 ? (ends & (0u - ends)) - 1 : 0xFFFFu;
      if ((others & before) != 0) rewrite = true;
      if (separators)
        for (unsigned mask = cuts & before; mask != 0; mask &= mask - 1)
          notePlace(*separators, i + static_cast<std::size_t>(__builtin_ctz(mask)));
      if (ends != 0) return i + static_cast<std::size_t>(__builtin_ctz(ends));
      continue;
    }
    for (unsigned mask = ends | cuts | others; mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (!noteByte(data, at, rewrite, separators)) return at;
    }
  }
#endif
  for (; i < available; ++i) {
    if (classes_[static_cast<unsigned char>(data[i])] == ByteClass::Plain) continue;
    if (!noteByte(data, i, rewrite, separators)) return i;
  }
  return available;
}

// PERF NOTES: the scan (scan()) compares sixteen bytes at a time and looks
// only at the few that are not plain, noting the element separators on
// the way, so that the segment is not read again to be cut. A segment is
// copied only when it holds a CR, LF or comma, into one string that keeps
// its storage. A segment cut by the end of a block is moved to the front
// of the buffer once, and the scan goes on where it stopped.
bool SegmentReader::next(RawSegment& segment, std::vector<std::uint32_t>* separators) {
  segment.clear();
  if (separators) separators->clear();
  for (;;) {
    while (start_ < end_ && layoutByte(buffer_[start_])) ++start_;
    // "~~" (maybe with a line break between): nothing to hand out.
    if (start_ < end_ && classes_[static_cast<unsigned char>(buffer_[start_])] == ByteClass::Terminator) {
      ++start_;
      continue;
    }
    if (start_ < end_) break;
    if (!fill()) return false;
  }
  if (buffer_[start_] == 'I') {
    ensure(3);
    if (end_ - start_ >= 3 && std::memcmp(buffer_.get() + start_, "ISA", 3) == 0) readInterchangeDelimiters(segment);
  }

  std::size_t scanned = 0;  // bytes of the segment looked at, from start_
  bool rewrite = false;
  for (;;) {
    const char* const data = buffer_.get() + start_;
    const std::size_t available = end_ - start_;
    scanned = scan(data, scanned, available, rewrite, separators);
    if (scanned < available) break;  // the terminator
    if (scanned >= options_.longestSegment) {
      // Keep the first bytes for the report and read on to the terminator
      // without keeping the rest.
      cleaned_.assign(data, std::min(scanned, kKeptOfOverlong));
      std::uint64_t length = scanned;
      start_ = end_;
      bool terminated = false;
      while (!terminated && fill()) {
        const char* const block = buffer_.get();
        std::size_t i = 0;
        while (i < end_ && classes_[static_cast<unsigned char>(block[i])] != ByteClass::Terminator) ++i;
        length += i;
        terminated = i < end_;
        start_ = terminated ? i + 1 : end_;
        if (terminated) segment.endOffset = bufferOffset_ + i;
      }
      if (separators) separators->clear();
      segment.text = cleaned_;
      segment.length = length;
      segment.tooLong = true;
      segment.terminated = terminated;
      if (!terminated) segment.endOffset = bufferOffset_ + end_;
      return true;
    }
    if (!fill()) {
      // The unterminated tail of the file.
      segment.terminated = false;
      break;
    }
  }
  std::string_view text(buffer_.get() + start_, scanned);
  segment.length = scanned;
  segment.endOffset = bufferOffset_ + start_ + scanned;
  start_ += segment.terminated ? scanned + 1 : scanned;
  if (rewrite) {
    cleaned_.clear();
    if (separators) separators->clear();
    for (char c : text) {
      if (c == '\r' || c == '\n') continue;
      const char kept = c == ',' ? ' ' : c;
      if (separators && kept == delimiters_.element) separators->push_back(static_cast<std::uint32_t>(cleaned_.size()));
      cleaned_ += kept;
    }
    text = cleaned_;
  }
  segment.text = text;
  return true;
}

}  // namespace qv
