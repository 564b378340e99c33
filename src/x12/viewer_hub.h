// The viewer hub: the one entry point through which an X12 file is shown.
#pragma once

#include <string>

#include "parse/parse_request.h"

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

}  // namespace qv
