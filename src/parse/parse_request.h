// The request of one parse or conversion run: six text slots, all present.
#pragma once

#include <string>

namespace qv {

struct ParseRequest {
  std::string type;             // 1: "X12,ODBC" for a Database Parser run
  std::string source;           // 2: a file or a folder (the file being parsed)
  std::string destination;      // 3: destination (not used by the Database Parser)
  std::string options;          // 4: the ParseOptions, comma-separated tokens
  std::string destinationFile;  // 5: destination file (empty for the Database Parser)
  std::string spare;            // 6: empty
};

}  // namespace qv
