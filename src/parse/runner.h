// The Database Parser request runner: the single entry for parse runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/parse_request.h"

namespace qv {

// How a run is completed. The numbers are the ones the run's meter is
// given as its mode.
enum class RunnerMode {
  NotGiven = -1,      // the dialog completes the request only when its type or source is blank
  WithoutDialog = 0,  // completed without the dialog; failures are shown in one alert
  WithDialog = 3,     // the Database Parser dialog always completes the request
};

// Runs one request and returns the log text.
std::string runParseRequest(const std::string& productCode, const std::string& type, const std::string& source,
                            const std::string& destination, const std::string& options,
                            const std::string& workingFolder, const std::string& startFolder,
                            RunnerMode mode = RunnerMode::NotGiven, const std::string& schema = "");

// The Database Parser dialog that completes a request (type "X12,ODBC" and
// the options on "Begin", an empty type on "Exit"). The screens library
// installs it; without it a request that needs the dialog reports "Not
// available in this build." and runs nothing.
using ParserDialogFunction = ParseRequest (*)(const std::string& startFolder, const std::string& workingFolder,
                                              ParseRequest request, const std::string& schema,
                                              const std::string& productCode, RunnerMode mode);
void setParserDialog(ParserDialogFunction dialog);
ParserDialogFunction parserDialog();

// Runs one engine call of a run that the dialog completed. The screens
// library installs one that does the work off the GUI thread so the windows
// keep painting and the meter moves; without one the work runs in place.
using DialogRunWorkFunction = void (*)(const std::function<void()>& work);
void setDialogRunWork(DialogRunWorkFunction runWork);

// The request completed without the dialog: type "X12,ODBC" and the options
// "SCHEMA=" + schema, followed by "," and the options text when that is not
// blank.
ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema);

// The names of the regular files of a folder, sorted by name; an empty
// list when there are none or the folder cannot be read.
std::vector<std::string> folderFileNames(const std::string& folder);

// Reads the options; the runner's event lines for them are appended to
// events (one text per line, without time), in the order of the tokens.
RequestOptions readParseOptions(const std::string& options, std::vector<std::string>* events = nullptr);

// The fixed first lines of "parse.log".
std::string parseLogHeader(const std::string& productCode);

}  // namespace qv
