// The command-line rules of start-up. Up to four words:
//
// - none: interactive window, working folder = current folder;
// - a first word naming a folder and no second word: interactive window
//   with that folder as working folder (the first word becomes empty);
// - a second word naming an existing file: a batch run with the first word
//   as source (file or folder) and the second as database schema;
// - otherwise the interactive window; the words reach the main menu's
//   "Database Parser" item as type, source, destination and options (so a
//   first word that is a file name becomes that item's type).
//
// A missing second or third word becomes 255 blanks, a missing fourth word
// an empty text. Words are tested as files and folders relative to the
// current folder; a "\" in them is read as "/".
#pragma once

#include <string>
#include <vector>

namespace qv {

struct CommandLine {
  std::string word1;
  std::string word2;
  std::string word3;
  std::string word4;
  std::string workingFolder;  // where file dialogs start
  std::string startFolder;    // the current folder at start, unchanged
  bool batch = false;         // second word names an existing file
};

// The filler of a missing second or third word.
std::string missingWord();

// Classifies the words after the program name (more than four are ignored).
// currentFolder is the folder relative names are resolved against.
CommandLine classifyCommandLine(const std::vector<std::string>& words, const std::string& currentFolder);

}  // namespace qv
