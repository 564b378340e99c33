// The viewer's Qt screens that the core opens through its registry
// (viewer/screen_registry.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/selectors.h"
#include "x12/segment_table.h"

namespace qv {

// Registers the dialogs below with the viewer core.
void registerViewerScreens();

// The non-modal raw segment browser over the table.
void showRawBrowserWindow(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table);
// The selector dialogs: the 1-based item chosen, or nullopt when the user
// left.
std::optional<std::size_t> chooseInterchangeDialog(const SelectorContext& context, const SegmentTable& table,
                                                   const std::vector<std::string>& items);
std::optional<std::size_t> chooseSetDialog(const SelectorContext& context, const SegmentTable& table,
                                           const std::vector<std::string>& items);
// The hub's test-mode dialog "X12".
void showHubTestWindow();

}  // namespace qv
