/*
 * Converts v7.ini between its Windows-1252 bytes on disk and the UTF-8 text the editing dialog
 * shows, and routes the menu command to whichever dialog was registered. Reading splits the file
 * into lines and converts each; saving walks the UTF-8 text one character at a time, maps each to
 * a Windows-1252 byte, ends every line with CR LF and appends 0x1A. settingsFileRefusal is checked
 * before any read, both when opening the editor and when replacing its text from another file. The
 * opener lives in a function-local static slot, filled by setSettingsEditorWindow and used by
 * openSettingsFileEditor.
 */
#include "tools/settings_editor.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "base/not_available.h"
#include "base/settings.h"
#include "platform/files/files.h"
#include "platform/files/read_only.h"
#include "platform/kit/cp1252.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

SettingsEditorOpener& editorSlot() {
  // A function-local static is built on first use, so registering from another file's start-up
  // code does not depend on initialisation order.
  static SettingsEditorOpener slot;
  return slot;
}

// The next character of UTF-8 text at i, moving i past it; nullopt for a
// malformed sequence (i then moves one byte on).
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The lead byte's high bits give the length: "é" is C3 A9; C3 & E0 is C0, so length 2 and c = 3;
  // then (3 << 6) | (A9 & 3F) = 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    // A lone continuation byte or a lead of F8 or above starts no sequence.
    ++i;
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is malformed; i moves one byte so the caller's loop
  // still advances.
  if (i + length > text.size()) {
    ++i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Every byte after the lead must be of the form 10xxxxxx.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return c;
}

// A character for a message (messages are Windows-1252, so the character
// itself cannot be shown): its Unicode number.
std::string describeCharacter(std::optional<char32_t> c) {
  if (!c) return "an invalid byte";
  char code[24];
  // At least four hex digits: 0xE9 prints as "U+00E9"; 24 bytes hold any 32-bit value.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
  return std::string("the character ") + code;
}

}  // namespace

fs::path settingsFileIn(const fs::path& folder) { return findIgnoringCase(folder, kSettingsFileName); }

std::string settingsFileRefusal(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // A stat failure, such as a missing file, gives no refusal, so a missing file can still be
  // edited and then made.
  return ec ? std::string() : oversizedSettingsFileText(file, size);
}

std::string settingsFileEditorText(const fs::path& file) {
  if (!settingsFileRefusal(file).empty()) return {};
  std::string bytes;
  std::error_code ec;
  // An unreadable file opens as empty text, like a missing one.
  if (!readWholeFile(file, bytes, ec)) return {};
  std::string text;
  bool first = true;
  for (std::string_view line : splitLines(bytes)) {
    if (!first) text += '\n';
    first = false;
    text += cp1252ToUtf8(line);
  }
  return text;
}

bool settingsFileBytes(std::string_view editorText, std::string& bytes, std::string& problem) {
  bytes.clear();
  problem.clear();
  // A non-empty text gets CR LF after every line, the last included: "A\nB" becomes "A\r\nB\r\n"
  // then 0x1A.
  if (!editorText.empty()) {
    int line = 1;
    for (std::size_t i = 0; i < editorText.size();) {
      const std::optional<char32_t> c = nextCharacter(editorText, i);
      // The newline is turned into CR LF before the byte lookup, and line counts from 1 for the
      // message.
      if (c && *c == U'\n') {
        bytes += "\r\n";
        ++line;
        continue;
      }
      // A malformed sequence also yields -1 and is reported as "an invalid byte".
      const int stored = c ? cp1252ByteOf(*c) : -1;
      if (stored < 0) {
        problem = "Line " + std::to_string(line) +
                  " holds " + describeCharacter(c) + ", which " + kSettingsFileName +
                  " (Windows-1252) cannot store. Nothing was saved.";
        // The partial bytes are dropped, so a failed conversion never hands back part of a file.
        bytes.clear();
        return false;
      }
      bytes += static_cast<char>(stored);
    }
    bytes += "\r\n";
  }
  bytes += '\x1A';
  return true;
}

bool saveSettingsFileText(const fs::path& file, std::string_view editorText) {
  std::string bytes;
  std::string problem;
  if (!settingsFileBytes(editorText, bytes, problem)) {
    ui().alert(problem);
    return false;
  }
  std::error_code ec;
  if (!replaceFile(file, bytes, ec)) {
    // A read-only file gets its own wording; any other failure shows the system's message for ec.
    const std::string why = isReadOnlyFile(file) ? "the file is read-only" : ec.message();
    ui().alert(file.filename().string() + " was not saved: " + why + " (" + file.string() +
               "). The file is unchanged.");
    return false;
  }
  return true;
}

std::string replaceSettingsText(const std::string& text, const fs::path& startFolder) {
  // Every early return gives back the current text unchanged.
  if (!ui().askYesNo("WARNING ", "Replace current initialization file", false)) return text;
  const std::string picked = ui().pickOpenFile("Select initialization file to use.", startFolder.string(), "*.ini");
  // An empty pick means the picker was cancelled.
  if (picked.empty() || !isRegularFile(picked)) return text;
  if (const std::string refusal = settingsFileRefusal(picked); !refusal.empty()) {
    ui().alert(refusal);
    return text;
  }
  return settingsFileEditorText(picked);
}

void setSettingsEditorWindow(SettingsEditorOpener opener) { editorSlot() = std::move(opener); }

void openSettingsFileEditor() {
  // With no dialog registered, the user is told the feature is not available.
  if (!editorSlot()) {
    reportNotAvailable();
    return;
  }
  std::error_code ec;
  // If the current folder cannot be read, "." is used both for the size check and for the editor.
  const fs::path folder = fs::current_path(ec);
  // An oversized file is refused before anything reads it; the editor does
  // not open, so its Save cannot replace the file with what it did not show.
  if (const std::string refusal = settingsFileRefusal(settingsFileIn(ec ? fs::path(".") : folder)); !refusal.empty()) {
    ui().alert(refusal);
    return;
  }
  editorSlot()(ec ? fs::path(".") : folder);
}

}  // namespace qv
