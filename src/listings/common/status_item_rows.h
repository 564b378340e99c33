// The rows of one numbered item of a 277/276 or 270/271 set, and the
// lookups inside them that the claim-status and eligibility fields share.
// Internal to the listings core.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"
#include "x12/segment_view.h"

namespace qv::listings {

// The row's item number under a numbering. Read from the stored row: a
// scan over a set's rows asks it of every row, and nothing else of the row
// is needed.
template <class Row>
inline int itemNumberOf(const Row& row, ClaimNumbering numbering) {
  switch (numbering) {
    case ClaimNumbering::File: return row.fileClaim;
    case ClaimNumbering::Interchange: return row.interchangeClaim;
    case ClaimNumbering::Set: break;
  }
  return row.setClaim;
}

// Element i (0 the id) of a row's text as SegmentView reads it, found in
// one pass that stops at the element and allocates nothing: the searches
// of an item read one element of every row they pass. (A NUL separator,
// which piece leaves uncut, is cut in full.)
inline std::string_view rowElement(std::string_view text, char separator, int i) {
  return separator == '\0' ? SegmentView(text, separator).element(i) : SegmentView::piece(text, separator, i + 1);
}

// Rows first..end-1 carry the item number (first == end: the item has no
// rows). Rows 1..rowCount-1 only.
class ItemRows {
 public:
  ItemRows(const SegmentTable& table, std::size_t item, ClaimNumbering numbering = ClaimNumbering::Set,
           std::size_t searchFrom = 1)
      : table_(table) {
    const int wanted = static_cast<int>(item);
    const std::size_t last = table.rowCount();
    std::size_t k = searchFrom == 0 ? 1 : searchFrom;
    while (k < last && itemNumberOf(table.packedRow(k), numbering) != wanted) ++k;
    // A start index that points past the item misses nothing: look again
    // from the top.
    if (k >= last && searchFrom > 1) {
      k = 1;
      while (k < last && itemNumberOf(table.packedRow(k), numbering) != wanted) ++k;
    }
    first_ = k;
    while (k < last && itemNumberOf(table.packedRow(k), numbering) == wanted) ++k;
    end_ = k;
  }

  // Rows first..end-1 given directly (an item that is not numbered by the
  // loader, such as a 277CA's patient level).
  static ItemRows range(const SegmentTable& table, std::size_t first, std::size_t end) {
    ItemRows rows(table);
    rows.first_ = first;
    rows.end_ = end;
    return rows;
  }

  bool empty() const { return first_ >= end_; }
  std::size_t first() const { return first_; }
  std::size_t end() const { return end_; }
  const SegmentTable& table() const { return table_; }

  SegmentView view(std::size_t row) const {
    const Delimiters& d = table_.delimiters();
    return SegmentView(table_.text(row), SegmentSeparators{d.element, d.subElement, d.repetition});
  }
  // X12 element n of a row (the id is element 0); "" for row 0.
  std::string element(std::size_t row, int n) const {
    return row == 0 ? std::string() : std::string(rowElement(table_.text(row), table_.delimiters().element, n));
  }
  bool fits(std::size_t row, std::string_view id, std::string_view qualifier) const {
    return table_.id(row) == id &&
           (qualifier.empty() || rowElement(table_.text(row), table_.delimiters().element, 1) == qualifier);
  }
  // The first row of the id (and first element equal to the qualifier,
  // when one is given) from row `from`; 0 when none.
  std::size_t find(std::string_view id, std::string_view qualifier = {}, std::size_t from = 0) const {
    for (std::size_t k = from == 0 ? first_ : from; k < end_; ++k)
      if (fits(k, id, qualifier)) return k;
    return 0;
  }
  // The first row of `id` (and `qualifier`) after the first row of
  // `anchorId`/`anchorQualifier`, ending at the next anchor row; 0 when none.
  std::size_t findAfter(std::string_view anchorId, std::string_view anchorQualifier, std::string_view id,
                        std::string_view qualifier = {}) const {
    const std::size_t anchor = find(anchorId, anchorQualifier);
    if (anchor == 0) return 0;
    for (std::size_t k = anchor + 1; k < end_; ++k) {
      if (fits(k, anchorId, anchorQualifier)) return 0;
      if (fits(k, id, qualifier)) return k;
    }
    return 0;
  }
  // The k-th row of the id (k from 1); 0 when the item has fewer.
  std::size_t nth(std::string_view id, std::size_t k) const {
    std::size_t seen = 0;
    for (std::size_t r = first_; r < end_; ++r)
      if (table_.id(r) == id && ++seen == k) return r;
    return 0;
  }
  std::size_t count(std::string_view id) const {
    std::size_t n = 0;
    for (std::size_t r = first_; r < end_; ++r)
      if (table_.id(r) == id) ++n;
    return n;
  }

 private:
  explicit ItemRows(const SegmentTable& table) : table_(table) {}
  const SegmentTable& table_;
  std::size_t first_ = 0;
  std::size_t end_ = 0;
};

// The number that a name carries at its end (AMOUNT12 -> 12), 0 without one;
// `stem` receives the name without the digits.
inline std::size_t trailingNumber(std::string_view name, std::string_view* stem = nullptr) {
  std::size_t cut = name.size();
  while (cut > 0 && name[cut - 1] >= '0' && name[cut - 1] <= '9') --cut;
  std::size_t n = 0;
  for (std::size_t i = cut; i < name.size() && i < cut + 6; ++i) n = n * 10 + static_cast<std::size_t>(name[i] - '0');
  if (stem) *stem = name.substr(0, cut);
  return n;
}

// True when the value, trimmed, is not empty.
inline bool present(std::string_view value) { return value.find_first_not_of(' ') != std::string_view::npos; }

// Detail lines built around a current line: write sets it, append adds to
// it, newLine starts an empty one at the end.
class LineBuilder {
 public:
  void write(std::string text) { lines_.back() = std::move(text); }
  void append(std::string_view text) { lines_.back() += text; }
  void newLine() { lines_.emplace_back(); }
  std::string& current() { return lines_.back(); }
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_{std::string()};
};

}  // namespace qv::listings
