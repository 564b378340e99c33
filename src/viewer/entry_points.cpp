/*
 * Forwards each call, arguments unchanged, to one named function and returns its result, so the
 * coded name and the readable name always behave alike. The overloads of CTL70200L and CTL70200T
 * pick the settings source: a SettingsFile given, or none.
 */
#include "viewer/entry_points.h"

#include "viewer/raw_browser.h"
#include "viewer/viewer_hub.h"

namespace qv {

std::string CTLD70200(const std::string& productCode, double passValue, const std::string& passFlag,
                      const std::filesystem::path& x12File, const std::filesystem::path& startFolder,
                      ViewerOutputMode mode, const std::filesystem::path& workingFolder, bool silent,
                      const ParseRequest* request) {
  // The defaults for working folder, silent and request are passed on as given.
  return viewX12File(productCode, passValue, passFlag, x12File, startFolder, mode, workingFolder, silent, request);
}

SegmentTable CTLD70205(const SelectorContext& context, const SegmentTable& table, std::size_t interchangeNumber) {
  return selectInterchange(context, table, interchangeNumber);
}
SegmentTable CTLD70224(const SelectorContext& context, const SegmentTable& table, std::size_t setNumber) {
  return selectTransactionSet(context, table, setNumber);
}

std::string CTLD70220(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table,
                      ViewerOutputMode mode) {
  // The table is passed by reference, so the overload that copies it into a shared table before
  // opening the dialog is chosen.
  return showSegmentBrowser(flag, file, table, mode);
}
std::size_t CTL70220A(const SegmentTable& table, const std::string& text, std::size_t startRow) {
  return findSegmentRow(table, text, startRow);
}
std::string CTL70220B(std::size_t rowCount, const Delimiters& delimiters) {
  return browserStatusText(rowCount, delimiters);
}
std::size_t CTL70220C(const SegmentTable& table, std::size_t current, long target) {
  // A target at or below 1, or past the row count, keeps the current row.
  return goToRow(table, current, target);
}

std::string CTL70201A(std::string_view text, int n, const Delimiters& delimiters) {
  return segmentDialogLine(text, n, delimiters);
}
int CTL70201B(std::string_view element, char subElement) { return componentCount(element, subElement); }

std::string CTL70200L(ViewerSetting setting, const SettingsFile& settings) { return viewerSetting(setting, settings); }
std::string CTL70200L(ViewerSetting setting) { return viewerSetting(setting); }
CheckTable CTL70200T(const SettingsFile& settings) { return readCheckTable(settings); }
CheckTable CTL70200T() { return readCheckTable(); }
// Only the start of the file is tested; any case of "ISA " counts.
bool CTL70200AO(const std::filesystem::path& file) { return fileStartsWithIsaBlank(file); }
std::string CTL70200AI(std::string_view text) { return textAfterFirstCr(text); }

}  // namespace qv
