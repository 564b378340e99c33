// The plan of one run, built once where the run is asked for (the command
// line, the Database Parser dialog, the conversion dialog, a sample
// project): what kind of run, its completed request, the options read once,
// the source files in order with their outputs, the run mode and the
// product. The runner (parse/run/runner.h) executes any plan the same way.
//
//   RunFailures failures;
//   RunPlan plan = planTablesRun(door, log, failures);  // the door's events go to log
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/parse_request.h"
#include "parse/engine/engine.h"
#include "parse/run/run_request.h"

namespace qv {

// The log of a run as the runner writes it.
class RunLog {
 public:
  virtual ~RunLog() = default;
  virtual void append(std::string_view text) = 0;
  // The text so far should reach the file (the engine's meter moved on).
  virtual void checkpoint() {}
  // One event line, with the time before it.
  void event(std::string_view text);

 private:
  std::string eventLine_;  // kept: a run logs events for every step and file
};

// The failures of a run: each is logged as it happens (unless told
// otherwise) and shown together when the run ends without a dialog.
struct RunFailures {
  std::vector<std::string> texts;
  // Those of the texts that tell only of service lines beyond the map's:
  // the run's summary gives them a line of their own.
  std::vector<std::string> droppedLines;
  bool empty() const { return texts.empty(); }
  void add(std::string text) { texts.push_back(std::move(text)); }
  // The texts but the dropped service lines'.
  std::vector<std::string> otherThanDroppedLines() const;
};

// One source file of a plan and, for a conversion, the output named for it.
struct PlannedFile {
  std::string source;
  std::string output;
};

struct RunPlan {
  RunKind kind = RunKind::Tables;
  std::string productCode;
  ParseRequest request;        // completed at the door
  RequestType type = RequestType::Unknown;
  RunnerMode mode = RunnerMode::NotGiven;  // WithoutDialog once a dialog completed the request
  bool fromDialog = false;     // the dialog started it: engine calls go to the dialog's run-work function
  bool runnable = false;       // false: nothing is parsed (the reasons are logged and in the failures)
  std::vector<PlannedFile> files;
  // The settings every engine call of the run shares; the runner adds the
  // file, its output and the log hooks.
  ParseEngineArgs engine;
  std::string logFile = "parse.log";
  // Conversions: OUTFILE= gathers every file's records; OW replaces outputs.
  std::string outFile;
  bool overwrite = false;
  bool changeExtension = false;
  std::string_view changedExtension;  // the CE option's extension ("csv")
  std::string_view notCreatedLine;    // logged when the user declines to overwrite
};

// Reads a request's options (the one grammar of base/parse_request.h) for a
// run of the given kind; the run's event lines for the keywords it knows are
// appended to events (one text per line, without time), in the order of the
// tokens. Keywords of the other kind of run are read and not announced.
RequestOptions readRunOptions(RunKind kind, std::string_view options, std::vector<std::string>* events = nullptr);

// The plans of the two runs: complete the request (in the dialog when
// asked), log what the door found, read the options once and list the
// files. Failures found here are logged and added.
RunPlan planTablesRun(const RunRequest& door, RunLog& log, RunFailures& failures);
RunPlan planConversionRun(const RunRequest& door, RunLog& log, RunFailures& failures);

// The names of the regular files of a folder, sorted by name; an empty
// list when there are none or the folder cannot be read.
std::vector<std::string> folderFileNames(const std::filesystem::path& folder);

}  // namespace qv
