// A run as it is asked for at the door (the command line, a dialog, a
// sample project), before anything is read: its kind, the request's texts,
// the folders, the run mode and the product. parse/run_plan.h turns it into
// the plan that the runner executes.
//
//   runRequest({RunKind::Tables, requestTexts("", "in", "", ""), cwd, cwd, RunnerMode::WithoutDialog,
//               "sample.dbs"});
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "base/identity.h"
#include "base/parse_request.h"

namespace qv {

// How a run is completed. The numbers are the ones the run's meter is
// given as its mode.
enum class RunnerMode {
  NotGiven = -1,      // the dialog completes the request only when its type or source is blank
  WithoutDialog = 0,  // completed without the dialog; failures are shown in one alert
  WithDialog = 3,     // the Database Parser dialog always completes the request
};

// The two runs: records into a schema's tables, or files converted.
enum class RunKind {
  Tables,      // "X12,ODBC": the Database Parser
  Conversion,  // X12 to CSV or XML and back: the conversion tool
};

// A run as it is asked for, before anything is read.
struct RunRequest {
  RunKind kind = RunKind::Tables;
  // Type, source, destination and options as given. For a conversion the
  // destination is the output folder.
  ParseRequest texts;
  std::filesystem::path workingFolder;
  std::filesystem::path startFolder;
  RunnerMode mode = RunnerMode::NotGiven;
  std::string schema;                     // tables: the schema named beside the request
  std::string productCode = kProductCode;  // names the logs' first line and the dialog's title
  // A downloaded project's or example's folder: a schema inside it keeps its
  // tables there and finds its maps beside it. Empty for the user's own runs.
  std::filesystem::path downloadFolder = {};
};

}  // namespace qv
