// The named entry points of the main actions, each a one-line forward to
// the function that does the work. Read it as an index: find the name,
// follow the forward.
#pragma once

#include <string>

namespace qv {

// Asks for an X12 file when none is named and opens the viewer hub on it.
std::string CTLD61200C(const std::string& productCode, const std::string& fileName,
                       const std::string& workingFolder, const std::string& startFolder);
// The action of a tool-bar drop-down item.
void CTLD61200G(const std::string& productCode, const std::string& workingFolder, const std::string& startFolder,
                int key, const std::string& section);

}  // namespace qv
