// The settings-file editor: v7.ini of a folder as plain text in a modal
// editing dialog (tools/screens, registered at start-up), saved back whole.
//
// The file's Windows-1252 bytes reach the widget as UTF-8 with "\n" line
// ends and come back through the same table, so an untouched file saves
// with its own bytes apart from CR LF line ends and the final 0x1A. A
// character Windows-1252 cannot hold stops the save with a message; it
// never becomes "?". The file is replaced through a temporary file, so a
// failed write leaves the old one as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/slot.h"

namespace qv {

// The settings file of folder: "v7.ini" found ignoring case (its spelling
// kept), else folder / "v7.ini".
std::filesystem::path settingsFileIn(const std::filesystem::path& folder);

// Why the file cannot be edited: over the largest settings file (the
// message names its size); "" when it can (a missing file can: it is made).
std::string settingsFileRefusal(const std::filesystem::path& file);

// The text of the file for the editing widget (UTF-8, "\n" between lines,
// no final line end, the final 0x1A dropped); "" when the file is missing
// or refused.
std::string settingsFileEditorText(const std::filesystem::path& file);

// The bytes Save writes for an editor text: every line in Windows-1252
// followed by CR LF, then one 0x1A. An empty text gives just the 0x1A.
// When a character has no Windows-1252 byte, nothing is returned and
// problem says which character and where.
bool settingsFileBytes(std::string_view editorText, std::string& bytes, std::string& problem);

// Save: writes the editor text to file. A character Windows-1252 cannot hold
// or a failed write is told through ui() and gives false; the old file is
// then unchanged.
bool saveSettingsFileText(const std::filesystem::path& file, std::string_view editorText);

// Asks "Replace current initialization file" (title "WARNING "); on Yes lets
// the user pick a file ("Select initialization file to use.", "*.ini", in
// startFolder) and returns its text in the editor's form; otherwise, or
// when the file is missing, returns text unchanged.
std::string replaceSettingsText(const std::string& text, const std::filesystem::path& startFolder);

// Shows the editor on the settings file of a folder, modally.
using SettingsEditorOpener = Slot<void(const std::filesystem::path& folder)>;
void setSettingsEditorWindow(SettingsEditorOpener opener);

// The menu's "Settings File Editor": the editor on v7.ini of the current
// folder. Without a registered dialog the user is told "Not available in
// this build.".
void openSettingsFileEditor();

}  // namespace qv
