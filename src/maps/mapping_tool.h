// The Parser Mapping Tool: lists, opens, reviews and generates the parser
// maps of a working folder.
#pragma once

#include <filesystem>
#include <string>

namespace qv {

// Opens the Parser Mapping Tool. flag is handed on to the generator; the
// start folder is not read; folder is the tool's working folder.
void openMappingTool(const std::string& flag, const std::string& industryType,
                     const std::filesystem::path& startFolder, const std::filesystem::path& folder);

}  // namespace qv
