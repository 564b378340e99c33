// Parser maps, the field table and the map tools by the names that issues
// use for them; each one forwards to the function that says what it does.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "maps/default_map.h"
#include "maps/parser_field_table.h"

namespace qv {

// The segment walk.
bool CTL61100V(std::string_view element, std::string_view qualifierColumn);           // qualifierAccepts
std::vector<std::string> CTL61100AB(const ParserFieldTable& table, FieldTableList list);  // fieldTableList

// Default maps: CTLD61300Q(name, Find) is findDefaultMap, (name, Create)
// createDefaultMap.
std::string CTLD61300Q(const std::string& mapName, DefaultMapMode mode);

// Windows.
void CTLD61300(const std::string& flag, const std::string& industryType, const std::filesystem::path& startFolder,
               const std::filesystem::path& folder);  // openMappingTool
void CTLD63500();                                     // openDataDictionary

}  // namespace qv
