// The log viewer. The parse, map and build logs open in the user's text
// editor; the other modes show a log of the current folder in the viewer's
// own dialog ("o64100"), the command log in a grid with a search, and the
// ODBC table browser (odbc_browser.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"

namespace qv {

// What the viewer shows; the numbers are the ones callers have always
// passed for them.
enum class LogKind {
  ViewFile = 1,     // a file the user names ("Enter File Name")
  CommandLog = 2,   // the command-log table in a grid with a search
  Status = 4,       // status.log
  OdbcData = 5,     // the ODBC table browser
  Suspend = 6,      // suspend.log
  Parse = 8,        // the log of the last parse run: parse.log
  Map = 9,          // the map log of the last run that asked for one: v7map.log
  Conversion = 10,  // conv.log
  Build = 11,       // the log of the last Build Tables run: build.log
};

// True for the logs that open in the text editor.
inline bool opensInEditor(LogKind log) {
  return log == LogKind::Parse || log == LogKind::Map || log == LogKind::Build;
}

// The file name of a log in the current folder ("" for the modes that show
// no log file).
const char* logFileName(LogKind log);
// The title of the viewer's dialog for a mode ("" for the editor's logs).
const char* logTitle(LogKind log);

// The text the dialog shows for status.log, suspend.log and conv.log (from
// the current folder) or a named file: the file's bytes without a final
// 0x1A; an empty text when it is missing, except conv.log, which says
// "conv.log  Not found " and the folder.
std::string logText(LogKind log, const std::string& namedFile = {});

// The command-log table: one value of its field JXL07E per record.
struct CommandLog {
  std::vector<std::string> records;
  // A grid line: the record number, ">" and the field.
  std::string line(std::size_t record) const;
};
// The table as the load hook leaves it: nothing is loaded.
CommandLog loadCommandLog();
// "Locate": from the record current (0-based) onward, the first record
// whose field holds the text (compared in upper case, the text's trailing
// blanks removed); current when none does or the text is blank.
std::size_t locateInCommandLog(const CommandLog& log, std::size_t current, std::string_view text);

// The dialogs of the viewer, registered by the screens.
struct LogDialogs {
  // "Enter File Name": the name typed or browsed; "" for "Exit".
  Slot<std::string()> enterFileName;
  // The text in the modal "o64100" dialog under the title.
  Slot<void(const std::string& title, const std::string& text)> showText;
  Slot<void(const CommandLog& log)> showCommandLog;
  Slot<void()> showOdbcBrowser;
};
void setLogDialogs(LogDialogs dialogs);

// Shows the log of the mode. An editor's log that is not there, or an
// editor that cannot be started, is told in an Alert with the reason.
void showLog(LogKind log);

}  // namespace qv
