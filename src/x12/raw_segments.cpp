#include "x12/raw_segments.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isIsaId(std::string_view bytes, std::size_t at) {
  if (at + 3 > bytes.size()) return false;
  auto up = [](char c) { return static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c); };
  return up(bytes[at]) == 'I' && up(bytes[at + 1]) == 'S' && up(bytes[at + 2]) == 'A';
}

class FileReader {
 public:
  explicit FileReader(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) error_ = errno;
  }
  ~FileReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool isOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  // Reads up to size bytes; the count, 0 at the end, -1 on an error.
  ssize_t read(char* out, std::size_t size) {
    ssize_t got;
    do {
      got = ::read(fd_, out, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) error_ = errno;
    return got;
  }

 private:
  int fd_;
  int error_ = 0;
};

}  // namespace

std::string errorNumberText(int error) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", error);
  return text;
}

std::string_view trimGaps(std::string_view text) {
  while (!text.empty() && isSegmentGap(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSegmentGap(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view pieceOf(std::string_view text, char separator, int k) {
  if (k < 1) return {};
  std::size_t start = 0;
  for (int i = 1; i < k; ++i) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  const std::size_t end = text.find(separator, start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int pieceCount(std::string_view text, char separator) {
  int count = 1;
  for (char c : text)
    if (c == separator) ++count;
  return count;
}

std::string_view RawSegment::id() const {
  std::string_view t = text();
  const std::size_t end = t.find(delimiters.element);
  if (end != std::string_view::npos) t = t.substr(0, end);
  while (!t.empty() && isSegmentGap(t.back())) t.remove_suffix(1);
  return t;
}

bool RawSegmentScanner::open(const fs::path& file) {
  file_ = file;
  error_.clear();
  const InterchangeStart start = readInterchangeStart(file, /*firstBytesOnly=*/true);
  if (!start.ok()) {
    error_ = start.error;
    return false;
  }
  first_ = start.delimiters;
  isaOffset_ = *start.isaOffset;
  size_ = start.fileSize.value_or(0);
  return true;
}

// PERF NOTES: the terminator is found with memchr over the block; per
// segment only the gap bytes before its id and the three bytes of a
// possible ISA are looked at. A segment cut by the block end is moved to the
// front of the buffer and the next block read behind it, so the buffer
// holds one block plus one segment; the search for its terminator goes on
// where it stopped, so a long segment is searched once, not once per block.
// With keepAtMost, a segment that outgrows the cap keeps its first bytes
// aside and the buffer is emptied at every block until its terminator.
bool RawSegmentScanner::forEach(const Visitor& visit, const BlockDone& blockDone, const BytesSkipped& skipped) {
  FileReader reader(file_);
  if (!reader.isOpen()) {
    error_ = "Cfile <ERROR> FC-Open #" + errorNumberText(reader.error()) + " " + file_.string();
    return false;
  }
  std::string buffer;
  std::size_t filled = 0;        // bytes of buffer holding data
  std::uint64_t bufferStart = 0;  // file offset of buffer[0]
  std::uint64_t done = 0;         // bytes read from the file
  bool atEnd = false;
  Delimiters delimiters = first_;
  bool firstSegment = true;
  std::size_t searched = 0;  // bytes of the segment at buffer[0] already searched for its terminator

  RawSegment segment;
  std::string head;  // the kept first bytes of a segment being cut
  bool cutting = false;
  auto skip = [&](std::string_view bytes, std::uint64_t offset) {
    segment.length += bytes.size();
    if (skipped && !bytes.empty()) skipped(bytes, offset);
  };
  // A small file is read in a block its size (plus one byte, to meet its
  // end), not in a full block.
  const std::size_t blockSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(size_ + 1, 4096, kBlockSize));
  for (;;) {
    // Read the next block behind what is left of the last one.
    if (!atEnd) {
      if (buffer.size() < filled + blockSize) buffer.resize(filled + blockSize);
      const ssize_t got = reader.read(buffer.data() + filled, blockSize);
      if (got < 0) {
        error_ = "Cfile <ERROR> FC-Fread #" + errorNumberText(reader.error());
        return false;
      }
      if (got == 0) atEnd = true;
      filled += static_cast<std::size_t>(got);
      done += static_cast<std::uint64_t>(got);
      if (blockDone && got > 0) blockDone(done, size_ > done ? size_ : done);
    }
    const std::string_view data(buffer.data(), filled);
    std::size_t start = 0;  // where the next segment begins
    if (cutting) {
      // The block goes on with the cut segment up to its terminator.
      const void* hit = filled > 0 ? std::memchr(data.data(), delimiters.terminator, filled) : nullptr;
      const std::size_t end = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : filled;
      skip(data.substr(0, hit ? end + 1 : end), bufferStart);
      if (hit || atEnd) {
        cutting = false;
        segment.bytes = head;
        segment.terminated = hit != nullptr;
        if (!visit(segment)) return false;
        if (!hit) return true;
        start = end + 1;
      } else {
        bufferStart += filled;
        filled = 0;
        continue;
      }
    }
    for (;;) {
      std::size_t idAt = start;
      std::size_t end = std::string_view::npos;  // the terminator's position
      if (firstSegment) {
        // Bytes before the first ISA lead the first segment.
        const std::uint64_t isaInBuffer = isaOffset_ - bufferStart;
        if (isaInBuffer + kIsaLength <= filled) {
          idAt = static_cast<std::size_t>(isaInBuffer);
          end = idAt + kIsaTerminatorOffset;
        } else if (!atEnd) {
          break;  // the ISA was checked whole when opening: more bytes come
        }
      } else {
        while (idAt < filled && isSegmentGap(data[idAt])) ++idAt;
        if (!atEnd && idAt + kIsaLength > filled && (idAt + 3 > filled || isIsaId(data, idAt))) break;
        if (isIsaId(data, idAt) && validateIsa(data, idAt).empty()) {
          delimiters = readDelimiters(data, idAt);
          end = idAt + kIsaTerminatorOffset;
        } else {
          const std::size_t from = start == 0 && searched > idAt ? searched : idAt;
          const void* hit = from < filled ? std::memchr(data.data() + from, delimiters.terminator, filled - from) : nullptr;
          if (hit) end = static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
        }
      }
      searched = 0;
      if (end == std::string_view::npos) {
        if (!atEnd) {
          searched = firstSegment ? 0 : filled - start;
          break;
        }
        if (start < filled) {  // bytes after the last terminator
          segment.bytes = data.substr(start);
          segment.idStart = idAt - start;
          segment.offset = bufferStart + start;
          segment.terminated = false;
          segment.cut = false;
          segment.length = filled - start;
          segment.delimiters = delimiters;
          if (!visit(segment)) return false;
        }
        start = filled;
        break;
      }
      firstSegment = false;
      segment.bytes = data.substr(start, end + 1 - start);
      segment.idStart = idAt - start;
      segment.offset = bufferStart + start;
      segment.terminated = true;
      segment.cut = false;
      segment.length = segment.bytes.size();
      segment.delimiters = delimiters;
      if (!visit(segment)) return false;
      start = end + 1;
    }
    // At the end every byte was handed over (the tail included).
    if (atEnd) return true;
    if (longest_ > 0 && !firstSegment && filled - start > longest_) {
      // Too long to keep whole: its first bytes aside, the rest skipped.
      head.assign(data.substr(start, longest_));
      std::size_t idAt = start;
      while (idAt < filled && isSegmentGap(data[idAt])) ++idAt;
      segment.idStart = std::min(idAt - start, head.size());
      segment.offset = bufferStart + start;
      segment.cut = true;
      segment.length = head.size();
      segment.delimiters = delimiters;
      skip(data.substr(start + longest_), bufferStart + start + longest_);
      cutting = true;
      searched = 0;
      bufferStart += filled;
      filled = 0;
      continue;
    }
    // Keep the unfinished segment for the next block.
    if (start > 0) {
      std::memmove(buffer.data(), buffer.data() + start, filled - start);
      filled -= start;
      bufferStart += start;
    }
  }
}

}  // namespace qv
