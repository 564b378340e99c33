// The conversion runner: X12 into CSV or XML and CSV or XML back into X12,
// through the parse engine, writing files instead of tables. It completes
// the request in the conversion dialog when asked, reads its own options,
// works out the output of every source file, asks before overwriting, calls
// the engine once per file and writes the run's log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse_request.h"
#include "base/slot.h"
#include "parse/run/run_request.h"

namespace qv {

// The conversion types are request types (base/parse_request.h).
using ConversionType = RequestType;

struct ConversionTypeFacts {
  ConversionType type;
  std::string_view key;             // "XML,X12", ...
  std::string_view logLine;         // "Parse XML to X12."
  std::string_view ceExtension;     // the last extension the CE option gives, or empty
  std::string_view notCreatedLine;  // logged when the user declines to overwrite
  bool supported;                   // HL7 conversions are not part of this build
};

// The type a request's type text names (upper-cased, by its beginning), or
// nullopt for any other text.
std::optional<ConversionTypeFacts> conversionTypeOf(std::string_view typeText);

// The options of a conversion request are read by the one grammar of every
// request (readRunOptions, parse/run/run_plan.h).

// The output name of a source file name: with changeName, the name up to its
// first "." followed by "." and characters 5 to 7 of the type in lower case
// ("B.TEST.X12" with "X12,CSV" gives "B.csv"); a name without "." and any
// name without changeName are returned unchanged.
std::string convertedFileName(const std::string& fileName, std::string_view type, bool changeName);

// The conversion dialog that completes a request (an empty type after
// "Exit"). The screens library installs it; without it a request that needs
// the dialog reports "Not available in this build." and runs nothing.
using ConversionDialogFunction = Slot<ParseRequest(const RunRequest& door, ParseRequest request)>;
void setConversionDialog(ConversionDialogFunction dialog);
ConversionDialogFunction conversionDialog();

// The fixed first lines of the conversion log: titles, start time and the
// system information block.
std::string conversionLogHeader(const std::string& productCode);
// The last lines of the conversion log: the end time and the engine's
// debug log of the run, when one was written.
std::string conversionLogFooter();

// The dialog's path check: the path up to its trimmed length, or nullopt
// when it holds a blank (the caller shows the warning).
std::optional<std::string> pathWithoutBlanks(std::string_view path);
inline constexpr std::string_view kPathHasBlankWarning =
    "WARNING : Folder contains a SPACE in it's name. Your selection cannot be used";

}  // namespace qv
