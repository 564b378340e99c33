// What writing a record leaves behind in the field table: the values the
// output clears and the counters it resets, worked out once for a table's
// rows so that it can be applied to every record cheaply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maps/parser_field_table.h"

namespace qv {

class WrittenClears {
 public:
  enum class Kind {
    CountersOnly,  // only the occurrence counters go back to 0
    LevelZero,     // and the level-0 values are cleared
    PerLine,       // and the level-4 values of the claim and of each line written
  };
  WrittenClears() = default;
  WrittenClears(const ParserFieldTable& table, Kind kind);
  // Clears the record's table as writing it does; nothing for a record
  // without values (nothing is written). The table has the rows this was
  // made for.
  void apply(ParserFieldTable& table) const;
  // The same in parts, for a caller that walks the rows itself: the number
  // of line records (read before anything is cleared; 0 unless per line),
  // whether a row's value is cleared by every record, and the level-4
  // values of the claim and of the lines written, with onCleared(row)
  // called for each of those that was not empty.
  int lineCount(const ParserFieldTable& table) const;
  bool alwaysClears(std::size_t row) const { return clearedAlways_[row] != 0; }
  template <typename OnCleared>
  void clearLineValues(ParserFieldTable& table, int lineCount, OnCleared onCleared) const {
    if (kind_ != Kind::PerLine) return;
    for (const LevelFour& r : levelFour_) {
      if (!(r.ofClaim || (r.line >= 1 && r.line <= lineCount))) continue;
      std::string& value = table.rows[r.row].value;
      if (value.empty()) continue;
      value.clear();
      onCleared(r.row);
    }
  }

 private:
  Kind kind_ = Kind::CountersOnly;
  std::vector<std::uint8_t> clearedAlways_;  // per row: the level-0 values (none for CountersOnly)
  struct LineRow {
    std::uint32_t row;
    int group;  // the row's line group, counted in table order
  };
  std::vector<LineRow> lineRows_;
  struct LevelFour {
    std::uint32_t row;
    bool ofClaim;  // no service line
    int line;
  };
  std::vector<LevelFour> levelFour_;
};

}  // namespace qv
