#include "x12/block_read.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/files/files.h"
#include "base/textfile.h"
#include "x12/segment_table.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

class ReadFile {
 public:
  ReadFile(const std::filesystem::path& file, std::vector<std::string>* alerts) : alerts_(alerts) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    f_ = std::fopen(file.c_str(), "rb");
    if (!f_) report("FC-Open");
  }
  ~ReadFile() {
    if (f_) std::fclose(f_);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  // Up to size bytes at position; fewer at the end of the file.
  std::string read(std::uint64_t position, std::size_t size) {
    std::string bytes;
    if (!f_ || size == 0) return bytes;
    if (std::fseek(f_, static_cast<long>(position), SEEK_SET) != 0) {
      report("FC-Fseek Loop");
      return bytes;
    }
    bytes.resize(size);
    std::size_t got = std::fread(bytes.data(), 1, size, f_);
    if (got < size && std::ferror(f_)) report("FC-Fread");
    bytes.resize(got);
    return bytes;
  }

 private:
  void report(const char* what) {
    if (alerts_) alerts_->push_back(std::string("Cfile <ERROR> ") + what + " #" + rightAligned(errno, 2));
  }

  std::FILE* f_ = nullptr;
  std::vector<std::string>* alerts_;
};

// Calls visit(idOffset, segmentText) for every segment of bytes that its
// terminator closes; the text starts at the id.
template <typename Visit>
void forEachWholeSegment(std::string_view bytes, char terminator, Visit visit) {
  std::size_t start = 0;
  for (std::size_t end = bytes.find(terminator); end != std::string_view::npos;
       start = end + 1, end = bytes.find(terminator, start)) {
    std::size_t id = start;
    while (id < end && isSegmentSpace(bytes[id])) ++id;
    if (!visit(id, bytes.substr(id, end - id), end)) return;
  }
}

}  // namespace

std::uintmax_t fileSizeOf(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return 0;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

FileBlock readFileBlock(const std::filesystem::path& file, std::uint64_t position, std::size_t size, BlockKind kind,
                        const Delimiters& d, std::vector<std::string>* alerts) {
  FileBlock block;
  if (kind != BlockKind::ClaimBlock && kind != BlockKind::EnvelopeHeader) return block;
  // A block never reaches past the end of the file, whatever size asks.
  const std::uintmax_t fileSize = fileSizeOf(file);
  if (position >= fileSize) return block;
  if (size > fileSize - position) size = static_cast<std::size_t>(fileSize - position);
  ReadFile in(file, alerts);
  std::string bytes = in.read(position, size);
  if (kind == BlockKind::ClaimBlock) {
    SegmentView segment;
    forEachWholeSegment(bytes, d.terminator, [&](std::size_t at, std::string_view text, std::size_t) {
      if (segmentIdOfText(text, d.element) == "HL") {
        segment.reset(text, {d.element, '\0', '\0'});
        std::string_view level = segment.elementOrBlankTail(3);
        if (matchesKey(level, "20") || matchesKey(level, "22")) block.cut = at;
      }
      return true;
    });
    block.bytes = std::move(bytes);
    return block;
  }
  forEachWholeSegment(bytes, d.terminator, [&](std::size_t, std::string_view text, std::size_t end) {
    if (segmentIdOfText(text, d.element) != "ST") return true;
    block.bytes = bytes.substr(0, end + 1);
    block.cut = end + 1;
    return false;
  });
  return block;
}

char readIsaTailByte(const std::filesystem::path& file, IsaTailByte which, std::uint64_t offset,
                     std::vector<std::string>* alerts) {
  const int n = static_cast<int>(which);
  if (n < 1 || n > 3) return '\0';
  ReadFile in(file, alerts);
  std::string byte = in.read(static_cast<std::uint64_t>(103 - n) + offset, 1);
  return byte.empty() ? '\0' : byte[0];
}

}  // namespace qv
