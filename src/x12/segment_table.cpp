#include "x12/segment_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <atomic>
#include <mutex>

#include "platform/files/files.h"
#include "base/textfile.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

constexpr std::string_view kHlMarker = "---------";

bool isLineSpace(char c) { return isSegmentSpace(c); }

std::string_view trimLineSpace(std::string_view s) {
  while (!s.empty() && isLineSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isLineSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trimLeadingLineSpace(std::string_view s) {
  while (!s.empty() && isLineSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Loop tags live as long as the program; a row stores the index of its
// tag's text (0 is ""). Only a handful of texts ever occur.
class LoopTagTexts {
 public:
  static LoopTagTexts& instance() {
    static LoopTagTexts texts;
    return texts;
  }
  // Loads may run on a worker thread while screens read rows: the texts sit
  // in fixed slots that never move, and only interning takes the lock.
  std::uint8_t indexOf(std::string_view tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t used = used_.load();
    for (std::size_t i = 0; i < used; ++i)
      if (texts_[i] == tag) return static_cast<std::uint8_t>(i);
    // More than 255 distinct texts cannot come from the rules; a loop list
    // that tried it would lose only its extra tags.
    if (used >= texts_.size()) return 0;
    texts_[used] = std::string(tag);
    used_.store(used + 1);
    return static_cast<std::uint8_t>(used);
  }
  std::string_view text(std::uint8_t index) const {
    return index < used_.load() ? std::string_view(texts_[index]) : std::string_view();
  }

 private:
  LoopTagTexts() : texts_(256) {}  // slot 0 is ""
  std::vector<std::string> texts_;
  std::atomic<std::size_t> used_{1};
  std::mutex mutex_;
};

std::uint8_t tagIndex(std::string_view tag) { return LoopTagTexts::instance().indexOf(tag); }

std::string_view idOfText(std::string_view text, char separator) { return segmentIdOfText(text, separator); }

// Short comparisons written out: ids and the rule texts are two or three
// letters, and a library call per comparison cost more than the load's whole
// walk over the bytes.
template <std::size_t N>
bool equalsText(std::string_view s, const char (&literal)[N]) {
  if (s.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (s[i] != literal[i]) return false;
  return true;
}

bool beginsWithText(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

// The level digit an id sets or takes; '\0' for ids without a level.
// setsLevel tells whether the id changes the current level.
char levelFor(std::string_view id, char current, bool& setsLevel) {
  setsLevel = true;
  if (equalsText(id, "ISA") || equalsText(id, "IEA")) return '1';
  if (equalsText(id, "GS") || equalsText(id, "GE")) return '2';
  if (equalsText(id, "ST") || equalsText(id, "SE")) return '3';
  if (equalsText(id, "BHT")) return '4';
  if (equalsText(id, "SBR")) return '6';
  if (equalsText(id, "PAT")) return '7';
  if (equalsText(id, "CLM")) return '8';
  if (equalsText(id, "LX")) return '9';
  setsLevel = false;
  if (equalsText(id, "REF") || equalsText(id, "NM1") || equalsText(id, "PER") || equalsText(id, "HL") ||
      equalsText(id, "CLP") || equalsText(id, "N3") || equalsText(id, "N4") || equalsText(id, "DMG") ||
      equalsText(id, "HI") || equalsText(id, "PRV") || equalsText(id, "DTP") || equalsText(id, "SV1") ||
      equalsText(id, "SV2") || equalsText(id, "SV3") || equalsText(id, "SVC"))
    return current;
  return '\0';
}

// The loop-tag rules, applied to one finished row.
class LoopTagger {
 public:
  LoopTagger(char separator, const LoopList& loopList)
      : s_(separator),
        hlMarker_(tagIndex(kHlMarker)),
        firstLoop_(tagIndex(loopList.empty() ? std::string_view("1000A") : std::string_view(loopList[0]))),
        tag1000B_(tagIndex("1000B")),
        tag2010AA_(tagIndex("2010AA")),
        tag2010BA_(tagIndex("2010BA")),
        tag2010BB_(tagIndex("2010BB")),
        tag2300_(tagIndex("2300")),
        tag2400_(tagIndex("2400")),
        tag2000A_(tagIndex("2000A")),
        tag2000B_(tagIndex("2000B")) {}

  void tag(std::vector<PackedSegmentRow>& rows, std::size_t index, std::string_view text) {
    std::string_view t = trimLeadingLineSpace(text);
    PackedSegmentRow& row = rows[index];
    PackedSegmentRow* previous = index > 0 ? &rows[index - 1] : nullptr;
    auto starts = [&](std::string_view id, std::string_view code = {}) {
      if (!beginsWithText(t, id)) return false;
      if (code.empty()) return true;
      return t.size() >= id.size() + 1 + code.size() && t[id.size()] == s_ &&
             beginsWithText(t.substr(id.size() + 1), code);
    };
    auto remember = [&](std::uint8_t tag) {
      row.loopTag = tag;
      last_ = tag;
    };
    bool afterHl = previous && previous->loopTag == hlMarker_;
    if (starts("PER", "IC") || starts("NM1", "41")) {
      remember(firstLoop_);
    } else if (starts("NM1", "40")) {
      remember(tag1000B_);
    } else if (starts("NM1", "85") || starts("NM1", "87") || starts("REF", "1C")) {
      remember(tag2010AA_);
    } else if (starts("NM1", "IL")) {
      remember(tag2010BA_);
    } else if (starts("NM1", "PR")) {
      remember(tag2010BB_);
    } else if (starts("CLM")) {
      remember(tag2300_);
    } else if (starts("LX")) {
      remember(tag2400_);
    } else if (starts("HL")) {
      row.loopTag = hlMarker_;
    } else if (starts("PRV", "PT")) {
      if (afterHl) {
        row.loopTag = tag2000A_;
        previous->loopTag = tag2000A_;
      } else {
        row.loopTag = last_;
      }
    } else if (starts("SBR") || starts("PAT")) {
      if (afterHl) {
        row.loopTag = tag2000B_;
        previous->loopTag = tag2000B_;
      } else {
        row.loopTag = 0;
      }
    } else {
      static const std::string_view kTakesLast[] = {"N3", "N4", "DMG", "HI", "SV1", "SV2", "SV3", "DTP", "PRV"};
      for (auto k : kTakesLast)
        if (starts(k)) {
          row.loopTag = last_;
          return;
        }
    }
  }

 private:
  char s_;
  std::uint8_t hlMarker_, firstLoop_, tag1000B_, tag2010AA_, tag2010BA_, tag2010BB_, tag2300_, tag2400_, tag2000A_,
      tag2000B_;
  std::uint8_t last_ = 0;
};

// PERF NOTES: a 100 MB file and its three million rows are some 250 MB of
// fresh memory, and on virtual machines a page fault per 4 KiB page costs
// more than reading and cutting the bytes. Asking for huge pages on the
// large buffers, before they are first written, makes that 2 MiB a fault.
// Only advice: where the system has no transparent huge pages nothing
// changes.
void adviseHugePages(const void* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (size < 4 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

bool isTailFiller(char c) { return isLineSpace(c) || c == '\x1a' || c == '\0'; }

}  // namespace

// ---- Segment ids -----------------------------------------------------------

bool isSegmentSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view segmentIdOfText(std::string_view text, char separator) {
  // Nearly every row starts with its two- or three-letter id and the
  // separator, after the line break that ended the row before it, with no
  // blank around the id: taken as it stands. The screens ask for ids row
  // after row, many times over.
  std::size_t from = 0;
  while (from < text.size() && (text[from] == '\n' || text[from] == '\r')) ++from;
  if (const std::string_view t = text.substr(from);
      t.size() >= 4 && !isSegmentSpace(t[0]) && t[0] != separator && t[1] != separator) {
    if (t[2] == separator && !isSegmentSpace(t[1])) return t.substr(0, 2);
    if (t[3] == separator && t[2] != separator && !isSegmentSpace(t[2])) return t.substr(0, 3);
  }
  // Ids are two or three letters: the separator is found within a few
  // bytes, sooner by a plain loop than by a library call.
  std::size_t at = 0;
  while (at < text.size() && text[at] != separator) ++at;
  if (at == text.size()) return {};
  return trimLineSpace(text.substr(0, at));
}

void appendSegmentFromId(std::string& out, std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) {
    out.append(trimLeadingLineSpace(text));
    return;
  }
  out.append(trimLineSpace(text.substr(0, at)));
  out.append(text.substr(at));
}

// ---- SegmentTable -----------------------------------------------------------

SegmentTable::SegmentTable()
    : buffer_(std::make_shared<const std::string>()),
      delimiters_(std::make_shared<const Delimiters>()),
      notes_(std::make_shared<SegmentNotes>()) {}

const SegmentRow SegmentTable::row(std::size_t k) const {
  const PackedSegmentRow& p = rows_[k - 1];
  SegmentRow r;
  r.text = text(k);
  r.id = idOfText(r.text, delimiters_->element);
  r.levelDigit = p.levelDigit;
  r.loopTag = LoopTagTexts::instance().text(p.loopTag);
  r.key = p.textBegin();
  r.setClaim = p.setClaim;
  r.fileClaim = p.fileClaim;
  r.interchangeClaim = p.interchangeClaim;
  r.hl20Count = p.hl20Count;
  if (r.id == "HL" || r.id == "CLP") r.position = static_cast<std::uint64_t>(r.id.data() - buffer_->data()) + 1;
  return r;
}

std::string_view SegmentTable::id(std::size_t k) const { return idOfText(text(k), delimiters_->element); }

std::string SegmentTable::levelDigit(std::size_t k) const {
  char c = rows_[k - 1].levelDigit;
  return c ? std::string(1, c) : std::string();
}

void SegmentTable::setClaimNumbers(std::size_t k, int setClaim, int fileClaim, int interchangeClaim) {
  PackedSegmentRow& r = rows_[k - 1];
  r.setClaim = setClaim;
  r.fileClaim = fileClaim;
  r.interchangeClaim = interchangeClaim;
}

void SegmentTable::setDelimiters(const Delimiters& d) { delimiters_ = std::make_shared<const Delimiters>(d); }

std::string SegmentTable::segmentNote(std::size_t k) const {
  if (notes_->segment.empty()) return {};
  auto it = notes_->segment.find(rows_[k - 1].textBegin());
  return it == notes_->segment.end() ? std::string() : it->second;
}

std::string SegmentTable::elementNote(std::size_t k) const {
  if (notes_->element.empty()) return {};
  auto it = notes_->element.find(rows_[k - 1].textBegin());
  return it == notes_->element.end() ? std::string() : it->second;
}

void SegmentTable::setSegmentNote(std::size_t k, std::string note) {
  notes_->segment[rows_[k - 1].textBegin()] = std::move(note);
}

void SegmentTable::setElementNote(std::size_t k, std::string note) {
  notes_->element[rows_[k - 1].textBegin()] = std::move(note);
}

std::string SegmentTable::column(std::size_t k, int col) const {
  const SegmentRow r = row(k);
  auto number = [](long long v) { return v < 0 ? std::string() : std::to_string(v); };
  switch (col) {
    case 1: return std::string(r.id);
    case 2: return std::string(r.text);
    case 3: return levelDigit(k);
    case 4: return std::string(r.loopTag);
    case 5: return segmentNote(k);
    case 6: return elementNote(k);
    case 8: return number(r.setClaim);
    case 9: return r.position ? std::to_string(r.position) : std::string();
    case 10: return number(r.fileClaim);
    case 11: return number(r.interchangeClaim);
    case 12: return number(r.hl20Count);
    case 13: {
      const Delimiters& d = delimiters();
      return std::string{d.terminator, d.element, d.subElement};
    }
    default: return {};
  }
}

SegmentTable SegmentTable::emptyCopy() const {
  SegmentTable copy;
  copy.buffer_ = buffer_;
  copy.delimiters_ = delimiters_;
  copy.notes_ = notes_;
  return copy;
}

// ---- Reading and counting ---------------------------------------------------

std::string readX12Bytes(const std::filesystem::path& file, std::vector<std::string>* alerts, std::size_t limit) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) size = 0;
  size = std::min<std::uintmax_t>(size, limit);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    if (alerts) alerts->push_back("Cfile <ERROR> FC-Fread #" + rightAligned(errno, 2));
    return {};
  }
  // Read straight into the result up to the size the file had when it was
  // opened, then in small pieces whatever was added to it since.
  constexpr std::size_t kPiece = 1'000'000;
  constexpr std::size_t kTailPiece = 4096;
  std::string bytes;
  bytes.reserve(size);
  adviseHugePages(bytes.data(), size);
  for (;;) {
    const std::size_t have = bytes.size();
    if (have >= limit) break;
    const std::size_t want = have < size ? std::min<std::size_t>(size - have, kPiece)
                                         : std::min<std::size_t>(kTailPiece, limit - have);
    char tail[kTailPiece];
    char* into = tail;
    if (have < size) {
      bytes.resize(have + want);
      into = bytes.data() + have;
    }
    const std::size_t got = std::fread(into, 1, want, f);
    if (into == tail)
      bytes.append(tail, got);
    else
      bytes.resize(have + got);
    if (got < want) {
      if (std::ferror(f) && alerts) alerts->push_back("Cfile <ERROR> FC-Fread #" + rightAligned(errno, 2));
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

std::size_t countTerminators(std::string_view bytes, char terminator) {
  std::size_t n = 0;
  for (char c : bytes) n += c == terminator;
  return n;
}

std::size_t countTerminatorsInFile(const std::filesystem::path& file, char terminator) {
  return countTerminators(readX12Bytes(file), terminator);
}

void resetRows(SegmentTable& table, std::size_t rowCount) {
  std::vector<PackedSegmentRow>& rows = table.packedRows();
  rows.assign(rowCount, PackedSegmentRow{});
  // Rows without text: their keys (text positions) stay apart all the same.
  for (std::size_t i = 0; i < rowCount; ++i) rows[i].setTextBegin(i);
}

LoopList standardLoopList() {
  LoopList list = {"1000A", "1000B", "2000A", "2010AA", "2010AB", "2000B", "2010BA", "2010BB", "2010BC", "2010BD",
                   "2000C", "2000CA", "2300", "2305", "2310A", "2310B", "2310B", "2310C", "2310D", "2310E",
                   "2320"};
  for (char c = 'A'; c <= 'H'; ++c) list.push_back(std::string("2330") + c);
  list.push_back("2400");
  for (char c = 'A'; c <= 'G'; ++c) list.push_back(std::string("2420") + c);
  list.push_back("2430");
  list.push_back("2440");
  list.push_back("");
  return list;
}

std::size_t countHlRows(const SegmentTable& table, HlLevel level) {
  std::string_view code = level == HlLevel::InformationSource ? "20" : "22";
  char s = table.delimiters().element;
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), code)) ++n;
  return n;
}

// ---- Loading ----------------------------------------------------------------

namespace {

// The HL rows of each level, counted while the rows are cut so that the
// claim numbering needs no second look at the bytes.
struct HlTotals {
  std::size_t informationSource = 0;  // HL03 beginning with "20"
  std::size_t subscriber = 0;         // HL03 beginning with "22"

  void count(std::string_view id, std::string_view text, char separator, int by) {
    if (id != "HL") return;
    std::string_view code = SegmentView::elementOrBlankTail(text, separator, 3);
    if (matchesKey(code, "20")) informationSource = static_cast<std::size_t>(static_cast<long>(informationSource) + by);
    if (matchesKey(code, "22")) subscriber = static_cast<std::size_t>(static_cast<long>(subscriber) + by);
  }
};

void numberClaimsWith(SegmentTable& table, const HlTotals& totals);

}  // namespace

// PERF NOTES: a 100 MB file is some three million segments, so the walk goes
// from terminator to terminator with memchr rather than byte by byte, and
// everything a row needs (level digit, loop tag, HL totals) is decided once
// per segment from its text. The meter is told at most once per percent.
void loadSegmentTable(SegmentTable& table, std::string bytes, std::size_t rowCount, const Delimiters& delimiters,
                      const LoopList& loopList, std::size_t startOffset, std::size_t endOffset,
                      const LoadProgress& progress) {
  table.setDelimiters(delimiters);
  table.setEndsInsideSegment(false);
  std::replace(bytes.begin(), bytes.end(), ',', ' ');
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  table.setBuffer(owned);
  std::string_view buf = *owned;

  const std::size_t end = endOffset > 0 && endOffset < buf.size() ? endOffset : buf.size();
  const std::size_t begin = startOffset < end ? startOffset : end;
  std::vector<PackedSegmentRow>& rows = table.packedRows();
  rows.clear();
  rows.shrink_to_fit();
  rows.reserve(rowCount);
  adviseHugePages(rows.data(), rowCount * sizeof(PackedSegmentRow));
  const char term = delimiters.terminator;
  const char sep = delimiters.element;
  LoopTagger tagger(sep, loopList);
  HlTotals totals;
  char level = '0';

  auto addRow = [&](std::size_t from, std::size_t length) {
    PackedSegmentRow& r = rows.emplace_back();
    r.setTextBegin(from);
    // A segment of 4 GiB or more cannot be held; it would have been read
    // whole into memory first, so the cap is never met in practice.
    r.textLength = static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
    const std::string_view text = buf.substr(from, r.textLength);
    const std::string_view id = idOfText(text, sep);
    bool setsLevel = false;
    const char digit = levelFor(id, level, setsLevel);
    if (setsLevel) level = digit;
    r.levelDigit = digit;
    tagger.tag(rows, rows.size() - 1, text);
    totals.count(id, text, sep, 1);
  };

  const std::size_t total = end - begin;
  const std::size_t reportEvery = std::max<std::size_t>(total / 100, 1);
  std::size_t nextReport = begin + reportEvery;
  std::size_t segStart = begin;
  while (rows.size() < rowCount && segStart < end) {
    const void* hit = std::memchr(buf.data() + segStart, term, end - segStart);
    if (!hit) break;
    const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - buf.data());
    addRow(segStart, p - segStart);
    segStart = p + 1;
    if (progress && segStart >= nextReport) {
      progress(static_cast<int>((segStart - begin) * 100 / total));
      nextReport = segStart + reportEvery;
    }
  }

  // Bytes after the last terminator: a segment the file ends inside of.
  std::string_view tail = buf.substr(segStart, end - segStart);
  bool tailHasData = false;
  if (tail.find(term) == std::string_view::npos)
    for (char c : tail)
      if (!isTailFiller(c)) {
        tailHasData = true;
        break;
      }
  if (tailHasData) {
    addRow(segStart, tail.size());
    table.setEndsInsideSegment(true);
  }
  if (progress && total > 0) progress(100);
  // The claim numbering looks at rows 1 to rowCount - 1 only.
  if (!rows.empty()) totals.count(table.id(rows.size()), table.text(rows.size()), sep, -1);
  numberClaimsWith(table, totals);
}

void loadSegmentTableFromFile(const std::filesystem::path& file, SegmentTable& table, std::size_t rowCount,
                              const Delimiters& delimiters, const LoopList& loopList, std::size_t startOffset,
                              std::size_t endOffset, std::vector<std::string>* alerts,
                              const LoadProgress& progress) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (alerts) alerts->push_back(file.string() + " File Not Found (1)");
    resetRows(table, rowCount);
    table.setDelimiters(delimiters);
    numberClaims(table);
    return;
  }
  loadSegmentTable(table, readX12Bytes(file, alerts), rowCount, delimiters, loopList, startOffset, endOffset,
                   progress);
}

void numberClaims(SegmentTable& table) {
  HlTotals totals;
  totals.informationSource = countHlRows(table, HlLevel::InformationSource);
  totals.subscriber = countHlRows(table, HlLevel::Subscriber);
  numberClaimsWith(table, totals);
}

namespace {

void numberClaimsWith(SegmentTable& table, const HlTotals& totals) {
  const std::size_t n = table.rowCount();
  if (n == 0) return;
  const char s = table.delimiters().element;
  const std::size_t hl20Total = totals.informationSource;
  const std::size_t hl22Total = totals.subscriber;
  // Which HL level opens an 837 claim depends on the totals of the whole file.
  const bool claimsAtHl20 = hl20Total > 1 && hl22Total == hl20Total;
  int setCounter = 0, interchangeCounter = 0, fileCounter = 0, hl20Counter = 0;
  std::string_view st01;
  std::vector<PackedSegmentRow>& rows = table.packedRows();
  for (std::size_t k = 1; k < n; ++k) {
    PackedSegmentRow& r = rows[k - 1];
    const std::string_view text = table.text(k);
    const std::string_view id = idOfText(text, s);
    if (id == "ISA") {
      st01 = {};
      setCounter = 0;
      interchangeCounter = 0;
    } else if (id == "ST") {
      setCounter = 0;
      st01 = SegmentView::elementOrBlankTail(text, s, 1);
    }
    bool opens = false;
    if (!st01.empty()) {
      if (matchesKey(st01, "837")) {
        if (id == "HL") {
          std::string_view code = SegmentView::elementOrBlankTail(text, s, 3);
          bool is20 = matchesKey(code, "20"), is22 = matchesKey(code, "22");
          opens = hl20Total >= 1 && (claimsAtHl20 ? is20 : is22);
          if (is20) ++hl20Counter;
        }
      } else if (matchesKey(st01, "270") || matchesKey(st01, "271") || matchesKey(st01, "276") ||
                 matchesKey(st01, "277")) {
        opens = id == "HL" && matchesKey(SegmentView::elementOrBlankTail(text, s, 3), "22");
      } else if (matchesKey(st01, "835")) {
        opens = id == "CLP";
      } else if (matchesKey(st01, "997")) {
        opens = id == "AK3" || id == "AK4";
      } else if (matchesKey(st01, "999")) {
        opens = id == "IK3" || id == "IK4";
      } else if (matchesKey(st01, "864")) {
        opens = id == "MSG";
      }
    }
    if (opens) {
      ++setCounter;
      ++interchangeCounter;
      ++fileCounter;
    }
    if (setCounter > 0) {
      r.setClaim = setCounter;
      r.fileClaim = fileCounter;
      r.interchangeClaim = interchangeCounter;
    } else {
      r.setClaim = r.fileClaim = r.interchangeClaim = SegmentRow::kEmpty;
    }
    r.hl20Count = hl20Counter;
  }
}

}  // namespace

ClaimStartIndex findClaimStarts(const SegmentTable& table, ClaimNumbering numbering) {
  ClaimStartIndex index;
  std::size_t wanted = 1;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    const PackedSegmentRow& r = table.packedRow(k);
    int value = numbering == ClaimNumbering::File  ? r.fileClaim
                : numbering == ClaimNumbering::Set ? r.setClaim
                                                   : r.interchangeClaim;
    if (value < 0) value = 0;
    if (static_cast<std::size_t>(value) == wanted) {
      if (wanted == 1)
        index.starts[0] = k;
      else
        index.starts.push_back(k);
      ++wanted;
    }
  }
  return index;
}

SegmentTable loadX12File(const std::filesystem::path& file, const Delimiters& delimiters, std::size_t startOffset,
                         std::vector<std::string>* alerts, const LoadProgress& progress) {
  SegmentTable table;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (alerts) alerts->push_back(file.string() + " File Not Found (1)");
    return table;
  }
  std::string bytes = readX12Bytes(file, alerts);
  std::size_t count = countTerminators(bytes, delimiters.terminator);
  loadSegmentTable(table, std::move(bytes), count, delimiters, standardLoopList(), startOffset, 0, progress);
  return table;
}

}  // namespace qv
