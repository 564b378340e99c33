// One conversion of a CSV or XML source back into X12: what the engine
// hands over (the request's source and destination and the options that
// matter here) and what comes back (log lines, errors, records written).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "parse/logs/engine_log.h"
#include "parse/logs/engine_ui.h"

namespace qv {

struct ConversionArgs {
  std::string source;       // the source file as the request names it (and the log repeats it)
  std::string destination;  // the X12 file to write, as named
  bool fromXml = false;     // an XML source ("XML,X12"); else CSV ("CSV,X12")
  bool multiLine = false;   // ML: as many line blocks as the XML's largest LINELEVEL holds
  bool lineBreaks = false;  // CR: a line break after each segment
  bool merge = false;       // MF: the interchange is added to an existing file
  MeterMode meterMode = MeterMode::None;
};

struct ConversionResult {
  std::string log;                  // the conversion's log lines
  bool ok = true;                   // false when an error was logged
  std::vector<std::string> errors;  // the error texts logged
  std::size_t records = 0;          // records written (0 unless the file was written)
};

// The log of one conversion, gathered in its result.
struct ConversionLog {
  ConversionResult& result;
  void line(std::string_view text) { result.log += engineLogLine(text); }
  void error(const std::string& text) {
    line(text);
    result.errors.push_back(text);
    result.ok = false;
  }
};

}  // namespace qv
