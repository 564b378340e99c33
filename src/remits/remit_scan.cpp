/*
 * Finds the rows of one 835 claim, its service lines and its transaction set in a SegmentTable,
 * and finds segments by id, qualifier and an optional follow-on segment within a row range. A
 * claim's rows come from the start index and the claim numbers stored on each packed row, and its
 * service lines are split at SVC rows. RemitRowsCache::use fills one memo with a claim's rows,
 * lines, ids, qualifiers and id keys, and makes it active on the thread. memoOf and RowKeys look
 * at the innermost active memo, answer from it when the claim or range matches, and read the table
 * otherwise. DecimalSum keeps amounts as whole millionths and prints them with as many decimals as
 * the addend that had the most.
 */
#include "remits/remit_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/files/files.h"
#include "x12/exact_decimal.h"
#include "x12/segment_view.h"

namespace qv::remits {

namespace {

// The number straight from the stored row (no id or text derived).
int storedClaimNumber(const SegmentTable& table, std::size_t k, ClaimNumbering numbering) {
  const PackedSegmentRow& row = table.packedRow(k);
  const int value = numbering == ClaimNumbering::File  ? row.fileClaim
                    : numbering == ClaimNumbering::Set ? row.setClaim
                                                       : row.interchangeClaim;
  // A negative stored number becomes 0, the number of a row outside any claim.
  return value < 0 ? 0 : value;
}

}  // namespace

int claimNumberOf(const SegmentRow& row, ClaimNumbering numbering) {
  const int value = numbering == ClaimNumbering::File  ? row.fileClaim
                    : numbering == ClaimNumbering::Set ? row.setClaim
                                                       : row.interchangeClaim;
  return value < 0 ? 0 : value;
}

ClaimNumbering numberingOfIndex(const SegmentTable& table, const ClaimStartIndex& starts) {
  // Each numbering's index is rebuilt and compared whole, and the first equal one wins, in the
  // order File, Set, Interchange. A file with one interchange and one set gives three equal
  // indexes, so File is returned.
  for (ClaimNumbering n : {ClaimNumbering::File, ClaimNumbering::Set, ClaimNumbering::Interchange})
    if (findClaimStarts(table, n).starts == starts.starts) return n;
  return ClaimNumbering::File;
}

std::string_view rowText(const SegmentTable& table, std::size_t k) {
  std::string_view text = table.text(k);
  // A row made only of blanks and line breaks gives an empty view.
  const std::size_t start = text.find_first_not_of("\r\n \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

namespace {

// The row's segment id, read as the loader reads it (without the blanks
// around it).
std::string_view idOf(const SegmentTable& table, std::size_t k) { return table.id(k); }

std::string_view elementView(const SegmentTable& table, std::size_t k, int element) {
  // The element is asked for as piece element + 1, because the id is element 0.
  return SegmentView::piece(rowText(table, k), table.delimiters().element, element + 1);
}

bool testFits(const SegmentTable& table, std::size_t k, const SegmentFind& find) {
  // A testElement of 0 or below means no test. A test with an empty testValue never fits.
  if (find.testElement <= 0) return true;
  return !find.testValue.empty() && elementView(table, k, find.testElement) == find.testValue;
}

}  // namespace

std::string elementOf(const SegmentTable& table, std::size_t k, int element, int component) {
  // Rows count from 1 to rowCount inclusive; row 0 or a row past the end gives "".
  if (k < 1 || k > table.rowCount()) return {};
  std::string_view value = elementView(table, k, element);
  if (component > 0) value = SegmentView::piece(value, table.delimiters().subElement, component);
  return std::string(value);
}

namespace {

Rows readClaimRows(const RemitClaim& claim) {
  const SegmentTable& table = claim.table;
  const std::size_t last = table.rowCount();  // never examined
  // The start index counts claims from 1, so a claim number outside 1..count has no rows.
  if (claim.claim < 1 || static_cast<std::size_t>(claim.claim) > claim.starts.count()) return {};
  std::size_t first = claim.starts.at(static_cast<std::size_t>(claim.claim));
  if (first < 1) return {};
  while (first < last && storedClaimNumber(table, first, claim.numbering) != claim.claim) ++first;
  // The scan moves on from the indexed start to the first row carrying the number. If it reaches
  // rowCount first, the claim is empty, so the table's last row never joins a claim.
  if (first >= last) return {};
  std::size_t end = first + 1;
  while (end < last && storedClaimNumber(table, end, claim.numbering) == claim.claim) ++end;
  return {first, end};
}

// Each SVC row of the claim starts a line that runs to the next SVC or the
// claim's end.
std::vector<Rows> readServiceLines(const SegmentTable& table, Rows rows) {
  std::vector<Rows> lines;
  for (std::size_t k = rows.first; k < rows.end; ++k) {
    if (idOf(table, k) != "SVC") continue;
    // Each SVC closes the line before it and opens one that runs to the claim's end. With claim
    // rows [10, 20) and SVCs at 12 and 15 the lines are [12, 15) and [15, 20), and rows 10 and 11
    // belong to no line.
    if (!lines.empty()) lines.back().end = k;
    lines.push_back({k, rows.end});
  }
  return lines;
}

}  // namespace

struct RemitRowsCache::Memo {
  // These four fields identify the claim the memo was read for. The table and the start index are
  // compared by address, so another copy of the same table does not match.
  const SegmentTable* table = nullptr;
  const ClaimStartIndex* starts = nullptr;
  ClaimNumbering numbering = ClaimNumbering::File;
  int claim = 0;
  Rows rows;
  std::vector<Rows> lines;
  // Of each of the claim's rows (row rows.first + i at i): its id and its
  // element 1, which the lookups compare a qualifier with.
  std::vector<std::string_view> ids;
  std::vector<std::string_view> qualifiers;
  // Each id as one number (idKey), compared instead of the text.
  std::vector<std::uint64_t> idKeys;

  bool isOf(const RemitClaim& c) const {
    return table == &c.table && starts == &c.starts && numbering == c.numbering && claim == c.claim;
  }

  void readKeys() {
    // Clearing first lets a memo rebuilt in place for another claim keep no entries of the one
    // before.
    ids.clear();
    qualifiers.clear();
    idKeys.clear();
    for (std::size_t k = rows.first; k < rows.end; ++k) {
      ids.push_back(idOf(*table, k));
      qualifiers.push_back(elementView(*table, k, 1));
      idKeys.push_back(idKey(ids.back()));
    }
  }

  // An id of up to 7 characters as its bytes and its length; every longer
  // id as kLongId, which the texts then tell apart.
  static constexpr std::uint64_t kLongId = ~std::uint64_t{0};
  static std::uint64_t idKey(std::string_view id) {
    // Bits 56 and up hold the length and the low seven bytes hold the characters. "SVC" becomes 3
    // << 56 plus 'S', 'V' << 8 and 'C' << 16, so two ids of up to 7 characters get equal keys only
    // when their texts are equal.
    if (id.size() > 7) return kLongId;
    std::uint64_t key = static_cast<std::uint64_t>(id.size()) << 56;
    for (std::size_t i = 0; i < id.size(); ++i) key |= std::uint64_t{static_cast<unsigned char>(id[i])} << (8 * i);
    return key;
  }
};

namespace {
// The memo of the innermost scope of a cache open on this thread.
const RemitRowsCache::Memo* memoOf(const RemitClaim& claim) {
  const RemitRowsCache::Memo* active = ActiveOnThread<RemitRowsCache::Memo>::get();
  // Only the innermost scope counts: if its memo is of another claim, the caller reads the table
  // instead.
  return active && active->isOf(claim) ? active : nullptr;
}

// The ids and qualifiers of rows of a table, from the active memo when the
// rows lie within its claim, else read from the table.
class RowKeys {
 public:
  RowKeys(const SegmentTable& table, Rows rows) : table_(table) {
    const RemitRowsCache::Memo* active = ActiveOnThread<RemitRowsCache::Memo>::get();
    // The memo serves only a non-empty range lying wholly inside its claim's rows. A range
    // reaching into the set header is read from the table, so every index k - rows.first used
    // below stays inside the vectors.
    if (active && active->table == &table && !rows.empty() && rows.first >= active->rows.first &&
        rows.end <= active->rows.end)
      memo_ = active;
  }
  std::string_view id(std::size_t k) const { return memo_ ? memo_->ids[k - memo_->rows.first] : idOf(table_, k); }
  bool qualifierFits(std::size_t k, std::string_view qualifier) const {
    if (qualifier.empty()) return true;
    return (memo_ ? memo_->qualifiers[k - memo_->rows.first] : elementView(table_, k, 1)) == qualifier;
  }
  // The first row of the id at or after `from` within rows up to `end`; end
  // when none.
  std::size_t next(std::string_view id, std::size_t from, std::size_t end) const {
    if (memo_) {
      const std::uint64_t key = RemitRowsCache::Memo::idKey(id);
      const std::size_t base = memo_->rows.first;
      for (; from < end; ++from)
        if (memo_->idKeys[from - base] == key &&
            (key != RemitRowsCache::Memo::kLongId || memo_->ids[from - base] == id))
          return from;
      return end;
    }
    while (from < end && idOf(table_, from) != id) ++from;
    return from;
  }

 private:
  const SegmentTable& table_;
  const RemitRowsCache::Memo* memo_ = nullptr;
};
}  // namespace

RemitRowsCache::RemitRowsCache() = default;
RemitRowsCache::~RemitRowsCache() = default;

// The memo is rebuilt in place: a scope of this cache still open further
// out keeps a valid memo (of another claim now, which its claim's reads
// then pass by).
RemitRowsCache::Scope RemitRowsCache::use(const RemitClaim& claim) {
  // The memo is made on the first use only and keeps its address from then on, so scopes that are
  // already open keep a valid pointer.
  if (!memo_) memo_ = std::make_unique<Memo>();
  Memo& memo = *memo_;
  // The claim's rows are read again only when the claim changes; a second use for the same claim
  // reuses them.
  if (!memo.isOf(claim)) {
    memo.table = &claim.table;
    memo.starts = &claim.starts;
    memo.numbering = claim.numbering;
    memo.claim = claim.claim;
    memo.rows = readClaimRows(claim);
    memo.lines = readServiceLines(claim.table, memo.rows);
    memo.readKeys();
  }
  return Scope(memo_.get());
}

Rows claimRows(const RemitClaim& claim) {
  if (const auto* memo = memoOf(claim)) return memo->rows;
  return readClaimRows(claim);
}

Rows claimLevelRows(const RemitClaim& claim) {
  const Rows rows = claimRows(claim);
  // With a memo, the claim-level part ends at the first line's SVC row; a claim without lines is
  // claim-level throughout.
  if (const auto* memo = memoOf(claim)) return memo->lines.empty() ? rows : Rows{rows.first, memo->lines.front().first};
  for (std::size_t k = rows.first; k < rows.end; ++k)
    if (idOf(claim.table, k) == "SVC") return {rows.first, k};
  return rows;
}

Rows serviceLineRows(const RemitClaim& claim, int s) {
  if (s < 1) return {};
  if (const auto* memo = memoOf(claim))
    return static_cast<std::size_t>(s) <= memo->lines.size() ? memo->lines[static_cast<std::size_t>(s) - 1] : Rows{};
  const Rows rows = claimRows(claim);
  int seen = 0;
  for (std::size_t k = rows.first; k < rows.end; ++k) {
    if (idOf(claim.table, k) != "SVC") continue;
    if (++seen != s) continue;
    // The line runs up to the next SVC or the claim's end.
    std::size_t end = k + 1;
    while (end < rows.end && idOf(claim.table, end) != "SVC") ++end;
    return {k, end};
  }
  return {};
}

int serviceLineCount(const RemitClaim& claim) {
  if (const auto* memo = memoOf(claim)) return static_cast<int>(memo->lines.size());
  const Rows rows = claimRows(claim);
  int n = 0;
  for (std::size_t k = rows.first; k < rows.end; ++k) n += idOf(claim.table, k) == "SVC" ? 1 : 0;
  return n;
}

std::vector<Rows> serviceLines(const RemitClaim& claim) {
  if (const auto* memo = memoOf(claim)) return memo->lines;
  return readServiceLines(claim.table, claimRows(claim));
}

Rows tableRows(const SegmentTable& table, std::size_t startRow) {
  const std::size_t last = table.rowCount();
  // Row 0, or a start at or past rowCount, gives an empty range; the range never includes row
  // rowCount.
  if (startRow < 1 || startRow >= last) return {};
  return {startRow, last};
}

Rows setRowsOf(const RemitClaim& claim) {
  const Rows rows = claimRows(claim);
  if (rows.empty()) return {};
  const SegmentTable& table = claim.table;
  // The scan goes back to the nearest ST at or before the claim's first row, and stops at row 1
  // when there is none.
  std::size_t first = rows.first;
  while (first > 1 && idOf(table, first) != "ST") --first;
  std::size_t end = rows.end;
  const std::size_t last = table.rowCount();
  while (end < last && idOf(table, end) != "SE" && idOf(table, end) != "ST") ++end;
  // A closing SE is part of the set, but the next set's ST is not.
  if (end < last && idOf(table, end) == "SE") ++end;
  return {first, end};
}

std::vector<std::size_t> rowsWithId(const SegmentTable& table, Rows rows, std::string_view id) {
  const RowKeys keys(table, rows);
  std::vector<std::size_t> out;
  for (std::size_t k = keys.next(id, rows.first, rows.end); k < rows.end; k = keys.next(id, k + 1, rows.end))
    out.push_back(k);
  return out;
}

std::size_t findRow(const SegmentTable& table, Rows rows, const SegmentFind& find, FollowStop stop) {
  const RowKeys keys(table, rows);
  // An occurrence of 0 or below counts as the first.
  const int wanted = std::max(find.occurrence, 1);
  int seen = 0;
  for (std::size_t k = keys.next(find.id, rows.first, rows.end); k < rows.end;
       k = keys.next(find.id, k + 1, rows.end)) {
    if (!keys.qualifierFits(k, find.qualifier)) continue;
    // Without a second segment, a row is counted only when both its qualifier and its test fit.
    if (find.nextId.empty()) {
      if (testFits(table, k, find) && ++seen == wanted) return k;
      continue;
    }
    for (std::size_t j = k + 1; j < rows.end; ++j) {
      const std::string_view id = keys.id(j);
      // The follow-on scan stops at another row of the anchor's id only when the anchor has a
      // qualifier. Otherwise it runs on past further anchors.
      if (!find.qualifier.empty() && id == find.id) return 0;
      if (stop == FollowStop::NextAnchorOrClaimLoop && (id == "LX" || id == "CLP")) return 0;
      if (id == find.nextId && keys.qualifierFits(j, find.nextQualifier) && testFits(table, j, find) &&
          ++seen == wanted)
        return j;
    }
    // Only the first anchor whose qualifier fits is followed. If no fitting second segment comes
    // after it, the find gives 0 and does not try a later anchor, and occurrence counts only the
    // matches after that first anchor.
    return 0;
  }
  return 0;
}

std::string findValue(const SegmentTable& table, Rows rows, const SegmentFind& find, FollowStop stop) {
  const std::size_t k = findRow(table, rows, find, stop);
  return k == 0 ? std::string() : elementOf(table, k, find.element, find.component);
}

std::size_t nthRowOfFirstRun(const SegmentTable& table, Rows rows, std::string_view id, std::string_view qualifier,
                             int k) {
  if (k < 1) return 0;
  const RowKeys keys(table, rows);
  std::size_t k0 = keys.next(id, rows.first, rows.end);
  // The run starts at the first row of the id and ends at the first row of another id. Every row
  // of the run is counted whatever its qualifier: for CAS rows 5, 6 and 7 and k = 2, the answer is
  // row 6, or 0 when row 6's qualifier does not fit.
  for (int n = 1; k0 < rows.end && keys.id(k0) == id; ++k0, ++n)
    if (n == k) return keys.qualifierFits(k0, qualifier) ? k0 : 0;
  return 0;
}

std::size_t nthRowOfId(const SegmentTable& table, Rows rows, std::string_view id, int n) {
  if (n < 1) return 0;
  const RowKeys keys(table, rows);
  int seen = 0;
  // Rows are counted whatever their qualifier.
  for (std::size_t k = keys.next(id, rows.first, rows.end); k < rows.end; k = keys.next(id, k + 1, rows.end))
    if (++seen == n) return k;
  return 0;
}

int leadingNumber(std::string_view text) {
  int n = 0;
  for (const char c : text) {
    // Reading stops at the first non-digit, so "12.5" gives 12 and "" gives 0.
    if (c < '0' || c > '9') break;
    if (n > 100000000) break;  // a suffix never counts this high; keep it from overflowing
    n = n * 10 + (c - '0');
  }
  return n;
}

void DecimalSum::add(std::string_view value) {
  const ExactDecimal amount = readExactDecimal(value);
  units_ = addMillionths(units_, amount.millionths);  // held at the largest amount, never overflowing
  // The sum prints with as many decimals as the addend that had the most, so "1" + "2.50" prints
  // as "3.50".
  decimals_ = std::max(decimals_, amount.decimals);
}

std::string DecimalSum::text() const {
  const long long magnitude = units_ < 0 ? -units_ : units_;
  long long divisor = 1;
  // Worked example: "10.00" + "5.50" leaves units_ at 15500000 with decimals_ 2. The divisor is
  // 10^4, so scaled is 1550, unit is 100, and the text is "15" and "." and "50".
  for (int d = decimals_; d < kScale; ++d) divisor *= 10;
  const long long scaled = magnitude / divisor;  // the sum times 10^decimals_
  long long unit = 1;
  for (int d = 0; d < decimals_; ++d) unit *= 10;
  std::string out = std::to_string(scaled / unit);
  if (decimals_ > 0) {
    std::string fraction = std::to_string(scaled % unit);
    // The fraction is padded with leading zeros: a sum of 0.05 gives scaled 5 and the fraction
    // "05".
    out += "." + std::string(static_cast<std::size_t>(decimals_) - fraction.size(), '0') + fraction;
  }
  return units_ < 0 ? "-" + out : out;
}

// Integer division truncates toward zero, so 15.509 (15509000 millionths) gives 1550 cents and
// -0.019 gives -1.
long long DecimalSum::cents() const { return units_ / 10000; }

std::string centsText(long long cents) {
  const long long magnitude = cents < 0 ? -cents : cents;
  std::string fraction = std::to_string(magnitude % 100);
  // A one-digit remainder is padded, so 1505 gives "15.05".
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

}  // namespace qv::remits
