// Finding segments of one 837 claim in a loaded SegmentTable.
//
// Every claim value is found by a fresh scan: a range of rows (the claim,
// the header, the claim's billing-provider group), an anchor segment chosen
// by id and qualifier, and up to two segments that follow it ("the N3 after
// the NM1*85 after the HL"). What differs between lookups is data: which
// rows are seen, how a qualifier compares, which rows end a search. The
// resolvers describe their lookups with these types. Nothing is cached
// unless a caller keeps a ClaimRowMemo of the claim alive (or a
// ClaimMemoCache in use).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/active_on_thread.h"
#include "x12/segment_table.h"

namespace qv::claims {

// One claim: its number under the numbering the caller's index was built
// with, and the occurrence k that picks the k-th CLM of the claim unit.
struct ClaimRef {
  const SegmentTable& table;
  const ClaimStartIndex& starts;
  int claim = 1;
  int occurrence = 1;
};

// Rows [first, end) of a table; empty when first == end.
struct RowRange {
  std::size_t first = 0;
  std::size_t end = 0;
  bool empty() const { return first >= end; }
};

// The text of row k without the line breaks that may precede its id.
std::string_view rowText(const SegmentTable& table, std::size_t k);
// The id of row k (as SegmentTable::id), read from the memo below when one
// holds the row.
std::string_view rowId(const SegmentTable& table, std::size_t k);

// How a step compares its qualifier with the segment.
enum class QualifierMatch {
  Code,    // the first component of the qualifier element equals it whole
  Prefix,  // the qualifier element begins with it
  Number,  // the qualifier element, read as a number, equals it as a number
};

// Which rows of the range a search sees, for occurrence k.
enum class ClaimPart {
  Whole,         // every row
  SharedAndClm,  // rows before the first CLM (subscriber, payer, patient) and the k-th CLM's loop
  ClmOnly,       // the k-th CLM's loop only (to the next CLM or HL)
};

// A memo of one claim for the hundreds of lookups a claim screen or report
// makes of it: while one lives on a thread, the scans read the ids and
// texts of the claim's rows and of the first block from it instead of
// cutting them again, and the claim's ranges below are found once. Every
// answer is the same with or without it; it only holds views into the
// table, which must outlive it. Memos nest (the inner one answers); a memo
// of the claim the active one holds already is not built again. Within the
// claim's rows (and the first block) a scan jumps to the rows of its
// anchor's id and reads elements cut once, instead of walking every row.
class ClaimRowMemo {
 public:
  ClaimRowMemo(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
  ~ClaimRowMemo();
  ClaimRowMemo(const ClaimRowMemo&) = delete;
  ClaimRowMemo& operator=(const ClaimRowMemo&) = delete;

  struct Window {  // rows [first, first + ids.size())
    std::size_t first = 0;
    std::vector<std::string_view> ids;
    std::vector<std::string_view> texts;
    // What the scans read instead of walking the rows, by offset o from
    // `first`: each row's id as a number (idCode), the CLMs in rows
    // [first, first + o], the offset of the last CLM or HL at or before o
    // (-1 when none), and every row's (id code, offset), in that order, so
    // the rows of one id are found by halving.
    std::vector<std::uint64_t> codes;
    std::vector<int> clmsThrough;
    std::vector<int> lastClmOrHl;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byId;
    // Each row's elements, cut once: row o's element starts are
    // pieceStarts[firstPiece[o]] up to (not including) pieceStarts[firstPiece[o + 1] - 1],
    // which is the text's size + 1. Empty when the element separator is '\0'.
    std::vector<std::uint32_t> pieceStarts;
    std::vector<std::uint32_t> firstPiece;
    // The last anchor a scan found in these rows (offset -1: none), with
    // what it was looked for by; read and written by the scans of the one
    // thread the memo is active on.
    struct LastAnchor {
      bool valid = false;
      std::uint32_t lo = 0, hi = 0;  // the range, as offsets
      int occurrence = 0;
      ClaimPart part = ClaimPart::Whole;
      std::uint64_t code = 0;
      std::string qualifier;
      int match = 0;
      QualifierMatch how = QualifierMatch::Code;
      int qualifierElement = 0;
      long offset = -1;
    };
    mutable LastAnchor lastAnchor;
    // The service lines (LX rows) one CLM's loop holds in a range, in row
    // order; found at the first line asked of them.
    struct Lines {
      bool valid = false;
      std::uint32_t lo = 0, hi = 0;
      int occurrence = 0;
      std::vector<std::uint32_t> rows;  // offsets of the LX rows
    };
    mutable Lines lines;
    bool holds(std::size_t k) const { return k - first < ids.size(); }
    // Empty, keeping the room taken (a cache reads claim after claim).
    void clear();
    // Piece n (from 1) of row o's text cut at the element separator, as
    // SegmentView::piece gives it.
    std::string_view piece(std::size_t o, int n) const;
  };
  struct Ranges {
    RowRange claim, subscriber, header, billingGroup;
  };

  const SegmentTable* table = nullptr;
  const ClaimStartIndex* starts = nullptr;
  int claim = 0;  // the claim read: a number past the index's count is kept as the count
  Window claimWindow, headerWindow;
  Ranges ranges;
  // The patient loop of the occurrence last asked (0: none yet).
  struct PatientLoop {
    int occurrence = 0;
    RowRange rows;
  };
  mutable PatientLoop patientLoop;
  // Rows found by lookups over a long range that ask for no CLM of their
  // own (ClaimPart::Whole): the same for every CLM of a claim unit, which
  // may hold thousands of them. Kept while the memo reads its claim.
  struct WholeAnswer {
    struct KeptStep {
      std::string id, qualifier;
      int match = 0;
      QualifierMatch how = QualifierMatch::Code;
      int qualifierElement = 0;
    };
    std::size_t first = 0, end = 0, row = 0;
    int stops = 0;
    KeptStep steps[3];
  };
  mutable std::vector<WholeAnswer> wholeAnswers;

 private:
  friend class ClaimMemoCache;
  struct Idle {};
  ClaimRowMemo(const SegmentTable& table, const ClaimStartIndex& starts, int claim, Idle);
  // Builds the memo of another claim in place, without activating it.
  void rebuild(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
  // Finds the ranges and keeps the rows; the first block only when it is
  // not kept already.
  void build(bool headerKept = false);
  // Reads as no table's (kept for a later rebuild).
  void forgetTable();

  const ClaimRowMemo* previous_ = nullptr;
  bool active_ = false;
  bool headerKept_ = false;  // ranges.header and headerWindow are those of `table`
};

// For a caller that asks many values of one claim after another (an export
// walking the claims): `use` makes the memo of the claim the active one on
// this thread for the life of the scope it returns, building it again only
// when the claim changes. The caller keeps the table and the index alive
// and unchanged while it keeps the cache.
class ClaimMemoCache {
 public:
  using Scope = ActiveOnThread<ClaimRowMemo>::Scope;

  ClaimMemoCache();
  ~ClaimMemoCache();
  ClaimMemoCache(const ClaimMemoCache&) = delete;
  ClaimMemoCache& operator=(const ClaimMemoCache&) = delete;

  [[nodiscard]] Scope use(const SegmentTable& table, const ClaimStartIndex& starts, int claim);

 private:
  std::unique_ptr<ClaimRowMemo> memo_;
};

// The rows of a claim: from its start row while column 8 keeps the start
// row's claim number, never the table's last row. A claim number above the
// index's count is lowered to it; one below 1 gives an empty range.
RowRange claimRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// From the claim's first subscriber HL (HL03 22) to the claim's end; empty
// when the claim has none.
RowRange subscriberRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// From row 1 up to (not including) the limit-th HL row.
RowRange headerRows(const SegmentTable& table, int hlLimit);
// The patient loop (HL*23) that the claim unit's occurrence-th CLM stands
// in: from that HL to the CLM. Empty when the CLM's nearest HL is the
// subscriber's (the patient is the subscriber). Several dependents under
// one subscriber each have their own loop and CLMs.
RowRange patientLoopRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim, int occurrence);
// The claim's billing-provider group: the run of rows around the claim's
// first row that share its HL*20 count (column 12).
RowRange billingGroupRows(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// Rows 1 to the row count minus 1.
RowRange wholeTable(const SegmentTable& table);
// The number of billing-provider groups (HL*20) of the table, read from the
// HL*20 count the loader keeps (column 12) without walking the rows.
int billingProviderGroupCount(const SegmentTable& table);

// Which rows end the search for a following segment (the anchor search
// ends only at the end of the range).
enum class StopRule {
  RangeEnd,    // nothing but the end of the range
  EntityEnd,   // the start of another entity or loop: NM1, HL, CLM, LX, SBR, OI (an NM1 search passes NM1 and OI)
  LineEnd,     // the next LX, CLM or HL
  NextAnchor,  // the next row with the anchor's id
};

// One segment to find: id, qualifier ("" matches any), and which match.
struct Step {
  constexpr Step(std::string_view id_ = {}, std::string_view qualifier_ = {}, int match_ = 1,
                 QualifierMatch how_ = QualifierMatch::Code, int qualifierElement_ = 1)
      : id(id_), qualifier(qualifier_), match(match_), how(how_), qualifierElement(qualifierElement_) {}

  std::string_view id;
  std::string_view qualifier;
  int match = 1;  // the m-th fitting row
  QualifierMatch how = QualifierMatch::Code;
  int qualifierElement = 1;  // HL compares HL03
};

struct SegmentQuery {
  constexpr SegmentQuery(Step anchor_ = {}, StopRule stops_ = StopRule::EntityEnd,
                         ClaimPart part_ = ClaimPart::SharedAndClm)
      : anchor(anchor_), stops(stops_), part(part_) {}

  Step anchor;
  std::array<Step, 2> then{};  // following segments, in order; id "" ends the chain
  StopRule stops = StopRule::EntityEnd;
  ClaimPart part = ClaimPart::SharedAndClm;
};

// A segment id as one number, for ids of up to seven characters: two ids
// have the same code exactly when they are the same text. Longer ids all
// have kLongIdCode.
inline constexpr std::uint64_t kLongIdCode = ~std::uint64_t{0};
constexpr std::uint64_t idCode(std::string_view id) {
  if (id.size() > 7) return kLongIdCode;
  std::uint64_t code = id.size();
  for (char c : id) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

// The row the query ends on; 0 when any step finds nothing.
std::size_t findRow(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query);

// The row of `segment` (id and qualifier, its first match) in service line
// `lineNumber` of the occurrence-th CLM's loop: after the claim's
// lineNumber-th LX (counted in row order, whatever its LX01 holds), before
// the next LX, CLM, HL or SE; the LX itself when the segment's id is empty.
// The same row as findRow with the n-th LX as anchor, the segment as
// following step, LineEnd and ClmOnly; within a kept claim the claim's
// lines are found once. A number below 1 finds nothing.
std::size_t findLineRow(const SegmentTable& table, RowRange range, int occurrence, std::string_view lineNumber,
                        const Step& segment);
// Element i (X12 numbering, the id is 0) of a segment text, or component c
// (from 1) of it; c = 0 the whole element.
std::string_view elementValue(const SegmentTable& table, std::size_t row, int element, int component = 0);

// Shorthand: the element of the row the query ends on; "" when none.
std::string lookupValue(const SegmentTable& table, RowRange range, int occurrence, const SegmentQuery& query,
                        int element, int component = 0);

// Number of CLM rows of the claim; 0 below claim 1.
int clmCount(const SegmentTable& table, const ClaimStartIndex& starts, int claim);
// Number of SV1, SV2 and SV3 rows of the claim.
int serviceLineCount(const SegmentTable& table, const ClaimStartIndex& starts, int claim);

// A text read as a number the way line numbers are: leading blanks, then
// digits; anything else stops the reading ("03" 3, "" 0, "x" 0).
long leadingNumber(std::string_view text);

}  // namespace qv::claims
