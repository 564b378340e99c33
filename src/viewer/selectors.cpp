#include "viewer/selectors.h"

#include "x12/segment_access.h"
#include "x12/table_cuts.h"

namespace qv {

bool selectorCutsWithoutAsking(ViewerOutputMode mode) {
  switch (mode) {
    case ViewerOutputMode::Text:
    case ViewerOutputMode::Html:
    case ViewerOutputMode::Rtf:
    case ViewerOutputMode::Pdf:
    case ViewerOutputMode::Export:
    case ViewerOutputMode::Write835Files: return true;
    default: return false;
  }
}

SegmentTable selectInterchange(const SelectorContext& context, const SegmentTable& table,
                               std::size_t interchangeNumber) {
  if (selectorCutsWithoutAsking(context.mode)) return CTL70205A(interchangeNumber, table);
  std::vector<std::string> items = interchangeSelectorItems(table);
  std::optional<std::size_t> chosen = runInterchangeSelectorDialog(context, table, items);
  if (!chosen) return table.emptyCopy();
  // The one-line "Error" list cuts nothing.
  if (CTL70200AA("ISA", table) == 0) return table.emptyCopy();
  return CTL70205A(*chosen, table);
}

SegmentTable selectTransactionSet(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber) {
  std::size_t sets = CTL70200AA("ST", table);
  if (sets > 0 && selectorCutsWithoutAsking(context.mode)) return CTL70224A(setNumber, table);
  std::vector<std::string> items = setSelectorItems(table);
  std::optional<std::size_t> chosen = runSetSelectorDialog(context, table, items);
  if (!chosen || sets == 0) return table.emptyCopy();
  return CTL70224A(*chosen, table);
}

}  // namespace qv
