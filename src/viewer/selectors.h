// The interchange and transaction-set selectors: the user picks one
// interchange or set of a loaded table and the hub goes on with the table
// cut out for it. In report and batch modes they cut the part whose number
// they are given, without asking.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/parse_request.h"
#include "x12/segment_table.h"
#include "x12/viewer_settings.h"

namespace qv {

// What every selector is handed besides the table.
struct SelectorContext {
  const ViewerFieldLists* lists = nullptr;  // 108 to 111 are used
  std::string productCode;
  double passValue = 0;
  std::string passFlag;
  std::filesystem::path file;
  std::string startFolder;
  int mode = 1;
  ClaimStartIndex claimStarts;
  LoopList loopList;
  const CheckTable* checkTable = nullptr;
  const ParseRequest* request = nullptr;
  std::string workingFolder;
};

// True for the modes in which the selectors cut without asking.
bool selectorCutsWithoutAsking(int mode);

// The table of the chosen interchange; an empty table when the user left.
SegmentTable CTLD70205(const SelectorContext& context, const SegmentTable& table, std::size_t interchangeNumber);
// The table of the chosen set; an empty table when the user left.
SegmentTable CTLD70224(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber);

// The dialogs (Qt screens): the 1-based item chosen, or nullopt when the
// user left.
std::optional<std::size_t> runInterchangeSelectorDialog(const SelectorContext& context, const SegmentTable& table,
                                                        const std::vector<std::string>& items);
std::optional<std::size_t> runSetSelectorDialog(const SelectorContext& context, const SegmentTable& table,
                                                const std::vector<std::string>& items);

}  // namespace qv
