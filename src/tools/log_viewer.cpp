/*
 * Maps each LogKind to a log file name and a dialog title, reads logs from the current folder, and
 * routes showLog either to the editor launcher or to the dialogs registered through setLogDialogs.
 * The registered LogDialogs live in one function-local static, so setLogDialogs has to run before
 * showLog can reach a dialog. Any slot left empty makes showLog fall through to
 * reportNotAvailable. The command-log helpers format and search a records vector that
 * loadCommandLog leaves empty.
 */
#include "tools/log_viewer.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/not_available.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Created on first call, so registration and lookup share one instance whatever the order of
// static initialisation.
LogDialogs& logDialogs() {
  static LogDialogs dialogs;
  return dialogs;
}

// The file's bytes without a final 0x1A; nullopt when it is not there.
std::optional<std::string> fileText(const fs::path& file) {
  if (!isRegularFile(file)) return std::nullopt;
  std::string text;
  std::error_code ec;
  if (!readWholeFile(file, text, ec)) return std::nullopt;
  return text;
}

// A failing current_path leaves folder empty; the lookup below then finds no regular file and the
// user gets the alert instead of a launch.
void openInEditor(LogKind log) {
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  const std::string name = logFileName(log);
  const fs::path file = findIgnoringCase(folder, name);
  if (!fs::is_regular_file(file, ec)) {
    ui().alert(name + "  Not found " + folder.string());
    return;
  }
  std::string error;
  // On failure launch fills error, which is appended to the alert.
  if (!launch(file.string(), &error)) ui().alert(name + " could not be opened: " + error);
}

}  // namespace

const char* logFileName(LogKind log) {
  switch (log) {
    case LogKind::Parse: return "parse.log";
    case LogKind::Map: return "v7map.log";
    case LogKind::Build: return "build.log";
    case LogKind::Status: return "status.log";
    case LogKind::Suspend: return "suspend.log";
    case LogKind::Conversion: return "conv.log";
    case LogKind::ViewFile:
    case LogKind::CommandLog:
    case LogKind::OdbcData: return "";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to LogKind.
  return "";
}

const char* logTitle(LogKind log) {
  switch (log) {
    case LogKind::ViewFile: return "View File";
    case LogKind::CommandLog: return "View Command Log";
    case LogKind::Status: return "View Status Log";
    case LogKind::OdbcData: return "View ODBC Data";
    case LogKind::Suspend: return "View Suspend Log";
    case LogKind::Conversion: return "Conversion Log";
    case LogKind::Parse:
    case LogKind::Map:
    case LogKind::Build: return "";
  }
  return "";
}

// ViewFile reads the name the user typed, resolved by resolveUserPath; every other kind reads
// logFileName(log) from the current folder. Example: a missing status.log gives "", a missing
// conv.log gives "conv.log  Not found " and the folder.
std::string logText(LogKind log, const std::string& namedFile) {
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  if (log == LogKind::ViewFile) return fileText(resolveUserPath(namedFile)).value_or("");
  const std::string name = logFileName(log);
  std::optional<std::string> text = fileText(findIgnoringCase(folder, name));
  if (!text && log == LogKind::Conversion) return name + "  Not found " + folder.string();
  return text.value_or("");
}

// Numbers are shown from 1. Example: record 0 holding "RUN" gives "1>RUN"; an index past the end
// gives just the number and ">".
std::string CommandLog::line(std::size_t record) const {
  return std::to_string(record + 1) + ">" + (record < records.size() ? records[record] : std::string());
}

CommandLog loadCommandLog() { return {}; }

// Only trailing blanks are trimmed; leading ones stay part of the search. Example: records {"abc",
// "xyz"}, current 0, text "XY " searches for "XY" and returns 1. A match in record current itself
// also returns current.
std::size_t locateInCommandLog(const CommandLog& log, std::size_t current, std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return current;
  const std::string wanted = toUpper(text);
  for (std::size_t record = current; record < log.records.size(); ++record)
    if (toUpper(log.records[record]).find(wanted) != std::string::npos) return record;
  return current;
}

void setLogDialogs(LogDialogs dialogs) { logDialogs() = std::move(dialogs); }

// Editor logs are handled first. Each case breaks out of the switch when its slot is empty, which
// leads to reportNotAvailable. An empty file name returns without any message.
void showLog(LogKind log) {
  if (opensInEditor(log)) {
    openInEditor(log);
    return;
  }
  const LogDialogs& dialogs = logDialogs();
  switch (log) {
    case LogKind::ViewFile: {
      if (!dialogs.enterFileName || !dialogs.showText) break;
      const std::string name = dialogs.enterFileName();
      if (name.empty()) return;
      dialogs.showText(logTitle(log), logText(log, name));
      return;
    }
    case LogKind::CommandLog:
      if (!dialogs.showCommandLog) break;
      dialogs.showCommandLog(loadCommandLog());
      return;
    case LogKind::OdbcData:
      if (!dialogs.showOdbcBrowser) break;
      dialogs.showOdbcBrowser();
      return;
    default:
      if (!dialogs.showText) break;
      dialogs.showText(logTitle(log), logText(log));
      return;
  }
  reportNotAvailable();
}

}  // namespace qv
