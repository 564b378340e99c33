#include "tools/deidentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kit/ui.h"
#include "tools/tool_work.h"
#include "x12/delimiters.h"
#include "x12/raw_segments.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char maskedChar(char c) {
  if (isDigit(c)) return '0';
  if (c >= 'A' && c <= 'Z') return 'X';
  if (c >= 'a' && c <= 'z') return 'x';
  return c;
}

// The bytes of a date, masked as they come: a run of eight digits or more
// (CCYYMMDD, CCYYMMDDHHMM) keeps its first four (the year), the next four
// become "0101" (the first of January) and the rest "0"; a shorter run is no
// date with a year and becomes all "0". Holds at most eight digits.
class DateMasker {
 public:
  void put(std::string& out, char c) {
    if (!isDigit(c)) {
      end(out);
      out.push_back(maskedChar(c));
      return;
    }
    if (longRun_) {
      out.push_back('0');
      return;
    }
    held_.push_back(c);
    if (held_.size() < 8) return;
    out.append(held_, 0, 4);
    out += "0101";
    held_.clear();
    longRun_ = true;
  }
  // The end of a run: held digits of a short run written as "0".
  void end(std::string& out) {
    out.append(held_.size(), '0');
    held_.clear();
    longRun_ = false;
  }

 private:
  std::string held_;
  bool longRun_ = false;
};

// The date formats (X12 element 1250) after which an element holds a date.
bool isDateFormat(std::string_view value) {
  return value == "D8" || value == "RD8" || value == "DT" || value == "D6";
}

// Masks the bytes of one segment after its id, one at a time, deciding per
// element (and per component) how each byte is written: kept, masked, or
// masked as a date that keeps its year. Holds only the first bytes of the
// current and last element, so a segment of any length passes through.
class SegmentMasker {
 public:
  void start(std::string_view id, const Delimiters& d) {
    rules_ = DeIdentificationRules::forSegment(trimGaps(id));
    element_ = 0;
    separator_ = d.element;
    subSeparator_ = d.subElement;
    previous_.clear();
    current_.clear();
    mode_ = Mode::Keep;
  }
  bool masks() const { return rules_.any(); }
  void put(std::string& out, char c) {
    if (c == separator_) {
      date_.end(out);
      out.push_back(c);
      previous_ = current_;
      current_.clear();
      ++element_;
      startComponent(true);
      mode_ = modeOf(element_);
      return;
    }
    if (c == subSeparator_) {
      date_.end(out);
      out.push_back(c);
      startComponent(false);
      return;
    }
    if (current_.size() < kHeld) current_.push_back(c);
    if (component_.size() < kHeld) component_.push_back(c);
    switch (mode_) {
      case Mode::Keep: out.push_back(c); return;
      case Mode::Text: out.push_back(maskedChar(c)); return;
      case Mode::Date: date_.put(out, c); return;
      case Mode::References: out.push_back(componentIndex_ >= 2 ? maskedChar(c) : c); return;
      case Mode::CompositeDates:
        if (isDateFormat(previousComponent_)) date_.put(out, c);
        else out.push_back(c);
        return;
    }
  }
  // The end of the segment: the digits of a date still held.
  void end(std::string& out) { date_.end(out); }
  // A run of bytes holding no separator, sub-element separator or
  // terminator, at once: what put does byte by byte.
  void putRun(std::string& out, std::string_view run) {
    const std::size_t room = kHeld - std::min(kHeld, current_.size());
    current_.append(run.substr(0, room));
    component_.append(run.substr(0, kHeld - std::min(kHeld, component_.size())));
    const std::size_t from = out.size();
    switch (mode_) {
      case Mode::Keep: out.append(run); return;
      case Mode::Text:
        out.append(run);
        maskInPlace(out.data() + from, run.size());
        return;
      case Mode::References:
        out.append(run);
        if (componentIndex_ >= 2) maskInPlace(out.data() + from, run.size());
        return;
      case Mode::Date:
      case Mode::CompositeDates:
        if (mode_ == Mode::CompositeDates && !isDateFormat(previousComponent_)) {
          out.append(run);
          return;
        }
        for (const char c : run) date_.put(out, c);
        return;
    }
  }
  bool isSeparator(char c) const { return c == separator_ || c == subSeparator_; }

 private:
  enum class Mode { Keep, Text, Date, References, CompositeDates };
  static constexpr std::size_t kHeld = 8;  // enough for a date format qualifier

  Mode modeOf(int k) const {
    if (rules_.element(k)) return Mode::Text;
    if (rules_.date(k) || (rules_.datesAfterFormat && isDateFormat(previous_))) return Mode::Date;
    if (rules_.reference(k)) return Mode::References;
    if (rules_.compositeDates) return Mode::CompositeDates;
    return Mode::Keep;
  }
  void startComponent(bool newElement) {
    previousComponent_ = newElement ? std::string() : component_;
    component_.clear();
    componentIndex_ = newElement ? 1 : componentIndex_ + 1;
  }

  DeIdentificationRules::Masked rules_;
  int element_ = 0;
  char separator_ = '*', subSeparator_ = ':';
  std::string previous_, current_, previousComponent_, component_;
  int componentIndex_ = 1;
  DateMasker date_;
  Mode mode_ = Mode::Keep;
};

// Appends the text (without terminator; its first piece the id, possibly
// after leading bytes) to out with the masked pieces masked.
void appendMasked(std::string& out, std::string_view text, const Delimiters& d) {
  const std::size_t firstEnd = text.find(d.element);
  out.append(text.substr(0, firstEnd));
  if (firstEnd == std::string_view::npos) return;
  SegmentMasker masker;
  masker.start(text.substr(0, firstEnd), d);
  for (const char c : text.substr(firstEnd)) masker.put(out, c);
  masker.end(out);
}

// A copy being written under a temporary name beside the source.
class CopyWriter {
 public:
  // The copy gets the read and write permissions of its source; its buffer
  // is set up for the source's size (the copy is about as long) up to the
  // flush size.
  CopyWriter(const fs::path& copy, fs::perms permissions, std::uint64_t sourceSize)
      : copy_(copy), permissions_(permissions) {
    std::string pattern = (copy.parent_path() / ("." + copy.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
      fail("Create Write", errno);
      return;
    }
    temporary_ = pattern;
    buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(sourceSize, kFlushAt)) + 4096);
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
    written_ += buffer_.size();
    buffer_.clear();
    return true;
  }
  // Where the next byte of the buffer goes in the copy.
  std::uint64_t position() const { return written_ + buffer_.size(); }
  // Writes what is left, cuts the copy to `length` bytes, and puts it in
  // place under its name.
  bool finish(std::uint64_t length) {
    if (!flush()) return false;
    if (length < written_ && ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      fail("Write", errno);
      return false;
    }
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
  std::uint64_t written_ = 0;
  std::string error_;
};

// The copy of a file, masked as it streams past: the bytes up to the end of
// the first ISA as they stand, then every segment from its id on through the
// masker. A later "ISA" is taken as a new interchange (its delimiters read)
// once its 106 bytes are there and check out; otherwise they are replayed as
// an ordinary segment. Trailing line breaks and blanks after the last byte
// that counts are cut when the copy is finished.
class DeidentifyStream {
 public:
  DeidentifyStream(CopyWriter& writer, const Delimiters& first, std::uint64_t firstSegmentEnd)
      : writer_(writer), out_(writer.buffer()), d_(first), firstLeft_(firstSegmentEnd) {}

  void feed(std::string_view block) {
    std::size_t i = 0;
    while (i < block.size()) {
      if (firstLeft_ > 0) {  // the first segment, unchanged
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(firstLeft_, block.size() - i));
        out_.append(block.substr(i, n));
        i += n;
        firstLeft_ -= n;
        if (firstLeft_ == 0) endSegment();
        continue;
      }
      if (state_ == State::Masked) {  // a run inside an element at once
        std::size_t end = i;
        while (end < block.size() && block[end] != d_.terminator && !masker_.isSeparator(block[end])) ++end;
        if (end > i) {
          putMaskedRun(block.substr(i, end - i));
          i = end;
          continue;
        }
      }
      if (state_ == State::Copy) {  // a segment no rule names: up to its terminator at once
        const void* hit = std::memchr(block.data() + i, d_.terminator, block.size() - i);
        const std::size_t end =
            hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - block.data()) : block.size();
        const std::string_view run = block.substr(i, end - i);
        out_.append(run);
        if (std::size_t kept = run.size(); kept > 0) {
          while (kept > 0 && isSegmentGap(run[kept - 1])) --kept;
          if (kept > 0) meaningfulEnd_ = writer_.position() - (run.size() - kept);
        }
        i = end;
        if (hit) {
          out_.push_back(d_.terminator);
          ++i;
          endSegment();
        }
        continue;
      }
      step(block[i++]);
    }
  }

  // After the last block: what an unfinished ISA look-ahead held, then the
  // length of the copy (the trailing gap bytes cut).
  std::uint64_t finish() {
    // A replay may itself end inside a later "ISA" look-ahead (the held
    // bytes ran past a terminator into another ISA): replay until none is held.
    while (state_ == State::Isa) replayAsSegment();
    if (state_ == State::Id) flushId();
    if (state_ == State::Masked) {
      const std::size_t before = out_.size();
      masker_.end(out_);
      if (out_.size() > before) meaningfulEnd_ = writer_.position();
    }
    if (state_ != State::Gap) lastSegmentStart_ = segmentStart_;  // the bytes after the last terminator
    return meaningfulEnd_;
  }
  // The segment written last, when it is short and still in the buffer.
  std::string lastSegment() const {
    const std::uint64_t start = lastSegmentStart_;
    const std::uint64_t base = writer_.position() - out_.size();
    if (start < base || meaningfulEnd_ <= start || meaningfulEnd_ - start > 65536) return {};
    return out_.substr(static_cast<std::size_t>(start - base), static_cast<std::size_t>(meaningfulEnd_ - start));
  }

 private:
  enum class State { Gap, Id, Isa, Masked, Copy };

  void step(char c) {
    switch (state_) {
      case State::Gap:
        if (isSegmentGap(c)) {
          out_.push_back(c);
          return;
        }
        state_ = State::Id;
        idHead_.clear();
        idWritten_ = 0;
        segmentStart_ = writer_.position();
        [[fallthrough]];
      case State::Id:
        if (c == d_.terminator || c == d_.element) {
          flushId();
          if (c == d_.terminator) {
            out_.push_back(c);
            endSegment();
            return;
          }
          masker_.start(idHead_, d_);
          masker_.put(out_, c);  // the separator moves the masker to element 1
          meaningfulEnd_ = writer_.position();
          state_ = masker_.masks() ? State::Masked : State::Copy;
          return;
        }
        if (idHead_.size() < kIdHeld) {
          idHead_.push_back(c);
          if (idHead_.size() == 3 && !replaying_ && isIsaHead(idHead_)) {
            isa_ = idHead_;
            state_ = State::Isa;
          }
          return;
        }
        flushId();
        out_.push_back(c);
        if (!isSegmentGap(c)) meaningfulEnd_ = writer_.position();
        return;
      case State::Isa:
        isa_.push_back(c);
        if (isa_.size() < kIsaLength) return;
        if (validateIsa(isa_, 0).empty()) {
          d_ = readDelimiters(isa_, 0);
          out_.append(isa_);
          isa_.clear();
          endSegment();
        } else {
          replayAsSegment();
        }
        return;
      case State::Masked:
        if (c == d_.terminator) {
          masker_.end(out_);
          out_.push_back(c);
          endSegment();
          return;
        }
        putMasked(c);
        return;
      case State::Copy:
        return;  // handled in feed
    }
  }

  // A byte through the masker; the copy counts up to its last byte that is
  // not a gap (digits of a date may be written only with a later byte).
  void putMasked(char c) {
    const std::size_t before = out_.size();
    masker_.put(out_, c);
    countMeaningful(before);
  }
  void putMaskedRun(std::string_view run) {
    const std::size_t before = out_.size();
    masker_.putRun(out_, run);
    countMeaningful(before);
  }
  void countMeaningful(std::size_t before) {
    for (std::size_t j = out_.size(); j > before; --j)
      if (!isSegmentGap(out_[j - 1])) {
        meaningfulEnd_ = writer_.position() - (out_.size() - j);
        break;
      }
  }
  static bool isIsaHead(std::string_view head) {
    auto up = [](char c) { return static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c); };
    return up(head[0]) == 'I' && up(head[1]) == 'S' && up(head[2]) == 'A';
  }
  // The held id bytes written.
  void flushId() {
    if (idWritten_ >= idHead_.size()) return;
    out_.append(idHead_, idWritten_, std::string::npos);
    std::size_t kept = idHead_.size();
    while (kept > idWritten_ && isSegmentGap(idHead_[kept - 1])) --kept;
    if (kept > idWritten_) meaningfulEnd_ = writer_.position() - (idHead_.size() - kept);
    idWritten_ = idHead_.size();
  }
  // Bytes taken for an ISA that is none: read again as an ordinary segment.
  void replayAsSegment() {
    const std::string held = std::move(isa_);
    isa_.clear();
    state_ = State::Id;
    idHead_.clear();
    idWritten_ = 0;
    replaying_ = true;
    for (const char c : held) {
      if (state_ == State::Copy) {
        out_.push_back(c);
        if (c == d_.terminator) endSegment();
        else if (!isSegmentGap(c)) meaningfulEnd_ = writer_.position();
      } else {
        step(c);
      }
    }
    replaying_ = false;
  }
  void endSegment() {
    state_ = State::Gap;
    meaningfulEnd_ = writer_.position();
    lastSegmentStart_ = segmentStart_;
    replaying_ = false;
  }

  static constexpr std::size_t kIdHeld = 16;
  CopyWriter& writer_;
  std::string& out_;
  Delimiters d_;
  std::uint64_t firstLeft_;
  State state_ = State::Gap;
  std::string idHead_, isa_;
  std::size_t idWritten_ = 0;
  bool replaying_ = false;
  SegmentMasker masker_;
  std::uint64_t meaningfulEnd_ = 0, segmentStart_ = 0, lastSegmentStart_ = 0;
};

}  // namespace

DeIdentificationRules::Masked DeIdentificationRules::forSegment(std::string_view id) {
  auto bits = [](std::initializer_list<int> list) {
    std::uint32_t out = 0;
    for (int k : list) out |= 1u << k;
    return out;
  };
  auto elements = [&](std::initializer_list<int> list) {
    Masked masked;
    masked.elements = bits(list);
    return masked;
  };
  Masked m;
  // Names (NM107 the suffix), the id of a person or organisation.
  if (idBeginsWith(id, "NM1")) return elements({3, 4, 5, 7, 9});
  if (idBeginsWith(id, "N1")) return elements({2, 4});
  if (idBeginsWith(id, "N2") || idBeginsWith(id, "N3") || idBeginsWith(id, "N4")) return {0, true};
  // Every reference number: member, group, policy, claim, record numbers.
  if (idBeginsWith(id, "REF")) return elements({2, 3});
  // PER06 and PER08 hold numbers as PER04 does.
  if (idBeginsWith(id, "PER")) return elements({2, 4, 6, 8});
  // SBR03 the group or policy number, SBR04 the group's name.
  if (idBeginsWith(id, "SBR")) return elements({3, 4});
  if (idBeginsWith(id, "CLM")) return elements({1});
  // CLP01 is the patient control number that CLM01 holds; CLP07 the
  // payer's own claim control number.
  if (idBeginsWith(id, "CLP")) return elements({1, 6, 7});
  // The trace number of a payment or of a status request.
  if (idBeginsWith(id, "TRN")) return elements({2});
  // The payer's and payee's bank account numbers.
  if (idBeginsWith(id, "BPR")) return elements({9, 15});
  // Free text, which may name anyone, and copies of refused values.
  if (idBeginsWith(id, "NTE")) return elements({2});
  if (idBeginsWith(id, "MSG") || idBeginsWith(id, "K3")) return elements({1});
  if (idBeginsWith(id, "IK4")) return elements({3});
  if (idBeginsWith(id, "AK4")) return elements({4});
  if (idBeginsWith(id, "RDM")) return elements({2, 3});
  if (idBeginsWith(id, "RMR")) return elements({2});
  if (idBeginsWith(id, "PWK")) return elements({6});
  if (idBeginsWith(id, "HCR")) return elements({2});
  // Dates: after their format qualifier (DTP03, DMG02 the birth date, PAT06
  // the death date, MPI07), or at a fixed place.
  if (idBeginsWith(id, "DTP") || idBeginsWith(id, "DMG") || idBeginsWith(id, "PAT") || idBeginsWith(id, "MPI")) {
    m.datesAfterFormat = true;
    return m;
  }
  if (idBeginsWith(id, "DTM")) {
    m.dates = bits({2});
    m.datesAfterFormat = true;
    return m;
  }
  // Status dates and the check number of a claim status.
  if (idBeginsWith(id, "STC")) {
    m.dates = bits({2, 6, 8});
    m.elements = bits({9});
    return m;
  }
  // The provider's summary and adjustments: its id, the fiscal period's
  // date, and the claim each adjustment names (the reference after the
  // reason code).
  if (idBeginsWith(id, "TS3")) {
    m.elements = bits({1});
    m.dates = bits({3});
    return m;
  }
  if (idBeginsWith(id, "PLB")) {
    m.elements = bits({1});
    m.dates = bits({2});
    m.references = bits({3, 5, 7, 9, 11, 13});
    return m;
  }
  // Occurrence and span dates inside the code composites of HI.
  if (idBeginsWith(id, "HI")) {
    m.compositeDates = true;
    return m;
  }
  return {};
}

std::string maskDate(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  DateMasker date;
  for (const char c : text) date.put(out, c);
  date.end(out);
  return out;
}

void maskInPlace(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = maskedChar(text[i]);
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
  Delimiters d;
  d.element = elementSeparator;
  d.terminator = terminator;
  d.subElement = elementSeparator == ':' || terminator == ':' ? '\0' : ':';
  appendMasked(out, text, d);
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

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;

// The delimiters of the file's first interchange and where its ISA ends,
// found in the first kIsaSearchBytes: a file that holds no ISA there is no
// X12 file, and is refused without reading it through.
struct FirstInterchange {
  Delimiters delimiters;
  std::uint64_t isaEnd = 0;  // the offset after the ISA's terminator
  std::string error;
};

FirstInterchange firstInterchangeOf(const fs::path& source) {
  FirstInterchange out;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    out.error = "<ERROR> File not found: " + source.string();
    return out;
  }
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = "Cfile <ERROR> FC-Open Read #" + errorNumberText(errno) + " " + source.string();
    return out;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<std::string> alerts;
  const std::optional<std::size_t> isa = findIsaOffsetInFile(source, &alerts, kIsaSearchBytes);
  if (!alerts.empty()) {
    out.error = alerts.front() + " " + source.string();
    return out;
  }
  if (!isa) {
    out.error = "<ERROR> No ISA segment found in the first " + std::to_string(kIsaSearchBytes) + " bytes of " +
                source.string() + ": it is not an X12 file and was not de-identified";
    return out;
  }
  // The ISA itself: validateIsa tells a short or malformed one.
  std::string head(kIsaLength, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(*isa + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = "Cfile <ERROR> FC-Fread #" + errorNumberText(errno) + " " + source.string();
      return out;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  out.error = validateIsa(head, 0);
  if (out.error.empty()) {
    out.delimiters = readDelimiters(head, 0);
    out.isaEnd = *isa + kIsaLength;
  }
  return out;
}

}  // namespace

DeidentifyResult deidentifyFile(const fs::path& source) {
  DeidentifyResult result;
  result.copy = deidentifiedCopyName(source);
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    ui().alert(result.error);
    return result;
  };
  const FirstInterchange first = firstInterchangeOf(source);
  if (!first.error.empty()) return fail(first.error);
  std::error_code ec;
  if (fs::exists(result.copy, ec) &&
      !ui().askYesNo("WARNING File Exists", "Replace " + result.copy.string() + "?", false))
    return result;

  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("Cfile <ERROR> FC-Open Read #" + errorNumberText(errno) + " " + source.string());
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const std::uint64_t size = fs::file_size(source, ec);
  FileToolMeter meter(source.string());
  const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  CopyWriter writer(result.copy, fs::status(source, ec).permissions() & readWrite, size);
  if (!writer.ok()) return fail(writer.error());
  DeidentifyStream stream(writer, first.delimiters, first.isaEnd);
  // A short file is read in one block of its own size.
  const std::uint64_t blockSize =
      std::clamp<std::uint64_t>(std::min<std::uint64_t>(size, kReadBlock) + 1, 4096, kReadBlock);
  std::string block(static_cast<std::size_t>(blockSize), '\0');
  std::uint64_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      writer.discard();
      return fail("Cfile <ERROR> FC-Fread #" + errorNumberText(errno));
    }
    if (n == 0) break;
    stream.feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
    done += static_cast<std::uint64_t>(n);
    meter.moved(done, std::max(size, done));
    if (!writer.flushIfFull()) {
      writer.discard();
      return fail(writer.error());
    }
  }
  const std::uint64_t length = stream.finish();
  result.lastSegment = stream.lastSegment();
  if (!writer.finish(length)) {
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
