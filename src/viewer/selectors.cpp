#include "viewer/selectors.h"

#include "x12/segment_access.h"
#include "x12/table_cuts.h"

namespace qv {

bool selectorCutsWithoutAsking(int mode) {
  return (mode >= 100 && mode <= 103) || mode == 109 || mode == 113;
}

SegmentTable CTLD70205(const SelectorContext& context, const SegmentTable& table, std::size_t interchangeNumber) {
  if (selectorCutsWithoutAsking(context.mode)) return interchangeTable(table, interchangeNumber);
  std::vector<std::string> items = interchangeSelectorItems(table);
  std::optional<std::size_t> chosen = runInterchangeSelectorDialog(context, table, items);
  if (!chosen) return table.emptyCopy();
  // The one-line "Error" list cuts nothing.
  if (countRows(table, RowKind::Interchange) == 0) return table.emptyCopy();
  return interchangeTable(table, *chosen);
}

SegmentTable CTLD70224(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber) {
  std::size_t sets = countRows(table, RowKind::TransactionSet);
  if (sets > 0 && selectorCutsWithoutAsking(context.mode)) return transactionSetTable(table, setNumber);
  std::vector<std::string> items = setSelectorItems(table);
  std::optional<std::size_t> chosen = runSetSelectorDialog(context, table, items);
  if (!chosen || sets == 0) return table.emptyCopy();
  return transactionSetTable(table, *chosen);
}

}  // namespace qv
