// The viewer's Qt screens that the core opens through its registry
// (viewer/screen_registry.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/output_mode.h"
#include "viewer/selectors.h"
#include "x12/segment_table.h"

namespace qv {

// Registers the dialogs below with the viewer core.
void registerViewerScreens();

// The raw segment browser over the table: a window of its own, cascaded
// from the window that opened it, sharing the table.
void showRawBrowserWindow(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table);
// The selector dialogs: the 1-based item chosen, or nullopt when the user
// left.
std::optional<std::size_t> chooseInterchangeDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                                   const std::vector<std::string>& items);
std::optional<std::size_t> chooseSetDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                           const std::vector<std::string>& items);
// The hub's test-mode dialog "X12".
void showHubTestWindow();

// The non-modal segment dialog: one line per element of the segment; its
// Select opens the element dialog on the current line. flag and mode go on
// unchanged to the element dialog.
// It shares the table and outlives the browser that opened it.
void openSegmentDialog(const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode mode);
// The non-modal element dialog: element n of the segment in full.
void openElementDialog(int n, const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode mode);

// The shared modal "Search" dialog: the search text as the field stands when
// it closes (previous, padded to 40 blanks, to start with).
std::string askSearchText(const std::string& previous);
// The shared modal "Go To Segement" dialog: the number entered, 0 when the
// field holds none.
long askSegmentNumber(long number);

}  // namespace qv
