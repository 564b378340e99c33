// What the Parser Mapping Tool shows of a working folder's maps: the list
// of map files, the lines of the map under review and the labelled view of
// one FIELD= line. Kept apart from the tool's window so it can be tested
// without one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// The names (without folder) of the ".cfg" files in folder, sorted. When
// the folder holds none, previous is returned unchanged (a new tool starts
// with one empty entry).
std::vector<std::string> listMapFiles(const std::filesystem::path& folder, const std::vector<std::string>& previous);

// The lines of a map as the review grid lists them: the text is split at
// every CR, each CR ending one line; vertical tabs are dropped; what follows
// the last CR is not listed; the LF after a CR stays at the start of the
// next line. When the file cannot be read, previous is returned unchanged.
std::vector<std::string> reviewMapLines(const std::filesystem::path& path, const std::vector<std::string>& previous);

// The labelled view of one review line: a FIELD= line (any case) decoded
// column by column, each view line ending in LF CR; empty text for any
// other line.
std::string labelledFieldView(const std::string& line);

// "Selected File : " + path, or empty text for an empty path.
std::string selectedFileText(const std::string& path);

}  // namespace qv
