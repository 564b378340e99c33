// Default parser maps made on demand while parsing.
#pragma once

#include <string>

namespace qv {

// What the parse engine asks of the default maps when the map it detected
// for a file is missing; the numbers are the ones it has always passed.
enum class DefaultMapMode {
  Find = 1,    // an existing default map for the name
  Create = 2,  // a new default map for the name
};

// The default map file to use for a map name, or empty text when there is
// none.
std::string findDefaultMap(const std::string& mapName);
// Creates the default map for a map name; returns its file, or empty text
// when none could be made.
std::string createDefaultMap(const std::string& mapName);

}  // namespace qv
