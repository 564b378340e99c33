// Default parser maps made on demand while parsing.
#pragma once

#include <string>

namespace qv {

// Mode 1 finds an existing default map for a map name; mode 2 creates one.
// Returns the map file to use, or empty text when there is none.
std::string CTLD61300Q(const std::string& mapName, int mode);

}  // namespace qv
