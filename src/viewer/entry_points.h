// The viewer's entry points under the names they carry in issues, each a
// one-line forward to the function that does the work. Code calls the
// readable names; this file is the index from one to the other.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/parse_request.h"
#include "viewer/output_mode.h"
#include "viewer/selectors.h"
#include "viewer/viewer_settings.h"
#include "x12/segment_table.h"

namespace qv {

// ---- The hub -----------------------------------------------------------------

// CTLD70200: shows an X12 file in the screen for its set (viewX12File).
std::string CTLD70200(const std::string& productCode, double passValue, const std::string& passFlag,
                      const std::filesystem::path& x12File, const std::filesystem::path& startFolder,
                      ViewerOutputMode mode, const std::filesystem::path& workingFolder = {}, bool silent = false,
                      const ParseRequest* request = nullptr);

// ---- The selectors -------------------------------------------------------------

// CTLD70205: the interchange selector (selectInterchange).
SegmentTable CTLD70205(const SelectorContext& context, const SegmentTable& table, std::size_t interchangeNumber);
// CTLD70224: the transaction-set selector (selectTransactionSet).
SegmentTable CTLD70224(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber);

// ---- The raw segment browser ----------------------------------------------------

// CTLD70220: the browser, or its rendering in a report mode (showSegmentBrowser).
std::string CTLD70220(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table,
                      ViewerOutputMode mode);
// CTL70220A: the next row holding a search text (findSegmentRow).
std::size_t CTL70220A(const SegmentTable& table, const std::string& text, std::size_t startRow);
// CTL70220B: the segment count and delimiters under the list (browserStatusText).
std::string CTL70220B(std::size_t rowCount, const Delimiters& delimiters);
// CTL70220C: the row Go To moves to (goToRow).
std::size_t CTL70220C(const SegmentTable& table, std::size_t current, long target);

// ---- The segment dialog ---------------------------------------------------------

// CTL70201A: line n of the segment dialog (segmentDialogLine).
std::string CTL70201A(std::string_view text, int n, const Delimiters& delimiters);
// CTL70201B: the components of an element (componentCount).
int CTL70201B(std::string_view element, char subElement);

// ---- Viewer settings --------------------------------------------------------

// One value of the viewer settings.
std::string CTL70200L(ViewerSetting setting, const SettingsFile& settings);
// One value of the viewer settings in v7.ini of the current folder.
std::string CTL70200L(ViewerSetting setting);
// The name and value pairs of [X12CHECKTABLE].
CheckTable CTL70200T(const SettingsFile& settings);
// The same from v7.ini of the current folder.
CheckTable CTL70200T();
// The file begins with "ISA " (any case).
bool CTL70200AO(const std::filesystem::path& file);
// The text after its first CR.
std::string CTL70200AI(std::string_view text);

}  // namespace qv
