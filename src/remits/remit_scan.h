// Finding segments of one 835 claim in a loaded SegmentTable.
//
// An 835 claim is a CLP with the rows after it that carry its claim number.
// Its service lines are its SVC rows, each with the rows up to the next SVC
// or the end of the claim; the rows before its first SVC are its claim-level
// part. A lookup scans those rows afresh unless a RemitRowsCache scope of
// the claim is open (see there).
//
// Qualifiers and codes handed to a lookup are compared whole: "T" does not
// find AMT*T2 and "1" does not find CAS*PR*119. An empty qualifier finds any
// segment of the id. Elements are numbered as X12 numbers them (the id is
// element 0, CLP01 is element 1).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/active_on_thread.h"
#include "x12/segment_table.h"

namespace qv::remits {

// One claim: its number under the numbering the start index was built with.
// The screens take the index from the viewer hub, so a claim of a second
// interchange or of a picked set is read with the hub's own numbering.
struct RemitClaim {
  const SegmentTable& table;
  const ClaimStartIndex& starts;
  ClaimNumbering numbering = ClaimNumbering::File;
  int claim = 1;
};

// The claim number of a row under a numbering; 0 for a row outside any claim.
int claimNumberOf(const SegmentRow& row, ClaimNumbering numbering);

// The numbering a start index was built with: the first whose index equals
// it (File when none does, as for a table without claims).
ClaimNumbering numberingOfIndex(const SegmentTable& table, const ClaimStartIndex& starts);

// The text of row k without the line breaks that may stand before its id.
std::string_view rowText(const SegmentTable& table, std::size_t k);
// Element i (the id is 0) of row k, or component c (from 1) of it; c = 0
// the whole element. "" past the last element.
std::string elementOf(const SegmentTable& table, std::size_t k, int element, int component = 0);

// Rows [first, end) of the table.
struct Rows {
  std::size_t first = 0;
  std::size_t end = 0;
  bool empty() const { return first >= end; }
};

// The claim's rows: from its first row (found from the start index, moving
// on to the first row that carries the number) while the rows carry its
// number; never the table's last row. Empty for a claim below 1, beyond the
// index or without rows.
Rows claimRows(const RemitClaim& claim);
// The claim-level part: the claim's rows before its first SVC.
Rows claimLevelRows(const RemitClaim& claim);
// Service line s (from 1): the s-th SVC row of the claim up to the next SVC
// or the claim's end. Empty when the claim has fewer lines.
Rows serviceLineRows(const RemitClaim& claim, int s);
// Number of SVC rows of the claim.
int serviceLineCount(const RemitClaim& claim);
// Every service line of the claim in order (line s at s - 1), found in one
// walk over the claim, for a caller that visits each line.
std::vector<Rows> serviceLines(const RemitClaim& claim);

// For a caller that asks many values of one claim after another (an export
// walking the claims): while the scope `use` returns is alive on a thread,
// claimRows, claimLevelRows, serviceLineRows and serviceLineCount of that
// claim are answered from its rows read once, read again only when the
// claim changes; rowsWithId, findRow, nthRowOfFirstRun and nthRowOfId over
// rows within that claim compare the ids and qualifiers (element 1) of its
// rows read once, not the rows' text. Other rows are read as always. The
// caller keeps the table and the start index alive and unchanged while it
// keeps the cache.
class RemitRowsCache {
 public:
  struct Memo;
  using Scope = ActiveOnThread<Memo>::Scope;

  RemitRowsCache();
  ~RemitRowsCache();
  RemitRowsCache(const RemitRowsCache&) = delete;
  RemitRowsCache& operator=(const RemitRowsCache&) = delete;

  [[nodiscard]] Scope use(const RemitClaim& claim);

 private:
  std::unique_ptr<Memo> memo_;
};

// Rows from startRow to the table's row count minus 1.
Rows tableRows(const SegmentTable& table, std::size_t startRow);
// The transaction set the claim stands in: from the ST before its first
// row up to and including its SE (or the table's end). Each set of an
// interchange carries its own payment (BPR, TRN), payer, payee and PLBs.
// Empty when the claim has no rows.
Rows setRowsOf(const RemitClaim& claim);
// The rows of an id among the rows, in order.
std::vector<std::size_t> rowsWithId(const SegmentTable& table, Rows rows, std::string_view id);

// One segment to find, optionally followed by a second one after it.
struct SegmentFind {
  SegmentFind(std::string_view id_ = {}, std::string_view qualifier_ = {}, int element_ = 1, int component_ = 0)
      : id(id_), qualifier(qualifier_), element(element_), component(component_) {}

  std::string_view id;
  std::string_view qualifier;  // "" any
  int element = 1;             // of the row found last
  int component = 0;           // 0 the whole element
  std::string_view nextId;     // "" none
  std::string_view nextQualifier;
  // Only for the second segment: an element that must equal a value (0 none).
  int testElement = 0;
  std::string_view testValue;
  // The n-th fitting row (of the second segment when there is one).
  int occurrence = 1;
};

// What ends the search for the second segment besides the end of the rows.
enum class FollowStop {
  NextAnchor,            // another row of the anchor's id (when the anchor has a qualifier)
  NextAnchorOrClaimLoop, // that, or an LX or CLP row (header entities end where the claims begin)
};

// The row the find ends on within the rows; 0 when none.
std::size_t findRow(const SegmentTable& table, Rows rows, const SegmentFind& find,
                    FollowStop stop = FollowStop::NextAnchor);
// Its element (or component); "" when none.
std::string findValue(const SegmentTable& table, Rows rows, const SegmentFind& find,
                      FollowStop stop = FollowStop::NextAnchor);

// The k-th row of the first unbroken run of rows of the id in the rows
// (k counts every row of the run); 0 when the run is shorter or the k-th
// row's qualifier does not match.
std::size_t nthRowOfFirstRun(const SegmentTable& table, Rows rows, std::string_view id, std::string_view qualifier,
                             int k);
// The n-th row of the id (any qualifier) in the rows; 0 when n < 1 or none.
std::size_t nthRowOfId(const SegmentTable& table, Rows rows, std::string_view id, int n);

// ---- Numbers ------------------------------------------------------------------

// The number right at the start of a text: digits up to the first other
// character (a decimal point included). 0 for none.
int leadingNumber(std::string_view text);

// An exact decimal sum: every addend is read as a decimal number (blanks
// trimmed; an empty or unreadable value counts 0) and the sum keeps as many
// decimals as the addend with the most, so 10.00 + 5.50 is "15.50" and 1 + 2
// is "3". Amounts are never summed in binary floating point.
class DecimalSum {
 public:
  void add(std::string_view value);
  bool isZero() const { return units_ == 0; }
  // The sum as text; "0" (with its decimals) when zero.
  std::string text() const;
  // The sum in cents (rounded toward zero past two decimals).
  long long cents() const;

 private:
  static constexpr int kScale = 6;  // decimals kept inside
  long long units_ = 0;             // the sum times 10^kScale
  int decimals_ = 0;
};

// A money text with two decimals from cents: 1550 -> "15.50", -5 -> "-0.05".
std::string centsText(long long cents);

}  // namespace qv::remits
