// The interchange and transaction-set selectors: the user picks one
// interchange or set of a loaded table and the hub goes on with the table
// cut out for it. In report and batch modes they cut the part whose number
// they are given, without asking.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "viewer/output_mode.h"
#include "viewer/screen_context.h"
#include "x12/segment_table.h"
#include "viewer/viewer_settings.h"

namespace qv {

// What every selector is handed besides the table: the hub's screen
// context (without a table: claimStarts are those of the table the
// selector cuts) and the viewer settings the selectors read.
struct SelectorContext : ScreenContext {
  const ViewerFieldLists* lists = nullptr;  // 108 to 111 are used
  LoopList loopList{};
  const CheckTable* checkTable = nullptr;
  // The interchange start rows of the table the selectors are handed
  // (interchangeStartRows), when the caller cuts it many times; null: found
  // by each cut.
  const std::vector<std::size_t>* interchangeStarts = nullptr;
};

// True for the modes in which the selectors cut without asking: the text,
// HTML, RTF and PDF reports and the two batch modes.
bool selectorCutsWithoutAsking(ViewerOutputMode mode);

// The table of the chosen interchange; an empty table when the user left.
// Without asking, interchange interchangeNumber.
// The selector's "View Data" browser shares the table.
SegmentTable selectInterchange(const SelectorContext& context, const SharedSegmentTable& table,
                               std::size_t interchangeNumber);
SegmentTable selectInterchange(const SelectorContext& context, const SegmentTable& table,
                               std::size_t interchangeNumber);
// The table of the chosen set; an empty table when the user left. Without
// asking, set setNumber.
SegmentTable selectTransactionSet(const SelectorContext& context, const SharedSegmentTable& table,
                                  std::size_t setNumber);
SegmentTable selectTransactionSet(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber);

// The dialogs (Qt screens, reached through the screen registry): the
// 1-based item chosen, or nullopt when the user left.
std::optional<std::size_t> runInterchangeSelectorDialog(const SelectorContext& context,
                                                        const SharedSegmentTable& table,
                                                        const std::vector<std::string>& items);
std::optional<std::size_t> runSetSelectorDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                                const std::vector<std::string>& items);

}  // namespace qv
