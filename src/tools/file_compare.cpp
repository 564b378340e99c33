#include "tools/file_compare.h"

#include <cstring>

#include "base/not_available.h"
#include "platform/kit/ui.h"
#include "x12/raw_segments.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

FileCompareOpener& fileCompareSlot() {
  static FileCompareOpener slot;
  return slot;
}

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
  // Equal bytes split the same way are equal piece by piece.
  if (sameSplit(da, db) && a == b) return PositionState::Match;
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
  std::size_t atA = 0, atB = 0;
  for (int piece = 1; piece <= count; ++piece) {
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
  return state;
}

}  // namespace

int subSeparatorCount(std::string_view element, char subSeparator) {
  if (element.empty()) return 0;
  element.remove_suffix(1);
  int count = 0;
  for (char c : element)
    if (c == subSeparator) ++count;
  return count;
}

std::string_view componentEndingAt(std::string_view element, char subSeparator, int n) {
  return pieceOf(element, subSeparator, n);
}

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

std::string_view SegmentList::id(std::size_t segment) const {
  const std::string_view t = text(segment);
  return trimGaps(t.substr(0, t.find(delimiters(segment).element)));
}

std::shared_ptr<SegmentList> SegmentList::read(const fs::path& file,
                                               const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  auto list = std::make_shared<SegmentList>();
  list->file_ = file;
  RawSegmentScanner scanner;
  if (!scanner.open(file)) {
    list->error_ = scanner.error();
    return list;
  }
  list->bytes_.reserve(static_cast<std::size_t>(scanner.size()));
  list->starts_.reserve(static_cast<std::size_t>(scanner.size() / 32 + 2));
  list->starts_.push_back(0);
  const bool read = scanner.forEach(
      [&](const RawSegment& segment) {
        if (!segment.terminated) return true;  // bytes after the last terminator are not a segment
        const std::size_t index = list->starts_.size() - 1;
        if (list->delimiterChanges_.empty() || !(list->delimiterChanges_.back().second == segment.delimiters))
          list->delimiterChanges_.emplace_back(index, segment.delimiters);
        list->bytes_.append(segment.text());
        list->starts_.push_back(list->bytes_.size());
        return true;
      },
      progress);
  if (!read) list->error_ = scanner.error();
  list->bytes_.shrink_to_fit();
  list->starts_.shrink_to_fit();
  return list;
}

std::shared_ptr<SegmentList> SegmentList::fromTexts(const std::vector<std::string>& texts, const Delimiters& delimiters) {
  auto list = std::make_shared<SegmentList>();
  list->starts_.push_back(0);
  list->delimiterChanges_.emplace_back(0, delimiters);
  for (const std::string& text : texts) {
    list->bytes_ += text;
    list->starts_.push_back(list->bytes_.size());
  }
  return list;
}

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
      return "Missing Segment " + std::string(base->id(at)) + " - " + std::string(compared->id(at));
    case CompareFinding::Kind::Surplus:
      return "Missing Segment " + std::string(at < base->size() ? base->id(at) : std::string_view()) + " - " +
             std::string(at < compared->size() ? compared->id(at) : std::string_view());
  }
  return {};
}

std::string compareReport(const CompareResult& result) {
  std::string report;
  for (const CompareFinding& finding : result.findings) {
    report += result.findingLine(finding);
    report += "\r\n";
  }
  return report;
}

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

void setFileCompareWindow(FileCompareOpener opener) { fileCompareSlot() = std::move(opener); }

void openFileCompare(const fs::path& initialFolder) {
  if (!fileCompareSlot()) {
    reportNotAvailable();
    return;
  }
  fileCompareSlot()(initialFolder);
}

}  // namespace qv
