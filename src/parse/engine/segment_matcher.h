// The segment matcher: copies element values of one X12 segment into the
// rows of the parse engine's field table, with the qualifier, condition,
// occurrence, service-line, previous-segment and toggle-off tests of each
// row, and the lookup scripts of the Function column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/records/record_output.h"
#include "x12/segment_view.h"

namespace qv {

// The eight most recent segments, newest first (slot 1 = index 0).
class RecentSegments {
 public:
  // Every slot moves one place back, the eighth is dropped, the new text
  // goes into slot 1.
  void push(std::string_view segment);
  // Slot n (1..8); empty text when unset or out of range.
  std::string_view slot(int n) const;
  void clear();

 private:
  std::array<std::string, 8> slots_;
  std::size_t head_ = 0;  // index of slot 1
};


// Previous-segment test: among slots 1..7 of the buffer, the first
// non-empty slot whose id the named previous segment begins with decides:
// true when the named qualifier begins with that slot's element at
// (position - 1). The view is reused to read the slots, so that a test per
// row allocates nothing once it has grown.
bool previousSegmentMatches(const RecentSegments& recent, std::string_view previousSegment,
                            std::string_view previousQualifier, int previousQualifierPosition, char elementSeparator,
                            SegmentView& slotView);

// Toggle-off test: true when a row whose name the toggle name begins with
// holds a non-blank value.
bool toggleFieldHoldsValue(const ParserFieldTable& table, std::string_view toggleName);

// Lookup scripts and their CSV tables, read once per run. Problems (a
// missing lookup table) are collected as error texts.
class LookupScripts {
 public:
  explicit LookupScripts(std::filesystem::path baseDir = std::filesystem::current_path());
  // The value to store for a taken text (the Function column applied).
  std::string apply(std::string_view function, std::string_view taken, std::string_view segment);
  // Runs a script text on a taken text.
  std::string run(std::string_view script, std::string_view taken, std::string_view segment);
  std::vector<std::string> takeErrors();

 private:
  struct CsvRow {
    std::string code, value;
  };
  const std::vector<CsvRow>* csvTable(std::string_view file);
  const std::string* script(std::string_view function);

  std::filesystem::path baseDir_;
  std::unordered_map<std::string, std::optional<std::string>> scripts_;
  std::unordered_map<std::string, std::optional<std::vector<CsvRow>>> tables_;
  std::vector<std::string> errors_;
  std::set<std::string> reported_;
};

// The script language of lookup scripts: lines "CALLDLL..." (no effect),
// "CSVTABLE" + one character + file, "RETURNSEGMENT". The result starts
// empty.
std::string runLookupScript(std::string_view script, std::string_view taken, std::string_view segment,
                            const std::filesystem::path& baseDir = std::filesystem::current_path());

// The Function column applied to a taken text.
std::string applyFunctionColumn(std::string_view segment, const ParserFieldTableRow& row, std::string_view taken,
                                const std::filesystem::path& baseDir = std::filesystem::current_path());

// Rows of the field table indexed for the matcher; rebuilt whenever the
// table's rows change (loading, expansion).
class SegmentMatcher {
 public:
  // What the matcher reads from the map columns of the rows: it depends on
  // the map alone, so the calls that fill tables of one map share it
  // read-only instead of working it out again for every file.
  class Index;
  static std::shared_ptr<const Index> indexOf(const ParserFieldTable& table);

  SegmentMatcher(ParserFieldTable& table, LookupScripts& scripts);
  // With the index of a table whose map columns are those of this one.
  SegmentMatcher(ParserFieldTable& table, LookupScripts& scripts, std::shared_ptr<const Index> index);

  // The rows a segment of one id visits at one service line number (0
  // outside service lines), in table order, without the rows that can never
  // take a value (a qualifier or value position of 0); and, by the texts of
  // the segment's qualifier elements, those of them whose qualifier the
  // segment matches.
  struct LineRows {
    bool known = false;
    std::vector<int> rows;
    // The qualifier positions the rows test, each with the longest value
    // its rows compare: an element cut to that length answers every test.
    std::vector<std::pair<int, std::uint32_t>> qualifierElements;
    std::unordered_map<std::string, std::vector<int>> byQualifiers;  // a few entries at most
  };
  // The rows whose segment begins with an id, and what a segment of the id
  // visits per service line number (the lines past the map's highest
  // number share the last entry: nothing tells them apart).
  struct IdRows {
    std::vector<int> rows;
    std::vector<LineRows> byLine;
  };
  // The rows of an id; the answer stays valid until rebuildIndex().
  IdRows& rowsOf(std::string_view id);

  // Applies one segment with a line number (0 outside service lines). The
  // view's separators cut elements and components.
  void apply(const SegmentView& segment, int lineNumber, const RecentSegments& recent);
  // The same with the rows of the segment's id looked up already.
  void apply(const SegmentView& segment, int lineNumber, const RecentSegments& recent, IdRows& rows);
  // True when some row tests the segments before the current one (only
  // then does the caller need to keep them).
  bool usesPreviousSegments() const;

  // Debug trace: when set, entries are added while fewer than limit counted
  // entries were written.
  void setTrace(std::string* debugText, int* traceCount, int traceLimit);

  void rebuildIndex();
  // When set, the index of every row that takes a value is appended.
  void noteFilledRows(std::vector<int>* rows) { filledRows_ = rows; }

 private:
  LineRows& rowsForLine(IdRows& entry, int line);
  const std::vector<int>& rowsMatching(LineRows& line, const SegmentView& segment);
  void processRow(int index, const SegmentView& segment, int lineNumber, const RecentSegments& recent);
  void take(int index, ParserFieldTableRow& row, const SegmentView& segment);
  bool toggleBlocks(int index) const;

  ParserFieldTable& table_;
  LookupScripts& scripts_;
  SegmentView slotView_;  // reads the recent segments for previous-segment tests
  struct RowFacts;
  static bool qualifierMatches(const ParserFieldTableRow& row, const RowFacts& f, std::string_view element);
  std::shared_ptr<const Index> index_;
  // Views into the index.
  const RowFacts* facts_ = nullptr;
  const int* nextWithoutLine_ = nullptr;
  const int* conditionRow_ = nullptr;
  const std::vector<int>* toggleRows_ = nullptr;
  std::unordered_map<std::uint64_t, IdRows> shortIds_;
  std::unordered_map<std::string, IdRows> longIds_;
  struct RecentId {
    std::uint64_t key = 0;
    IdRows* rows = nullptr;
  };
  static constexpr int kRecentIdBits = 8;
  std::array<RecentId, 1u << kRecentIdBits> recentIds_{};
  std::vector<int>* filledRows_ = nullptr;
  std::vector<int> matching_;  // rowsMatching's answer when it keeps none
  std::string qualifierKey_;   // reused to look the qualifier texts up
  std::string* debugText_ = nullptr;
  int* traceCount_ = nullptr;
  int traceLimit_ = 0;
};

// The matcher over a whole table in one call (builds its index each time).
void matchSegment(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
                  int lineNumber, const RecentSegments& recent);

}  // namespace qv
