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
#include "x12/load_pieces.h"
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
    // More than 254 distinct texts cannot come from the rules; a loop list
    // that tried it would lose only its extra tags. Index 255 is never
    // given out: the loader marks with it a row whose tag comes from
    // before its piece.
    if (used >= texts_.size() - 1) return 0;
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

// A short comparison written out: the rule texts are two or three letters,
// and a library call per comparison cost more than the load's whole walk
// over the bytes.
bool beginsWithText(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

// An id of one to three characters as one number (its length in the top
// byte), so that the rules below pick by a switch over it: one test per row
// where a chain of comparisons made up to twenty-five. 0 for any other id.
constexpr std::uint32_t packedId(std::string_view id) {
  if (id.empty() || id.size() > 3) return 0;
  std::uint32_t code = static_cast<std::uint32_t>(id.size()) << 24;
  for (std::size_t i = 0; i < id.size(); ++i)
    code |= static_cast<std::uint32_t>(static_cast<unsigned char>(id[i])) << (16 - 8 * i);
  return code;
}

// The level digit an id sets or takes; '\0' for ids without a level.
// setsLevel tells whether the id changes the current level.
char levelFor(std::string_view id, char current, bool& setsLevel) {
  setsLevel = true;
  switch (packedId(id)) {
    case packedId("ISA"):
    case packedId("IEA"):
      return '1';
    case packedId("GS"):
    case packedId("GE"):
      return '2';
    case packedId("ST"):
    case packedId("SE"):
      return '3';
    case packedId("BHT"):
      return '4';
    case packedId("SBR"):
      return '6';
    case packedId("PAT"):
      return '7';
    case packedId("CLM"):
      return '8';
    case packedId("LX"):
      return '9';
    case packedId("REF"):
    case packedId("NM1"):
    case packedId("PER"):
    case packedId("HL"):
    case packedId("CLP"):
    case packedId("N3"):
    case packedId("N4"):
    case packedId("DMG"):
    case packedId("HI"):
    case packedId("PRV"):
    case packedId("DTP"):
    case packedId("SV1"):
    case packedId("SV2"):
    case packedId("SV3"):
    case packedId("SVC"):
      setsLevel = false;
      return current;
    default:
      setsLevel = false;
      return '\0';
  }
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

  // A piece of the file that starts after other rows begins with the tag
  // those rows leave unknown (kPendingTag); the rows that take it are
  // given it once the pieces before are done.
  void startPiece(std::uint8_t lastTag) { last_ = lastTag; }
  std::uint8_t lastTag() const { return last_; }
  // Splitting the rows is exact only while no remembered tag is the HL
  // marker (a loop list naming "---------" first).
  bool canSplit() const { return firstLoop_ != hlMarker_; }
  std::uint8_t hlMarker() const { return hlMarker_; }

  // The tag a row takes, with its previous row, when the previous row is
  // an HL (0 when the row's text does not join an HL).
  std::uint8_t tagAfterHl(std::string_view text) const {
    std::string_view t = trimLeadingLineSpace(text);
    if (beginsWithText(t, "PRV") && t.size() >= 6 && t[3] == s_ && beginsWithText(t.substr(4), "PT"))
      return tag2000A_;
    if (beginsWithText(t, "SBR") || beginsWithText(t, "PAT")) return tag2000B_;
    return 0;
  }

  void tag(StoredSegmentRow& row, StoredSegmentRow* previous, std::string_view text) {
    std::string_view t = trimLeadingLineSpace(text);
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
    // A row right after an HL gives the HL its own tag; elsewhere it takes
    // `otherwise`.
    auto joinHl = [&](std::uint8_t tag, std::uint8_t otherwise) {
      if (previous && previous->loopTag == hlMarker_) {
        row.loopTag = tag;
        previous->loopTag = tag;
      } else {
        row.loopTag = otherwise;
      }
    };
    // The rules by the row's first letter (no two rules of different
    // letters can both fit a row), each letter's in their order; a row
    // that fits none keeps its tag and the last one remembered.
    switch (t.empty() ? '\0' : t[0]) {
      case 'P':
        if (starts("PER", "IC")) remember(firstLoop_);
        else if (starts("PRV", "PT")) joinHl(tag2000A_, last_);
        else if (starts("PAT")) joinHl(tag2000B_, 0);
        else if (starts("PRV")) row.loopTag = last_;
        return;
      case 'N':
        if (starts("NM1", "41")) remember(firstLoop_);
        else if (starts("NM1", "40")) remember(tag1000B_);
        else if (starts("NM1", "85") || starts("NM1", "87")) remember(tag2010AA_);
        else if (starts("NM1", "IL")) remember(tag2010BA_);
        else if (starts("NM1", "PR")) remember(tag2010BB_);
        else if (starts("N3") || starts("N4")) row.loopTag = last_;
        return;
      case 'R':
        if (starts("REF", "1C")) remember(tag2010AA_);
        return;
      case 'C':
        if (starts("CLM")) remember(tag2300_);
        return;
      case 'L':
        if (starts("LX")) remember(tag2400_);
        return;
      case 'H':
        if (starts("HL")) row.loopTag = hlMarker_;
        else if (starts("HI")) row.loopTag = last_;
        return;
      case 'S':
        if (starts("SBR")) joinHl(tag2000B_, 0);
        else if (starts("SV1") || starts("SV2") || starts("SV3")) row.loopTag = last_;
        return;
      case 'D':
        if (starts("DMG") || starts("DTP")) row.loopTag = last_;
        return;
      default:
        return;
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

// ---- ClaimRuns --------------------------------------------------------------

void ClaimRuns::assign(std::size_t rowCount, const ClaimNumbers& numbers) {
  std::vector<Run> runs;
  if (rowCount > 0) runs.push_back({0, numbers});
  assignRuns(std::move(runs), rowCount);
}

void ClaimRuns::assignRuns(std::vector<Run> runs, std::size_t rowCount) {
  // Neighbours with equal numbers become one run.
  std::size_t kept = 0;
  for (std::size_t r = 0; r < runs.size(); ++r)
    if (kept == 0 || !(runs[kept - 1].numbers == runs[r].numbers)) runs[kept++] = runs[r];
  runs.resize(kept);
  runs.shrink_to_fit();
  runs_ = std::move(runs);
  rows_ = rowCount;
  blockRun_.clear();
  blockRun_.shrink_to_fit();
  blockRun_.reserve((rowCount + kBlockMask) >> kBlockShift);
  std::size_t r = 0;
  for (std::size_t first = 0; first < rowCount; first += std::size_t{1} << kBlockShift) {
    while (r + 1 < runs_.size() && runs_[r + 1].first <= first) ++r;
    blockRun_.push_back(r);
  }
}

void ClaimRuns::set(std::size_t i, const ClaimNumbers& numbers) {
  if (at(i) == numbers) return;
  // Only the cuts number single rows: the runs are laid out again.
  std::vector<Run> runs;
  runs.reserve(runs_.size() + 2);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : rows_;
    const Run& run = runs_[r];
    if (i < run.first || i >= end) {
      runs.push_back(run);
      continue;
    }
    if (run.first < i) runs.push_back(run);
    runs.push_back({i, numbers});
    if (i + 1 < end) runs.push_back({i + 1, run.numbers});
  }
  assignRuns(std::move(runs), rows_);
}

// ---- SegmentTable -----------------------------------------------------------

SegmentTable::SegmentTable()
    : buffer_(std::make_shared<const std::string>()),
      delimiters_(std::make_shared<const Delimiters>()),
      notes_(std::make_shared<SegmentNotes>()) {}

const SegmentRow SegmentTable::row(std::size_t k) const {
  const StoredSegmentRow& p = rows_[k - 1];
  const ClaimNumbers& n = claims_.at(k - 1);
  SegmentRow r;
  r.text = text(k);
  r.id = id(k);
  r.levelDigit = p.levelDigit;
  r.loopTag = LoopTagTexts::instance().text(p.loopTag);
  r.key = p.textBegin();
  r.setClaim = n.setClaim;
  r.fileClaim = n.fileClaim;
  r.interchangeClaim = n.interchangeClaim;
  r.hl20Count = n.hl20Count;
  r.position = bytePosition(r.id);
  return r;
}

std::uint64_t SegmentTable::bytePosition(std::string_view rowId) const {
  if (rowId != "HL" && rowId != "CLP") return 0;
  return static_cast<std::uint64_t>(rowId.data() - buffer_->data()) + 1;
}

std::string_view SegmentTable::idFromText(std::size_t k) const { return idOfText(text(k), delimiters_->element); }

std::string SegmentTable::levelDigit(std::size_t k) const {
  char c = rows_[k - 1].levelDigit;
  return c ? std::string(1, c) : std::string();
}

void SegmentTable::setClaimNumbers(std::size_t k, int setClaim, int fileClaim, int interchangeClaim) {
  ClaimNumbers n = claims_.at(k - 1);
  n.setClaim = setClaim;
  n.fileClaim = fileClaim;
  n.interchangeClaim = interchangeClaim;
  claims_.set(k - 1, n);
}

void SegmentTable::setDelimiters(const Delimiters& d) {
  // The ids kept by the rows were read with the old element separator.
  if (delimiters_ && d.element != delimiters_->element)
    for (StoredSegmentRow& r : rows_) r.idShape = 0;
  delimiters_ = std::make_shared<const Delimiters>(d);
}

std::string SegmentTable::segmentNote(std::size_t k) const {
  if (notes_->segment.empty()) return {};
  auto it = notes_->segment.find(textOffset(k));
  return it == notes_->segment.end() ? std::string() : it->second;
}

std::string SegmentTable::elementNote(std::size_t k) const {
  if (notes_->element.empty()) return {};
  auto it = notes_->element.find(textOffset(k));
  return it == notes_->element.end() ? std::string() : it->second;
}

void SegmentTable::setSegmentNote(std::size_t k, std::string note) {
  notes_->segment[textOffset(k)] = std::move(note);
}

void SegmentTable::setElementNote(std::size_t k, std::string note) {
  notes_->element[textOffset(k)] = std::move(note);
}

std::string SegmentTable::column(std::size_t k, int col) const {
  // One column of one row: the screens and listings ask column by column,
  // so only the asked value is read, not the whole row.
  const StoredSegmentRow& p = rows_[k - 1];
  auto number = [](long long v) { return v < 0 ? std::string() : std::to_string(v); };
  switch (col) {
    case 1: return std::string(id(k));
    case 2: return std::string(text(k));
    case 3: return levelDigit(k);
    case 4: return std::string(LoopTagTexts::instance().text(p.loopTag));
    case 5: return segmentNote(k);
    case 6: return elementNote(k);
    case 8: return number(claims_.at(k - 1).setClaim);
    case 9: {
      const std::uint64_t position = bytePosition(id(k));
      return position ? std::to_string(position) : std::string();
    }
    case 10: return number(claims_.at(k - 1).fileClaim);
    case 11: return number(claims_.at(k - 1).interchangeClaim);
    case 12: return number(claims_.at(k - 1).hl20Count);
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
  // A large buffer is counted by pieces on every core; a small one at once.
  constexpr std::size_t kPiece = std::size_t{8} << 20;
  const std::size_t pieces = (bytes.size() + kPiece - 1) / kPiece;
  std::vector<std::size_t> counts(pieces);
  runPieces(pieces, pieces > 1 ? loadThreads() : 1, [&](std::size_t i) {
    const std::string_view piece = bytes.substr(i * kPiece, kPiece);
    counts[i] = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), terminator));
  });
  std::size_t n = 0;
  for (std::size_t c : counts) n += c;
  return n;
}

std::size_t countTerminatorsInFile(const std::filesystem::path& file, char terminator) {
  // Read in blocks: counting never holds the whole file.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  std::vector<char> block(std::size_t{1} << 20);
  std::size_t n = 0;
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), f)) > 0;)
    n += static_cast<std::size_t>(std::count(block.data(), block.data() + got, terminator));
  std::fclose(f);
  return n;
}

void resetRows(SegmentTable& table, std::size_t rowCount) {
  std::vector<StoredSegmentRow>& rows = table.storedRows();
  rows.assign(rowCount, StoredSegmentRow{});
  table.claimRuns().assign(rowCount, ClaimNumbers{});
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

// Marks of a row whose level digit or loop tag comes from the rows before
// its piece, given once the pieces before are done.
constexpr char kPendingLevel = '\x01';
constexpr std::uint8_t kPendingTag = 255;

// What the claim numbering needs of a row, noted while the row is cut so
// the numbering never reads the text again. An ST row holds its set type
// in the bits above kStRow.
enum RowKind : std::uint8_t {
  kIsaRow = 1,
  kStRow = 2,
  kHl20Row = 4,  // HL03 beginning with "20"
  kHl22Row = 8,  // HL03 beginning with "22"
  kClpRow = 16,
  kAckRow = 32,  // AK3, AK4
  kIkRow = 64,   // IK3, IK4
  kMsgRow = 128,
};
enum SetType : std::uint8_t { kNoSetType = 0, kSet837, kSet27x, kSet835, kSet997, kSet999, kSet864 };

SetType setTypeOf(std::string_view st01) {
  if (st01.empty()) return kNoSetType;
  if (matchesKey(st01, "837")) return kSet837;
  if (matchesKey(st01, "270") || matchesKey(st01, "271") || matchesKey(st01, "276") || matchesKey(st01, "277"))
    return kSet27x;
  if (matchesKey(st01, "835")) return kSet835;
  if (matchesKey(st01, "997")) return kSet997;
  if (matchesKey(st01, "999")) return kSet999;
  if (matchesKey(st01, "864")) return kSet864;
  return kNoSetType;
}

std::uint8_t rowKind(std::string_view id, std::string_view text, char separator) {
  switch (packedId(id)) {
    case packedId("ISA"):
      return kIsaRow;
    case packedId("ST"):
      return static_cast<std::uint8_t>(kStRow | setTypeOf(SegmentView::elementOrBlankTail(text, separator, 1)) << 2);
    case packedId("HL"): {
      const std::string_view code = SegmentView::elementOrBlankTail(text, separator, 3);
      return static_cast<std::uint8_t>((matchesKey(code, "20") ? kHl20Row : 0) | (matchesKey(code, "22") ? kHl22Row : 0));
    }
    case packedId("CLP"):
      return kClpRow;
    case packedId("AK3"):
    case packedId("AK4"):
      return kAckRow;
    case packedId("IK3"):
    case packedId("IK4"):
      return kIkRow;
    case packedId("MSG"):
      return kMsgRow;
    default:
      return 0;
  }
}

// The kind's HL, CLP, AK, IK and MSG marks (none on ISA and ST rows).
std::uint8_t rowMarks(std::uint8_t kind) { return (kind & (kIsaRow | kStRow)) ? 0 : kind; }

// The counters the claim numbering carries from row to row.
struct ClaimCounters {
  std::uint8_t setType = kNoSetType;
  int set = 0, interchange = 0, file = 0, hl20 = 0;

  // Which HL level opens an 837 claim depends on the totals of the whole
  // file (HL rows of rows 1..rowCount-1).
  struct Rule {
    bool anyHl20 = false;
    bool claimsAtHl20 = false;
  };

  void step(std::uint8_t kind, const Rule& rule) {
    if (kind & kIsaRow) {
      setType = kNoSetType;
      set = interchange = 0;
    } else if (kind & kStRow) {
      set = 0;
      setType = static_cast<std::uint8_t>(kind >> 2);
    }
    const std::uint8_t marks = rowMarks(kind);
    bool opens = false;
    switch (setType) {
      case kSet837:
        opens = rule.anyHl20 && (marks & (rule.claimsAtHl20 ? kHl20Row : kHl22Row));
        if (marks & kHl20Row) ++hl20;
        break;
      case kSet27x: opens = marks & kHl22Row; break;
      case kSet835: opens = marks & kClpRow; break;
      case kSet997: opens = marks & kAckRow; break;
      case kSet999: opens = marks & kIkRow; break;
      case kSet864: opens = marks & kMsgRow; break;
      default: break;
    }
    if (opens) {
      ++set;
      ++interchange;
      ++file;
    }
  }

  ClaimNumbers numbers() const {
    ClaimNumbers n;
    if (set > 0) {
      n.setClaim = set;
      n.fileClaim = file;
      n.interchangeClaim = interchange;
    }
    n.hl20Count = hl20;
    return n;
  }
};

// Rows [first, first + count) of the table, numbered on one thread.
struct RowPiece {
  std::size_t first = 0;
  std::size_t count = 0;
  ClaimCounters claimsIn;  // the counters as the rows before leave them
};

// Pass 2: the claim numbers and HL*20 counts of rows 1..rowCount-1, from
// the rows' kinds; the last row takes lastRow. The counters each piece
// starts from come from one quick walk over the kinds; then every piece is
// numbered on its own thread into runs of its own, and eachRow(piece, row)
// runs on every row of it first (the last row too). The runs of the pieces
// joined in order are the table's.
template <class EachRow>
void numberRowPieces(std::vector<StoredSegmentRow>& rows, ClaimRuns& claims, const std::vector<std::uint8_t>& kinds,
                     std::vector<RowPiece>& pieces, unsigned threads, const ClaimNumbers& lastRow,
                     const EachRow& eachRow) {
  const std::size_t numbered = rows.empty() ? 0 : rows.size() - 1;
  std::size_t hl20Total = 0, hl22Total = 0;
  for (std::size_t i = 0; i < numbered; ++i) {
    const std::uint8_t marks = rowMarks(kinds[i]);
    hl20Total += (marks & kHl20Row) != 0;
    hl22Total += (marks & kHl22Row) != 0;
  }
  ClaimCounters::Rule rule;
  rule.anyHl20 = hl20Total >= 1;
  rule.claimsAtHl20 = hl20Total > 1 && hl22Total == hl20Total;
  ClaimCounters counters;
  for (RowPiece& piece : pieces) {
    piece.claimsIn = counters;
    const std::size_t to = std::min(piece.first + piece.count, numbered);
    for (std::size_t i = piece.first; i < to; ++i) counters.step(kinds[i], rule);
  }
  std::vector<std::vector<ClaimRuns::Run>> pieceRuns(pieces.size());
  runPieces(pieces.size(), threads, [&](std::size_t p) {
    const RowPiece& piece = pieces[p];
    ClaimCounters c = piece.claimsIn;
    std::vector<ClaimRuns::Run>& runs = pieceRuns[p];
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
      eachRow(p, rows[i]);
      ClaimNumbers n = lastRow;
      if (i < numbered) {
        c.step(kinds[i], rule);
        n = c.numbers();
      }
      if (runs.empty() || !(runs.back().numbers == n)) runs.push_back({i, n});
    }
  });
  std::vector<ClaimRuns::Run> all;
  std::size_t runCount = 0;
  for (const std::vector<ClaimRuns::Run>& runs : pieceRuns) runCount += runs.size();
  all.reserve(runCount);
  for (std::vector<ClaimRuns::Run>& runs : pieceRuns) {
    all.insert(all.end(), runs.begin(), runs.end());
    std::vector<ClaimRuns::Run>().swap(runs);
  }
  claims.assignRuns(std::move(all), rows.size());
}

// Pieces of rowCount rows of about rowsEach rows.
std::vector<RowPiece> cutRows(std::size_t rowCount, std::size_t rowsEach) {
  std::vector<RowPiece> pieces;
  for (std::size_t first = 0; first < rowCount; first += rowsEach)
    pieces.push_back({first, std::min(rowsEach, rowCount - first), {}});
  return pieces;
}

constexpr std::size_t kRowsPerPiece = 1u << 18;

// How many bytes a piece of the file holds: four pieces a thread, so a
// slower thread holds up the end little, and never under 1 MiB, so a
// small file is read on the calling thread alone.
std::size_t automaticPieceBytes(std::size_t size, unsigned threads) {
  constexpr std::size_t kMinPiece = std::size_t{1} << 20;
  if (threads <= 1) return std::max<std::size_t>(size, 1);
  return std::max(kMinPiece, size / (std::size_t{threads} * 4) + 1);
}

// One piece of the buffer: bytes [from, to). Its rows are the segments
// whose terminator lies in it (within the bytes loaded), and the last row
// of a file ending inside a segment is the last piece's.
struct BytePiece {
  std::size_t from = 0, to = 0;
  std::size_t loadFrom = 0, loadTo = 0;  // [from, to) within the bytes loaded
  std::size_t terminators = 0;
  std::size_t lastTerminator = 0;  // valid when terminators > 0
  std::size_t segmentStart = 0;    // where its first segment begins
  std::size_t firstRow = 0, rows = 0;
  bool takesTail = false;
  char levelIn = '0', levelOut = '0';
  std::uint8_t tagIn = 0, tagOut = 0;

  bool loads() const { return rows > 0 || takesTail; }
};

// Pass 1 on every piece at once: commas to blanks (over the whole buffer)
// and the terminators of the bytes loaded counted.
std::vector<BytePiece> cutBuffer(std::string& bytes, std::size_t begin, std::size_t end, std::size_t pieceBytes,
                                 char terminator, unsigned threads) {
  std::vector<BytePiece> pieces;
  for (std::size_t from = 0; from < bytes.size(); from += pieceBytes) {
    BytePiece p;
    p.from = from;
    p.to = std::min(bytes.size(), from + pieceBytes);
    p.loadFrom = std::clamp(p.from, begin, end);
    p.loadTo = std::clamp(p.to, begin, end);
    pieces.push_back(p);
  }
  char* data = bytes.data();
  runPieces(pieces.size(), threads, [&](std::size_t i) {
    BytePiece& p = pieces[i];
    std::replace(data + p.from, data + p.to, ',', ' ');
    if (p.loadFrom >= p.loadTo) return;
    p.terminators = static_cast<std::size_t>(std::count(data + p.loadFrom, data + p.loadTo, terminator));
    if (p.terminators > 0)
      p.lastTerminator = static_cast<std::size_t>(
          static_cast<const char*>(memrchr(data + p.loadFrom, terminator, p.loadTo - p.loadFrom)) - data);
  });
  return pieces;
}

// Which rows each piece builds: at most rowCount terminated segments, then
// a last row for the bytes after the last terminator when they hold data.
// The number of rows.
std::size_t placeRows(std::vector<BytePiece>& pieces, std::string_view buf, std::size_t begin, std::size_t end,
                      std::size_t rowCount, char terminator) {
  std::size_t rows = 0;
  std::size_t segmentStart = begin;
  bool capped = false;
  BytePiece* last = nullptr;
  for (BytePiece& p : pieces) {
    if (p.loadFrom >= p.loadTo) continue;
    last = &p;
    p.segmentStart = segmentStart;
    p.firstRow = rows;
    p.rows = std::min(p.terminators, rowCount - rows);
    capped = capped || p.rows < p.terminators;
    rows += p.rows;
    if (p.terminators > 0) segmentStart = p.lastTerminator + 1;
  }
  // Bytes after the last terminator: a segment the file ends inside of.
  // When rows were left out, those bytes hold a terminator: no such row.
  if (!last || capped) return rows;
  const std::string_view tail = buf.substr(segmentStart, end - segmentStart);
  if (tail.find(terminator) != std::string_view::npos) return rows;
  if (std::all_of(tail.begin(), tail.end(), isTailFiller)) return rows;
  last->takesTail = true;
  return rows + 1;
}

// Everything a row needs from its text alone (level digit, loop tag, kind),
// decided once per segment while a piece is cut.
struct PieceCutter {
  std::string_view buf;
  char terminator;
  char separator;
  const LoopTagger& tagger;

  void cut(BytePiece& p, StoredSegmentRow* rows, std::uint8_t* kinds, bool first) const {
    LoopTagger t = tagger;
    t.startPiece(first ? 0 : kPendingTag);
    char level = first ? '0' : kPendingLevel;
    std::size_t segStart = p.segmentStart;
    const std::size_t total = p.rows + (p.takesTail ? 1 : 0);
    for (std::size_t n = 0; n < total; ++n) {
      std::size_t length = p.loadTo - segStart;  // the tail runs to the end of the bytes loaded
      if (n < p.rows) {
        const void* hit = std::memchr(buf.data() + segStart, terminator, p.loadTo - segStart);
        length = static_cast<std::size_t>(static_cast<const char*>(hit) - buf.data()) - segStart;
      }
      StoredSegmentRow& r = rows[n];
      r.setTextBegin(segStart);
      // A segment of 4 GiB or more cannot be held; it would have been read
      // whole into memory first, so the cap is never met in practice.
      r.textLength = static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
      const std::string_view text = buf.substr(segStart, r.textLength);
      const std::string_view id = idOfText(text, separator);
      r.keepIdShape(text, id);
      bool setsLevel = false;
      const char digit = levelFor(id, level, setsLevel);
      if (setsLevel) level = digit;
      r.levelDigit = digit;
      t.tag(r, n > 0 ? &rows[n - 1] : nullptr, text);
      kinds[n] = rowKind(id, text, separator);
      segStart += length + 1;
    }
    p.levelOut = level;
    p.tagOut = t.lastTag();
  }
};

// The level digit and loop tag each piece starts from, as the pieces
// before leave them.
void passLevelsAndTags(std::vector<BytePiece>& pieces) {
  char level = '0';
  std::uint8_t tag = 0;
  for (BytePiece& p : pieces) {
    if (!p.loads()) continue;
    p.levelIn = level;
    p.tagIn = tag;
    if (p.levelOut != kPendingLevel) level = p.levelOut;
    if (p.tagOut != kPendingTag) tag = p.tagOut;
  }
}

// A piece's first row had no previous row when it was tagged: where the
// row before it (the last of the piece before) is an HL, both take the
// tag the pair takes.
void joinHlAcrossPieces(std::vector<StoredSegmentRow>& rows, const std::vector<BytePiece>& pieces,
                        const LoopTagger& tagger, const SegmentTable& table) {
  for (const BytePiece& p : pieces) {
    if (!p.loads() || p.firstRow == 0) continue;
    StoredSegmentRow& previous = rows[p.firstRow - 1];
    if (previous.loopTag != tagger.hlMarker()) continue;
    const std::uint8_t tag = tagger.tagAfterHl(table.text(p.firstRow + 1));
    if (tag == 0) continue;
    previous.loopTag = tag;
    rows[p.firstRow].loopTag = tag;
  }
}

}  // namespace

// PERF NOTES: a 100 MB file is some three million segments. The buffer is
// cut into pieces at segment terminators and every pass runs on all pieces
// at once: commas to blanks and the count of terminators, then each piece's
// rows (text, level digit, loop tag, what the numbering needs) built in
// place, then the claim numbers. What a row takes from the rows before its
// piece (the current level, the last loop tag, the claim counters) is
// marked while the pieces run and given after, so the table is the one a
// single walk from the first byte builds. The meter is told from the
// calling thread, at most once per percent.
void loadSegmentTable(SegmentTable& table, std::string bytes, std::size_t rowCount, const Delimiters& delimiters,
                      const LoopList& loopList, std::size_t startOffset, std::size_t endOffset,
                      const LoadProgress& progress, const LoadSplit& split) {
  table.setDelimiters(delimiters);
  table.setEndsInsideSegment(false);
  const char term = delimiters.terminator;
  const char sep = delimiters.element;
  const LoopTagger tagger(sep, loopList);
  const unsigned threads = split.threads > 0 ? split.threads : loadThreads();
  std::size_t pieceBytes = split.pieceBytes > 0 ? split.pieceBytes : automaticPieceBytes(bytes.size(), threads);
  if (!tagger.canSplit()) pieceBytes = std::max<std::size_t>(bytes.size(), 1);

  const std::size_t end = endOffset > 0 && endOffset < bytes.size() ? endOffset : bytes.size();
  const std::size_t begin = startOffset < end ? startOffset : end;
  std::vector<BytePiece> pieces = cutBuffer(bytes, begin, end, pieceBytes, term, threads);
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  table.setBuffer(owned);
  const std::string_view buf = *owned;
  const std::size_t total = placeRows(pieces, buf, begin, end, rowCount, term);

  std::vector<StoredSegmentRow>& rows = table.storedRows();
  rows.clear();
  rows.shrink_to_fit();
  table.claimRuns().clear();
  rows.reserve(total);
  adviseHugePages(rows.data(), total * sizeof(StoredSegmentRow));
  rows.resize(total);
  std::vector<std::uint8_t> kinds(total);

  const PieceCutter cutter{buf, term, sep, tagger};
  std::size_t firstLoading = pieces.size();
  for (std::size_t i = 0; i < pieces.size() && firstLoading == pieces.size(); ++i)
    if (pieces[i].loads()) firstLoading = i;
  std::atomic<std::size_t> bytesDone{0};
  int told = 0;
  const std::size_t loaded = end - begin;
  runPieces(
      pieces.size(), threads,
      [&](std::size_t i) {
        BytePiece& p = pieces[i];
        if (p.loads()) cutter.cut(p, rows.data() + p.firstRow, kinds.data() + p.firstRow, i == firstLoading);
        bytesDone += p.loadTo - p.loadFrom;
      },
      [&] {
        const int percent = loaded > 0 ? static_cast<int>(bytesDone.load() * 100 / loaded) : 0;
        if (progress && percent > told && percent < 100) progress(told = percent);
      });
  if (progress && loaded > 0) progress(100);
  for (const BytePiece& p : pieces)
    if (p.takesTail) table.setEndsInsideSegment(true);

  passLevelsAndTags(pieces);
  std::vector<RowPiece> rowPieces;
  std::vector<const BytePiece*> owners;
  for (const BytePiece& p : pieces)
    if (p.loads()) {
      rowPieces.push_back({p.firstRow, p.rows + (p.takesTail ? 1 : 0), {}});
      owners.push_back(&p);
    }
  numberRowPieces(rows, table.claimRuns(), kinds, rowPieces, threads, ClaimNumbers{},
                  [&](std::size_t piece, StoredSegmentRow& r) {
    if (r.levelDigit == kPendingLevel) r.levelDigit = owners[piece]->levelIn;
    if (r.loopTag == kPendingTag) r.loopTag = owners[piece]->tagIn;
  });
  joinHlAcrossPieces(rows, pieces, tagger, table);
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
  std::vector<StoredSegmentRow>& rows = table.storedRows();
  std::vector<std::uint8_t> kinds(rows.size());
  const unsigned threads = rows.size() > kRowsPerPiece ? loadThreads() : 1;
  std::vector<RowPiece> pieces = cutRows(rows.size(), kRowsPerPiece);
  const char s = table.delimiters().element;
  runPieces(pieces.size(), threads, [&](std::size_t p) {
    for (std::size_t i = pieces[p].first; i < pieces[p].first + pieces[p].count; ++i) {
      const std::string_view text = table.text(i + 1);
      kinds[i] = rowKind(idOfText(text, s), text, s);
    }
  });
  // The last row keeps the numbers it has.
  const ClaimRuns& claims = table.claimRuns();
  const ClaimNumbers lastRow = !rows.empty() && claims.rowCount() == rows.size() ? claims.at(rows.size() - 1)
                                                                                 : ClaimNumbers{};
  numberRowPieces(rows, table.claimRuns(), kinds, pieces, threads, lastRow, [](std::size_t, StoredSegmentRow&) {});
}

ClaimStartIndex findClaimStarts(const SegmentTable& table, ClaimNumbering numbering) {
  auto valueOf = [numbering](const ClaimNumbers& r) {
    const int value = numbering == ClaimNumbering::File  ? r.fileClaim
                      : numbering == ClaimNumbering::Set ? r.setClaim
                                                         : r.interchangeClaim;
    return static_cast<std::size_t>(std::max(value, 0));
  };
  // A claim number rises by one row at a time and falls only back to none,
  // so the row where the wanted number is first met always begins a run of
  // equal numbers: the runs the table keeps are walked in order.
  const std::size_t scanned = table.rowCount() > 0 ? table.rowCount() - 1 : 0;
  ClaimStartIndex index;
  std::size_t wanted = 1;
  std::size_t previous = SIZE_MAX;
  for (const ClaimRuns::Run& run : table.claimRuns().runs()) {
    if (run.first >= scanned) break;
    const std::size_t value = valueOf(run.numbers);
    if (value != previous && value == wanted) {
      if (wanted == 1)
        index.starts[0] = run.first + 1;
      else
        index.starts.push_back(run.first + 1);
      ++wanted;
    }
    previous = value;
  }
  return index;
}

EnvelopeRows countEnvelopeRows(const SegmentTable& table) {
  const std::size_t scanned = table.rowCount() > 0 ? table.rowCount() - 1 : 0;
  std::vector<RowPiece> pieces = cutRows(scanned, kRowsPerPiece);
  std::vector<EnvelopeRows> counts(pieces.size());
  runPieces(pieces.size(), pieces.size() > 1 ? loadThreads() : 1, [&](std::size_t p) {
    for (std::size_t k = pieces[p].first + 1; k <= pieces[p].first + pieces[p].count; ++k) {
      const std::string_view id = table.id(k);
      counts[p].interchanges += id == "ISA";
      counts[p].sets += id == "ST";
    }
  });
  EnvelopeRows total;
  for (const EnvelopeRows& c : counts) {
    total.interchanges += c.interchanges;
    total.sets += c.sets;
  }
  return total;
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
