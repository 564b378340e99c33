#include "tools/file_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/not_available.h"
#include "platform/kit/ui.h"
#include "x12/raw_segments.h"

namespace qv {

namespace fs = std::filesystem;

namespace {


std::string rightAligned(std::int64_t number, int width) {
  std::string text = std::to_string(number);
  if (text.size() < std::size_t(width)) text.insert(0, std::size_t(width) - text.size(), ' ');
  return text;
}

// PERF NOTES: most of a file is printable; eight bytes at a time are tested
// for a byte below 32 (the word trick: a byte below n turns its high bit on
// in x - n, unless it had it on already) and only a word with one is
// looked at byte by byte.
void noteControlChars(std::vector<std::uint64_t>& out, std::string_view bytes, std::uint64_t offset) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (((word - kOnes * 32) & ~word & kHigh) == 0) continue;
    for (std::size_t j = i; j < i + 8; ++j)
      if (static_cast<unsigned char>(bytes[j]) < 32) out.push_back((offset + j) << 8 | static_cast<unsigned char>(bytes[j]));
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) < 32) out.push_back((offset + i) << 8 | static_cast<unsigned char>(bytes[i]));
}

// The control characters of a file that cannot be read as X12.
void scanControlCharsOnly(const fs::path& file, std::vector<std::uint64_t>& out) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Called only for a file of at most kIsaSearchBytes: one read its size.
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::string block(static_cast<std::size_t>(std::min<std::uintmax_t>(ec ? 4096 : size + 1, std::uintmax_t(1) << 20)), '\0');
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    noteControlChars(out, std::string_view(block.data(), std::size_t(got)), offset);
    offset += std::uint64_t(got);
  }
  ::close(fd);
}

// Builds the outline while the segments go by.
class OutlineBuilder {
 public:
  explicit OutlineBuilder(FileInformation& info, const std::string& fileName) : info_(info) {
    root_ = info_.tree.add(CompactTree::kNone, fileName);
  }

  void segment(std::string_view text, std::string_view id, char separator) {
    // Every id acted on begins with one of these.
    if (id.empty() || (id[0] != 'I' && id[0] != 'S' && id[0] != 'H' && id[0] != 'C')) return;
    if (idBeginsWith(id, "ISA")) {
      if (interchange_ != CompactTree::kNone) return;
      ++interchanges_;
      info_.tree.add(root_, "INTERCHANGE CONTROL HEADER " + rightAligned(interchanges_, 10));
      interchange_ = info_.tree.add(root_, "ISA");
    } else if (idBeginsWith(id, "IEA")) {
      if (interchange_ == CompactTree::kNone) return;
      interchange_ = CompactTree::kNone;
      info_.tree.add(root_, "IEA");
    } else if (idBeginsWith(id, "ST")) {
      if (set_ != CompactTree::kNone) return;
      ++info_.batches;
      const CompactTree::Node under = interchangeOrRoot();
      info_.tree.add(under, "Batch");
      set_ = info_.tree.add(under, "ST_" + rightAligned(info_.batches, 10));
      holder_ = CompactTree::kNone;
    } else if (idBeginsWith(id, "SE")) {
      if (set_ == CompactTree::kNone) return;
      set_ = CompactTree::kNone;
      holder_ = CompactTree::kNone;
      info_.tree.add(interchangeOrRoot(), "SE");
    } else if (idBeginsWith(id, "HL")) {
      subscriberMayOpen_ = true;
    } else if (idBeginsWith(id, "SBR")) {
      if (!subscriberMayOpen_) return;
      subscriberMayOpen_ = false;
      info_.tree.add(setOrAbove(), "Subscriber");
      holder_ = info_.tree.add(setOrAbove(), "SBR");
    } else if (idBeginsWith(id, "CLM")) {
      const CompactTree::Node under = holder_ != CompactTree::kNone ? holder_ : setOrAbove();
      const int pieces = pieceCount(text, separator);
      addPieces(under, "CLM ", text, separator, pieces);
      const std::string_view amount = pieceOf(text, separator, 3);
      info_.tree.add(under, amount);
      ++info_.claims;
      info_.claimsTotalCents += leadingAmountCents(amount);
    } else if (idBeginsWith(id, "CLP")) {
      const std::string_view amount = pieceOf(text, separator, 4);
      holder_ = info_.tree.add(setOrAbove(), "CLP  " + std::string(amount));
      const int pieces = pieceCount(text, separator);
      addPieces(holder_, "CLP ", text, separator, pieces);
      ++info_.remittances;
      info_.remittanceTotalCents += leadingAmountCents(amount);
    } else if (idBeginsWith(id, "SVC")) {
      const std::string_view amount = pieceOf(text, separator, 3);
      info_.tree.add(holder_ != CompactTree::kNone ? holder_ : setOrAbove(), "SVC " + std::string(amount));
      serviceLine(amount);
    } else if (idBeginsWith(id, "SV1")) {
      serviceLine(pieceOf(text, separator, 3));
    } else if (idBeginsWith(id, "SV2")) {
      serviceLine(pieceOf(text, separator, 4));
    } else if (idBeginsWith(id, "SV3")) {
      serviceLine(pieceOf(text, separator, 3));
    }
  }

 private:
  // A child "<label><piece>" for every piece of the segment.
  void addPieces(CompactTree::Node under, std::string_view label, std::string_view text, char separator, int pieces) {
    std::size_t start = 0;
    for (int k = 1; k <= pieces; ++k) {
      std::size_t end = text.find(separator, start);
      if (end == std::string_view::npos) end = text.size();
      line_.assign(label);
      line_.append(text.substr(start, end - start));
      info_.tree.add(under, line_);
      start = end + 1;
    }
  }
  void serviceLine(std::string_view amount) {
    ++info_.serviceLines;
    info_.serviceTotalCents += leadingAmountCents(amount);
  }
  CompactTree::Node interchangeOrRoot() const { return interchange_ != CompactTree::kNone ? interchange_ : root_; }
  CompactTree::Node setOrAbove() const { return set_ != CompactTree::kNone ? set_ : interchangeOrRoot(); }

  FileInformation& info_;
  CompactTree::Node root_;
  CompactTree::Node interchange_ = CompactTree::kNone;
  CompactTree::Node set_ = CompactTree::kNone;
  CompactTree::Node holder_ = CompactTree::kNone;  // the current subscriber or remittance
  bool subscriberMayOpen_ = false;
  std::string line_;  // reused for the texts of new nodes
  std::int64_t interchanges_ = 0;
};

FileInformationOpener& fileInformationSlot() {
  static FileInformationOpener slot;
  return slot;
}

}  // namespace

std::int64_t leadingAmountCents(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  std::int64_t whole = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (whole < 100'000'000'000'000) whole = whole * 10 + (value[i] - '0');
  std::int64_t fraction = 0;  // in thousandths
  if (i < value.size() && value[i] == '.') {
    ++i;
    for (int digits = 0; digits < 3; ++digits) {
      fraction *= 10;
      if (i < value.size() && value[i] >= '0' && value[i] <= '9') fraction += value[i++] - '0';
    }
  }
  const std::int64_t cents = whole * 100 + (fraction + 5) / 10;
  return negative ? -cents : cents;
}

std::string formatCents(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

std::string controlCharLine(int code, std::uint64_t position) {
  return "Character(" + std::to_string(code) + "):Position(" + std::to_string(position) + ")\r\n";
}

std::string controlCharReport(const FileInformation& info) {
  std::string report;
  for (std::size_t i = 0; i < info.controlChars.size(); ++i)
    report += controlCharLine(info.controlCode(i), info.controlPosition(i));
  return report;
}

FileInformation readFileInformation(const fs::path& file,
                                    const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  FileInformation info;
  OutlineBuilder outline(info, file.string());
  RawSegmentScanner scanner;
  if (!scanner.open(file)) {
    info.error = scanner.error();
    // A file that is plainly not X12 (no ISA in its first bytes) is refused
    // at once; a short one still gets its control characters listed.
    std::error_code ec;
    if (fs::file_size(file, ec) <= kIsaSearchBytes && !ec) scanControlCharsOnly(file, info.controlChars);
    return info;
  }
  // A segment is kept up to this length: the outline reads only a segment's
  // first pieces, and the control characters of the rest are noted as it
  // goes by, so a file of one huge segment is read in flat memory.
  scanner.keepAtMost(std::size_t(1) << 20);
  // Reserved room is only address space until used: the arrays grow in
  // place instead of being copied as a large file is read.
  const std::size_t size = static_cast<std::size_t>(scanner.size());
  info.controlChars.reserve(size / 16);
  info.tree.reserve(size / 24, size / 4);
  // The rest of a cut segment goes by before the segment itself is handed
  // over: its control characters wait here to follow those of its head.
  std::vector<std::uint64_t> afterHead;
  const bool read = scanner.forEach(
      [&](const RawSegment& segment) {
        noteControlChars(info.controlChars, segment.bytes, segment.offset);
        info.controlChars.insert(info.controlChars.end(), afterHead.begin(), afterHead.end());
        afterHead.clear();
        if (segment.terminated) outline.segment(segment.text(), segment.id(), segment.delimiters.element);
        return true;
      },
      progress, [&](std::string_view bytes, std::uint64_t offset) { noteControlChars(afterHead, bytes, offset); });
  if (!read) info.error = scanner.error();
  return info;
}

void setFileInformationWindow(FileInformationOpener opener) { fileInformationSlot() = std::move(opener); }

void openFileInformation(const fs::path& initialFolder) {
  fileInformationSlot()(initialFolder);
}

}  // namespace qv
