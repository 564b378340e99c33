#include "x12/delimiters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/textfile.h"
#include "x12/segment_view.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool isIsaAt(std::string_view buffer, std::size_t i) {
  return i + 3 <= buffer.size() && upperAscii(buffer[i]) == 'I' && upperAscii(buffer[i + 1]) == 'S' &&
         upperAscii(buffer[i + 2]) == 'A';
}

void addAlert(std::vector<std::string>* alerts, std::string text) {
  if (alerts) alerts->push_back(std::move(text));
}

std::string errorNumber(int err) { return rightAligned(err, 2); }

bool fileExists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

// An open file descriptor closed on every path.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) error_ = errno;
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool isOpen() const { return fd_ >= 0; }
  int openError() const { return error_; }
  // Reads up to size bytes at pos; returns the count or -1 (errno set).
  ssize_t readAt(char* out, std::size_t size, off_t pos) const {
    ssize_t got;
    do {
      got = ::pread(fd_, out, size, pos);
    } while (got < 0 && errno == EINTR);
    return got;
  }
  off_t size(int& err) const {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) {
      err = errno;
      return -1;
    }
    return st.st_size;
  }

 private:
  int fd_;
  int error_ = 0;
};

// The ISA segment (bounded to its fixed length) cut at the separator that
// follows "ISA"; an empty view when the buffer ends before it.
SegmentView isaSegment(std::string_view buffer, std::size_t isaOffset) {
  if (isaOffset + 4 > buffer.size()) return {};
  return SegmentView(buffer.substr(isaOffset, kIsaTerminatorOffset), buffer[isaOffset + 3]);
}

}  // namespace

// ---- Buffer forms ----------------------------------------------------------

std::optional<std::size_t> findIsaOffset(std::string_view buffer) {
  const std::size_t n = buffer.size();
  for (std::size_t i = 0; i + 3 <= n; ++i) {
    if ((buffer[i] | 0x20) == 'i' && isIsaAt(buffer, i)) return i;
  }
  return std::nullopt;
}

namespace {

// True when ISA12 (the version) is 00501 or later: ISA11 is then the
// repetition separator.
bool versionHasRepetition(const SegmentView& isa) {
  if (isa.elementCount() < 12) return false;
  std::string_view version = isa.element(12);
  long number = 0;
  std::size_t digits = 0;
  for (char c : version) {
    if (c < '0' || c > '9') break;
    if (number < 1000000) number = number * 10 + (c - '0');
    ++digits;
  }
  return digits > 0 && number >= 501;
}

}  // namespace

bool isaVersionHasRepetition(std::string_view buffer, std::size_t isaOffset) {
  return versionHasRepetition(isaSegment(buffer, isaOffset));
}

Delimiters readDelimiters(std::string_view buffer, std::size_t isaOffset) {
  auto at = [&](std::size_t rel) { return isaOffset + rel < buffer.size() ? buffer[isaOffset + rel] : ' '; };
  Delimiters d;
  d.terminator = at(kIsaTerminatorOffset);
  d.element = at(kIsaElementSeparatorOffset);
  d.subElement = at(kIsaSubElementOffset);
  d.repetition = '\0';
  // The ISA is cut once for its version and its ISA11.
  const SegmentView isa = isaSegment(buffer, isaOffset);
  if (versionHasRepetition(isa)) {
    const std::string_view isa11 = isa.element(11);
    if (!isa11.empty()) d.repetition = isa11[0];
  }
  return d;
}

std::string validateIsa(std::string_view buffer, std::size_t isaOffset) {
  if (isaOffset > buffer.size() || !isIsaAt(buffer, isaOffset)) return "<ERROR> No ISA segment found";
  const std::size_t available = buffer.size() - isaOffset;
  if (available < kIsaLength)
    return "<ERROR> ISA segment too short: " + std::to_string(available) + " bytes, " +
           std::to_string(kIsaLength) + " expected";
  std::string_view isa = buffer.substr(isaOffset, kIsaLength);
  const char sep = isa[3];
  if (isa[kIsaElementSeparatorOffset] != sep)
    return "<ERROR> ISA element separator not at its fixed position (offset 103)";
  std::size_t count = 0;
  for (std::size_t i = 3; i <= kIsaElementSeparatorOffset; ++i)
    if (isa[i] == sep) ++count;
  if (count != 16) return "<ERROR> ISA does not hold 16 elements in its fixed layout of 106 bytes";
  const char sub = isa[kIsaSubElementOffset];
  const char term = isa[kIsaTerminatorOffset];
  if (sub == sep || term == sep || term == sub)
    return "<ERROR> ISA delimiters are not distinct (element, sub-element, terminator)";
  return "";
}

InterchangeStart locateInterchange(std::string_view buffer) {
  InterchangeStart start;
  start.isaOffset = findIsaOffset(buffer);
  if (!start.isaOffset) {
    start.error = "<ERROR> No ISA segment found";
    return start;
  }
  start.error = validateIsa(buffer, *start.isaOffset);
  if (start.ok()) start.delimiters = readDelimiters(buffer, *start.isaOffset);
  return start;
}

// ---- File forms ------------------------------------------------------------

bool fileStartsWithIsa(const fs::path& file, std::vector<std::string>* alerts) {
  if (!fileExists(file)) return false;
  ReadOnlyFile f(file);
  if (!f.isOpen()) {
    addAlert(alerts, "<ERROR> ISA Check FC-Open #" + errorNumber(f.openError()));
    return false;
  }
  char head[3];
  ssize_t got = f.readAt(head, 3, 0);
  if (got < 0) {
    addAlert(alerts, " <ERROR> ISA Check FC-Read #" + errorNumber(errno));
    return false;
  }
  return got == 3 && isIsaAt(std::string_view(head, 3), 0);
}

namespace {

// The offset of the first ISA among the first `within` bytes of an open
// file. When the ISA's whole length was read along, its bytes are put in
// isaBytes (when given), so the caller need not read them again.
// fileSize: the file's size when opened (-1 when not known).
std::optional<std::size_t> findIsaOffsetInOpenFile(const ReadOnlyFile& f, off_t fileSize, std::vector<std::string>* alerts,
                                                   std::size_t within, std::string* isaBytes) {
  // Read in blocks; keep the last two bytes so an "ISA" across two blocks is found.
  // Blocks of 64 KB, or one of a small file's size.
  const std::size_t blockSize =
      fileSize >= 0 && fileSize < (1 << 16) ? static_cast<std::size_t>(fileSize) + 1 : std::size_t(1) << 16;
  std::string window;
  off_t pos = 0;                // file position of the next block
  std::size_t windowStart = 0;  // file position of window[0]
  for (;;) {
    // The block is read straight behind what the window keeps.
    const std::size_t kept = window.size();
    window.resize(kept + blockSize);
    ssize_t got = f.readAt(window.data() + kept, blockSize, pos);
    if (got < 0) {
      addAlert(alerts, "Cfile <ERROR> FC-Fread #" + errorNumber(errno));
      return std::nullopt;
    }
    window.resize(kept + static_cast<std::size_t>(got));
    if (got == 0) return std::nullopt;
    if (auto hit = findIsaOffset(window)) {
      if (isaBytes && *hit + kIsaLength <= window.size()) isaBytes->assign(window, *hit, kIsaLength);
      return windowStart + *hit;
    }
    pos += got;
    if (static_cast<std::size_t>(pos) >= within) return std::nullopt;
    const std::size_t keep = window.size() < 2 ? window.size() : 2;
    windowStart += window.size() - keep;
    window.erase(0, window.size() - keep);
  }
}

}  // namespace

std::optional<std::size_t> findIsaOffsetInFile(const fs::path& file, std::vector<std::string>* alerts,
                                               std::size_t within) {
  // Opened first: a file that cannot be opened is looked up only then, to
  // tell a missing file (no ISA, no alert) from one that cannot be read.
  ReadOnlyFile f(file);
  if (!f.isOpen()) {
    if (fileExists(file)) addAlert(alerts, "<ERROR> ISA Check FC-Open #" + errorNumber(f.openError()));
    return std::nullopt;
  }
  int sizeError = 0;
  return findIsaOffsetInOpenFile(f, f.size(sizeError), alerts, within, nullptr);
}

long isaOffsetMinusOne(const fs::path& file, std::vector<std::string>* alerts) {
  auto offset = findIsaOffsetInFile(file, alerts);
  if (!offset) return 0;
  return static_cast<long>(*offset) - 1;
}

char readIsaByte(const fs::path& file, IsaByte which, long isaOffset, std::vector<std::string>* alerts) {
  long position;
  switch (which) {
    case IsaByte::Terminator: position = static_cast<long>(kIsaTerminatorOffset) + isaOffset; break;
    case IsaByte::ElementSeparator: position = static_cast<long>(kIsaElementSeparatorOffset) + isaOffset; break;
    case IsaByte::SubElementSeparator: position = static_cast<long>(kIsaSubElementOffset) + isaOffset; break;
    case IsaByte::FirstByte: position = 0; break;
    case IsaByte::SecondByte: position = 1; break;
    case IsaByte::ThirdByte: position = 2; break;
    default: return ' ';
  }
  if (!fileExists(file)) return ' ';
  ReadOnlyFile f(file);
  if (!f.isOpen()) {
    addAlert(alerts, "Cfile <ERROR> FC-Open #" + errorNumber(f.openError()) + " " + file.string());
    return ' ';
  }
  int err = 0;
  off_t size = f.size(err);
  if (size < 0) {
    addAlert(alerts, "Cfile <ERROR> FC-Fmax #" + errorNumber(err));
    return ' ';
  }
  if (size == 0 || position < 0 || position >= size) return ' ';
  char c = ' ';
  ssize_t got = f.readAt(&c, 1, position);
  if (got < 0) {
    addAlert(alerts, "Cfile <ERROR> FC-Fread #" + errorNumber(errno));
    return ' ';
  }
  return got == 1 ? c : ' ';
}

std::string noIsaInFirstBytesText(const fs::path& file) {
  return file.string() + " holds no ISA segment in its first " + std::to_string(kIsaSearchBytes >> 20) +
         " MB. It cannot be read as an X12 file.";
}

InterchangeStart readInterchangeStart(const fs::path& file, bool firstBytesOnly) {
  // The file is opened once: the search for the ISA reads its bytes along
  // (a small file whole), and only when it did not, the ISA is read again.
  InterchangeStart start;
  std::vector<std::string> alerts;
  ReadOnlyFile f(file);
  if (!f.isOpen()) {
    if (!fileExists(file))
      start.error = "<ERROR> File not found: " + file.string();
    else
      start.error = "<ERROR> ISA Check FC-Open #" + errorNumber(f.openError());
    return start;
  }
  int sizeError = 0;
  const off_t fileSize = f.size(sizeError);
  if (fileSize >= 0) start.fileSize = static_cast<std::uint64_t>(fileSize);
  std::string isa;
  start.isaOffset = findIsaOffsetInOpenFile(f, fileSize, &alerts, firstBytesOnly ? kIsaSearchBytes : SIZE_MAX, &isa);
  if (!alerts.empty()) {
    start.error = alerts.front();
    return start;
  }
  if (!start.isaOffset) {
    start.error = firstBytesOnly && fileSize > static_cast<off_t>(kIsaSearchBytes) ? noIsaInFirstBytesText(file)
                                                                                  : "<ERROR> No ISA segment found";
    return start;
  }
  if (isa.empty()) {
    isa.assign(kIsaLength, '\0');
    const ssize_t got = f.readAt(isa.data(), kIsaLength, static_cast<off_t>(*start.isaOffset));
    if (got < 0) {
      start.error = "Cfile <ERROR> FC-Fread #" + errorNumber(errno);
      return start;
    }
    isa.resize(static_cast<std::size_t>(got));
  }
  start.error = validateIsa(isa, 0);
  if (start.ok()) start.delimiters = readDelimiters(isa, 0);
  return start;
}

}  // namespace qv
