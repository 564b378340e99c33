/*
 * Shared helpers for writing parsed records: clearing values and counters between records, CSV and
 * XML text handling, counting per-line records, summing table write counts, and building a table
 * with its line-1 block repeated. Several helpers work with the table's held-row list (heldRows,
 * heldRowMarks, heldRowLevels, switched on by heldRowsKept). While that list is kept they visit
 * only the listed rows, using the level cached in heldRowLevels. Otherwise they walk every row
 * block by block. keepHeldRows starts the list, endRecordWrite removes rows that have become
 * empty, dropHeldRows or clearFieldValues stop it, and rows that gain a value are passed to
 * noteHeld.
 */
#include "parse/records/record_output.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "parse/logs/engine_log.h"
#include "parse/records/field_rows.h"
#include "platform/files/files.h"

namespace qv {

namespace fs = std::filesystem;

// Only spaces count as blank; an empty text is blank too.
bool isBlankValue(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool fieldHasName(const ParserFieldTableRow& row) { return !isBlankValue(row.fieldName()); }

bool rowBelongsToLine(const ParserFieldTableRow& row, int n) {
  return !trimBlanks(row.serviceLineNumber()).empty() && row.serviceLineNumberValue() == n;
}

// While the list is kept, rows outside it already have a counter of 0, so only listed rows are
// reset.
void resetOccurrenceCounters(ParserFieldTable& table) {
  forEachHeldRow(table, [](ParserFieldTableRow& row) { row.occurrenceCounter = 0; });
}

void endRecordWrite(ParserFieldTable& table, bool clearLevelZero) {
  if (!table.heldRowsKept) {
    forEachRowBlock(table.rows, [clearLevelZero](std::span<ParserFieldTableRow> block, std::size_t) {
      for (ParserFieldTableRow& row : block) {
        if (clearLevelZero && !row.value.empty() && row.levelNumber() == 0) row.value.clear();
        row.occurrenceCounter = 0;
      }
    });
    return;
  }
  // The rows left empty leave the list: the next record starts from the
  // rows still holding something.
  std::size_t kept = 0;
  // The list is compacted in place. kept never passes the entry being read, so no unread index is
  // overwritten. For example, [3,7,9] with row 7 emptied becomes [3,9], and row 7's mark is
  // cleared so noteHeld can list it again.
  for (const std::uint32_t i : table.heldRows) {
    ParserFieldTableRow& row = table.rows[i];
    if (clearLevelZero && !row.value.empty() && table.heldRowLevels[i] == 0) row.value.clear();
    row.occurrenceCounter = 0;
    if (row.value.empty())
      table.heldRowMarks[i] = 0;
    else
      table.heldRows[kept++] = i;
  }
  table.heldRows.resize(kept);
}

void keepHeldRows(ParserFieldTable& table) {
  table.heldRows.clear();
  // Marks are reset and levels cached for every row before any row is noted, so later passes read
  // the level from heldRowLevels.
  table.heldRowMarks.assign(table.rows.size(), 0);
  table.heldRowLevels.resize(table.rows.size());
  table.heldRowsKept = true;
  forEachRowBlock(table.rows, [&table](std::span<const ParserFieldTableRow> block, std::size_t first) {
    for (std::size_t k = 0; k < block.size(); ++k) {
      table.heldRowLevels[first + k] = block[k].levelNumber();
      if (!block[k].value.empty() || block[k].occurrenceCounter != 0) table.noteHeld(first + k);
    }
  });
}

void dropHeldRows(ParserFieldTable& table) {
  table.heldRows.clear();
  table.heldRowMarks.clear();
  table.heldRowLevels.clear();
  table.heldRowsKept = false;
}

// Passes when no list is kept. Otherwise the marks and levels must cover every row, each listed
// index must be in range and appear once, each mark must equal its listed count, and each row with
// a value or counter must be listed. Listed rows that are empty are allowed.
bool heldRowsCoverTable(const ParserFieldTable& table) {
  if (!table.heldRowsKept) return true;
  if (table.heldRowMarks.size() != table.rows.size() || table.heldRowLevels.size() != table.rows.size()) return false;
  std::vector<std::uint8_t> listed(table.rows.size(), 0);
  for (const std::uint32_t i : table.heldRows)
    if (i >= listed.size() || listed[i]++ != 0) return false;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const ParserFieldTableRow& row = table.rows[i];
    const bool holds = !row.value.empty() || row.occurrenceCounter != 0;
    if (table.heldRowMarks[i] != listed[i] || (holds && listed[i] == 0)) return false;
  }
  return true;
}

// Compares only the map part (the ParserMapField base) of each row and the name and segment lists;
// values and counters are ignored.
bool sameMapColumns(const ParserFieldTable& a, const ParserFieldTable& b) {
  if (a.rows.size() != b.rows.size() || a.nameList != b.nameList || a.segmentList != b.segmentList) return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r)
    if (static_cast<const ParserMapField&>(a.rows[r]) != static_cast<const ParserMapField&>(b.rows[r])) return false;
  return true;
}

void clearFieldValues(ParserFieldTable& table) {
  // A text short enough to sit in the string itself is only emptied.
  const std::size_t inPlace = std::string().capacity();
  auto empty = [inPlace](std::string& text) {
    if (text.capacity() > inPlace)
      std::string().swap(text);
    else
      text.clear();
  };
  for (auto& row : table.rows) {
    empty(row.value);
    empty(row.debugText);
    row.occurrenceCounter = 0;
  }
  // No row holds anything now, so the list is dropped and walks cover every row until keepHeldRows
  // is called again.
  dropHeldRows(table);
}

bool xmlNeedsEntities(std::string_view text) {
  // The lookup table is built once. It flags the four entity characters and the control bytes
  // below 0x20 that isForbiddenXmlByte rejects.
  static constexpr auto kEntity = [] {
    std::array<bool, 256> table{};
    for (const char c : {'&', '<', '>', '"'}) table[static_cast<unsigned char>(c)] = true;
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = isForbiddenXmlByte(static_cast<char>(c));
    return table;
  }();
  for (char c : text)
    if (kEntity[static_cast<unsigned char>(c)]) return true;
  return false;
}

// The trimmed description is used when it is not blank, else the trimmed field name.
std::string_view fieldCaption(const ParserFieldTableRow& row) {
  const std::string_view description = trimBlanks(row.fieldDescription());
  if (!description.empty()) return description;
  return trimBlanks(row.fieldName());
}

std::string escapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A byte isForbiddenXmlByte rejects becomes a space. Apostrophes are left unchanged.
      default: out += isForbiddenXmlByte(c) ? ' ' : c;
    }
  }
  return out;
}

bool isXmlElementName(std::string_view name) {
  if (name.empty()) return false;
  // Letters, underscore and any byte from 0x80 may start a name; digits, '-' and '.' may follow.
  // So "A.B-1" passes, while "2AB" and names with a colon fail.
  auto isLetter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; };
  if (!isLetter(static_cast<unsigned char>(name[0]))) return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!(isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  }
  return true;
}

void clearLevelValues(ParserFieldTable& table, int level) {
  if (table.heldRowsKept) {
    // Emptied rows stay listed here; endRecordWrite drops them later.
    for (const std::uint32_t i : table.heldRows)
      if (table.heldRowLevels[i] == level) table.rows[i].value.clear();
    return;
  }
  // Most rows of a big map are empty: their level is not read.
  forEachRowBlock(table.rows, [level](std::span<ParserFieldTableRow> block, std::size_t) {
    for (ParserFieldTableRow& row : block)
      if (!row.value.empty() && row.levelNumber() == level) row.value.clear();
  });
}

bool csvNeedsQuotes(std::string_view value) {
  // A byte test in place of find_first_of, which searches the four bytes
  // once per byte of the value: this runs for every value of every line.
  for (const char c : value)
    if (c == '"' || c == ',' || c == '\r' || c == '\n') return true;
  return false;
}

void appendCsvField(std::string& out, std::string_view value) {
  if (!csvNeedsQuotes(value)) {
    out += value;
    return;
  }
  // Reserves room for the two enclosing quotes. A value with doubled quotes grows further, so a"b
  // becomes "a""b".
  out.reserve(out.size() + value.size() + 2);
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string csvField(std::string_view value) {
  std::string out;
  appendCsvField(out, value);
  return out;
}

// How many service lines a per-line record writes: the line groups of the
// map, counted in table order (a row with a higher line number than any
// before starts a group), up to the last group that holds a value; at
// least 1. Groups, not line numbers: a stray high number in a map must not
// write thousands of empty lines. Up to the last group with a value, not
// the number of groups with one: a line after an empty line is kept.
int perLineRecordCount(const ParserFieldTable& table) {
  int groups = 0, highest = 0, lastWithValue = 0;
  for (const auto& row : table.rows) {
    if (trimBlanks(row.serviceLineNumber()).empty()) continue;
    const int number = row.serviceLineNumberValue();
    if (number > highest) {
      highest = number;
      ++groups;
    }
    if (groups > lastWithValue && !isBlankValue(row.value)) lastWithValue = groups;
  }
  return lastWithValue == 0 ? 1 : lastWithValue;
}

// Level 4 is written once per per-line record: after line n, the level-4
// values of line n and of the claim (rows without a line) are cleared; the
// rows of later lines keep theirs for their own line.
void clearLevelFourAfterLine(ParserFieldTable& table, int n) {
  for (auto& row : table.rows)
    if (row.levelNumber() == 4 && (trimBlanks(row.serviceLineNumber()).empty() || rowBelongsToLine(row, n)))
      row.value.clear();
}

// Per-row facts are gathered once so apply does not rescan the levels. clearedAlways_ flags
// level-0 rows except for CountersOnly. lineRows_ gives each line row its group, counted as in
// perLineRecordCount. levelFour_ keeps each level-4 row with whether it is claim-level and its
// line number.
WrittenClears::WrittenClears(const ParserFieldTable& table, Kind kind)
    : kind_(kind), clearedAlways_(table.rows.size(), 0) {
  int groups = 0, highest = 0;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const auto& row = table.rows[i];
    const auto at = static_cast<std::uint32_t>(i);
    const int level = row.levelNumber();
    if (level == 0 && kind != Kind::CountersOnly) clearedAlways_[i] = 1;
    const bool ofLine = !trimBlanks(row.serviceLineNumber()).empty();
    const int line = ofLine ? row.serviceLineNumberValue() : 0;
    if (ofLine) {
      // The groups as perLineRecordCount counts them.
      if (line > highest) {
        highest = line;
        ++groups;
      }
      lineRows_.push_back({at, groups});
    }
    if (level == 4) levelFour_.push_back({at, !ofLine, line});
  }
}

int WrittenClears::lineCount(const ParserFieldTable& table) const {
  // Returns 0 unless the kind is PerLine. Otherwise it gives the same count as perLineRecordCount,
  // using the stored groups.
  if (kind_ != Kind::PerLine) return 0;
  int count = 0;
  for (const LineRow& r : lineRows_)
    if (r.group > count && !isBlankValue(table.rows[r.row].value)) count = r.group;
  return count == 0 ? 1 : count;
}

void WrittenClears::apply(ParserFieldTable& table) const {
  // A table whose values are all blank is left as it is, counters included.
  if (!anyFieldHasValue(table)) return;
  // Passes the line count to clearLineValues with a callback that does nothing. Then the rows
  // flagged by alwaysClears are emptied, and the counters are reset last.
  clearLineValues(table, lineCount(table), [](std::uint32_t) {});
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (alwaysClears(i)) table.rows[i].value.clear();
  resetOccurrenceCounters(table);
}

WrittenClears recordWrittenClears(const ParserFieldTable& table, bool perLine) {
  return WrittenClears(table, perLine ? WrittenClears::Kind::PerLine : WrittenClears::Kind::LevelZero);
}

TableWriteCounts TableWriteCounts::since(const TableWriteCounts& earlier) const {
  // A failed commit takes back rows counted as added: never below zero.
  auto after = [](std::size_t now, std::size_t before) { return now > before ? now - before : 0; };
  TableWriteCounts d;
  d.added = after(added, earlier.added);
  d.existing = after(existing, earlier.existing);
  d.refused = after(refused, earlier.refused);
  d.unopened = after(unopened, earlier.unopened);
  d.cutKeys = after(cutKeys, earlier.cutKeys);
  d.cutValues = after(cutValues, earlier.cutValues);
  return d;
}

TableWriteCounts TableWriteCounts::plus(const TableWriteCounts& other) const {
  TableWriteCounts sum = *this;
  sum.added += other.added;
  sum.existing += other.existing;
  sum.refused += other.refused;
  sum.unopened += other.unopened;
  sum.cutKeys += other.cutKeys;
  sum.cutValues += other.cutValues;
  return sum;
}

bool anyFieldHasValue(const ParserFieldTable& table) {
  if (table.heldRowsKept) {
    for (const std::uint32_t i : table.heldRows) {
      const std::string& value = table.rows[i].value;
      // The empty test comes first because it is cheaper than the scan for a non-space.
      if (!value.empty() && !isBlankValue(value)) return true;
    }
    return false;
  }
  bool found = false;
  forEachRowBlock(table.rows, [&found](std::span<const ParserFieldTableRow> block, std::size_t) {
    // Once a value is found, the remaining blocks are still visited but return at once.
    if (found) return;
    for (const ParserFieldTableRow& row : block)
      if (!row.value.empty() && !isBlankValue(row.value)) {
        found = true;
        return;
      }
  });
  return found;
}

void fillFileNameFields(ParserFieldTable& table, const std::string& source, const std::string& destination) {
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    ParserFieldTableRow& row = table.rows[i];
    // Level-5 rows take the source name and level-6 rows the destination. Every row left with a
    // value, not only these, is passed to noteHeld.
    if (row.levelNumber() == 5) row.value = source;
    if (row.levelNumber() == 6) row.value = destination;
    if (!row.value.empty()) table.noteHeld(i);
  }
}

std::string withExtension(const std::string& fileName, const std::string& extension, bool keepName) {
  if (keepName) return fileName;
  // Only the text after the last dot is replaced: "claims.txt" with "xml" gives "claims.xml", and
  // "claims" gives "claims.xml".
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fileName + "." + extension;
  return fileName.substr(0, dot + 1) + extension;
}

// The list is taken by value, and the extended copy is returned.
std::vector<std::string> appendedList(const std::string& item, std::vector<std::string> list) {
  list.push_back(item);
  return list;
}

std::vector<std::string> appendedList(const std::vector<std::string>& items, std::vector<std::string> list) {
  list.insert(list.end(), items.begin(), items.end());
  return list;
}

ParserFieldTable repeatLineBlock(const ParserFieldTable& table, int count) {
  const auto& rows = table.rows;
  std::size_t blockStart = rows.size();
  // The block is the first contiguous run of line-1 rows. Line-1 rows that come later in the table
  // are not copied.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!trimBlanks(rows[i].serviceLineNumber()).empty() && rows[i].serviceLineNumberValue() == 1) {
      blockStart = i;
      break;
    }
  }
  // A count below 1, or a table without line-1 rows, returns the table as it is. A count of 1
  // rebuilds the same rows.
  if (count < 1 || blockStart == rows.size()) return table;
  std::size_t blockEnd = blockStart;
  while (blockEnd < rows.size() && !trimBlanks(rows[blockEnd].serviceLineNumber()).empty() &&
         rows[blockEnd].serviceLineNumberValue() == 1)
    ++blockEnd;
  ParserFieldTable out;
  out.rows.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(blockEnd));
  for (int n = 2; n <= count; ++n) {
    for (std::size_t i = blockStart; i < blockEnd; ++i) {
      ParserFieldTableRow row = rows[i];
      const std::string number = std::to_string(n);
      // The name's last character is replaced by the line number, so "REVCODE1" becomes
      // "REVCODE3". A condition field changes only when it ends in '1'.
      if (!row.fieldName().empty()) row.setFieldName(std::string(row.fieldName().substr(0, row.fieldName().size() - 1)) + number);
      if (!row.conditionField().empty() && row.conditionField().back() == '1')
        row.setConditionField(std::string(row.conditionField().substr(0, row.conditionField().size() - 1)) + number);
      row.setServiceLineNumber(number);
      row.value.clear();
      row.occurrenceCounter = 0;
      out.rows.push_back(std::move(row));
    }
  }
  out.rows.insert(out.rows.end(), rows.begin() + static_cast<std::ptrdiff_t>(blockEnd), rows.end());
  // Only the rows were copied into out, so its lists are rebuilt from them.
  rebuildFieldTableLists(out);
  return out;
}

}  // namespace qv
