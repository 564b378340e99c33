#include "claims/claim_scan.h"

#include <algorithm>

#include "x12/segment_view.h"

namespace qv::claims {
namespace {

// Ids are two or three letters: compared here without a library call,
// which cost more than the comparison in the scans below.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool isOneOf(std::string_view id, std::initializer_list<std::string_view> ids) {
  for (std::string_view one : ids)
    if (sameText(id, one)) return true;
  return false;
}

// Whether a row with this id ends the search for `target`.
bool endsSearch(std::string_view id, const Step& target, std::string_view anchorId, StopRule rule) {
  if (sameText(id, target.id)) return false;
  switch (rule) {
    case StopRule::RangeEnd:
      return false;
    case StopRule::NextAnchor:
      return sameText(id, anchorId);
    case StopRule::LineEnd:
      return isOneOf(id, {"LX", "CLM", "HL", "SE"});
    case StopRule::EntityEnd:
      // An entity's own segments (N3, N4, DMG, REF, PER ...) end where the
      // next entity or loop starts; an entity searched after a loop's head
      // (the NM1*PR after an SBR or OI) may pass other entities on the way.
      if (sameText(target.id, "NM1")) return isOneOf(id, {"HL", "CLM", "LX", "SBR", "SE"});
      return isOneOf(id, {"NM1", "HL", "CLM", "LX", "SBR", "OI", "SE"});
  }
  return false;
}

// Whether the step's qualifier fits `element`, the segment's element
// step.qualifierElement.
bool qualifierFitsElement(std::string_view element, const Step& step, const Delimiters& d) {
  switch (step.how) {
    case QualifierMatch::Code: {
      // The element's first component is the qualifier: the element is the
      // qualifier, or begins with it and a component separator.
      const std::string_view q = step.qualifier;
      if (d.subElement == '\0' || q.find(d.subElement) != std::string_view::npos)
        return SegmentView::piece(element, d.subElement, 1) == q;
      return element.size() >= q.size() && sameText(element.substr(0, q.size()), q) &&
             (element.size() == q.size() || element[q.size()] == d.subElement);
    }
    case QualifierMatch::Prefix:
      return element.substr(0, step.qualifier.size()) == step.qualifier;
    case QualifierMatch::Number:
      return leadingNumber(element) == leadingNumber(step.qualifier);
  }
  return false;
}

bool qualifierFits(std::string_view text, const Step& step, const Delimiters& d) {
  if (step.qualifier.empty()) return true;
  return qualifierFitsElement(SegmentView::piece(text, d.element, step.qualifierElement + 1), step, d);
}

// The same for row o of a memo's window, whose elements are cut already.
bool qualifierFits(const ClaimRowMemo::Window& window, std::size_t o, const Step& step, const Delimiters& d) {
  if (step.qualifier.empty()) return true;
  return qualifierFitsElement(window.piece(o, step.qualifierElement + 1), step, d);
}

std::size_t lastScannableRow(const SegmentTable& table) { return table.rowCount() == 0 ? 0 : table.rowCount() - 1; }

// The memo of the innermost ClaimRowMemo alive (or cache scope open) on this thread.
using ActiveMemo = ActiveOnThread<ClaimRowMemo>;

const ClaimRowMemo* memoOf(const SegmentTable& table) {
  const ClaimRowMemo* active = ActiveMemo::get();
  return active && active->table == &table ? active : nullptr;
}

// The claim a number reads: one past the index's count reads the last
// claim (see claimRows), so a memo kept by the number read serves both.
int claimRead(const ClaimStartIndex& starts, int claim) {
  return static_cast<std::size_t>(std::max(claim, 0)) > starts.count() ? static_cast<int>(starts.count()) : claim;
}

const ClaimRowMemo* memoOf(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  const ClaimRowMemo* memo = memoOf(table);
  return memo && memo->starts == &starts && memo->claim == claimRead(starts, claim) ? memo : nullptr;
}

constexpr std::uint64_t kClmCode = idCode("CLM");
constexpr std::uint64_t kHlCode = idCode("HL");

// A first block longer than this (a file without HLs) is not kept.
constexpr std::size_t kMostHeaderRowsKept = 4096;

void keepRows(const SegmentTable& table, RowRange range, ClaimRowMemo::Window& window) {
  if (range.empty()) return;
  const char separator = table.delimiters().element;
  window.first = range.first;
  window.ids.reserve(range.end - range.first);
  window.texts.reserve(range.end - range.first);
  const std::size_t n = range.end - range.first;
  window.codes.reserve(n);
  window.clmsThrough.reserve(n);
  window.lastClmOrHl.reserve(n);
  window.byId.reserve(n);
  if (separator != '\0') {
    // Room up front for the element starts of rows of up to six elements
    // (most of a claim's): grown one push at a time they were moved a dozen
    // times for a claim of a few hundred rows.
    window.pieceStarts.reserve(n * 8);
    window.firstPiece.reserve(n + 1);
  }
  int clms = 0;
  int lastMark = -1;
  for (std::size_t k = range.first; k < range.end; ++k) {
    const auto offset = static_cast<std::uint32_t>(k - range.first);
    const std::string_view id = table.id(k);
    const std::uint64_t code = idCode(id);
    window.ids.push_back(id);
    window.texts.push_back(rowText(table, k));
    window.codes.push_back(code);
    if (code == kClmCode) ++clms;
    if (code == kClmCode || code == kHlCode) lastMark = static_cast<int>(offset);
    window.clmsThrough.push_back(clms);
    window.lastClmOrHl.push_back(lastMark);
    window.byId.emplace_back(code, offset);
    if (separator != '\0') {
      const std::string_view text = window.texts.back();
      window.firstPiece.push_back(static_cast<std::uint32_t>(window.pieceStarts.size()));
      window.pieceStarts.push_back(0);
      for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == separator) window.pieceStarts.push_back(static_cast<std::uint32_t>(i + 1));
      window.pieceStarts.push_back(static_cast<std::uint32_t>(text.size() + 1));
    }
  }
  std::sort(window.byId.begin(), window.byId.end());
  if (separator != '\0') window.firstPiece.push_back(static_cast<std::uint32_t>(window.pieceStarts.size()));
}

std::size_t claimStartRow(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  if (claim < 1 || starts.count() == 0) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(claim), starts.count());
  const std::size_t row = starts.at(n);
  return row >= 1 && row <= lastScannableRow(table) ? row : 0;
}

}  // namespace

long leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

std::string_view ClaimRowMemo::Window::piece(std::size_t o, int n) const {
  if (n < 1) return {};
  if (firstPiece.empty()) return SegmentView::piece(texts[o], '\0', n);
  const std::uint32_t from = firstPiece[o], to = firstPiece[o + 1];  // to - from - 1 pieces
  if (static_cast<std::uint32_t>(n) >= to - from) return {};
  const std::uint32_t begin = pieceStarts[from + static_cast<std::uint32_t>(n) - 1];
  const std::uint32_t end = pieceStarts[from + static_cast<std::uint32_t>(n)] - 1;
  return texts[o].substr(begin, end - begin);
}

std::string_view rowText(const SegmentTable& table, std::size_t k) {
  if (const ClaimRowMemo* memo = memoOf(table)) {
    if (memo->claimWindow.holds(k)) return memo->claimWindow.texts[k - memo->claimWindow.first];
    if (memo->headerWindow.holds(k)) return memo->headerWindow.texts[k - memo->headerWindow.first];
  }
  std::string_view text = table.text(k);
  const std::size_t start = text.find_first_not_of("\r\n \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view rowId(const SegmentTable& table, std::size_t k) {
  if (const ClaimRowMemo* memo = memoOf(table)) {
    if (memo->claimWindow.holds(k)) return memo->claimWindow.ids[k - memo->claimWindow.first];
    if (memo->headerWindow.holds(k)) return memo->headerWindow.ids[k - memo->headerWindow.first];
  }
  return table.id(k);
}

ClaimRowMemo::ClaimRowMemo(const SegmentTable& table_, const ClaimStartIndex& starts_, int claim_)
    : table(&table_), starts(&starts_), claim(claimRead(starts_, claim_)), previous_(ActiveMemo::get()) {
  // The memo alive already answers for this claim (a caller reading claim
  // after claim keeps one): it is not built twice.
  if (memoOf(table_, starts_, claim_)) return;
  active_ = true;
  build();
  ActiveMemo::set(this);
}

ClaimRowMemo::ClaimRowMemo(const SegmentTable& table_, const ClaimStartIndex& starts_, int claim_, Idle) {
  rebuild(table_, starts_, claim_);
}

void ClaimRowMemo::Window::clear() {
  first = 0;
  for (auto* v : {&ids, &texts}) v->clear();
  codes.clear();
  clmsThrough.clear();
  lastClmOrHl.clear();
  byId.clear();
  pieceStarts.clear();
  firstPiece.clear();
  lastAnchor.valid = false;
  lines.valid = false;
}

void ClaimRowMemo::rebuild(const SegmentTable& table_, const ClaimStartIndex& starts_, int claim_) {
  // The first block is the table's, whatever the claim: kept while the
  // table is the same.
  const bool sameTable = table == &table_ && headerKept_;
  table = &table_;
  starts = &starts_;
  claim = claimRead(starts_, claim_);
  claimWindow.clear();
  if (!sameTable) headerWindow.clear();
  const ClaimRowMemo* outer = ActiveMemo::get();
  build(sameTable);
  ActiveMemo::set(outer);
}

void ClaimRowMemo::build(bool headerKept) {
  ActiveMemo::set(nullptr);  // the ranges are found by the plain scans
  patientLoop.occurrence = 0;
  wholeAnswers.clear();
  const RowRange previousGroup = ranges.billingGroup;
  ranges.claim = claimRows(*table, *starts, claim);
  // A claim that starts inside the previous claim's billing-provider group
  // (of the same table) is in that group: it is not looked for again.
  const bool inPreviousGroup =
      headerKept && !ranges.claim.empty() && ranges.claim.first >= previousGroup.first && ranges.claim.first < previousGroup.end;
  ranges.billingGroup = inPreviousGroup ? previousGroup : billingGroupRows(*table, *starts, claim);
  keepRows(*table, ranges.claim, claimWindow);
  // The subscriber's rows start at the claim's first HL*22, read from the
  // rows just kept (as subscriberRows finds it).
  ranges.subscriber = {};
  const Step subscriberHl{"HL", "22", 1, QualifierMatch::Code, 3};
  for (std::size_t o = 0; o < claimWindow.codes.size(); ++o)
    if (claimWindow.codes[o] == kHlCode && qualifierFits(claimWindow, o, subscriberHl, table->delimiters())) {
      ranges.subscriber = {claimWindow.first + o, ranges.claim.end};
      break;
    }
  if (headerKept) return;
  ranges.header = headerRows(*table, 2);
  if (ranges.header.end - ranges.header.first <= kMostHeaderRowsKept) keepRows(*table, ranges.header, headerWindow);
  headerKept_ = true;
}

ClaimRowMemo::~ClaimRowMemo() {
  if (active_) ActiveMemo::set(previous_);
}


namespace {

// The memo of the last cache that ended on this thread, kept with the room
// its rows took for the next cache made on the thread (a form run counts
// pages, then prints them; a report follows a list): its buffers are not
// made again. It reads as no table's until it is built again.
thread_local std::unique_ptr<ClaimRowMemo> spareMemo;

}  // namespace

ClaimMemoCache::ClaimMemoCache() = default;

ClaimMemoCache::~ClaimMemoCache() {
  if (!memo_ || spareMemo) return;
  memo_->forgetTable();
  spareMemo = std::move(memo_);
}

void ClaimRowMemo::forgetTable() {
  table = nullptr;
  starts = nullptr;
  claim = 0;
  headerKept_ = false;
}

ClaimMemoCache::Scope ClaimMemoCache::use(const SegmentTable& table_, const ClaimStartIndex& starts_, int claim_) {
  if (!memo_ && spareMemo) {
    memo_ = std::move(spareMemo);
    memo_->rebuild(table_, starts_, claim_);
  } else if (!memo_) memo_.reset(new ClaimRowMemo(table_, starts_, claim_, ClaimRowMemo::Idle{}));
  else if (memo_->table != &table_ || memo_->starts != &starts_ || memo_->claim != claimRead(starts_, claim_))
    memo_->rebuild(table_, starts_, claim_);
  return Scope(memo_.get());
}

RowRange claimRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  if (const ClaimRowMemo* memo = memoOf(table, starts, claim)) return memo->ranges.claim;
  const std::size_t first = claimStartRow(table, starts, claim);
  if (first == 0) return {};
  const int number = table.claimNumbers(first).setClaim;
  std::size_t end = first + 1;
  const std::size_t last = lastScannableRow(table);
  while (end <= last && table.claimNumbers(end).setClaim == number) ++end;
  return {first, end};
}

RowRange subscriberRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  if (const ClaimRowMemo* memo = memoOf(table, starts, claim)) return memo->ranges.subscriber;
  const RowRange claimRange = claimRows(table, starts, claim);
  const Delimiters& d = table.delimiters();
  const Step subscriberHl{"HL", "22", 1, QualifierMatch::Code, 3};
  for (std::size_t k = claimRange.first; k < claimRange.end; ++k)
    if (rowId(table, k) == "HL" && qualifierFits(rowText(table, k), subscriberHl, d)) return {k, claimRange.end};
  return {};
}

namespace {

RowRange findPatientLoopRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence);

}  // namespace

RowRange patientLoopRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence) {
  const ClaimRowMemo* memo = memoOf(table, starts, claim);
  if (!memo) return findPatientLoopRows(table, starts, claim, occurrence);
  if (memo->patientLoop.occurrence != occurrence || occurrence == 0)
    memo->patientLoop = {occurrence, findPatientLoopRows(table, starts, claim, occurrence)};
  return memo->patientLoop.rows;
}

namespace {

RowRange findPatientLoopRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence) {
  const RowRange unit = subscriberRows(table, starts, claim);
  if (unit.empty()) return {};
  const Step patientHl{"HL", "23", 1, QualifierMatch::Code, 3};
  auto patientLoopBefore = [&](std::size_t clm, std::size_t hl) -> RowRange {
    if (hl == 0 || !qualifierFits(rowText(table, hl), patientHl, table.delimiters())) return {};
    return {hl, clm};
  };
  // Within the claim's memo the wanted CLM and the last HL before it are
  // found by halving: a subscriber with thousands of claims is not walked
  // again for each of them.
  const ClaimRowMemo* memo = memoOf(table);
  if (memo && memo->claimWindow.holds(unit.first) && memo->claimWindow.holds(unit.end - 1)) {
    const ClaimRowMemo::Window& w = memo->claimWindow;
    const auto lo = static_cast<std::ptrdiff_t>(unit.first - w.first);
    const auto hi = static_cast<std::ptrdiff_t>(unit.end - w.first);
    const int before = lo > 0 ? w.clmsThrough[static_cast<std::size_t>(lo - 1)] : 0;
    const auto through = w.clmsThrough.begin();
    const auto clmOffset =
        std::lower_bound(through + lo, through + hi, before + std::max(occurrence, 1)) - through;
    auto hl = std::lower_bound(w.byId.begin(), w.byId.end(),
                               std::pair{kHlCode, static_cast<std::uint32_t>(clmOffset)});
    if (hl == w.byId.begin() || (--hl)->first != kHlCode || static_cast<std::ptrdiff_t>(hl->second) < lo) return {};
    return patientLoopBefore(w.first + static_cast<std::size_t>(clmOffset), w.first + hl->second);
  }
  std::size_t clm = unit.end;
  int seen = 0;
  for (std::size_t k = unit.first; k < unit.end; ++k)
    if (rowId(table, k) == "CLM" && ++seen == std::max(occurrence, 1)) {
      clm = k;
      break;
    }
  for (std::size_t k = clm; k-- > unit.first;)
    if (rowId(table, k) == "HL") return patientLoopBefore(clm, k);
  return {};
}

}  // namespace

RowRange headerRows(const SegmentTable& table, int hlLimit) {
  if (const ClaimRowMemo* memo = memoOf(table); memo && hlLimit == 2) return memo->ranges.header;
  const std::size_t last = lastScannableRow(table);
  int hlSeen = 0;
  for (std::size_t k = 1; k <= last; ++k)
    if (rowId(table, k) == "HL" && ++hlSeen >= hlLimit) return {1, k};
  return {1, last + 1};
}

RowRange billingGroupRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  if (const ClaimRowMemo* memo = memoOf(table, starts, claim)) return memo->ranges.billingGroup;
  const std::size_t start = claimStartRow(table, starts, claim);
  if (start == 0) return {};
  // The HL*20 count never falls from one row to the next, so the group's
  // bounds are found by halving, not by walking a group of thousands of
  // claims for every value asked of one of them.
  const int group = table.claimNumbers(start).hl20Count;
  const std::size_t last = lastScannableRow(table);
  auto firstRowWhere = [&](std::size_t lo, std::size_t hi, auto past) {  // first row in [lo, hi) with past(row)
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (past(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  const std::size_t first = firstRowWhere(1, start, [&](std::size_t k) { return table.claimNumbers(k).hl20Count >= group; });
  const std::size_t end =
      firstRowWhere(start + 1, last + 1, [&](std::size_t k) { return table.claimNumbers(k).hl20Count > group; });
  return {first, end};
}

RowRange wholeTable(const SegmentTable& table) { return {1, lastScannableRow(table) + 1}; }

int billingProviderGroupCount(const SegmentTable& table) {
  const std::size_t last = lastScannableRow(table);
  if (last == 0) return 0;
  // The count rises by one at each HL*20: the groups are the rise from the
  // first row to the last, and the first row's own when it is an HL*20.
  const int before = table.claimNumbers(1).hl20Count;
  const bool firstIsGroup =
      table.id(1) == "HL" && qualifierFits(rowText(table, 1), Step{"HL", "20", 1, QualifierMatch::Code, 3},
                                           table.delimiters());
  return std::max(0, table.claimNumbers(last).hl20Count - before) + (firstIsGroup ? 1 : 0);
}

namespace {

// Where a scan stands: the CLMs seen since the range's first row, whether
// the row is in a CLM's loop (a CLM's loop runs to the next CLM or the next
// HL: rows of the next subscriber or billing provider that a claim unit may
// carry after its last CLM belong to no CLM), the step looked for and its
// fitting rows so far.
struct ScanState {
  int clmSeen = 0;
  bool inClmLoop = false;
  std::size_t step = 0;
  int matches = 0;
};

bool isVisible(ClaimPart part, const ScanState& s, int occurrence) {
  const bool inWantedClm = s.clmSeen == occurrence && s.inClmLoop;
  return part == ClaimPart::Whole || (part == ClaimPart::SharedAndClm && (s.clmSeen == 0 || inWantedClm)) ||
         (part == ClaimPart::ClmOnly && inWantedClm);
}

// Codes of the ids that end a search for a following segment (up to
// seven); none for the rules that stop at no id of their own.
struct StopCodes {
  std::uint64_t codes[7] = {};
  int count = 0;
  bool has(std::uint64_t code) const {
    for (int i = 0; i < count; ++i)
      if (codes[i] == code) return true;
    return false;
  }
};

StopCodes stopCodesOf(StopRule rule, std::uint64_t targetCode) {
  static constexpr std::uint64_t kLx = idCode("LX"), kSe = idCode("SE"), kNm1 = idCode("NM1"), kSbr = idCode("SBR"),
                                 kOi = idCode("OI");
  switch (rule) {
    case StopRule::RangeEnd:
    case StopRule::NextAnchor:
      return {};
    case StopRule::LineEnd:
      return {{kLx, kClmCode, kHlCode, kSe}, 4};
    case StopRule::EntityEnd:
      if (targetCode == kNm1) return {{kHlCode, kClmCode, kLx, kSbr, kSe}, 5};
      return {{kNm1, kHlCode, kClmCode, kLx, kSbr, kOi, kSe}, 7};
  }
  return {};
}

// findRow within a memo's window, every id of the query short: ids are
// compared by their codes. The anchor is looked for among the rows of its
// id only: before it is found no row ends the search, so the rows between
// need not be read. Lookups one after another often share their anchor
// (the fields of one service line, of one name): the last anchor found is
// kept. The following steps then walk on row by row, as the plain walk.
std::size_t findRowByCode(const ClaimRowMemo::Window& window, RowRange range, int occurrence,
                          const SegmentQuery& query, const Step* const* steps, const std::uint64_t* stepCodes,
                          std::size_t stepCount, const Delimiters& d) {
  const std::uint64_t anchorCode = stepCodes[0];
  const auto lo = static_cast<std::uint32_t>(range.first - window.first);
  const auto hi = static_cast<std::uint32_t>(range.end - window.first);
  const int clmsBefore = lo > 0 ? window.clmsThrough[lo - 1] : 0;
  auto stateAt = [&](std::uint32_t o) {
    ScanState s;
    s.clmSeen = window.clmsThrough[o] - clmsBefore;
    const int mark = window.lastClmOrHl[o];
    s.inClmLoop = mark >= static_cast<int>(lo) && window.codes[static_cast<std::size_t>(mark)] == kClmCode;
    return s;
  };
  // Rows of a CLM other than the wanted one are never visible to a query
  // of one CLM: the scans step over them to the wanted CLM's first row.
  const bool clmScoped = query.part != ClaimPart::Whole;
  auto firstRowOfWantedClm = [&](std::uint32_t from) {
    const auto through = window.clmsThrough.begin();
    return static_cast<std::uint32_t>(std::lower_bound(through + static_cast<std::ptrdiff_t>(from),
                                                       through + static_cast<std::ptrdiff_t>(hi),
                                                       clmsBefore + occurrence) -
                                      through);
  };
  ClaimRowMemo::Window::LastAnchor& last = window.lastAnchor;
  const bool known = last.valid && last.lo == lo && last.hi == hi && last.occurrence == occurrence &&
                     last.part == query.part && last.code == anchorCode && last.match == query.anchor.match &&
                     last.how == query.anchor.how && last.qualifierElement == query.anchor.qualifierElement &&
                     last.qualifier == query.anchor.qualifier;
  if (!known) {
    last.valid = false;
    last.offset = -1;
    auto it = std::lower_bound(window.byId.begin(), window.byId.end(), std::pair{anchorCode, lo});
    int matches = 0;
    for (; it != window.byId.end() && it->first == anchorCode && it->second < hi; ++it) {
      const std::uint32_t o = it->second;
      const ScanState at = stateAt(o);
      if (clmScoped && at.clmSeen > std::max(occurrence, 0)) break;  // past the wanted CLM: nothing later is visible
      if (clmScoped && at.clmSeen > 0 && at.clmSeen < occurrence) {
        it = std::lower_bound(it, window.byId.end(), std::pair{anchorCode, firstRowOfWantedClm(o)});
        --it;  // the loop's step lands on it
        continue;
      }
      if (!isVisible(query.part, at, occurrence) || !qualifierFits(window, o, query.anchor, d)) continue;
      if (++matches < query.anchor.match) continue;
      last.offset = o;
      break;
    }
    last.lo = lo;
    last.hi = hi;
    last.occurrence = occurrence;
    last.part = query.part;
    last.code = anchorCode;
    last.match = query.anchor.match;
    last.how = query.anchor.how;
    last.qualifierElement = query.anchor.qualifierElement;
    last.qualifier.assign(query.anchor.qualifier);
    last.valid = true;
  }
  if (last.offset < 0) return 0;
  const auto anchor = static_cast<std::uint32_t>(last.offset);
  if (stepCount == 1) return window.first + anchor;

  ScanState s = stateAt(anchor);
  s.step = 1;
  StopCodes stops = stopCodesOf(query.stops, stepCodes[1]);
  for (std::uint32_t o = anchor + 1; o < hi; ++o) {
    const std::uint64_t code = window.codes[o];
    if (code == kClmCode) {
      ++s.clmSeen;
      s.inClmLoop = true;
    } else if (code == kHlCode) {
      s.inClmLoop = false;
    }
    if (!isVisible(query.part, s, occurrence)) {
      if (clmScoped && s.clmSeen > std::max(occurrence, 0)) return 0;
      if (clmScoped && s.clmSeen > 0 && s.clmSeen < occurrence) {
        const std::uint32_t wantedClm = firstRowOfWantedClm(o);
        if (wantedClm >= hi) return 0;
        const ScanState before = stateAt(wantedClm - 1);  // the row before is an earlier CLM's
        s.clmSeen = before.clmSeen;
        s.inClmLoop = before.inClmLoop;
        o = wantedClm - 1;
      }
      continue;
    }
    const std::uint64_t wanted = stepCodes[s.step];
    if (code != wanted) {
      if (query.stops == StopRule::NextAnchor ? code == anchorCode : stops.has(code)) return 0;
      continue;
    }
    if (!qualifierFits(window, o, *steps[s.step], d)) continue;
    if (++s.matches < steps[s.step]->match) continue;
    if (++s.step == stepCount) return window.first + o;
    s.matches = 0;
    stops = stopCodesOf(query.stops, stepCodes[s.step]);
  }
  return 0;
}

}  // namespace

namespace {

std::size_t findRowIn(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query);

// Lookups over fewer rows than this are walked again: keeping their answers
// would cost more than it spares.
constexpr std::size_t kWholeAnswersFrom = 256;
constexpr std::size_t kMostWholeAnswers = 512;

bool sameStep(const ClaimRowMemo::WholeAnswer::KeptStep& kept, const Step& step) {
  return kept.id == step.id && kept.qualifier == step.qualifier && kept.match == step.match && kept.how == step.how &&
         kept.qualifierElement == step.qualifierElement;
}

ClaimRowMemo::WholeAnswer::KeptStep keptStep(const Step& step) {
  return {std::string(step.id), std::string(step.qualifier), step.match, step.how, step.qualifierElement};
}

}  // namespace

std::size_t findRow(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query) {
  if (range.empty()) return 0;
  const ClaimRowMemo* memo = query.part == ClaimPart::Whole && range.end - range.first >= kWholeAnswersFrom
                                 ? memoOf(table)
                                 : nullptr;
  if (!memo) return findRowIn(table, range, occurrence, query);
  using WholeAnswer = ClaimRowMemo::WholeAnswer;
  const Step* steps[3] = {&query.anchor, &query.then[0], &query.then[1]};
  for (const WholeAnswer& a : memo->wholeAnswers)
    if (a.first == range.first && a.end == range.end && a.stops == static_cast<int>(query.stops) &&
        sameStep(a.steps[0], *steps[0]) && sameStep(a.steps[1], *steps[1]) && sameStep(a.steps[2], *steps[2]))
      return a.row;
  const std::size_t row = findRowIn(table, range, occurrence, query);
  if (memo->wholeAnswers.size() < kMostWholeAnswers)
    memo->wholeAnswers.push_back({range.first, range.end, row, static_cast<int>(query.stops),
                                  {keptStep(*steps[0]), keptStep(*steps[1]), keptStep(*steps[2])}});
  return row;
}

namespace {

std::size_t findRowIn(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query) {
  const Delimiters& d = table.delimiters();
  const Step* steps[3] = {&query.anchor, nullptr, nullptr};
  std::size_t stepCount = 1;
  for (const Step& s : query.then)
    if (!s.id.empty() && s.match > 0) steps[stepCount++] = &s;

  // The claim's memo holds the rows when the range lies within its claim
  // (or within the first block).
  const ClaimRowMemo* memo = memoOf(table);
  const ClaimRowMemo::Window* window = nullptr;
  if (memo) {
    for (const ClaimRowMemo::Window* w : {&memo->claimWindow, &memo->headerWindow})
      if (w->holds(range.first) && w->holds(range.end - 1)) {
        window = w;
        break;
      }
  }

  // Within a window whose ids have short codes, a row's id is compared by
  // its code: the same answers as the texts, without reading them.
  const std::uint64_t anchorCode = idCode(query.anchor.id);
  std::uint64_t stepCodes[3] = {anchorCode, 0, 0};
  bool byCode = window != nullptr && anchorCode != kLongIdCode;
  for (std::size_t i = 1; i < stepCount; ++i) {
    stepCodes[i] = idCode(steps[i]->id);
    byCode = byCode && stepCodes[i] != kLongIdCode;
  }
  if (byCode) return findRowByCode(*window, range, occurrence, query, steps, stepCodes, stepCount, d);

  // Walks rows [from, range.end) from state s, row by row.
  auto walk = [&](std::size_t from, ScanState s) -> std::size_t {
    for (std::size_t k = from; k < range.end; ++k) {
      const std::string_view id = window ? window->ids[k - window->first] : rowId(table, k);
      if (sameText(id, "CLM")) {
        ++s.clmSeen;
        s.inClmLoop = true;
      } else if (sameText(id, "HL")) {
        s.inClmLoop = false;
      }
      if (!isVisible(query.part, s, occurrence)) continue;
      const Step& wanted = *steps[s.step];
      if (s.step > 0 && endsSearch(id, wanted, query.anchor.id, query.stops)) return 0;
      if (!sameText(id, wanted.id) ||
          !(window ? qualifierFits(*window, k - window->first, wanted, d) : qualifierFits(rowText(table, k), wanted, d)))
        continue;
      if (++s.matches < wanted.match) continue;
      if (++s.step == stepCount) return k;
      s.matches = 0;
    }
    return 0;
  };

  return walk(range.first, ScanState{});
}

}  // namespace

std::size_t findLineRow(const SegmentTable& table, RowRange range, int occurrence, std::string_view lineNumber,
                        const Step& segment) {
  const std::uint64_t segmentCode = idCode(segment.id);
  const ClaimRowMemo* memo = memoOf(table);
  const ClaimRowMemo::Window* window = memo && !range.empty() && memo->claimWindow.holds(range.first) &&
                                              memo->claimWindow.holds(range.end - 1)
                                          ? &memo->claimWindow
                                          : nullptr;
  // Line n is the n-th LX of the CLM's loop, whatever its LX01 says: senders
  // number lines on across claims (LX*2 for a claim's only line) as often
  // as from 1.
  const long wanted = leadingNumber(lineNumber);
  if (wanted < 1) return 0;
  if (!window || segmentCode == kLongIdCode || segment.match != 1) {
    SegmentQuery q(Step("LX", {}, static_cast<int>(wanted)), StopRule::LineEnd,
                   ClaimPart::ClmOnly);
    q.then[0] = segment;
    return findRow(table, range, occurrence, q);
  }
  const auto lo = static_cast<std::uint32_t>(range.first - window->first);
  const auto hi = static_cast<std::uint32_t>(range.end - window->first);
  ClaimRowMemo::Window::Lines& lines = window->lines;
  if (!lines.valid || lines.lo != lo || lines.hi != hi || lines.occurrence != occurrence) {
    // Every LX the occurrence's CLM loop shows, as the anchor search sees them.
    static constexpr std::uint64_t kLxCode = idCode("LX");
    lines.rows.clear();
    const int clmsBefore = lo > 0 ? window->clmsThrough[lo - 1] : 0;
    auto it = std::lower_bound(window->byId.begin(), window->byId.end(), std::pair{kLxCode, lo});
    for (; it != window->byId.end() && it->first == kLxCode && it->second < hi; ++it) {
      const std::uint32_t o = it->second;
      const int mark = window->lastClmOrHl[o];
      const bool inClmLoop = mark >= static_cast<int>(lo) && window->codes[static_cast<std::size_t>(mark)] == kClmCode;
      if (window->clmsThrough[o] - clmsBefore != occurrence || !inClmLoop) continue;
      lines.rows.push_back(o);
    }
    lines.lo = lo;
    lines.hi = hi;
    lines.occurrence = occurrence;
    lines.valid = true;
  }
  if (static_cast<unsigned long>(wanted) > lines.rows.size()) return 0;
  const std::uint32_t lx = lines.rows[static_cast<std::size_t>(wanted) - 1];
  if (segment.id.empty()) return window->first + lx;
  // The line's rows up to the next LX, CLM, HL or SE: rows past a CLM or
  // an HL belong to no line of this CLM, so the search ends there too.
  static constexpr std::uint64_t kLxCode = idCode("LX"), kSeCode = idCode("SE");
  const Delimiters& d = table.delimiters();
  for (std::uint32_t o = lx + 1; o < hi; ++o) {
    const std::uint64_t code = window->codes[o];
    if (code == segmentCode) {
      if (qualifierFits(*window, o, segment, d)) return window->first + o;
      continue;
    }
    if (code == kLxCode || code == kClmCode || code == kHlCode || code == kSeCode) return 0;
  }
  return 0;
}

std::string_view elementValue(const SegmentTable& table, std::size_t row, int element, int component) {
  if (row == 0) return {};
  const Delimiters& d = table.delimiters();
  const ClaimRowMemo::Window* window = nullptr;
  if (const ClaimRowMemo* memo = memoOf(table))
    window = memo->claimWindow.holds(row) ? &memo->claimWindow : memo->headerWindow.holds(row) ? &memo->headerWindow : nullptr;
  const std::string_view value = window ? window->piece(row - window->first, element + 1)
                                        : SegmentView::piece(rowText(table, row), d.element, element + 1);
  return component > 0 ? SegmentView::piece(value, d.subElement, component) : value;
}

std::string lookupValue(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query,
                        int element, int component) {
  return std::string(elementValue(table, findRow(table, range, occurrence, query), element, component));
}

int clmCount(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  const RowRange r = claimRows(table, starts, claim);
  // The claim's memo has counted its CLMs already.
  if (const ClaimRowMemo* memo = memoOf(table, starts, claim)) {
    const ClaimRowMemo::Window& w = memo->claimWindow;
    if (!r.empty() && w.first == r.first && w.clmsThrough.size() == r.end - r.first) return w.clmsThrough.back();
  }
  int n = 0;
  for (std::size_t k = r.first; k < r.end; ++k) n += rowId(table, k) == "CLM" ? 1 : 0;
  return n;
}

int serviceLineCount(const SegmentTable& table, const ClaimStartIndex& starts, int claim) {
  const RowRange r = claimRows(table, starts, claim);
  int n = 0;
  for (std::size_t k = r.first; k < r.end; ++k) n += isOneOf(rowId(table, k), {"SV1", "SV2", "SV3"}) ? 1 : 0;
  return n;
}

}  // namespace qv::claims
