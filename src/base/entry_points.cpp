/*
 * Gives the base layer's short entry-point names, each a direct call to one named function of the
 * settings, tag, text-file, progress, identity or recent-list code, with the arguments passed
 * through unchanged and nothing added. Each overload without a settings argument calls the
 * matching overload of its worker that has none.
 */
#include "base/entry_points.h"

#include "base/identity.h"
#include "base/tags.h"

namespace qv {

// Both V7INI overloads pass flags on by reference, so whatever the worker writes into it reaches
// the caller.
std::string V7INI(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags,
                  const SettingsFile& settings) {
  return readSettingsValue(mode, identity, flags, settings);
}
std::string V7INI(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags) {
  return readSettingsValue(mode, identity, flags);
}
std::string V7INIA(DataFolderFallback fallback, std::string_view defaultValue, const SettingsFile& settings) {
  return readDataFolderSetting(fallback, defaultValue, settings);
}
std::string V7INIA(DataFolderFallback fallback, std::string_view defaultValue) {
  return readDataFolderSetting(fallback, defaultValue);
}

std::string JXL_0001A(std::string_view text, std::string_view tag) { return joinedTagContents(text, tag); }
std::string JXL_0001B(std::string_view value, std::string_view tag) { return wrapInTag(value, tag); }
// The bool answer becomes 1 or 0, so this entry point returns an int flag.
int JXL_0001C(std::string_view text, std::string_view name) { return declaresTextElement(text, name) ? 1 : 0; }
std::size_t JXL_0001G(std::string_view text, std::string_view tag) { return countClosingTags(text, tag); }
std::string JXL_0001H(std::string_view text, std::string_view tag, long n) { return nthTagContents(text, tag, n); }
std::string JXL_0001I(std::string_view text) { return unescapePercentBrackets(text); }
std::string JXL_0001J(std::string_view text) { return unescapeBracketEntities(text); }

// JXL_0001E goes to writeTextFile, while JXL_0001F, like the header's JXL_0001D template, goes to
// createOrAppendTextFile; all of them pass the same mode argument.
void JXL_0001E(std::string_view text, const std::filesystem::path& file, TextFileWrite mode) {
  writeTextFile(text, file, mode);
}
void JXL_0001F(std::string_view text, const std::filesystem::path& file, TextFileWrite mode) {
  createOrAppendTextFile(text, file, mode);
}
// The worker fills records through the reference; the returned string is the worker's result,
// handed back as is.
std::string JXL_0026(const std::filesystem::path& file, int fieldNumber, std::vector<std::string>& records) {
  return loadTextRecords(file, fieldNumber, records);
}

ProgressMeter CTL702MTRA(ProgressMeter dialogValue, const std::string& message, const std::string& caption) {
  return openProgressMeter(dialogValue, message, caption);
}
void CTL702MTRB(ProgressMeter dialog) { closeProgressMeter(dialog); }
// CTL702MTRC and CTL702MTRE differ only in which worker takes the percent: setProgressMeter or
// forceProgressMeter.
void CTL702MTRC(double percent) { setProgressMeter(percent); }
void CTL702MTRD(const std::string& text) { setProgressStatus(text); }
void CTL702MTRE(double percent) { forceProgressMeter(percent); }

std::string V7TITLE(const std::string& productCode) { return productTitle(productCode); }

void CTLD61200B(RecentFileList& list, const std::string& fileName) { addToRecentList(list, fileName); }
void CTLD61200E(const std::string& productCode, const std::string& value, const std::string& section) {
  appendRecentEntry(productCode, value, section);
}
std::vector<std::optional<std::string>> CTLD61200H(const std::string& productCode, const std::string& section) {
  return recentEntriesByKey(productCode, section);
}
std::string CTLD61200I(const std::string& productCode, const std::string& section, int keyNumber) {
  return recentEntry(productCode, section, keyNumber);
}

}  // namespace qv
