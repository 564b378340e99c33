// The viewer hub: the one entry point through which an X12 file is shown.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/parse_request.h"
#include "viewer/output_mode.h"
#include "x12/delimiters.h"

namespace qv {

// Shows x12File (empty: asks for one, starting in startFolder) in the
// screen for its transaction set. passValue and passFlag go unchanged to
// the screens, and so does mode (Interactive: open the dialogs). silent asks
// no questions on a file that is not X12. Returns "" in the interactive
// mode, the rendering in report modes, or the first warning text for a file
// that is not X12. workingFolder empty means the current folder.
std::string viewX12File(const std::string& productCode, double passValue, const std::string& passFlag,
                        const std::filesystem::path& x12File, const std::filesystem::path& startFolder,
                        ViewerOutputMode mode, const std::filesystem::path& workingFolder = {}, bool silent = false,
                        const ParseRequest* request = nullptr);
// As viewX12File in the interactive mode; opened receives the file that was
// read and shown (the one given, or the one the user picked in its place),
// and stays empty when no file opened: cancelled, missing, declined or
// unreadable. Recent-file lists keep only such files.
std::string viewX12FileAndTell(const std::string& productCode, const std::filesystem::path& x12File,
                               const std::filesystem::path& startFolder, ViewerOutputMode mode,
                               const std::filesystem::path& workingFolder, std::filesystem::path& opened);

// What the hub learns of a file before loading it.
struct X12FileCheck {
  bool standard = true;                  // begins with "ISA" (or a byte-order mark and "ISA")
  std::optional<std::size_t> isaOffset;  // where the first ISA starts
  Delimiters delimiters;                 // read from that ISA
  std::string isaError;                  // "" when the ISA is usable
  std::string notStandardText;           // the warning for a file that is not standard
};
// Checks the bytes of file: where its ISA is, whether that ISA is whole and
// well formed, and its delimiters. beginsWithIsa is the answer of the
// ISA test of the file (CTL70200AK).
X12FileCheck checkX12File(const std::filesystem::path& file, std::string_view bytes, bool beginsWithIsa);

}  // namespace qv
