// The segment matcher: copies element values of one X12 segment into the
// rows of the parse engine's field table, with the qualifier, condition,
// occurrence, service-line, previous-segment and toggle-off tests of each
// row, and the lookup scripts of the Function column.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maps/parser_field_table.h"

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

// Element n of a segment already cut into elements (element 0 = id): "" when
// the segment has fewer, except that a last element of blanks only is
// returned as it stands.
std::string_view elementOf(std::span<const std::string_view> elements, int n);
// Cuts a segment into elements, reusing the vector.
void cutElements(std::string_view segment, char separator, std::vector<std::string_view>& out);

// True when the text is empty or holds only blanks.
bool isBlankValue(std::string_view text);

// Component k (1-based) of an element; empty when it has fewer components.
std::string CTL61100D(std::string_view element, char subElementSeparator, int k);

// Previous-segment test: among slots 1..7 of the buffer, the first
// non-empty slot whose id the named previous segment begins with decides:
// true when the named qualifier begins with that slot's element at
// (position - 1).
bool CTL61100T(const RecentSegments& recent, std::string_view previousSegment, std::string_view previousQualifier,
               int previousQualifierPosition, char elementSeparator);

// Toggle-off test: true when a row whose name the toggle name begins with
// holds a non-blank value.
bool CTL61100U(const ParserFieldTable& table, std::string_view toggleName);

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
std::string CTL61100P(std::string_view script, std::string_view taken, std::string_view segment,
                      const std::filesystem::path& baseDir = std::filesystem::current_path());

// The Function column applied to a taken text.
std::string CTL61100N(std::string_view segment, const ParserFieldTableRow& row, std::string_view taken,
                      const std::filesystem::path& baseDir = std::filesystem::current_path());

// Rows of the field table indexed for the matcher; rebuilt whenever the
// table's rows change (loading, expansion).
class SegmentMatcher {
 public:
  SegmentMatcher(ParserFieldTable& table, char elementSeparator, char subElementSeparator, LookupScripts& scripts);

  // Applies one segment (already cut into elements) with a line number
  // (0 outside service lines).
  void apply(std::string_view segment, std::span<const std::string_view> elements, int lineNumber,
             const RecentSegments& recent);

  // Debug trace: when set, entries are added while fewer than limit counted
  // entries were written.
  void setTrace(std::string* debugText, int* traceCount, int traceLimit);

  void rebuildIndex();

 private:
  const std::vector<int>& rowsFor(std::string_view id);
  void processRow(int index, std::string_view segment, std::span<const std::string_view> elements, int lineNumber,
                  const RecentSegments& recent);
  void take(ParserFieldTableRow& row, std::string_view segment, std::span<const std::string_view> elements);
  bool toggleBlocks(int index) const;

  ParserFieldTable& table_;
  char elementSeparator_;
  char subElementSeparator_;
  LookupScripts& scripts_;
  // The numbers and flags of each row, read once from its columns.
  struct RowFacts {
    int qualifierPosition = 0, elementPosition = 0, component = 0, occurrence = 0, serviceLine = 0;
    int previousQualifierPosition = 0;
    bool hasQualifier = false, hasCondition = false, hasServiceLine = false, hasPrevious = false;
  };
  std::vector<RowFacts> facts_;
  std::unordered_map<std::string, std::vector<int>> rowsById_;
  // Per id and service line number: the candidate rows that can have an
  // effect on that line (rows of other lines behind a qualifier or a
  // condition never do).
  std::unordered_map<std::string, std::vector<std::vector<int>>> rowsByLine_;
  const std::vector<int>& rowsForLine(std::string_view id, int line);
  std::vector<int> nextWithoutLine_;      // first row >= i without a service line number
  std::vector<int> conditionRow_;         // first row whose name begins with the condition, or -1
  std::vector<std::vector<int>> toggleRows_;  // rows whose name the toggle name begins with
  std::string* debugText_ = nullptr;
  int* traceCount_ = nullptr;
  int traceLimit_ = 0;
};

// The matcher over a whole table in one call (builds its index each time).
void CTL61100B(ParserFieldTable& table, std::string_view segment, char elementSeparator, char subElementSeparator,
               int lineNumber, const RecentSegments& recent);

}  // namespace qv
