// The named entry points of the base layer, each a one-line forward to the
// function that does the work. Read it as an index: find the name, follow
// the forward.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/parse_request.h"
#include "base/progress_meter.h"
#include "base/recent_files.h"
#include "base/settings.h"
#include "base/textfile.h"

namespace qv {

// ---- Settings (v7.ini) ------------------------------------------------------

// The value a mode selects: flag strings, communications, SETPOS/SETTOS.
std::string V7INI(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags,
                  const SettingsFile& settings);
// The same on v7.ini of the current folder.
std::string V7INI(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags);
// DATADIRECTORY= of [SYSTEM], or the fallback.
std::string V7INIA(DataFolderFallback fallback, std::string_view defaultValue, const SettingsFile& settings);
// The same on v7.ini of the current folder.
std::string V7INIA(DataFolderFallback fallback, std::string_view defaultValue);

// ---- Tag pairs ---------------------------------------------------------------

// Contents of every pair of a tag, joined.
std::string JXL_0001A(std::string_view text, std::string_view tag);
// A value wrapped in an upper-cased tag pair.
std::string JXL_0001B(std::string_view value, std::string_view tag);
// 1 when the text declares the element as #PCDATA, else 0.
int JXL_0001C(std::string_view text, std::string_view name);
// Number of closing tags.
std::size_t JXL_0001G(std::string_view text, std::string_view tag);
// Contents of the n-th pair.
std::string JXL_0001H(std::string_view text, std::string_view tag, long n);
// "%3E" and "%3C" back to ">" and "<".
std::string JXL_0001I(std::string_view text);
// The bracket entities back to brackets.
std::string JXL_0001J(std::string_view text);

// ---- Text files ----------------------------------------------------------------

// Create or append; the second argument is not used.
template <typename Ignored>
void JXL_0001D(std::string_view text, const Ignored&, const std::filesystem::path& file, TextFileWrite mode) {
  createOrAppendTextFile(text, file, mode);
}
// Creates, appends to or creates a read-only text file.
void JXL_0001E(std::string_view text, const std::filesystem::path& file, TextFileWrite mode);
// Create or append.
void JXL_0001F(std::string_view text, const std::filesystem::path& file, TextFileWrite mode);
// A text file's lines appended as records; returns the error text.
std::string JXL_0026(const std::filesystem::path& file, int fieldNumber, std::vector<std::string>& records);

// ---- Progress meter --------------------------------------------------------

// Opens the meter.
ProgressMeter CTL702MTRA(ProgressMeter dialogValue, const std::string& message, const std::string& caption);
// Closes the meter.
void CTL702MTRB(ProgressMeter dialog);
// Moves the meter.
void CTL702MTRC(double percent);
// Sets the status line.
void CTL702MTRD(const std::string& text);
// Moves the meter even while meters are off.
void CTL702MTRE(double percent);

// ---- Identity ----------------------------------------------------------------

// The window title of a product code.
std::string V7TITLE(const std::string& productCode);

// ---- Recent-file list ------------------------------------------------------

// Adds a file to the menu's recent list.
void CTLD61200B(RecentFileList& list, const std::string& fileName);
// Appends a value at the first empty key.
void CTLD61200E(const std::string& productCode, const std::string& value, const std::string& section);
// The values of keys "1" to "21" by key number.
std::vector<std::optional<std::string>> CTLD61200H(const std::string& productCode, const std::string& section);
// The value of one key.
std::string CTLD61200I(const std::string& productCode, const std::string& section, int keyNumber);

// ---- Request options

// requestHasOption: HO (HeaderLine), OW, DEBUG, SL or ML named in the options.
bool CTL61100J(const ParseRequest& request, OptionKeyword keyword);

// ---- Hooks
// Hook points for features this program does not provide. Each accepts
// any arguments, does nothing and returns nothing; callers go on as if it
// had succeeded. Nothing here loads a library or starts a program.

// PDF output of reports, claim lists, claim data, listings and claim forms.
template <typename... Args> void PDFOPEN(Args&&...) {}
template <typename... Args> void PDFNEWPAGE(Args&&...) {}
template <typename... Args> void PDFATSAY(Args&&...) {}
template <typename... Args> void PDFCLOSE(Args&&...) {}
// Opening a PDF file from the format chooser.
template <typename... Args> void RUNPDF(Args&&...) {}
// The "CSV Viewer" buttons of the examples and sample-project tools.
template <typename... Args> void CTLD65500(Args&&...) {}
// One mode of the log and data viewer.
template <typename... Args> void JXLF0701(Args&&...) {}
// Starting a browser from code that no menu reaches.
template <typename... Args> void RUNBROWSER(Args&&...) {}
// The examples installer's file and drive steps.
template <typename... Args> void V7FILE(Args&&...) {}
template <typename... Args> void CURDRIVE(Args&&...) {}

}  // namespace qv
