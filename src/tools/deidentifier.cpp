#include "tools/deidentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/kit/ui.h"
#include "tools/tool_work.h"
#include "x12/raw_segments.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Appends the text (without terminator; its first piece the id, possibly
// after leading bytes) to out with the masked pieces masked.
void appendMasked(std::string& out, std::string_view text, char separator) {
  const std::size_t firstEnd = text.find(separator);
  const std::string_view idPiece = text.substr(0, firstEnd);
  out.append(idPiece);
  if (firstEnd == std::string_view::npos) return;
  const DeIdentificationRules::Masked masked = DeIdentificationRules::forSegment(trimGaps(idPiece));
  if (!masked.any()) {  // most segments: copied as they are
    out.append(text.substr(firstEnd));
    return;
  }
  std::size_t at = firstEnd;
  int piece = 1;
  while (at != std::string_view::npos) {
    out.push_back(separator);
    ++piece;
    const std::size_t next = text.find(separator, at + 1);
    const std::string_view value = text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    const std::size_t from = out.size();
    out.append(value);
    if (masked.element(piece - 1)) maskInPlace(out.data() + from, value.size());
    at = next;
  }
}

// A copy being written under a temporary name beside the source.
class CopyWriter {
 public:
  // The copy gets the read and write permissions of its source.
  CopyWriter(const fs::path& copy, fs::perms permissions) : copy_(copy), permissions_(permissions) {
    std::string pattern = (copy.parent_path() / ("." + copy.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
      fail("Create Write", errno);
      return;
    }
    temporary_ = pattern;
    buffer_.reserve(kFlushAt + 4096);
  }
  ~CopyWriter() { discard(); }
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::string& buffer() { return buffer_; }
  // Writes the buffer once it is large.
  bool flushIfFull() { return buffer_.size() < kFlushAt || flush(); }
  bool flush() {
    std::size_t at = 0;
    while (at < buffer_.size()) {
      const ssize_t put = ::write(fd_, buffer_.data() + at, buffer_.size() - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        fail("Write", put < 0 ? errno : ENOSPC);
        return false;
      }
      at += static_cast<std::size_t>(put);
    }
    buffer_.clear();
    return true;
  }
  // Writes what is left, and puts the copy in place under its name.
  bool finish() {
    if (!flush()) return false;
    if (::fchmod(fd_, static_cast<mode_t>(permissions_)) != 0 || ::fsync(fd_) != 0) {
      fail("Write", errno);
      return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
      fail("Write", errno);
      return false;
    }
    if (::rename(temporary_.c_str(), copy_.c_str()) != 0) {
      fail("Rename", errno);
      return false;
    }
    temporary_.clear();
    return true;
  }
  // "<copy> <ERROR> FC-<what> #nn (<reason>)".
  void fail(const char* what, int error) {
    error_ = copy_.string() + " <ERROR> FC-" + what + " #" + errorNumberText(error) + " (" + std::strerror(error) + ")";
  }
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t(1) << 20;
  fs::path copy_;
  fs::perms permissions_;
  std::string temporary_;
  int fd_ = -1;
  std::string buffer_;
  std::string error_;
};

}  // namespace

DeIdentificationRules::Masked DeIdentificationRules::forSegment(std::string_view id) {
  auto elements = [](std::initializer_list<int> list) {
    Masked masked;
    for (int k : list) masked.elements |= 1u << k;
    return masked;
  };
  if (idBeginsWith(id, "NM1")) return elements({3, 4, 5, 9});
  if (idBeginsWith(id, "N3") || idBeginsWith(id, "N4")) return {0, true};
  if (idBeginsWith(id, "REF")) return elements({2});
  // PER06 and PER08 hold numbers as PER04 does.
  if (idBeginsWith(id, "PER")) return elements({2, 4, 6, 8});
  if (idBeginsWith(id, "SBR")) return elements({4});
  if (idBeginsWith(id, "CLM")) return elements({1});
  // CLP01 is the patient control number that CLM01 holds.
  if (idBeginsWith(id, "CLP")) return elements({1, 6});
  if (idBeginsWith(id, "DMG")) return elements({2});  // the birth date
  return {};
}

void maskInPlace(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9')
      text[i] = '0';
    else if (c >= 'A' && c <= 'Z')
      text[i] = 'X';
    else if (c >= 'a' && c <= 'z')
      text[i] = 'x';
  }
}

std::string maskText(std::string_view text) {
  std::string out(text);
  maskInPlace(out.data(), out.size());
  return out;
}

std::string maskSegment(std::string_view segment, char elementSeparator, char terminator) {
  std::string_view text = segment;
  if (!text.empty() && text.back() == terminator) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  appendMasked(out, text, elementSeparator);
  return out;
}

int countPieces(std::string_view segment, char separator) {
  if (segment.empty()) return 1;
  segment.remove_suffix(1);
  int count = 1;
  for (char c : segment)
    if (c == separator) ++count;
  return count;
}

fs::path deidentifiedCopyName(const fs::path& source) {
  return source.parent_path() / ("DI_" + source.filename().string());
}

DeidentifyResult deidentifyFile(const fs::path& source) {
  DeidentifyResult result;
  result.copy = deidentifiedCopyName(source);
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    ui().alert(result.error);
    return result;
  };
  RawSegmentScanner scanner;
  if (!scanner.open(source)) return fail(scanner.error());
  std::error_code ec;
  if (fs::exists(result.copy, ec) &&
      !ui().askYesNo("WARNING File Exists", "Replace " + result.copy.string() + "?", false))
    return result;

  FileToolMeter meter(source.string());
  const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  CopyWriter writer(result.copy, fs::status(source, ec).permissions() & readWrite);
  if (!writer.ok()) return fail(writer.error());
  std::string& out = writer.buffer();
  std::size_t lastStart = 0;
  bool first = true;
  const bool scanned = scanner.forEach(
      [&](const RawSegment& segment) {
        const std::size_t before = out.size();
        if (first) {
          out.append(segment.bytes);  // the first segment (ISA) as it stands
          first = false;
        } else if (segment.terminated) {
          out.append(segment.bytes.substr(0, segment.idStart));
          appendMasked(out, segment.text(), segment.delimiters.element);
          out.push_back(segment.delimiters.terminator);
        } else {
          // Bytes after the last terminator: kept masked when they hold more
          // than line breaks, without the trailing line breaks.
          std::string_view tail = segment.bytes;
          while (!tail.empty() && isSegmentGap(tail.back())) tail.remove_suffix(1);
          if (tail.size() <= segment.idStart) return true;  // line breaks only: dropped
          out.append(tail.substr(0, segment.idStart));
          appendMasked(out, tail.substr(segment.idStart), segment.delimiters.element);
        }
        lastStart = before;
        if (out.size() >= (std::size_t(1) << 20)) {
          result.lastSegment.assign(out, lastStart, std::string::npos);
          return writer.flushIfFull();
        }
        return true;
      },
      [&](std::uint64_t done, std::uint64_t total) { meter.moved(done, total); });
  if (lastStart < out.size()) result.lastSegment.assign(out, lastStart, std::string::npos);
  if (!scanned) {
    writer.discard();
    return fail(writer.ok() ? scanner.error() : writer.error());
  }
  if (!writer.finish()) {
    writer.discard();
    return fail(writer.error());
  }
  result.written = true;
  return result;
}

void openDeidentifier(const fs::path& initialFolder) {
  const std::string file = ui().pickOpenFile("Select X12 File to de-identify", initialFolder.string(), "*.*");
  if (file.empty()) return;
  DeidentifyResult result;
  runToolWork([&] { result = deidentifyFile(file); });
  if (result.written) ui().notice("X12 File De-Identifier", "De-identified copy written: " + result.copy.string(), 3000);
}

}  // namespace qv
