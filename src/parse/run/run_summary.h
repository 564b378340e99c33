// What a tables run did, told to the user when a run started from the
// Database Parser dialog ends: the files, the records added and not
// written, the tables that lost records and the time it took. The screens
// library installs the window that shows it; without one nothing is shown.
//
//   setRunSummaryScreen(&showRunSummaryWindow);  // at start-up
//   ... a dialog run ends: the runner calls finishDialogRun(summary)
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/slot.h"

namespace qv {

struct RunSummary {
  std::string productCode;
  std::string source;             // the file or folder the user gave
  std::string logFile;            // parse.log, or the PARSELOG= file
  std::size_t filesListed = 0;    // the source's files
  std::size_t filesParsed = 0;    // of them, read and handed to the engine
  std::size_t filesRead = 0;      // files the engine read, in either kind of run
  std::size_t recordsWritten = 0; // records the engine handed to its output
  std::size_t recordsAdded = 0;   // rows added to the tables
  std::size_t recordsFound = 0;   // records LOOKUP found in the tables: not added again, as asked
  std::size_t recordsNotWritten = 0;  // rows a table refused or had no table for
  std::size_t keysCut = 0;        // records stored with a key cut to its column
  std::size_t tablesFailed = 0;   // tables that left records unwritten
  // Service lines of records with more lines than the map holds: the
  // records are written without them. Told on a line of their own, not as a
  // failure of the run.
  long long serviceLinesDropped = 0;
  int mapServiceLines = 0;        // the service lines the map holds
  std::chrono::milliseconds elapsed{0};
  std::vector<std::string> failures;  // the run's other error texts, as logged

  bool failed() const { return !failures.empty() || recordsNotWritten > 0 || tablesFailed > 0; }
};

// The summary as lines of text ("Files parsed : 3 of 8", ...), the way the
// window shows them.
std::vector<std::string> runSummaryLines(const RunSummary& summary);

using RunSummaryScreen = Slot<void(const RunSummary& summary)>;
void setRunSummaryScreen(RunSummaryScreen screen);
// True when a window shows the summary (it then tells the run's failures).
bool runSummaryScreenInstalled();

// The end of a run the dialog started: a source that ran (at least one of
// its files was parsed) joins the "Database-Files" recent list, and the
// summary is shown.
void finishDialogRun(const RunSummary& summary);

// "file 3 of 8": the meter's status line while a run goes through a
// folder's files (index from 1).
std::string runMeterFileStatus(std::size_t index, std::size_t count);

}  // namespace qv
