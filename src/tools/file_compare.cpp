/*
 * Compares two segment files position by position: the n-th segment of one is set against the n-th
 * of the other, with no realignment. SegmentList::read scans a file once and keeps only where each
 * segment starts, the lengths that searching for the terminator cannot give back, and where the
 * delimiters change. Texts are read back on demand through a window of the file and copied into a
 * ring of four slots. compareSegmentLists turns each position into a PositionState and findings,
 * which findingLine, compareReport and comparisonLines render as text.
 */
#include "tools/file_compare.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/not_available.h"
#include "platform/kit/ui.h"
#include "x12/raw_segments.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Built on first use; setFileCompareWindow fills it and openFileCompare calls it.
FileCompareOpener& fileCompareSlot() {
  static FileCompareOpener slot;
  return slot;
}

// Only the element and sub-element separators matter to a compare; a different terminator alone is
// not a different split.
bool sameSplit(const Delimiters& a, const Delimiters& b) { return a.element == b.element && a.subElement == b.subElement; }

// Two trimmed values are equal by content: component by component when
// the files use other sub-element separators.
bool sameValue(std::string_view a, char subA, std::string_view b, char subB) {
  a = trimGaps(a);
  b = trimGaps(b);
  if (subA == subB) return a == b;
  const int count = pieceCount(a, subA);
  if (count != pieceCount(b, subB)) return false;
  for (int n = 1; n <= count; ++n)
    if (pieceOf(a, subA, n) != pieceOf(b, subB, n)) return false;
  return true;
}

// Compares one position; adds its findings.
PositionState comparePosition(const SegmentList& base, const SegmentList& compared, std::size_t position,
                              std::vector<CompareFinding>& findings) {
  const std::string_view a = base.text(position);
  const std::string_view b = compared.text(position);
  const Delimiters& da = base.delimiters(position);
  const Delimiters& db = compared.delimiters(position);
  // Equal bytes split the same way are equal piece by piece. A segment
  // longer than what is shown is compared whole first; when it differs, its
  // shown pieces are compared, and a difference only past them is told on
  // the last piece shown.
  const bool shownWhole = a.size() == base.length(position) && b.size() == compared.length(position);
  // When the separators differ, even equal bytes go on to the element walk, where sameValue
  // compares across the two sets of separators.
  if (sameSplit(da, db) && (shownWhole ? a == b : base.sameText(position, compared, position)))
    return PositionState::Match;
  if (base.id(position) != compared.id(position)) {
    findings.push_back({position, 0, CompareFinding::Kind::IdsDiffer});
    return PositionState::IdsDiffer;
  }
  const int count = pieceCount(a, da.element);
  if (count != pieceCount(b, db.element)) {
    findings.push_back({position, 0, CompareFinding::Kind::CountOff});
    return PositionState::CountOff;
  }
  PositionState state = PositionState::Match;
  // Piece 1 is the id itself. Each step moves past the separator just found, so atA and atB
  // advance together over the two texts.
  std::size_t atA = 0, atB = 0;
  for (int piece = 1; piece <= count; ++piece) {
    // The last element has no separator after it and ends at the end of the text.
    std::size_t endA = a.find(da.element, atA), endB = b.find(db.element, atB);
    if (endA == std::string_view::npos) endA = a.size();
    if (endB == std::string_view::npos) endB = b.size();
    if (!sameValue(a.substr(atA, endA - atA), da.subElement, b.substr(atB, endB - atB), db.subElement)) {
      findings.push_back({position, std::uint32_t(piece), CompareFinding::Kind::ValueDiffers});
      state = PositionState::ValuesDiffer;
    }
    atA = endA + 1;
    atB = endB + 1;
  }
  if (!shownWhole && state == PositionState::Match) {
    findings.push_back({position, std::uint32_t(count), CompareFinding::Kind::ValueDiffers});
    state = PositionState::ValuesDiffer;
  }
  return state;
}

}  // namespace

// The last character is dropped before counting, so a separator in the final position is not
// counted: "A:B:" and "A:B" both give 1 with ':', and an empty element gives 0.
int subSeparatorCount(std::string_view element, char subSeparator) {
  if (element.empty()) return 0;
  element.remove_suffix(1);
  int count = 0;
  for (char c : element)
    if (c == subSeparator) ++count;
  return count;
}

// Returns the n-th piece as pieceOf splits it.
std::string_view componentEndingAt(std::string_view element, char subSeparator, int n) {
  return pieceOf(element, subSeparator, n);
}

// The file stays open while the list lives; texts are read through a window
// of the file (so a walk in segment order reads each block once) and copied
// into a few slots, so that views handed out stay valid while the next
// texts are read.
struct SegmentList::Reader {
  // Held by text and, one block at a time, by sameText; bytesAt relies on its caller holding it.
  std::mutex mutex;
  // Opened by the first read that misses the window and closed only by the destructor.
  int fd = -1;
  std::string window;
  std::uint64_t windowStart = 0;
  std::size_t windowSize = 0;
  bool windowToEnd = false;  // the window holds the file's bytes up to its end
  struct Slot {
    // SIZE_MAX marks a slot not yet filled.
    std::size_t segment = SIZE_MAX;
    std::string text;
  };
  // Four slots: a view returned by text stays valid until four more uncached texts of this list
  // have been read, because each miss overwrites the oldest slot.
  std::array<Slot, 4> slots;
  std::size_t nextSlot = 0;
  ~Reader() {
    if (fd >= 0) ::close(fd);
  }
};

// Every list gets a Reader, even one built from texts, because text always locks its mutex.
SegmentList::SegmentList() : reader_(std::make_unique<Reader>()) {}
SegmentList::~SegmentList() = default;

// Texts of a list built from texts, or of a list without a file, come from held_, and an offset
// past held_ gives an empty view. For a file, a request that fits the current window is served
// from it; otherwise the window is refilled first. The view can be shorter than count at the end
// of the file and lasts only until the next refill.
std::string_view SegmentList::bytesAt(std::uint64_t offset, std::size_t count) const {
  if (!held_.empty() || file_.empty()) {
    if (offset >= held_.size()) return {};
    return std::string_view(held_).substr(static_cast<std::size_t>(offset), count);
  }
  Reader& r = *reader_;
  // A window that reached the end of the file holds every byte from its
  // start on: a text asked for in full there is what the file has.
  const std::uint64_t windowEnd = r.windowStart + r.windowSize;
  const bool inWindow = offset >= r.windowStart && (offset + count <= windowEnd || (r.windowToEnd && offset <= windowEnd));
  if (!inWindow) {
    if (r.fd < 0) r.fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (r.fd < 0) return {};
    // A window of what is shown of one segment, or less in a small file. A
    // file that fits in one window is read whole, once: the compare goes
    // back to earlier segments for its report lines.
    const std::size_t span = std::max(count, kShownSegmentBytes + 1);
    const std::uint64_t from = fileSize_ < span ? 0 : offset;
    const std::uint64_t left = fileSize_ > from ? fileSize_ - from : 0;
    // One byte more than what is left is asked for, so that reaching the end makes pread return 0
    // and marks the window toEnd. A 100-byte file with a span of at least 101 asks for 101 bytes
    // from 0 and fills 100; every later offset up to 100 is then served without another read.
    r.window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(span, left + 1)));
    std::size_t filled = 0;
    bool toEnd = false;
    while (filled < r.window.size()) {
      const ssize_t got = ::pread(r.fd, r.window.data() + filled, r.window.size() - filled,
                                  static_cast<off_t>(from + filled));
      // A read cut short by a signal is retried; any other error ends the fill with toEnd false
      // and keeps what was read.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        toEnd = got == 0;
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    r.windowStart = from;
    r.windowSize = filled;
    r.windowToEnd = toEnd;
  }
  if (offset - r.windowStart > r.windowSize) return {};  // past the end of a file that shrank
  const std::size_t at = static_cast<std::size_t>(offset - r.windowStart);
  // At the end of the file the view is cut to what the window holds.
  return std::string_view(r.window).substr(at, std::min(count, r.windowSize - at));
}

// lengths_ is sorted by segment index because read and fromTexts add entries in index order, so a
// binary search finds a recorded length. For any other segment the length is its text's size,
// since read records every length above kShownSegmentBytes.
std::uint64_t SegmentList::length(std::size_t segment) const {
  const auto known = std::lower_bound(lengths_.begin(), lengths_.end(), std::make_pair(segment, std::uint64_t(0)));
  if (known != lengths_.end() && known->first == segment) return known->second;
  return text(segment).size();
}

// Served from a slot when the segment was read recently; otherwise the bytes are fetched and
// copied into the next slot in turn.
std::string_view SegmentList::text(std::size_t segment) const {
  Reader& r = *reader_;
  const std::lock_guard<std::mutex> lock(r.mutex);
  for (const Reader::Slot& slot : r.slots)
    if (slot.segment == segment) return slot.text;
  std::string_view bytes;
  const auto known = std::lower_bound(lengths_.begin(), lengths_.end(), std::make_pair(segment, std::uint64_t(0)));
  if (known != lengths_.end() && known->first == segment) {
    // A recorded length may cover terminator bytes inside the text, so the text is read by count,
    // capped at the shown size, rather than by searching.
    bytes = bytesAt(starts_[segment], static_cast<std::size_t>(std::min<std::uint64_t>(known->second, kShownSegmentBytes)));
  } else {
    // Every other text ends at the first terminator byte after its start.
    bytes = bytesAt(starts_[segment], kShownSegmentBytes + 1);
    bytes = bytes.substr(0, bytes.find(delimiters(segment).terminator));
  }
  Reader::Slot& slot = r.slots[r.nextSlot];
  r.nextSlot = (r.nextSlot + 1) % r.slots.size();
  slot.segment = segment;
  slot.text.assign(bytes);
  return slot.text;
}

// Lengths are compared first, and short segments compare their shown texts. Longer ones are copied
// block by block, each list locked only while its own block is read, so no mutex is held twice
// even when other is this list, and the second read cannot move the window under the first block's
// bytes. A block shorter than expected, as from a file that shrank, counts as a difference.
bool SegmentList::sameText(std::size_t segment, const SegmentList& other, std::size_t otherSegment) const {
  const std::uint64_t size = length(segment);
  if (size != other.length(otherSegment)) return false;
  if (size <= kShownSegmentBytes) return text(segment) == other.text(otherSegment);
  // Block by block, each block copied out of its list's window.
  std::string mine, theirs;
  for (std::uint64_t done = 0; done < size; done += kShownSegmentBytes) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kShownSegmentBytes, size - done));
    {
      const std::lock_guard<std::mutex> lock(reader_->mutex);
      mine.assign(bytesAt(starts_[segment] + done, count));
    }
    {
      const std::lock_guard<std::mutex> lock(other.reader_->mutex);
      theirs.assign(other.bytesAt(other.starts_[otherSegment] + done, count));
    }
    if (mine.size() != count || mine != theirs) return false;
  }
  return true;
}

// delimiterChanges_ is in segment order, and the last entry starting at or before the segment
// applies: with changes at 0 and 40, segment 39 takes the first and 40 the second. A list without
// changes uses default-built Delimiters.
const Delimiters& SegmentList::delimiters(std::size_t segment) const {
  static const Delimiters kDefault;
  const Delimiters* found = &kDefault;
  // Few changes (one per interchange with other delimiters): a short walk.
  for (const auto& change : delimiterChanges_) {
    if (change.first > segment) break;
    found = &change.second;
  }
  return *found;
}

// The text up to the first element separator, trimmed, or the whole text when it has no separator.
// The view points into a slot and so lasts no longer than a view from text.
std::string_view SegmentList::id(std::size_t segment) const {
  const std::string_view t = text(segment);
  return trimGaps(t.substr(0, t.find(delimiters(segment).element)));
}

// Always returns a list: an open or scan failure is stored in error_, and the list keeps whatever
// segments were scanned before it.
std::shared_ptr<SegmentList> SegmentList::read(const fs::path& file,
                                               const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  auto list = std::make_shared<SegmentList>();
  list->file_ = file;
  RawSegmentScanner scanner;
  if (!scanner.open(file)) {
    list->error_ = scanner.error();
    return list;
  }
  list->fileSize_ = scanner.size();
  scanner.keepAtMost(kShownSegmentBytes);
  const bool read = scanner.forEach(
      [&](const RawSegment& segment) {
        if (!segment.terminated) return true;  // bytes after the last terminator are not a segment
        const std::size_t index = list->starts_.size();
        // A change is recorded only when the delimiters differ from the last recorded ones, so a
        // file with one set has a single entry.
        if (list->delimiterChanges_.empty() || !(list->delimiterChanges_.back().second == segment.delimiters))
          list->delimiterChanges_.emplace_back(index, segment.delimiters);
        list->starts_.push_back(segment.offset + segment.idStart);
        const std::string_view text = segment.text();
        // For a cut segment the kept text is shorter than the segment, so the length comes from
        // segment.length less idStart and one byte.
        const std::uint64_t length = segment.cut ? segment.length - segment.idStart - 1 : text.size();
        // A length is recorded when the text alone cannot give it back: a cut segment, one longer
        // than shown, or one whose text holds its own terminator byte, where text() would stop
        // early.
        if (segment.cut || length > kShownSegmentBytes || text.find(segment.delimiters.terminator) != std::string_view::npos)
          list->lengths_.emplace_back(index, length);
        return true;
      },
      progress);
  if (!read) list->error_ = scanner.error();
  // starts_ holds one entry per segment; its spare capacity is released here.
  list->starts_.shrink_to_fit();
  return list;
}

// Builds a list in memory: each text is followed by the terminator in held_, so {"ST*835", "SE*2"}
// with '~' gives "ST*835~SE*2~" with starts 0 and 7. Every length is recorded, so text() reads by
// count and a text that holds the terminator stays whole.
std::shared_ptr<SegmentList> SegmentList::fromTexts(const std::vector<std::string>& texts, const Delimiters& delimiters) {
  auto list = std::make_shared<SegmentList>();
  list->delimiterChanges_.emplace_back(0, delimiters);
  for (const std::string& text : texts) {
    list->lengths_.emplace_back(list->starts_.size(), text.size());
    list->starts_.push_back(list->held_.size());
    list->held_ += text;
    list->held_ += delimiters.terminator;
  }
  return list;
}

// States cover only the positions both lists have; each extra position of the longer list adds one
// Surplus finding, so 10 segments against 12 give 10 states and Surplus at 10 and 11. The result
// keeps both lists alive so that findings can be rendered later.
CompareResult compareSegmentLists(std::shared_ptr<const SegmentList> base, std::shared_ptr<const SegmentList> compared) {
  CompareResult result;
  result.base = std::move(base);
  result.compared = std::move(compared);
  const std::size_t shorter = std::min(result.base->size(), result.compared->size());
  result.states.resize(shorter);
  for (std::size_t i = 0; i < shorter; ++i)
    result.states[i] = comparePosition(*result.base, *result.compared, i, result.findings);
  const std::size_t longer = std::max(result.base->size(), result.compared->size());
  for (std::size_t i = shorter; i < longer; ++i) result.findings.push_back({i, 0, CompareFinding::Kind::Surplus});
  return result;
}

std::string CompareResult::findingLine(const CompareFinding& finding) const {
  const std::size_t at = finding.position;
  switch (finding.kind) {
    case CompareFinding::Kind::ValueDiffers: {
      const int piece = int(finding.piece);
      // Element 3 of an NM1 segment renders as "NM13 Source <value> Comparison <value>".
      return std::string(base->id(at)) + std::to_string(piece) + " Source " +
             std::string(trimGaps(pieceOf(base->text(at), base->delimiters(at).element, piece))) + " Comparison " +
             std::string(trimGaps(pieceOf(compared->text(at), compared->delimiters(at).element, piece)));
    }
    case CompareFinding::Kind::CountOff:
      // The number after the id is the segment's position.
      return std::string(base->id(at)) + std::to_string(at + 1) + " Element Count is Off - Source:" +
             std::to_string(pieceCount(base->text(at), base->delimiters(at).element)) + " - Comparison:" +
             std::to_string(pieceCount(compared->text(at), compared->delimiters(at).element));
    case CompareFinding::Kind::IdsDiffer:
      // The ids differ at the same position: both are shown, base first.
      return "Missing Segment " + std::string(base->id(at)) + " - " + std::string(compared->id(at));
    // Only one list has this position, so the other side's id is left empty.
    case CompareFinding::Kind::Surplus:
      return "Missing Segment " + std::string(at < base->size() ? base->id(at) : std::string_view()) + " - " +
             std::string(at < compared->size() ? compared->id(at) : std::string_view());
  }
  return {};
}

// One line per finding, in finding order, each ended by CR LF.
std::string compareReport(const CompareResult& result) {
  std::string report;
  for (const CompareFinding& finding : result.findings) {
    report += result.findingLine(finding);
    report += "\r\n";
  }
  return report;
}

// Gives nothing for a position past the states, which covers Surplus positions, or for differing
// ids, and one line for unequal counts. Otherwise each base element gives a Match line, or a
// Source line followed by a Comparison line.
std::vector<std::string> comparisonLines(const CompareResult& result, std::size_t position) {
  std::vector<std::string> lines;
  if (position >= result.states.size()) return lines;
  const PositionState state = result.states[position];
  if (state == PositionState::IdsDiffer) return lines;
  if (state == PositionState::CountOff) {
    lines.emplace_back("Element Counts Off");
    return lines;
  }
  const SegmentList& base = *result.base;
  const SegmentList& compared = *result.compared;
  const std::string id(base.id(position));
  const Delimiters& da = base.delimiters(position);
  const Delimiters& db = compared.delimiters(position);
  const int count = pieceCount(base.text(position), da.element);
  for (int piece = 1; piece <= count; ++piece) {
    const std::string_view a = trimGaps(pieceOf(base.text(position), da.element, piece));
    const std::string_view b = trimGaps(pieceOf(compared.text(position), db.element, piece));
    if (sameValue(a, da.subElement, b, db.subElement)) {
      lines.push_back(id + std::to_string(piece) + " Match " + std::string(a));
    } else {
      lines.push_back(id + std::to_string(piece) + " Source " + std::string(a));
      lines.push_back("Comparison " + std::string(b));
    }
  }
  return lines;
}

// Reads base first (progress part 0), then compared (part 1). An empty path yields an empty list,
// so every segment of the other file becomes a Surplus finding. A read error is shown to the user,
// and the compare still runs on what was read.
CompareResult compareFiles(const fs::path& base, const fs::path& compared,
                           const std::function<void(std::uint64_t, std::uint64_t, int)>& progress) {
  auto readOne = [&](const fs::path& file, int part) {
    if (file.empty()) {
      auto none = std::make_shared<SegmentList>();
      return std::shared_ptr<const SegmentList>(std::move(none));
    }
    auto list = SegmentList::read(file, [&](std::uint64_t done, std::uint64_t total) {
      if (progress) progress(done, total, part);
    });
    if (!list->error().empty()) ui().alert(list->error());
    return std::shared_ptr<const SegmentList>(std::move(list));
  };
  std::shared_ptr<const SegmentList> first = readOne(base, 0);
  std::shared_ptr<const SegmentList> second = readOne(compared, 1);
  return compareSegmentLists(std::move(first), std::move(second));
}

// Replaces any earlier opener.
void setFileCompareWindow(FileCompareOpener opener) { fileCompareSlot() = std::move(opener); }

// Calls the stored opener with the folder to start in.
void openFileCompare(const fs::path& initialFolder) {
  fileCompareSlot()(initialFolder);
}

}  // namespace qv
