// The Parser Mapping Tool: lists, opens, reviews and generates the parser
// maps of a working folder.
#pragma once

#include <string>

namespace qv {

// Opens the Parser Mapping Tool. flag is handed on to the generator; the
// start folder is not read; folder is the tool's working folder.
void CTLD61300(const std::string& flag, const std::string& industryType, const std::string& startFolder,
               const std::string& folder);

}  // namespace qv
