#include "parse/engine/segment_matcher.h"

#include <algorithm>

#include "parse/logs/engine_log.h"

#include <system_error>

#include "maps/parser_map.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The per-row tests meet mostly empty values: those are answered without
// the call.
inline bool blankValue(const std::string& value) { return value.empty() || isBlankValue(value); }

}  // namespace

// ---------------------------------------------------------------------------
// Recent segments and elements.

void RecentSegments::push(std::string_view segment) {
  head_ = (head_ + slots_.size() - 1) % slots_.size();
  slots_[head_].assign(segment);
}

std::string_view RecentSegments::slot(int n) const {
  if (n < 1 || n > static_cast<int>(slots_.size())) return {};
  return slots_[(head_ + static_cast<std::size_t>(n - 1)) % slots_.size()];
}

void RecentSegments::clear() {
  for (auto& s : slots_) s.clear();
  head_ = 0;
}


bool previousSegmentMatches(const RecentSegments& recent, std::string_view previousSegment,
                            std::string_view previousQualifier, int previousQualifierPosition, char elementSeparator,
                            SegmentView& slotView) {
  for (int n = 1; n <= 7; ++n) {
    std::string_view text = recent.slot(n);
    if (text.empty()) continue;
    slotView.reset(text, {elementSeparator, '\0', '\0'});
    if (!matchesKey(previousSegment, slotView.elementOrBlankTail(0))) continue;
    return matchesKey(previousQualifier, slotView.elementOrBlankTail(previousQualifierPosition - 1));
  }
  return false;
}

bool toggleFieldHoldsValue(const ParserFieldTable& table, std::string_view toggleName) {
  for (const auto& row : table.rows)
    if (matchesKey(toggleName, row.fieldName()) && !isBlankValue(row.value)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Lookup scripts.

LookupScripts::LookupScripts(fs::path baseDir) : baseDir_(std::move(baseDir)) {}

const std::string* LookupScripts::script(std::string_view function) {
  auto [it, inserted] = scripts_.try_emplace(std::string(function));
  if (inserted) {
    if (auto path = functionScriptPath(function, baseDir_)) {
      std::string text;
      std::error_code ec;
      if (readWholeFile(*path, text, ec)) it->second = std::move(text);
    }
  }
  return it->second ? &*it->second : nullptr;
}

const std::vector<LookupScripts::CsvRow>* LookupScripts::csvTable(std::string_view file) {
  auto [it, inserted] = tables_.try_emplace(std::string(file));
  if (inserted) {
    std::string text;
    std::error_code ec;
    if (isSafeScriptPath(file)) {
      const fs::path path = findIgnoringCase(baseDir_, std::string(file));
      fs::path resolved = baseDir_ / resolveUserPath(file).relative_path();
      if (!fs::is_regular_file(resolved, ec)) resolved = path;
      if (fs::is_regular_file(resolved, ec) && readWholeFile(resolved, text, ec)) {
        std::vector<CsvRow> rows;
        for (std::string_view line : splitLines(text)) {
          const std::size_t comma = line.find(',');
          CsvRow row;
          row.code = std::string(line.substr(0, comma));
          if (comma != std::string_view::npos)
            for (char c : line.substr(comma + 1))
              if (c != ',') row.value += c;
          rows.push_back(std::move(row));
        }
        it->second = std::move(rows);
      }
    }
    if (!it->second) {
      const std::string error = "<ERROR> Lookup table not found : " + std::string(file);
      if (reported_.insert(error).second) errors_.push_back(error);
    }
  }
  return it->second ? &*it->second : nullptr;
}

std::string LookupScripts::run(std::string_view scriptText, std::string_view taken, std::string_view segment) {
  std::string result;
  for (std::string_view raw : splitLines(scriptText)) {
    std::string_view line = trimBlanks(raw);
    const std::string upper = toUpper(line);
    if (upper.starts_with("CALLDLL")) continue;  // never loads anything
    if (upper.starts_with("CSVTABLE")) {
      if (line.size() <= 9) continue;
      std::string_view file = trimBlanks(line.substr(9));
      if (const auto* rows = csvTable(file)) {
        for (const auto& row : *rows) {
          if (matchesKey(taken, row.code)) {
            result = row.value;
            break;
          }
        }
      }
      continue;
    }
    if (upper.starts_with("RETURNSEGMENT")) result = std::string(segment);
  }
  return result;
}

std::string LookupScripts::apply(std::string_view function, std::string_view taken, std::string_view segment) {
  if (isBlankValue(function) || isUserDefFunction(function)) return std::string(taken);
  const std::string* text = script(function);
  if (!text) return std::string(taken);
  return run(*text, taken, segment);
}

std::vector<std::string> LookupScripts::takeErrors() {
  std::vector<std::string> out;
  out.swap(errors_);
  return out;
}

std::string runLookupScript(std::string_view script, std::string_view taken, std::string_view segment,
                            const fs::path& baseDir) {
  LookupScripts scripts(baseDir);
  return scripts.run(script, taken, segment);
}

std::string applyFunctionColumn(std::string_view segment, const ParserFieldTableRow& row, std::string_view taken,
                                const fs::path& baseDir) {
  LookupScripts scripts(baseDir);
  return scripts.apply(row.function(), taken, segment);
}

// ---------------------------------------------------------------------------
// The matcher.

// The numbers and flags of each row, read once from its columns.
struct SegmentMatcher::RowFacts {
  int qualifierPosition = 0, elementPosition = 0, component = 0, occurrence = 0, serviceLine = 0;
  int previousQualifierPosition = 0;
  bool hasQualifier = false, hasCondition = false, hasServiceLine = false, hasPrevious = false;
  bool plainFunction = false;  // Function column blank or USERDEF.DLL: the taken text is stored
  std::vector<std::pair<std::uint32_t, std::uint32_t>> qualifiers;  // offset and length of each value
};

class SegmentMatcher::Index {
 public:
  explicit Index(const ParserFieldTable& table);

  std::vector<RowFacts> facts;
  std::vector<int> nextWithoutLine;       // first row >= i without a service line number
  std::vector<int> conditionRow;          // first row whose name begins with the condition, or -1
  std::vector<std::vector<int>> toggleRows;  // rows whose name the toggle name begins with
  // The rows whose segment column begins with a text, in order, for every
  // text of up to kIndexedIdLength bytes a segment column begins with (a
  // segment id names the rows whose column begins with it). Longer ids are
  // looked for row by row.
  static constexpr std::size_t kIndexedIdLength = 8;
  std::unordered_map<std::string, std::vector<int>> rowsByPrefix;
  bool usesPrevious = false;
  int highestServiceLine = 0;
};

SegmentMatcher::Index::Index(const ParserFieldTable& table) {
  const auto& rows = table.rows;
  const int n = static_cast<int>(rows.size());
  nextWithoutLine.assign(static_cast<std::size_t>(n) + 1, n);
  for (int i = n - 1; i >= 0; --i)
    nextWithoutLine[static_cast<std::size_t>(i)] =
        isBlankValue(rows[static_cast<std::size_t>(i)].serviceLineNumber()) ? i
                                                                          : nextWithoutLine[static_cast<std::size_t>(i) + 1];
  facts.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    RowFacts& f = facts[static_cast<std::size_t>(i)];
    f.qualifierPosition = row.qualifierPositionNumber();
    f.elementPosition = row.elementPositionNumber();
    f.component = row.subelementPositionNumber();
    f.occurrence = row.occurrenceNumber();
    f.serviceLine = row.serviceLineNumberValue();
    f.previousQualifierPosition = row.previousQualifierPositionNumber();
    f.hasQualifier = !isBlankValue(row.segmentQualifier());
    f.hasCondition = !isBlankValue(row.conditionField());
    f.hasServiceLine = !isBlankValue(row.serviceLineNumber());
    f.hasPrevious = !isBlankValue(row.previousSegment());
    f.plainFunction = isBlankValue(row.function()) || isUserDefFunction(row.function());
    usesPrevious = usesPrevious || f.hasPrevious;
    if (f.hasServiceLine) highestServiceLine = std::max(highestServiceLine, f.serviceLine);
    // The qualifier column's values (separated by colons), as places in it.
    const std::string_view qualifiers = row.segmentQualifier();
    for (std::size_t start = 0;;) {
      const std::size_t colon = qualifiers.find(':', start);
      const std::size_t end = colon == std::string_view::npos ? qualifiers.size() : colon;
      f.qualifiers.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start));
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    for (std::size_t length = 1; length <= std::min(row.segment().size(), kIndexedIdLength); ++length)
      rowsByPrefix[std::string(row.segment().substr(0, length))].push_back(i);
  }
  conditionRow.assign(static_cast<std::size_t>(n), -1);
  toggleRows.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    if (!isBlankValue(row.conditionField())) {
      for (int j = 0; j < n; ++j) {
        if (matchesKey(rows[static_cast<std::size_t>(j)].fieldName(), row.conditionField())) {
          conditionRow[static_cast<std::size_t>(i)] = j;
          break;
        }
      }
    }
    if (!isBlankValue(row.toggleOffField()))
      for (int j = 0; j < n; ++j)
        if (matchesKey(row.toggleOffField(), rows[static_cast<std::size_t>(j)].fieldName()))
          toggleRows[static_cast<std::size_t>(i)].push_back(j);
  }
}

std::shared_ptr<const SegmentMatcher::Index> SegmentMatcher::indexOf(const ParserFieldTable& table) {
  return std::make_shared<const Index>(table);
}

SegmentMatcher::SegmentMatcher(ParserFieldTable& table, LookupScripts& scripts) : table_(table), scripts_(scripts) {
  rebuildIndex();
}

SegmentMatcher::SegmentMatcher(ParserFieldTable& table, LookupScripts& scripts, std::shared_ptr<const Index> index)
    : table_(table), scripts_(scripts) {
  if (!index || index->facts.size() != table.rows.size()) index = indexOf(table);
  index_ = std::move(index);
  facts_ = index_->facts.data();
  nextWithoutLine_ = index_->nextWithoutLine.data();
  conditionRow_ = index_->conditionRow.data();
  toggleRows_ = index_->toggleRows.data();
}

void SegmentMatcher::setTrace(std::string* debugText, int* traceCount, int traceLimit) {
  debugText_ = debugText;
  traceCount_ = traceCount;
  traceLimit_ = traceLimit;
}

bool SegmentMatcher::usesPreviousSegments() const { return index_->usesPrevious; }

void SegmentMatcher::rebuildIndex() {
  shortIds_.clear();
  recentIds_.fill({});
  longIds_.clear();
  index_ = indexOf(table_);
  facts_ = index_->facts.data();
  nextWithoutLine_ = index_->nextWithoutLine.data();
  conditionRow_ = index_->conditionRow.data();
  toggleRows_ = index_->toggleRows.data();
}

SegmentMatcher::IdRows& SegmentMatcher::rowsOf(std::string_view id) {
  IdRows* entry;
  if (id.size() < sizeof(std::uint64_t)) {
    // Ids of up to seven characters are looked up by their bytes and length
    // packed into one number.
    std::uint64_t key = id.size();
    for (std::size_t i = 0; i < id.size(); ++i)
      key |= static_cast<std::uint64_t>(static_cast<unsigned char>(id[i])) << (8 * (i + 1));
    // A small direct-mapped cache in front of the map.
    auto& slot = recentIds_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentIdBits)];
    if (slot.rows && slot.key == key) return *slot.rows;
    auto [it, inserted] = shortIds_.try_emplace(key);
    entry = &it->second;
    slot = {key, entry};
    if (!inserted) return *entry;
  } else {
    auto [it, inserted] = longIds_.try_emplace(std::string(id));
    entry = &it->second;
    if (!inserted) return *entry;
  }
  if (id.empty() || id.size() > Index::kIndexedIdLength) {
    for (std::size_t i = 0; i < table_.rows.size(); ++i)
      if (matchesKey(table_.rows[i].segment(), id)) entry->rows.push_back(static_cast<int>(i));
  } else if (const auto found = index_->rowsByPrefix.find(std::string(id)); found != index_->rowsByPrefix.end()) {
    entry->rows = found->second;
  }
  return *entry;
}

// What a segment of the id visits at a line is known once per id and line.
// Outside service lines the rows are those the table scan reaches (it steps
// over rows of service lines that sit at the scan position; a matching row
// after such a run is found); at a line, rows of other lines behind a
// qualifier or a condition never have an effect.
SegmentMatcher::LineRows& SegmentMatcher::rowsForLine(IdRows& entry, int line) {
  const auto slot = static_cast<std::size_t>(std::clamp(line, 0, index_->highestServiceLine + 1));
  if (entry.byLine.size() <= slot) entry.byLine.resize(slot + 1);
  LineRows& reached = entry.byLine[slot];
  if (reached.known) return reached;
  reached.known = true;
  std::vector<int> visited;
  const std::vector<int>& candidates = entry.rows;
  if (line > 0) {
    for (int index : candidates) {
      const RowFacts& f = facts_[static_cast<std::size_t>(index)];
      if ((f.hasQualifier || f.hasCondition) && f.hasServiceLine && f.serviceLine != line) continue;
      visited.push_back(index);
    }
  } else {
    const int n = static_cast<int>(table_.rows.size());
    std::size_t c = 0;
    int position = 0;
    while (position < n && c < candidates.size()) {
      position = nextWithoutLine_[static_cast<std::size_t>(position)];
      while (c < candidates.size() && candidates[c] < position) ++c;
      if (c == candidates.size()) break;
      const int index = candidates[c++];
      visited.push_back(index);
      position = index + 1;
    }
  }
  for (int index : visited) {
    const RowFacts& f = facts_[static_cast<std::size_t>(index)];
    // Rows that return before any effect whatever the segment holds.
    if (f.hasQualifier && (f.qualifierPosition <= 0 || f.elementPosition <= 0)) continue;
    if (!f.hasQualifier && !f.hasCondition && f.elementPosition <= 0) continue;
    reached.rows.push_back(index);
    if (!f.hasQualifier) continue;
    std::uint32_t longest = 0;
    for (const auto& q : f.qualifiers) longest = std::max(longest, q.second);
    auto& elements = reached.qualifierElements;
    auto known = std::find_if(elements.begin(), elements.end(),
                              [&](const auto& e) { return e.first == f.qualifierPosition; });
    if (known == elements.end()) elements.emplace_back(f.qualifierPosition, longest);
    else known->second = std::max(known->second, longest);
  }
  return reached;
}

// The rows of a line whose qualifier (if any) the segment matches, in
// order. A qualifier test reads no more of its element than the longest
// value compared there, so the elements cut to those lengths are the key
// of the answer; a few answers are kept per line (a hostile file would
// give ever new texts), others are worked out each time.
const std::vector<int>& SegmentMatcher::rowsMatching(LineRows& line, const SegmentView& segment) {
  if (line.qualifierElements.empty()) return line.rows;
  qualifierKey_.clear();
  for (const auto& [position, longest] : line.qualifierElements) {
    const std::string_view element = segment.elementOrBlankTail(position - 1);
    const auto cut = static_cast<std::uint32_t>(std::min<std::size_t>(element.size(), longest));
    qualifierKey_.append(reinterpret_cast<const char*>(&cut), sizeof cut);
    qualifierKey_.append(element.substr(0, cut));
  }
  constexpr std::size_t kKeptAnswers = 32;
  if (const auto found = line.byQualifiers.find(qualifierKey_); found != line.byQualifiers.end())
    return found->second;
  std::vector<int>& matching =
      line.byQualifiers.size() < kKeptAnswers ? line.byQualifiers[qualifierKey_] : matching_;
  matching.clear();
  for (int index : line.rows) {
    const RowFacts& f = facts_[static_cast<std::size_t>(index)];
    if (f.hasQualifier && !qualifierMatches(table_.rows[static_cast<std::size_t>(index)], f,
                                            segment.elementOrBlankTail(f.qualifierPosition - 1)))
      continue;
    matching.push_back(index);
  }
  return matching;
}

bool SegmentMatcher::qualifierMatches(const ParserFieldTableRow& row, const RowFacts& f, std::string_view element) {
  // The element begins with one of the column's values (as the map's
  // qualifier test reads them).
  const std::string_view column = row.segmentQualifier();
  for (const auto& [at, length] : f.qualifiers) {
    if (element.size() < length) continue;
    std::uint32_t i = 0;
    while (i < length && element[i] == column[at + i]) ++i;
    if (i == length) return true;
  }
  return false;
}

bool SegmentMatcher::toggleBlocks(int index) const {
  for (int j : toggleRows_[static_cast<std::size_t>(index)])
    if (!blankValue(table_.rows[static_cast<std::size_t>(j)].value)) return true;
  return false;
}

void SegmentMatcher::apply(const SegmentView& segment, int lineNumber, const RecentSegments& recent) {
  if (!segment.hasElement(0)) return;
  apply(segment, lineNumber, recent, rowsOf(segment.id()));
}

void SegmentMatcher::apply(const SegmentView& segment, int lineNumber, const RecentSegments& recent, IdRows& entry) {
  if (!segment.hasElement(0) || entry.rows.empty()) return;
  for (int index : rowsMatching(rowsForLine(entry, lineNumber), segment))
    processRow(index, segment, lineNumber, recent);
}

void SegmentMatcher::take(int index, ParserFieldTableRow& row, const SegmentView& segment) {
  const RowFacts& f = facts_[static_cast<std::size_t>(index)];
  if (filledRows_) filledRows_->push_back(static_cast<int>(index));
  // A short segment's blank last element also stands for the elements it
  // left out, and a component is cut from that element as from any other.
  const std::string_view element = segment.elementOrBlankTail(f.elementPosition);
  const std::string_view text =
      f.component > 0 ? SegmentView::piece(element, segment.separators().component, f.component) : element;
  // The value's own buffer is reused; a lookup script runs only for a
  // Function column that names one.
  if (f.plainFunction || isBlankValue(text)) {
    row.value.clear();
    row.value.append(text);
  } else {
    row.value = scripts_.apply(row.function(), text, segment.text());
  }
  if (debugText_ && traceCount_ && *traceCount_ < traceLimit_) {
    ++*traceCount_;
    // Cut like the segments of the trace: a value can be megabytes long.
    *debugText_ += "- Field " + std::string(row.fieldName()) + " = " + shortenedForLog(row.value, kTracedValueBytes) + "\r\n";
  }
}

inline void SegmentMatcher::processRow(int index, const SegmentView& segment, int lineNumber,
                                const RecentSegments& recent) {
  ParserFieldTableRow& row = table_.rows[static_cast<std::size_t>(index)];
  const RowFacts& f = facts_[static_cast<std::size_t>(index)];
  const bool hasCondition = f.hasCondition;
  const int conditionIndex = conditionRow_[static_cast<std::size_t>(index)];
  // Condition gate: a named condition field that exists and holds nothing.
  if (hasCondition && conditionIndex >= 0 && blankValue(table_.rows[static_cast<std::size_t>(conditionIndex)].value))
    return;
  if (!blankValue(row.value)) return;
  // From here the row may be counted or filled.
  table_.noteHeld(static_cast<std::size_t>(index));

  const int serviceLine = f.serviceLine;
  const bool hasServiceLine = f.hasServiceLine;
  const int occurrence = f.occurrence;
  const bool hasComponent = f.component > 0;

  auto occurrenceReached = [&]() {
    ++row.occurrenceCounter;
    return row.occurrenceCounter == occurrence;
  };

  if (f.hasQualifier) {
    // The segment matches the row's qualifier: rowsMatching let only such
    // rows through.
    if (f.qualifierPosition <= 0 || f.elementPosition <= 0) return;
    if (hasServiceLine && serviceLine != lineNumber) return;
    if (occurrence > 0) {
      if (occurrenceReached()) take(index, row, segment);
      return;
    }
    if (!hasServiceLine && !hasComponent && toggleBlocks(index)) return;
    take(index, row, segment);
    return;
  }

  if (hasCondition) {
    if (conditionIndex < 0) return;  // names no field: blocks rows without a qualifier
    if (hasServiceLine && serviceLine != lineNumber) return;
    if (occurrence > 0) {
      if (occurrenceReached()) take(index, row, segment);
      return;
    }
    if (!hasServiceLine && !hasComponent) {
      if (f.hasPrevious &&
          !previousSegmentMatches(recent, row.previousSegment(), row.previousSegmentQualifier(),
                                  f.previousQualifierPosition, segment.separators().element, slotView_))
        return;
      if (toggleBlocks(index)) return;
    }
    take(index, row, segment);
    return;
  }

  if (f.elementPosition <= 0) return;
  if (occurrence > 0) {
    if (occurrenceReached()) take(index, row, segment);
    return;
  }
  take(index, row, segment);
}

void matchSegment(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
                  int lineNumber, const RecentSegments& recent) {
  LookupScripts scripts;
  SegmentMatcher matcher(table, scripts);
  matcher.apply(SegmentView(segment, {elementSeparator, subElementSeparator, '\0'}), lineNumber, recent);
}

}  // namespace qv
