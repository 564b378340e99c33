// Walking every row of a field table, a block of rows at a time.
//
// PERF NOTES: a record's output passes over every row of the table several
// times (changes noted, levels cleared, counters reset), and a generated
// map has hundreds of rows. The table keeps its rows in blocks of
// contiguous rows (maps/row_blocks.h), so a walk asks for the first row of
// each block once and steps through the block by pointer, instead of
// locating every row through the block list.
//
//   forEachRowBlock(table.rows, [&](std::span<ParserFieldTableRow> block, std::size_t first) {
//     for (ParserFieldTableRow& row : block) row.occurrenceCounter = 0;
//   });
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>

namespace qv {

// Calls visit(block, first) for each block of rows in order: block is a span
// of contiguous rows, first the index of its first row in the table. A
// visit may change rows but not add or remove them.
template <class Rows, class Visit>
void forEachRowBlock(Rows& rows, Visit&& visit) {
  using Row = std::remove_reference_t<decltype(rows[0])>;
  constexpr std::size_t kBlock = std::remove_const_t<Rows>::kBlockRows;
  const std::size_t count = rows.size();
  for (std::size_t first = 0; first < count; first += kBlock)
    visit(std::span<Row>(&rows[first], std::min(kBlock, count - first)), first);
}

}  // namespace qv
