// The request runner: the single entry for parse and conversion runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "base/slot.h"
#include "parse/run/run_request.h"

namespace qv {

// Runs the plan of one request, whatever its kind: per file the engine,
// its failures and the log; the run's table sessions are flushed after each
// file and finished at the end. Returns the log text.
std::string runRequest(const RunRequest& request);

// The Database Parser dialog that completes a request (type "X12,ODBC" and
// the options on "Begin", an empty type on "Exit"). The screens library
// installs it; without it a request that needs the dialog reports "Not
// available in this build." and runs nothing.
// The door (folders, product, run mode) comes with the request.
using ParserDialogFunction = Slot<ParseRequest(const RunRequest& door, ParseRequest request, const std::string& schema)>;
void setParserDialog(ParserDialogFunction dialog);
ParserDialogFunction parserDialog();

// Runs one engine call of a run that the dialog completed. The screens
// library installs one that does the work off the GUI thread so the windows
// keep painting and the meter moves; without one the work runs in place.
using DialogRunWorkFunction = WorkRunner;
void setDialogRunWork(DialogRunWorkFunction runner);

// The claim export of a request whose type names an export output
// ("CSV", "XML", "DBF" or "ODBC" alone), or the .835 files of a request of
// type "835": the viewer hub in its batch export or 835 mode. The program installs it; without it such a request reports "Not
// available in this build.".
using ExportRunFunction = Slot<void(const RunRequest& door, const ParseRequest& request)>;
void setExportRun(ExportRunFunction run);
// True for the export types above (blanks around them and case ignored).
bool isExportRequestType(std::string_view type);

// The request completed without the dialog: type "X12,ODBC" and the options
// "SCHEMA=" + schema, followed by "," and the options text when that is not
// blank.
ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema);

// Reads the options; the runner's event lines for them are appended to
// events (one text per line, without time), in the order of the tokens.
RequestOptions readParseOptions(const std::string& options, std::vector<std::string>* events = nullptr);

// The fixed first lines of "parse.log".
std::string parseLogHeader(const std::string& productCode);

}  // namespace qv
