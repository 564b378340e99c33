// The Database Parser request runner: the single entry for parse runs.
#pragma once

#include <string>
#include <vector>

#include "base/parse_request.h"

namespace qv {

// mode: 3 asks for the Database Parser dialog, 0 runs without it;
// kRunnerNoMode (no mode given) counts as neither.
inline constexpr int kRunnerNoMode = -1;

// Runs one request and returns the log text.
std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options,
                      const std::string& workingFolder, const std::string& startFolder,
                      const std::string& pathSeparator, int mode = kRunnerNoMode,
                      const std::string& schema = "");

// The Database Parser dialog that completes a request (type "X12,ODBC" and
// the options on "Begin", an empty type on "Exit"). The screens library
// installs it; without it a request that needs the dialog reports "Not
// available in this build." and runs nothing.
using ParserDialogFunction = ParseRequest (*)(const std::string& startFolder, const std::string& workingFolder,
                                              const std::string& pathSeparator, ParseRequest request,
                                              const std::string& schema, const std::string& productCode, int mode);
void setParserDialog(ParserDialogFunction dialog);
ParserDialogFunction parserDialog();

// The request completed without the dialog: type "X12,ODBC" and the options
// "SCHEMA=" + schema, followed by "," and the options text when that is not
// blank.
ParseRequest completeParseRequest(ParseRequest request, const std::string& optionsText, const std::string& schema);

// The names of the regular files of a folder, sorted by name; an empty
// list when there are none or the folder cannot be read.
std::vector<std::string> CTLD61103A(const std::string& folder, const std::string& pathSeparator);

// Reads the options; the runner's event lines for them are appended to
// events (one text per line, without time), in the order of the tokens.
RequestOptions readParseOptions(const std::string& options, std::vector<std::string>* events = nullptr);

// The fixed first lines of "parse.log".
std::string parseLogHeader(const std::string& productCode);

}  // namespace qv
