// The viewer hub: the one entry point through which an X12 file is shown.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "x12/delimiters.h"

#include "base/parse_request.h"

namespace qv {

// Shows x12File (empty: asks for one, starting in startFolder) in the
// screen for its transaction set. passValue and passFlag go unchanged to
// the screens; outputMode is the ViewerOutputMode (1: interactive dialog).
// silent "ON" asks no questions on a file that is not X12. Returns "" in
// the interactive mode, the rendering in report modes, or the first
// warning text for a file that is not X12.
std::string CTLD70200(const std::string& productCode, double passValue, const std::string& passFlag,
                      const std::string& x12File, const std::string& startFolder, int outputMode,
                      int unused1 = 0, int unused2 = 0, const std::string& workingFolder = "",
                      const std::string& silent = "", const ParseRequest* request = nullptr);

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
