/*
 * Turns a tables run's summary into display lines, keeps the single installed summary window, and
 * ends a dialog-started run. finishDialogRun first records a source that parsed at least one file
 * in the recent list, then passes the summary to the window installed earlier by
 * setRunSummaryScreen.
 */
#include "parse/run/run_summary.h"

#include <cstdio>

#include "base/recent_files.h"

namespace qv {

namespace {

RunSummaryScreen& screenSlot() {
  // A function-local static, empty until setRunSummaryScreen fills it, so finishDialogRun shows
  // nothing before that.
  static RunSummaryScreen screen;
  return screen;
}

// "0.4 s", "12.3 s", "2 min 05 s".
std::string elapsedText(std::chrono::milliseconds elapsed) {
  // Rounds to the nearest tenth of a second: 449 ms gives (449+50)/100 = 4, so "0.4 s"; 125300 ms
  // gives 1253 tenths, which is at least 600, so 1253/600 = 2 min and 125 % 60 = 5, giving "2 min
  // 05 s".
  const long long tenths = (elapsed.count() + 50) / 100;
  char text[40];
  if (tenths < 600)
    std::snprintf(text, sizeof text, "%lld.%lld s", tenths / 10, tenths % 10);
  else
    std::snprintf(text, sizeof text, "%lld min %02lld s", tenths / 600, (tenths / 10) % 60);
  return text;
}

}  // namespace

std::vector<std::string> runSummaryLines(const RunSummary& summary) {
  std::vector<std::string> lines;
  lines.push_back("Source : " + summary.source);
  lines.push_back("Files parsed : " + std::to_string(summary.filesParsed) + " of " +
                  std::to_string(summary.filesListed));
  lines.push_back("Records added : " + std::to_string(summary.recordsAdded));
  // This line and the service-line and key lines appear only when their counts are above zero.
  if (summary.recordsFound > 0)
    lines.push_back("Records found : " + std::to_string(summary.recordsFound) +
                    " (already in the tables, not added again)");
  lines.push_back("Records not written : " + std::to_string(summary.recordsNotWritten));
  if (summary.serviceLinesDropped > 0)
    lines.push_back("Service lines not written : " + std::to_string(summary.serviceLinesDropped) + " (the map holds " +
                    std::to_string(summary.mapServiceLines) + " per record)");
  if (summary.keysCut > 0) lines.push_back("Record keys cut : " + std::to_string(summary.keysCut));
  lines.push_back("Tables failed : " + std::to_string(summary.tablesFailed));
  lines.push_back("Elapsed time : " + elapsedText(summary.elapsed));
  lines.push_back("Log : " + summary.logFile);
  return lines;
}

void setRunSummaryScreen(RunSummaryScreen screen) { screenSlot() = std::move(screen); }
bool runSummaryScreenInstalled() { return static_cast<bool>(screenSlot()); }

void finishDialogRun(const RunSummary& summary) {
  // A run that parsed no file leaves the recent list unchanged.
  if (summary.filesParsed > 0) {
    RecentFileList list(summary.productCode, kDatabaseFilesSection);
    addToRecentList(list, summary.source);
  }
  // Without a window the run has told its failures already.
  if (const RunSummaryScreen& screen = screenSlot()) screen(summary);
}

std::string runMeterFileStatus(std::size_t index, std::size_t count) {
  return "file " + std::to_string(index) + " of " + std::to_string(count);
}

}  // namespace qv
