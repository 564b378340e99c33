/*
 * Cuts one interchange or transaction set out of a segment table. In the report and batch modes it
 * cuts by the number it is given; otherwise it cuts by the item the user picks in a selector
 * dialog. Each selector has two overloads. The shared-table overload runs the dialog, so the
 * dialog can share the table. The plain-table overload cuts directly when no dialog is needed, and
 * otherwise copies the table into a shared one and calls the shared overload. An empty copy of the
 * table stands for no selection.
 */
#include "viewer/selectors.h"

#include "x12/segment_access.h"
#include "x12/table_cuts.h"

namespace qv {

namespace {

SegmentTable cutInterchange(const SelectorContext& context, const SegmentTable& table, std::size_t n) {
  // Start rows handed in by the caller are reused, so repeated cuts of one table skip the search
  // for them.
  return context.interchangeStarts ? interchangeTable(table, n, *context.interchangeStarts)
                                   : interchangeTable(table, n);
}

}  // namespace

bool selectorCutsWithoutAsking(ViewerOutputMode mode) {
  switch (mode) {
    case ViewerOutputMode::Text:
    case ViewerOutputMode::Html:
    case ViewerOutputMode::Rtf:
    case ViewerOutputMode::Pdf:
    case ViewerOutputMode::Export:
    case ViewerOutputMode::Write835Files: return true;
    // Every other mode asks the user.
    default: return false;
  }
}

SegmentTable selectInterchange(const SelectorContext& context, const SharedSegmentTable& shared,
                               std::size_t interchangeNumber) {
  const SegmentTable& table = *shared;
  if (selectorCutsWithoutAsking(context.mode)) return cutInterchange(context, table, interchangeNumber);
  std::vector<std::string> items = interchangeSelectorItems(table);
  std::optional<std::size_t> chosen = runInterchangeSelectorDialog(context, shared, items);
  if (!chosen) return table.emptyCopy();
  // The one-line "Error" list cuts nothing.
  if (countRows(table, RowKind::Interchange) == 0) return table.emptyCopy();
  // chosen is the 1-based item that the dialog returned.
  return cutInterchange(context, table, *chosen);
}

SegmentTable selectInterchange(const SelectorContext& context, const SegmentTable& table,
                               std::size_t interchangeNumber) {
  if (selectorCutsWithoutAsking(context.mode)) return cutInterchange(context, table, interchangeNumber);
  // The table is copied only on the path that asks the user.
  return selectInterchange(context, std::make_shared<const SegmentTable>(table), interchangeNumber);
}

SegmentTable selectTransactionSet(const SelectorContext& context, const SharedSegmentTable& shared,
                                  std::size_t setNumber) {
  const SegmentTable& table = *shared;
  std::size_t sets = countRows(table, RowKind::TransactionSet);
  // A table without sets still shows the dialog, even in the batch modes, and the result is then
  // always an empty copy.
  if (sets > 0 && selectorCutsWithoutAsking(context.mode)) return transactionSetTable(table, setNumber);
  std::vector<std::string> items = setSelectorItems(table);
  std::optional<std::size_t> chosen = runSetSelectorDialog(context, shared, items);
  if (!chosen || sets == 0) return table.emptyCopy();
  return transactionSetTable(table, *chosen);
}

SegmentTable selectTransactionSet(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber) {
  if (countRows(table, RowKind::TransactionSet) > 0 && selectorCutsWithoutAsking(context.mode))
    return transactionSetTable(table, setNumber);
  return selectTransactionSet(context, std::make_shared<const SegmentTable>(table), setNumber);
}

}  // namespace qv
