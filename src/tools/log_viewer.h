// The log viewer.
#pragma once

namespace qv {

// Which log the viewer shows; the numbers are the ones callers have always
// passed for them.
enum class LogKind {
  Parse = 8,   // the log of the last parse run: parse.log
  Map = 9,     // the map log of the last run that asked for one: v7map.log
  Build = 11,  // the log of the last Build Tables run: build.log
};

// The file name of a log in the current folder.
const char* logFileName(LogKind log);

// Opens the log of the current folder in the user's text editor (through
// the launcher). A log that is not there, or an editor that cannot be
// started, is told in an Alert with the reason.
void showLog(LogKind log);

}  // namespace qv
