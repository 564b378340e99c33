// The in-memory form of one X12 file: the SegmentTable, one row per segment.
//
// The file is read whole into one buffer that the table owns (shared with the
// tables cut from it); the id and text of every row are views into that
// buffer. Commas of the file are turned into blanks when it is read, so a
// comma never reaches a segment text.
//
// Rows are numbered from 1 as everywhere in the viewers. Every scan over a
// table runs over rows 1 to rowCount() - 1: the last row (normally IEA) is
// never examined.
//
// The thirteen columns of a row:
//   1 id, 2 text, 3 level digit, 4 loop tag, 5 segment error note,
//   6 element error note, 7 always "", 8 claim number within the set,
//   9 byte position (HL and CLP only), 10 claim number within the file,
//   11 claim number within the interchange, 12 HL*20 count,
//   13 the Delimiters (one object shared by every row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "x12/delimiters.h"

namespace qv {

// The 837 loop identifiers handed to every screen: 40 slots, the last empty.
using LoopList = std::vector<std::string>;

// Progress of a load: called with the integer percentage of bytes read
// whenever it changes. May be empty.
using LoadProgress = std::function<void(int percent)>;

// Error notes written by the acknowledgement reader (columns 5 and 6). One
// store is shared by a loaded table and every table cut from it, so a note
// written through one shows in all of them.
struct SegmentNotes {
  std::unordered_map<std::uint64_t, std::string> segment;  // column 5 by row key
  std::unordered_map<std::uint64_t, std::string> element;  // column 6 by row key
};

// One row as the accessors hand it out. Claim numbers and the HL*20 count
// hold kEmpty when the column is "" (rows outside any claim); cut tables may
// hold 0 ("0"). A SegmentRow is a value built from the table's compact
// storage; its views point into the table's buffer and stay valid while
// any table sharing that buffer lives.
struct SegmentRow {
  static constexpr int kEmpty = -1;

  std::string_view id;       // column 1
  std::string_view text;     // column 2 (line breaks before the id included)
  char levelDigit = '\0';    // column 3 ('\0' for "")
  std::string_view loopTag;  // column 4 (a static text)
  std::uint64_t key = 0;     // this row's key into the SegmentNotes (where its text begins in the file)
  int setClaim = kEmpty;          // column 8
  std::uint64_t position = 0;     // column 9 (0 for "")
  int fileClaim = kEmpty;         // column 10
  int interchangeClaim = kEmpty;  // column 11
  int hl20Count = kEmpty;         // column 12
};

// The claim numbers of a row (columns 8, 10, 11) and its HL*20 count
// (column 12).
struct ClaimNumbers {
  std::int32_t setClaim = SegmentRow::kEmpty;
  std::int32_t fileClaim = SegmentRow::kEmpty;
  std::int32_t interchangeClaim = SegmentRow::kEmpty;
  std::int32_t hl20Count = SegmentRow::kEmpty;

  bool operator==(const ClaimNumbers&) const = default;
};

// How a row's text is stored. A 100 MB file holds some three million
// segments, so a row keeps only where its text lies in the buffer and small
// numbers: the byte position and the loop-tag text are derived when a row
// is read, and the row's key into the notes is where its text begins. The
// id (the text before its first element separator, trimmed) is read once by
// the loader and kept as where it lies in the text (idShape): the screens
// and listings ask for ids row after row, many times over. 12 bytes a row;
// the claim numbers are kept apart, once per run of rows (ClaimRuns).
struct StoredSegmentRow {
  std::uint32_t textBeginLow = 0;  // offset of the text in the buffer (low 32 bits)
  std::uint32_t textLength = 0;
  char levelDigit = '\0';
  std::uint8_t loopTag = 0;        // index into the loop-tag texts (0: "")
  std::uint8_t textBeginHigh = 0;  // bits 32 to 39 of the offset (a buffer of up to 1 TiB)
  // Where the id lies in the text, when known: 1 + 8 * the bytes before it
  // + its length (0 for an id of ""). 0 when not known (a row made outside
  // the loader, an id more than 30 bytes into its text or longer than 7
  // bytes): the id is then read from the text.
  std::uint8_t idShape = 0;

  // Where the text begins in the buffer; also the row's key into the notes.
  std::uint64_t textBegin() const { return (std::uint64_t{textBeginHigh} << 32) | textBeginLow; }
  // Moving the text forgets where its id lay.
  void setTextBegin(std::uint64_t offset) {
    textBeginLow = static_cast<std::uint32_t>(offset);
    textBeginHigh = static_cast<std::uint8_t>(offset >> 32);
    idShape = 0;
  }
  // Keeps where `id`, a view into `text` (or ""), lies in it, when it fits.
  void keepIdShape(std::string_view text, std::string_view id) {
    if (id.empty()) {
      idShape = 1;
      return;
    }
    const auto before = static_cast<std::size_t>(id.data() - text.data());
    idShape = before <= 30 && id.size() <= 7 ? static_cast<std::uint8_t>(1 + before * 8 + id.size()) : 0;
  }
};

// A row as the cuts and merges copy it: its stored text and its numbers.
// A value: the table builds it from its two stores.
struct PackedSegmentRow : StoredSegmentRow, ClaimNumbers {};

// The claim numbers of every row of a table. They change only at the rows
// that open a claim, a billing provider, a set or an interchange, so they
// are kept once per run of rows that share them. A row's run is found from
// the run that holds the first row of its block of 64 rows: a few steps.
class ClaimRuns {
 public:
  struct Run {
    std::size_t first = 0;  // the run's first row, from 0
    ClaimNumbers numbers;
  };

  std::size_t rowCount() const { return rows_; }
  // Row i, from 0 (i < rowCount()).
  const ClaimNumbers& at(std::size_t i) const {
    const std::size_t block = i >> kBlockShift;
    std::size_t r = blockRun_[block];
    const std::size_t end = block + 1 < blockRun_.size() ? blockRun_[block + 1] + 1 : runs_.size();
    while (r + 1 < end && runs_[r + 1].first <= i) ++r;
    return runs_[r].numbers;
  }
  // Adds row rowCount() with its numbers.
  void push(const ClaimNumbers& numbers) {
    if (runs_.empty() || !(runs_.back().numbers == numbers)) runs_.push_back({rows_, numbers});
    if ((rows_ & kBlockMask) == 0) blockRun_.push_back(runs_.size() - 1);
    ++rows_;
  }
  // rowCount rows, all with the same numbers.
  void assign(std::size_t rowCount, const ClaimNumbers& numbers);
  // Runs in row order, the first at row 0 (neighbours may hold equal
  // numbers), over rowCount rows.
  void assignRuns(std::vector<Run> runs, std::size_t rowCount);
  // Sets the numbers of row i alone (splits its run).
  void set(std::size_t i, const ClaimNumbers& numbers);
  void clear() { assign(0, {}); }

  const std::vector<Run>& runs() const { return runs_; }
  std::size_t bytes() const { return runs_.capacity() * sizeof(Run) + blockRun_.capacity() * sizeof(std::size_t); }

 private:
  static constexpr unsigned kBlockShift = 6;
  static constexpr std::size_t kBlockMask = (std::size_t{1} << kBlockShift) - 1;

  std::vector<Run> runs_;
  std::vector<std::size_t> blockRun_;  // the run holding row (b << kBlockShift)
  std::size_t rows_ = 0;
};

class SegmentTable {
 public:
  SegmentTable();

  std::size_t rowCount() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  // Row k, counting from 1. k must lie in 1..rowCount(). A value: the table
  // stores its rows compactly (see StoredSegmentRow and ClaimRuns).
  const SegmentRow row(std::size_t k) const;

  std::string_view id(std::size_t k) const {
    const StoredSegmentRow& r = rows_[k - 1];
    if (r.idShape == 0) return idFromText(k);
    const unsigned shape = r.idShape - 1u;
    if ((shape & 7u) == 0) return {};
    return std::string_view(buffer_->data() + r.textBegin() + (shape >> 3), shape & 7u);
  }
  std::string_view text(std::size_t k) const {
    const StoredSegmentRow& r = rows_[k - 1];
    if (r.textLength == 0) return {};
    return std::string_view(buffer_->data() + r.textBegin(), r.textLength);
  }
  std::string levelDigit(std::size_t k) const;

  // Where row k's text begins in the buffer; also the key its notes are
  // kept under (SegmentNotes), shared by every table cut from the load.
  std::uint64_t textOffset(std::size_t k) const { return rows_[k - 1].textBegin(); }
  // Row k as stored with its numbers, for the cuts and merges that copy
  // rows.
  PackedSegmentRow packedRow(std::size_t k) const {
    PackedSegmentRow p;
    static_cast<StoredSegmentRow&>(p) = rows_[k - 1];
    static_cast<ClaimNumbers&>(p) = claims_.at(k - 1);
    return p;
  }
  // Columns 8, 10, 11 and 12 of row k.
  const ClaimNumbers& claimNumbers(std::size_t k) const { return claims_.at(k - 1); }
  // Appends a row (its text must lie in this table's buffer).
  void appendPackedRow(const PackedSegmentRow& row) {
    rows_.push_back(row);
    claims_.push(row);
  }
  void reserveRows(std::size_t n) { rows_.reserve(n); }
  // Sets the claim numbers (columns 8, 10, 11) of row k.
  void setClaimNumbers(std::size_t k, int setClaim, int fileClaim, int interchangeClaim);

  // Column 13.
  const Delimiters& delimiters() const { return *delimiters_; }
  const std::shared_ptr<const Delimiters>& sharedDelimiters() const { return delimiters_; }
  void setDelimiters(const Delimiters& d);

  // Columns 5 and 6 ("" when no note was written).
  std::string segmentNote(std::size_t k) const;
  std::string elementNote(std::size_t k) const;
  void setSegmentNote(std::size_t k, std::string note);
  void setElementNote(std::size_t k, std::string note);

  // Any column as the text the viewers show: numbers in plain digits, ""
  // for empty values; column 13 gives the three delimiters in the order
  // terminator, element separator, sub-element separator.
  std::string column(std::size_t k, int column) const;

  // The buffer the row views point into.
  const std::shared_ptr<const std::string>& buffer() const { return buffer_; }
  void setBuffer(std::shared_ptr<const std::string> buffer) { buffer_ = std::move(buffer); }
  const std::shared_ptr<SegmentNotes>& notes() const { return notes_; }

  // True when the file ended inside a segment: bytes other than blanks and
  // line breaks followed the last segment terminator. They are kept as the
  // table's last row.
  bool endsInsideSegment() const { return endsInsideSegment_; }
  void setEndsInsideSegment(bool v) { endsInsideSegment_ = v; }

  // A new table over the same buffer, delimiters and notes, with no rows.
  SegmentTable emptyCopy() const;

  // Bytes held by the rows (not the buffer), for the load benchmark.
  std::size_t rowBytes() const { return rows_.capacity() * sizeof(StoredSegmentRow) + claims_.bytes(); }

  // The two stores themselves, for the loader and the merges: whoever
  // changes the number of rows of one changes the other's to match.
  std::vector<StoredSegmentRow>& storedRows() { return rows_; }
  const std::vector<StoredSegmentRow>& storedRows() const { return rows_; }
  ClaimRuns& claimRuns() { return claims_; }
  const ClaimRuns& claimRuns() const { return claims_; }

 private:
  std::string_view idFromText(std::size_t k) const;
  // Column 9 of a row whose id (a view into the file) is given: where an HL
  // or CLP row begins in the file, from 1; 0 for every other row.
  std::uint64_t bytePosition(std::string_view rowId) const;

  std::shared_ptr<const std::string> buffer_;
  std::shared_ptr<const Delimiters> delimiters_;
  std::shared_ptr<SegmentNotes> notes_;
  std::vector<StoredSegmentRow> rows_;
  ClaimRuns claims_;
  bool endsInsideSegment_ = false;
};

// A loaded table as the screens share it: one table, read only, alive while
// any screen showing it is open.
using SharedSegmentTable = std::shared_ptr<const SegmentTable>;

// Element k (from 1) is the first row that carries claim number k under the
// chosen numbering; {1} when no claim is found. starts[0] is element 1.
struct ClaimStartIndex {
  std::vector<std::size_t> starts{1};
  std::size_t count() const { return starts.size(); }
  // Element k (from 1); 0 beyond the last.
  std::size_t at(std::size_t k) const { return k >= 1 && k <= starts.size() ? starts[k - 1] : 0; }
};

// How every reader of a loaded file finds a segment's id: the text before
// its first element separator without the blanks, tabs, CR and LF around it
// ("" when the text has no separator). Any other byte, a form feed too, is
// part of the id, so "\fST" is not an ST.
bool isSegmentSpace(char c);
std::string_view segmentIdOfText(std::string_view text, char separator);
// Appends a segment as it is written out again: its id as read above, then
// its text from the first element separator on, so that a strict reader
// finds the id the program read. A text without a separator is appended
// without the blanks before it.
void appendSegmentFromId(std::string& out, std::string_view text, char separator);

// Reads the whole file. "" when the file does not exist. A failed read adds
// "Cfile <ERROR> FC-Fread #nn" to alerts (when given) and what was read is
// kept. With a limit, at most that many bytes from the file's start.
std::string readX12Bytes(const std::filesystem::path& file, std::vector<std::string>* alerts = nullptr,
                         std::size_t limit = SIZE_MAX);

// Number of segment terminators in the file (every byte counted); 0 for a
// missing file.
std::size_t countTerminatorsInFile(const std::filesystem::path& file, char terminator);
// The same over bytes in memory.
std::size_t countTerminators(std::string_view bytes, char terminator);

// Sizes the table to rowCount empty rows.
void resetRows(SegmentTable& table, std::size_t rowCount);

// The loop list: 39 loop identifiers and an empty 40th slot.
LoopList standardLoopList();

// The HL levels that claims are numbered by.
enum class HlLevel {
  InformationSource = 1,  // HL03 beginning with "20"
  Subscriber = 2,         // HL03 beginning with "22"
};

// Number of HL rows of the level among rows 1..rowCount-1.
std::size_t countHlRows(const SegmentTable& table, HlLevel level);

// Loads the file into the table (both passes). The table is first sized to
// rowCount rows; the rows are filled from the file, reading from startOffset
// (bytes before it are skipped; 0 reads the whole file) up to endOffset (0:
// the end of the file). The rows end up as many as the segments read: at
// most rowCount terminated segments plus a last row for bytes after the
// last terminator. The delimiters come from the caller. Messages for the
// user (missing file, read errors) are added to alerts.
void loadSegmentTableFromFile(const std::filesystem::path& file, SegmentTable& table, std::size_t rowCount,
                              const Delimiters& delimiters, const LoopList& loopList, std::size_t startOffset,
                              std::size_t endOffset, std::vector<std::string>* alerts = nullptr,
                              const LoadProgress& progress = {});

// How a load cuts the bytes to build the rows on several threads. The rows
// are the same whatever the cut; the defaults suit the machine.
struct LoadSplit {
  std::size_t pieceBytes = 0;  // bytes a piece holds; 0: chosen from the size and the threads
  unsigned threads = 0;        // 0: the cores this process may use (at most 8)
};

// Both passes over bytes already in memory (the table takes ownership).
void loadSegmentTable(SegmentTable& table, std::string bytes, std::size_t rowCount, const Delimiters& delimiters,
                      const LoopList& loopList, std::size_t startOffset = 0, std::size_t endOffset = 0,
                      const LoadProgress& progress = {}, const LoadSplit& split = {});

// Pass 2 alone: the claim numbers (columns 8, 10, 11) and the HL*20 count
// (column 12) of rows 1..rowCount-1.
void numberClaims(SegmentTable& table);

// Which claim number a claim start index follows.
enum class ClaimNumbering {
  File = 1,         // column 10
  Set = 2,          // column 8
  Interchange = 3,  // column 11
};

// The first row of every claim under the numbering.
ClaimStartIndex findClaimStarts(const SegmentTable& table, ClaimNumbering numbering);

// The ISA rows and the ST rows among rows 1..rowCount-1 (the last row is
// never examined, as in every scan over a table).
struct EnvelopeRows {
  std::size_t interchanges = 0;
  std::size_t sets = 0;
};
EnvelopeRows countEnvelopeRows(const SegmentTable& table);

// Convenience for every caller that opens a file the standard way: counts,
// pre-fills and loads. The delimiters are read by the caller.
SegmentTable loadX12File(const std::filesystem::path& file, const Delimiters& delimiters, std::size_t startOffset,
                         std::vector<std::string>* alerts = nullptr, const LoadProgress& progress = {});

}  // namespace qv
