#include "parse/engine/record_assembler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "maps/parser_map.h"
#include "parse/records/field_rows.h"
#include "parse/records/record_output.h"
#include "platform/files/files.h"

namespace qv {

namespace {

bool validSegmentId(std::string_view id) {
  if (id.size() < 2 || id.size() > 3) return false;
  if (!(id[0] >= 'A' && id[0] <= 'Z')) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string trimmed(std::string_view text) { return std::string(trimBlanks(text)); }

}  // namespace

RecordAssembler::RecordAssembler(ParserFieldTable& table, const MapKeys& keys, SegmentMatcher& matcher,
                                 FinishedRecordSink& sink)
    : table_(table),
      keys_(keys),
      matcher_(matcher),
      sink_(sink),
      keepRecent_(matcher.usesPreviousSegments()),
      documentRecords_(!keys.segmentIdOf(KeyRole::Document).empty()) {
  // One pass over the rows, each row's texts read once and compared in
  // place (a call is made for every file of a run).
  const std::size_t rowCount = table_.rows.size();
  keepAtSetEnd_.assign(rowCount, 0);
  if (documentRecords_) clearedByOutput_.resize(rowCount);
  std::size_t i = 0;
  for (const auto& row : table_.rows) {
    const std::string_view segment = trimBlanks(row.segment());
    const bool isa = equalsIgnoreCase(segment, "ISA");
    const bool gs = !isa && equalsIgnoreCase(segment, "GS");
    if (isa) isaRows_.push_back(i);
    if (gs) gsRows_.push_back(i);
    const int level = row.levelNumber();
    keepAtSetEnd_[i] = isa || gs || level == 5 || level == 6;
    if (level == kSetSequenceLevel) setSequenceRows_.push_back(i);
    if (!trimBlanks(row.serviceLineNumber()).empty()) mapLines_ = std::max(mapLines_, row.serviceLineNumberValue());
    if (documentRecords_) clearedByOutput_[i] = level == 0 || level == 4;
    ++i;
  }
  if (documentRecords_) matcher_.noteFilledRows(&filledRows_);
  std::size_t longestKey = 0;
  for (const auto& list : keys_.lists) longestKey = std::max(longestKey, list.size());
  keyElements_.resize(longestKey);
}

// A key fires only for ids its first entry begins with; the full test runs
// for those alone.
bool RecordAssembler::mayFire(KeyRole role, std::string_view id) const {
  return matchesKey(keys_.segmentIdOf(role), id);
}

// The header and record key tests read a segment's first elements as a
// list; they are gathered from the view into one reused buffer.
std::span<const std::string_view> RecordAssembler::keyElements(const SegmentView& segment, KeyRole role) {
  const auto& list = keys_.of(role);
  for (std::size_t k = 0; k < list.size(); ++k) keyElements_[k] = segment.element(static_cast<int>(k));
  return {keyElements_.data(), list.size()};
}

RecordAssembler::IdFacts RecordAssembler::factsOfId(std::string_view id) const {
  IdFacts facts;
  static constexpr std::pair<std::string_view, Envelope> kEnvelope[] = {
      {"ISA", Envelope::Isa}, {"GS", Envelope::Gs}, {"ST", Envelope::St},
      {"SE", Envelope::Se},   {"IEA", Envelope::Iea}, {"HL", Envelope::Hl}};
  for (const auto& [name, envelope] : kEnvelope)
    if (id == name) facts.envelope = envelope;
  facts.valid = validSegmentId(id);
  auto set = [&](KeyRole role, bool fires) {
    if (fires) facts.fires = static_cast<unsigned char>(facts.fires | (1u << static_cast<unsigned>(role)));
  };
  set(KeyRole::Header, mayFire(KeyRole::Header, id));
  set(KeyRole::Record, mayFire(KeyRole::Record, id));
  for (KeyRole role : {KeyRole::Trailer, KeyRole::Document, KeyRole::Line})
    set(role, mayFire(role, id) && keySegmentIdMatches(keys_.of(role), id));
  return facts;
}

inline const RecordAssembler::IdFacts& RecordAssembler::idFacts(const SegmentView& segment) {
  const std::string_view id = segment.id();
  if (id.size() >= sizeof(std::uint64_t)) {
    longIdFacts_ = factsOfId(id);
    longIdFacts_.rows = &matcher_.rowsOf(id);
    return longIdFacts_;
  }
  // The id's bytes above its length + 1. A segment of eight bytes or more
  // gives them in one read (the bytes past the id masked off).
  std::uint64_t key;
  if (const std::string_view text = segment.text(); text.size() >= sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, text.data(), sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const unsigned bits = 8 * static_cast<unsigned>(id.size() + 1);
    key = ((word << 8) & (~std::uint64_t{0} >> (64 - bits))) | (id.size() + 1);
  } else {
    key = id.size() + 1;
    for (std::size_t i = 0; i < id.size(); ++i)
      key |= static_cast<std::uint64_t>(static_cast<unsigned char>(id[i])) << (8 * (i + 1));
  }
  // Open addressing: an id keeps its slot; once the table is three
  // quarters full (a file of many odd ids) the others are worked out each
  // time.
  constexpr std::size_t kMask = (std::size_t{1} << kKnownIdBits) - 1;
  for (std::size_t at = (key * 0x9E3779B97F4A7C15ull) >> (64 - kKnownIdBits);; at = (at + 1) & kMask) {
    KnownId& known = knownIds_[at];
    if (known.key == key) return known.facts;
    if (known.key != 0) continue;
    if (knownIdCount_ >= knownIds_.size() / 4 * 3) break;
    ++knownIdCount_;
    known.key = key;
    known.facts = factsOfId(id);
    known.facts.rows = &matcher_.rowsOf(id);
    return known.facts;
  }
  longIdFacts_ = factsOfId(id);
  longIdFacts_.rows = &matcher_.rowsOf(id);
  return longIdFacts_;
}

void RecordAssembler::output() { sink_.record(table_); }

void RecordAssembler::applySegment(const SegmentView& segment, int line) {
  matcher_.apply(segment, line, recent_, *rows_);
  hasData_ = true;
}

void RecordAssembler::endSet() {
  insideSet_ = false;
  skippingSet_ = false;
  line_ = 0;
  if (table_.heldRowsKept) {
    for (const std::uint32_t i : table_.heldRows)
      if (!keepAtSetEnd_[i]) table_.rows[i].value.clear();
  } else {
    forEachRowBlock(table_.rows, [this](std::span<ParserFieldTableRow> block, std::size_t first) {
      const char* keep = &keepAtSetEnd_[first];
      for (ParserFieldTableRow& row : block)
        if (!*keep++) row.value.clear();
    });
  }
  hasData_ = false;
  state_ = RecordState::Closed;
  documentOpen_ = false;
  loopDepth_ = 0;
  filledRows_.clear();
}

inline void RecordAssembler::noteSegment(const SegmentView& segment, const IdFacts& facts) {
  ++count_;
  // The last segments are kept only for a map that tests them (copying
  // every segment costs a run a few percent) or for a watcher.
  if (keepRecent_ || watch_) recent_.push(segment.text());
  if (watch_) watch_(count_, segment.text(), recent_);
  if (!facts.valid && badIds_++ == 0) {
    const std::string_view id = segment.id();
    firstBadId_ = std::string(id.substr(0, std::min<std::size_t>(id.size(), 256)));
    firstBadAt_ = count_;
  }
}

inline bool RecordAssembler::takeEnvelope(const SegmentView& segment, const IdFacts& id) {
  // A set that the map does not read is passed over up to its SE; the
  // envelope around it is read as usual.
  const Envelope envelope = id.envelope;
  if (skippingSet_) {
    if (envelope == Envelope::Se) {
      endSet();
      return false;
    }
    if (envelope != Envelope::Isa && envelope != Envelope::Gs && envelope != Envelope::St) return false;
    endSet();  // a set cut off without its SE
  }
  if (envelope == Envelope::Isa) {
    for (std::size_t r : isaRows_) table_.rows[r].value.clear();
    for (std::size_t r : gsRows_) table_.rows[r].value.clear();
    interchangeOpen_ = true;
  } else if (envelope == Envelope::Gs) {
    for (std::size_t r : gsRows_) table_.rows[r].value.clear();
    groupGuide_ = trimmed(segment.element(8));
  } else if (envelope == Envelope::Iea) {
    interchangeOpen_ = false;
  } else if (envelope == Envelope::St && setFilter_) {
    const std::string skippedAs =
        setFilter_(SetIdentity{groupGuide_, trimmed(segment.element(1)), trimmed(segment.element(3))});
    if (!skippedAs.empty()) {
      ++skipped_[skippedAs];
      insideSet_ = true;
      skippingSet_ = true;
      line_ = 0;
      return false;
    }
  }
  if (envelope == Envelope::St) {
    // Each set read gets its number in the file, so that the rows of two
    // sets stay apart even when the sets are copies of one another.
    ++setsRead_;
    for (std::size_t r : setSequenceRows_) {
      table_.rows[r].value = std::to_string(setsRead_);
      table_.noteHeld(r);
    }
  }
  return true;
}

inline void RecordAssembler::followKeys(const SegmentView& segment, const IdFacts& id) {
  if (id.fire(KeyRole::Header) && headerKeyMatches(keys_.of(KeyRole::Header), keyElements(segment, KeyRole::Header))) {
    if (state_ != RecordState::Closed) {
      output();
      state_ = RecordState::Closed;
      line_ = 0;
    }
    clearLevelValues(table_, 2);
  }
  if (id.fire(KeyRole::Trailer)) {
    output();
    state_ = RecordState::Closed;
    line_ = 0;
  }
  const int advances =
      id.fire(KeyRole::Record) ? recordKeyAdvances(keys_.of(KeyRole::Record), keyElements(segment, KeyRole::Record)) : 0;
  for (int a = 0; a < advances; ++a) {
    if (state_ == RecordState::Closed)
      state_ = RecordState::Open;
    else
      state_ = RecordState::SecondKeySeen;
  }
  if (id.fire(KeyRole::Line)) {
    ++line_;
    largestLineCount_ = std::max(largestLineCount_, line_);
    if (mapLines_ > 0 && line_ > mapLines_) ++linesBeyondMap_;
  }
}

void RecordAssembler::clearFilledAfter(std::size_t mark) {
  for (std::size_t i = mark; i < filledRows_.size(); ++i)
    table_.rows[static_cast<std::size_t>(filledRows_[i])].value.clear();
  filledRows_.resize(std::min(mark, filledRows_.size()));
}

// The list made anew from the values the table holds (at a set's start and
// after a header group cleared its level).
void RecordAssembler::refillList() {
  filledRows_.clear();
  forEachRowBlock(table_.rows, [this](std::span<const ParserFieldTableRow> block, std::size_t first) {
    for (std::size_t k = 0; k < block.size(); ++k)
      if (!block[k].value.empty() && !isBlankValue(block[k].value)) filledRows_.push_back(static_cast<int>(first + k));
  });
}

void RecordAssembler::openDocument() {
  documentMark_ = filledRows_.size();
  keptCount_ = 0;
  for (int row : filledRows_) {
    if (!clearedByOutput_[static_cast<std::size_t>(row)] || table_.rows[static_cast<std::size_t>(row)].value.empty()) continue;
    if (keptAtDocument_.size() <= keptCount_) keptAtDocument_.emplace_back();
    auto& kept = keptAtDocument_[keptCount_++];
    kept.first = row;
    kept.second = table_.rows[static_cast<std::size_t>(row)].value;
  }
  documentOpen_ = true;
  line_ = 0;
}

void RecordAssembler::closeDocument() {
  if (!documentOpen_) return;
  output();
  // Back to the values the document found: the loops above it go on.
  clearFilledAfter(documentMark_);
  for (std::size_t k = 0; k < keptCount_; ++k) {
    const auto row = static_cast<std::size_t>(keptAtDocument_[k].first);
    table_.rows[row].value.swap(keptAtDocument_[k].second);
    table_.noteHeld(row);
  }
  documentOpen_ = false;
  line_ = 0;
}

void RecordAssembler::endLoopsFrom(std::size_t depth) {
  if (depth >= loopDepth_) return;
  clearFilledAfter(loops_[depth].mark);
  loopDepth_ = depth;
}

void RecordAssembler::enterLoop(std::string_view levelCode) {
  // A level code already open: that loop and those inside it end, and their
  // values go.
  std::size_t k = 0;
  while (k < loopDepth_ && loops_[k].levelCode != levelCode) ++k;
  endLoopsFrom(k);
  if (loops_.size() <= loopDepth_) loops_.emplace_back();
  OpenLoop& loop = loops_[loopDepth_++];
  loop.levelCode.assign(levelCode);
  loop.mark = filledRows_.size();
}

void RecordAssembler::takeByDocument(const SegmentView& segment, const IdFacts& id) {
  const Envelope envelope = id.envelope;
  if (envelope == Envelope::St) refillList();
  if (id.fire(KeyRole::Header) && headerKeyMatches(keys_.of(KeyRole::Header), keyElements(segment, KeyRole::Header))) {
    // A new header group: every loop of the one before ends.
    closeDocument();
    endLoopsFrom(0);
    clearLevelValues(table_, 2);
    refillList();
  }
  if (envelope == Envelope::Hl) {
    closeDocument();
    enterLoop(trimBlanks(segment.element(3)));
  }
  if (id.fire(KeyRole::Trailer)) closeDocument();
  if (id.fire(KeyRole::Document)) {
    closeDocument();
    openDocument();
  }
  if (documentOpen_ && id.fire(KeyRole::Line)) {
    ++line_;
    largestLineCount_ = std::max(largestLineCount_, line_);
    if (mapLines_ > 0 && line_ > mapLines_) ++linesBeyondMap_;
  }
  applySegment(segment, documentOpen_ ? line_ : 0);
  if (envelope == Envelope::St) {
    line_ = 0;
    insideSet_ = true;
    loopDepth_ = 0;
  } else if (envelope == Envelope::Se) {
    closeDocument();
    endSet();
  }
}

void RecordAssembler::take(const SegmentView& segment) {
  const IdFacts& id = idFacts(segment);
  rows_ = id.rows;
  noteSegment(segment, id);
  if (!takeEnvelope(segment, id)) return;
  if (documentRecords_) {
    takeByDocument(segment, id);
    return;
  }
  followKeys(segment, id);
  switch (state_) {
    case RecordState::Open:
      applySegment(segment, line_);
      break;
    case RecordState::SecondKeySeen:
      line_ = 0;
      output();
      state_ = RecordState::Open;
      applySegment(segment, 0);
      break;
    case RecordState::Closed:
      applySegment(segment, 0);
      break;
  }
  if (id.envelope == Envelope::St) {
    line_ = 0;
    insideSet_ = true;
  } else if (id.envelope == Envelope::Se) {
    if (hasData_) output();
    endSet();
  }
}

void RecordAssembler::finish() {
  if (documentRecords_) {
    if (insideSet_ && !skippingSet_ && documentOpen_) output();
    return;
  }
  if (insideSet_ && !skippingSet_ && anyFieldHasValue(table_)) output();
}

}  // namespace qv
