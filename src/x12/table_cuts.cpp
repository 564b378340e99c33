#include "x12/table_cuts.h"

#include "platform/files/files.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

SegmentTable interchangeTable(const SegmentTable& table, std::size_t n) {
  SegmentTable part = table.emptyCopy();
  std::size_t isaCount = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (matchesKey(table.id(k), "ISA")) ++isaCount;
    if (isaCount == n) part.appendPackedRow(table.packedRow(k));
  }
  return part;
}

SegmentTable transactionSetTable(const SegmentTable& table, std::size_t n) {
  SegmentTable part = table.emptyCopy();
  const char s = table.delimiters().element;
  bool isaCopied = false, gsCopied = false, geOpen = false, ieaOpen = false;
  std::size_t stCounter = 0;
  int claim = 0;
  std::string_view type;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    const PackedSegmentRow& row = table.packedRow(k);
    const std::string_view id = table.id(k);
    bool copied = false;
    if (matchesKey(id, "ISA") && !isaCopied) {
      part.appendPackedRow(row);
      isaCopied = copied = true;
    } else if (matchesKey(id, "GS") && !gsCopied) {
      part.appendPackedRow(row);
      gsCopied = copied = true;
    } else if (matchesKey(id, "IEA") && ieaOpen) {
      part.appendPackedRow(row);
      copied = true;
      ieaOpen = false;
      ++stCounter;
    } else if (matchesKey(id, "GE") && geOpen) {
      part.appendPackedRow(row);
      copied = true;
      geOpen = false;
      ++stCounter;
    }
    if (id == "ST") {
      if (stCounter == n) geOpen = ieaOpen = true;
      ++stCounter;
      type = SegmentView::elementOrBlankTail(table.text(k), s, 1);
    }
    if (stCounter != n || copied) continue;
    bool numbered = matchesKey(type, "837") || matchesKey(type, "835") || matchesKey(type, "277");
    if (!numbered) {
      part.appendPackedRow(row);
      continue;
    }
    if (matchesKey(type, "837") && id == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), "22"))
      ++claim;
    if (matchesKey(type, "835") && id == "CLP") ++claim;
    if (matchesKey(type, "277") && id == "HL") ++claim;
    PackedSegmentRow copy = row;
    copy.setClaim = copy.fileClaim = copy.interchangeClaim = claim;
    part.appendPackedRow(copy);
  }
  return part;
}

SegmentTable mergeSets(const SegmentTable& table, std::size_t numberOfSets) {
  if (numberOfSets < 2) return table;
  SegmentTable merged = table.emptyCopy();
  bool seenSt = false, seenSe = false;
  bool newSet = false;      // an ST row lay between the last claim row and this one
  int lastSourceClaim = 0;  // column 8 of the last copied claim row
  int counter = 0;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    const PackedSegmentRow& row = table.packedRow(k);
    const std::string_view id = table.id(k);
    if (id == "ST") {
      if (seenSt) newSet = true;
      seenSt = true;
    }
    if (!seenSe && id == "SE") seenSe = true;
    bool claimRow = row.setClaim > 0;
    if (seenSe && !claimRow) continue;
    PackedSegmentRow copy = row;
    if (claimRow) {
      // A new claim starts when column 8 changes, and also at the first claim
      // of a later set even when it carries the same number as the last one.
      if (counter == 0 || row.setClaim != lastSourceClaim || newSet) ++counter;
      lastSourceClaim = row.setClaim;
      newSet = false;
      copy.setClaim = counter;
    }
    merged.appendPackedRow(copy);
  }
  return merged;
}

std::vector<std::string> interchangeSelectorItems(const SegmentTable& table) {
  std::size_t count = countRows(table, RowKind::Interchange);
  if (count == 0) return {"Error"};
  std::vector<std::string> items;
  for (std::size_t k = 1; k <= count; ++k)
    items.push_back(groupValue(table, "ISA", k, GroupValue::SetType) + "  " +
                    groupValue(table, "ISA", k, GroupValue::InterchangeControlNumber) + "  " +
                    groupValue(table, "ISA", k, GroupValue::SetControlNumber));
  return items;
}

std::vector<std::string> setSelectorItems(const SegmentTable& table) {
  std::size_t count = countRows(table, RowKind::TransactionSet);
  if (count == 0) return {"Error"};
  std::vector<std::string> items;
  for (std::size_t k = 1; k <= count; ++k)
    items.push_back(groupValue(table, "ST", k, GroupValue::SetType) + "  " +
                    groupValue(table, "ST", k, GroupValue::SetControlNumber) + "  " +
                    groupValue(table, "ST", k, GroupValue::SubmitterName));
  return items;
}

}  // namespace qv
