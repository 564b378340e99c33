#include "x12/table_cuts.h"

#include <algorithm>

#include "platform/files/files.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

SegmentTable interchangeTable(const SegmentTable& table, std::size_t n) {
  SegmentTable part = table.emptyCopy();
  std::size_t isaCount = 0;
  // The last interchange keeps the table's last row: its IEA when the file
  // ends at a terminator.
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    if (matchesKey(table.id(k), "ISA") && ++isaCount > n) break;
    if (isaCount == n) part.appendPackedRow(table.packedRow(k));
  }
  return part;
}

std::vector<std::size_t> interchangeStartRows(const SegmentTable& table) {
  std::vector<std::size_t> rows;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (matchesKey(table.id(k), "ISA")) rows.push_back(k);
  return rows;
}

SegmentTable interchangeTable(const SegmentTable& table, std::size_t n, const std::vector<std::size_t>& startRows) {
  SegmentTable part = table.emptyCopy();
  if (n > startRows.size()) return part;
  const std::size_t end = table.rowCount();  // the last interchange keeps the table's last row (its IEA)
  const std::size_t first = n == 0 ? 1 : startRows[n - 1];
  const std::size_t last = n < startRows.size() ? startRows[n] - 1 : end;
  for (std::size_t k = first; k <= last && k <= end; ++k) part.appendPackedRow(table.packedRow(k));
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

void mergeSetsInPlace(SegmentTable& table, std::size_t numberOfSets, const std::function<void(int)>& progress) {
  if (numberOfSets < 2) return;
  // The rows kept fill the front of the stored rows; their numbers go to
  // new runs, and the old runs are read until the end.
  std::vector<StoredSegmentRow>& rows = table.storedRows();
  ClaimRuns keptNumbers;
  const std::size_t count = rows.size();
  bool seenSt = false, seenSe = false;
  bool newSet = false;      // an ST row lay between the last claim row and this one
  // A later 837 set's billing-provider loop: its rows from the set's first
  // HL to its first claim carry no claim number, yet its claims are billed
  // by that provider.
  bool later837 = false;      // the set being read is an 837 after the first set
  bool inProviderLoop = false;
  int lastSourceClaim = 0;  // column 8 of the last copied claim row
  int counter = 0;
  std::size_t kept = 0;     // rows kept so far: they fill the front of rows
  const std::size_t step = std::max<std::size_t>(count / 100, 1);
  for (std::size_t k = 1; k <= count; ++k) {
    if (progress && k % step == 0) progress(static_cast<int>(k * 100 / count));
    // Row k is read before anything is written at or after it: kept < k.
    PackedSegmentRow row = table.packedRow(k);
    const std::string_view id = table.id(k);
    if (id == "ST") {
      if (seenSt) newSet = true;
      seenSt = true;
      later837 = seenSe && matchesKey(SegmentView::elementOrBlankTail(table.text(k), table.delimiters().element, 1),
                                      "837");
      inProviderLoop = false;
    }
    if (!seenSe && id == "SE") seenSe = true;
    const bool claimRow = row.setClaim > 0;
    if (later837 && !claimRow) {
      if (id == "HL" && !inProviderLoop) inProviderLoop = true;
      else if (id == "SE" || id == "GE" || id == "IEA") inProviderLoop = later837 = false;
    } else if (claimRow) {
      inProviderLoop = false;
    }
    if (inProviderLoop) {
      rows[kept++] = row;
      keptNumbers.push(row);
      continue;
    }
    if (claimRow) {
      // A new claim starts when column 8 changes, and also at the first claim
      // of a later set even when it carries the same number as the last one.
      if (counter == 0 || row.setClaim != lastSourceClaim || newSet) ++counter;
      lastSourceClaim = row.setClaim;
      newSet = false;
      row.setClaim = counter;
    } else if (seenSe) {
      // The claim numbering never reaches a table's last row, so the IEA
      // that ends the interchange carries no claim number: it closes the
      // last set's claim as the SE and GE before it do.
      const bool closingIea = k == count && id == "IEA" && counter > 0 && kept > 0;
      if (!closingIea) continue;
      const ClaimNumbers& before = keptNumbers.at(kept - 1);
      row.setClaim = before.setClaim;
      row.fileClaim = before.fileClaim;
      row.interchangeClaim = before.interchangeClaim;
    }
    rows[kept++] = row;
    keptNumbers.push(row);
  }
  rows.resize(kept);
  table.claimRuns() = std::move(keptNumbers);
  if (progress) progress(100);
}

SegmentTable mergeSets(const SegmentTable& table, std::size_t numberOfSets) {
  SegmentTable merged = table;
  mergeSetsInPlace(merged, numberOfSets);
  return merged;
}

std::vector<std::string> interchangeSelectorItems(const SegmentTable& table) {
  std::size_t count = countRows(table, RowKind::Interchange);
  if (count == 0) return {"Error"};
  // One pass: each interchange's ISA13 and the ST01 and ST03 of its first
  // set.
  const char s = table.delimiters().element;
  std::vector<std::string> items;
  items.reserve(count);
  std::string controlNumber, setType, setControl;
  bool inInterchange = false, setSeen = false;
  auto close = [&] {
    if (inInterchange) items.push_back(setType + "  " + controlNumber + "  " + setControl);
  };
  for (std::size_t r = 1; r < table.rowCount(); ++r) {
    const std::string_view id = table.id(r);
    if (id == "ISA") {
      close();
      inInterchange = true;
      setSeen = false;
      controlNumber = SegmentView::elementOrBlankTail(table.text(r), s, 13);
      setType.clear();
      setControl.clear();
    } else if (id == "ST" && inInterchange && !setSeen) {
      setSeen = true;
      setType = SegmentView::elementOrBlankTail(table.text(r), s, 1);
      setControl = SegmentView::elementOrBlankTail(table.text(r), s, 3);
    }
  }
  close();
  items.resize(count, "    ");  // as for an interchange without ISA13 or set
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
