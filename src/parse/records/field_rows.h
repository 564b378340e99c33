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
#include <cstdint>
#include <span>
#include <type_traits>

#include "maps/parser_field_table.h"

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

// Calls visit(row) for every row that may hold a value or a counter other
// than 0: the listed rows while the table keeps them
// (ParserFieldTable::heldRows), else every row. A visit may change rows.
template <class Table, class Visit>
void forEachHeldRow(Table& table, Visit&& visit) {
  if (table.heldRowsKept) {
    for (const std::uint32_t i : table.heldRows) visit(table.rows[i]);
    return;
  }
  forEachRowBlock(table.rows, [&](auto block, std::size_t) {
    for (auto& row : block) visit(row);
  });
}

// Starts keeping the list of held rows: every row that holds a value or a
// counter is listed, in one pass.
void keepHeldRows(ParserFieldTable& table);
// Stops keeping it: the list is emptied and no row is marked.
void dropHeldRows(ParserFieldTable& table);
// True when every row that holds a value or a counter is listed and marked,
// and every marked row listed once (the tests' check on every writer).
bool heldRowsCoverTable(const ParserFieldTable& table);

}  // namespace qv
