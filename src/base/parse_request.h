// The request of one parse or conversion run, as the runners hand it to the
// engine.
#pragma once

#include <string>
#include <string_view>

namespace qv {

struct ParseRequest {
  std::string type;         // 1 "X12,CSV", "X12,XML", "X12,ODBC", "CSV,X12", ...
  std::string source;       // 2 source file
  std::string slot3;        // 3 not read by the engine
  std::string options;      // 4 ParseOptions: comma-separated tokens
  std::string destination;  // 5 destination file
  std::string slot6;        // 6 not read by the engine
};

}  // namespace qv

namespace qv {

// True when a token of the request's options (text between commas),
// upper-cased, begins with "HO" (n = 1), "OW" (2), "DEBUG" (3), "SL" (4) or
// "ML" (5).
bool CTL61100J(const ParseRequest& request, int n);
// True when a token of the options begins with the keyword, upper-cased.
bool optionTokenBeginsWith(std::string_view options, std::string_view keyword);

}  // namespace qv
