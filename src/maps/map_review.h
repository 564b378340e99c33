// What the Parser Mapping Tool shows of a working folder's maps: the list
// of map files, the lines of the map under review and the labelled view of
// one FIELD= line. Kept apart from the tool's window so it can be tested
// without one.
#pragma once

#include <cstddef>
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

// Appends the label line(s) of one FIELD= column (1 the name, 2 the width,
// ...) with its value to a labelled view; a column above 19, or an empty
// value of a column that is not shown when empty, appends nothing.
std::string appendLabelledColumn(std::size_t column, const std::string& value, std::string view);

// Entry n (from 1) of a grid row or list; empty text past the end.
std::string gridCell(const std::vector<std::string>& row, std::size_t n);
// Entry n (from 1) of the map file list without blanks around it; empty
// text when the entry holds nothing or is past the end.
std::string mapListEntry(const std::vector<std::string>& list, std::size_t n);

// The whole text of a map file; empty text when it does not exist or cannot
// be read.
std::string readMapText(const std::filesystem::path& path);

// Asks "Replace current configuration?"; on Yes the user picks a ".cfg"
// file, and its whole text is returned when it exists. Otherwise the text
// comes back unchanged.
std::string replaceConfigurationText(const std::string& text, const std::filesystem::path& startFolder);

}  // namespace qv
