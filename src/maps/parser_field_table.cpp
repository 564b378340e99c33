#include "maps/parser_field_table.h"

namespace qv {

namespace {

// A table row made from a map row where the list places it: the list's
// in-place construction converts this into the row, so each of the row's
// texts is copied once, not copied into a temporary row, moved and dropped.
struct TableRowOf {
  const ParserMapField& field;
  operator ParserFieldTableRow() const { return ParserFieldTableRow{field, 0, {}, {}}; }
};

}  // namespace

ParserFieldTable placeMapFields(const ParserMap& map) {
  ParserFieldTable table;
  table.rows.reserve(map.fields.size());
  for (const ParserMapField& field : map.fields) table.rows.emplace_back(TableRowOf{field});
  rebuildFieldTableLists(table);
  return table;
}

int fieldTableColumnOfMapColumn(int mapColumn) {
  if (mapColumn >= 1 && mapColumn <= 14) return mapColumn;
  if (mapColumn == 15) return 17;
  if (mapColumn >= 16 && mapColumn <= kParserMapFieldColumns) return mapColumn + 3;
  return 0;
}

std::string fieldTableColumnText(const ParserFieldTableRow& row, int column) {
  switch (column) {
    case 15: return row.value;
    case 16: return row.debugText;
    case 17: return std::string(row.function());
    case 18: return std::to_string(row.occurrenceCounter);
    default: break;
  }
  if (column >= 1 && column <= 14) return std::string(parserMapFieldColumn(row, column));
  if (column >= 19 && column <= kParserFieldTableColumns) return std::string(parserMapFieldColumn(row, column - 3));
  return std::string();
}

void rebuildFieldTableLists(ParserFieldTable& table) {
  table.nameList.clear();
  table.segmentList.clear();
  // One walk over the rows; the texts' room is a guess (names run to about
  // a dozen bytes, segment ids to three) that a longer text only regrows.
  table.nameList.reserve(table.rows.size(), table.rows.size() * 12);
  table.segmentList.reserve(table.rows.size(), table.rows.size() * 3);
  for (const ParserFieldTableRow& row : table.rows) {
    table.nameList.push_back(row.fieldName());
    table.segmentList.push_back(row.segment());
  }
}

std::vector<std::string> fieldTableList(const ParserFieldTable& table, FieldTableList which) {
  std::vector<std::string> list;
  list.reserve(table.rows.size());
  if (which != FieldTableList::Names && which != FieldTableList::Segments) return list;
  for (const ParserFieldTableRow& row : table.rows)
    list.emplace_back(which == FieldTableList::Names ? row.fieldName() : row.segment());
  return list;
}

}  // namespace qv
