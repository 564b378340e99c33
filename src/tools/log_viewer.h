// The log viewer.
#pragma once

namespace qv {

// Which log the viewer shows; the numbers are the ones callers have always
// passed for them.
enum class LogKind {
  Parse = 8,   // the log of the last parse run
  Build = 11,  // the log of the last Build Tables run
};

void showLog(LogKind log);

}  // namespace qv
