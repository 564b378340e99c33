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
  // The values alone, of a record with values (its counters are reset
  // apart); onCleared(row) is called for each value that was not empty.
  template <typename OnCleared>
  void clearValues(ParserFieldTable& table, OnCleared onCleared) const {
    auto clear = [&](std::uint32_t row) {
      std::string& value = table.rows[row].value;
      if (value.empty()) return;
      value.clear();
      onCleared(row);
    };
    if (kind_ == Kind::PerLine) {
      const int count = lineRecordCount(table);
      for (const LevelFour& r : levelFour_)
        if (r.ofClaim || (r.line >= 1 && r.line <= count)) clear(r.row);
    }
    if (kind_ != Kind::CountersOnly)
      for (const std::uint32_t row : levelZero_) clear(row);
  }

 private:
  int lineRecordCount(const ParserFieldTable& table) const;

  Kind kind_ = Kind::CountersOnly;
  std::vector<std::uint32_t> levelZero_;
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
