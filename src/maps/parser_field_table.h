// The parse engine's field table: one row per FIELD= line of a parser map,
// in map order, with 22 columns. The 19 map columns are placed as
//   map columns 1..14  -> table columns 1..14
//   map column 15      -> table column 17 (Function)
//   map columns 16..19 -> table columns 19..22
// and the engine adds column 15 (the field's current value), column 16 (the
// trace buffer of the segment matcher; row 1 only) and column 18 (the
// occurrence counter, a number starting at 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_map.h"

namespace qv {

// One column of every row of a table, in row order: the texts back to back
// in one text with the end of each. A table is placed from every map read
// and holds hundreds of rows: two allocations for the column, not one per
// row (and a list of them). Text i is read as a view, valid until the list
// is changed or destroyed; the list compares equal to a list of the same
// texts.
class FieldTableColumnTexts {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(texts_.data() + begin, ends_[i] - begin);
  }

  void clear() {
    texts_.clear();
    ends_.clear();
  }
  // Room for count texts of bytes bytes in all.
  void reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    texts_.reserve(bytes);
  }
  void push_back(std::string_view text) {
    texts_.append(text);
    ends_.push_back(texts_.size());
  }

  bool operator==(const FieldTableColumnTexts& other) const = default;
  friend bool operator==(const FieldTableColumnTexts& list, const std::vector<std::string>& texts) {
    if (list.size() != texts.size()) return false;
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (list[i] != texts[i]) return false;
    return true;
  }
  // The texts quoted, in braces, as a test prints a list of texts.
  friend std::ostream& operator<<(std::ostream& out, const FieldTableColumnTexts& list) {
    out << '{';
    for (std::size_t i = 0; i < list.size(); ++i) out << (i ? ", \"" : " \"") << list[i] << '"';
    return out << " }";
  }

 private:
  std::string texts_;
  std::vector<std::size_t> ends_;  // text i is texts_[ends_[i - 1], ends_[i])
};

// One row: the map's named columns plus the engine's three.
struct ParserFieldTableRow : ParserMapField {
  // The counter sits beside the value: every record reads and resets both,
  // row by row, and they then share a cache line.
  int occurrenceCounter = 0;  // table column 18
  std::string value;          // table column 15
  std::string debugText;      // table column 16
};

struct ParserFieldTable {
  RowBlocks<ParserFieldTableRow> rows;
  FieldTableColumnTexts nameList;     // column 1 of every row, row order
  FieldTableColumnTexts segmentList;  // column 3 of every row, row order
  // The rows that may hold something, kept while the engine walks a file:
  // a record fills a few of a map's hundreds of rows, and the passes after
  // each record (parse/records/field_rows.h) visit only these. While
  // heldRowsKept, every row with a value or a counter other than 0 is
  // listed once in heldRows and marked in heldRowMarks; a listed row may
  // since have been emptied. Whoever writes a value or counts an
  // occurrence calls noteHeld; clearing needs no note.
  std::vector<std::uint32_t> heldRows;
  std::vector<std::uint8_t> heldRowMarks;  // per row while kept: 1 when listed
  std::vector<int> heldRowLevels;          // per row while kept: its level number, read once
  bool heldRowsKept = false;
  void noteHeld(std::size_t row) {
    if (!heldRowsKept || heldRowMarks[row] != 0) return;
    heldRowMarks[row] = 1;
    heldRows.push_back(static_cast<std::uint32_t>(row));
  }
};

constexpr int kParserFieldTableColumns = 22;

// Places a map's FIELD= rows into a new table: every column a FIELD= line
// did not give is empty text, values and traces are empty, counters 0; the
// name and segment lists are filled.
ParserFieldTable placeMapFields(const ParserMap& map);

// Table column n (1..22) of a row as text (column 18 as its decimal number);
// empty text for any other n.
std::string fieldTableColumnText(const ParserFieldTableRow& row, int column);
// The table column (1..22) that map column n (1..19) is placed in; 0 for
// any other n.
int fieldTableColumnOfMapColumn(int mapColumn);

// Rebuilds the name and segment lists from the rows.
void rebuildFieldTableLists(ParserFieldTable& table);

// The two column lists of the table.
enum class FieldTableList {
  Names = 1,     // column 1 of every row
  Segments = 2,  // column 3 of every row
};

// The name list or the segment list of the table, built anew from the rows;
// an empty list for any other value.
std::vector<std::string> fieldTableList(const ParserFieldTable& table, FieldTableList list);

}  // namespace qv
