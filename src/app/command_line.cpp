/*
 * Turns the start-up words into a CommandLine. Each word is made a path against the current
 * folder, then tested as a folder or a regular file. The folder test decides whether the first
 * word becomes the working folder, and the file test on the second word decides whether the run is
 * a batch run.
 */
#include "app/command_line.h"

#include <filesystem>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

// The path a command-line word names, relative names against the folder.
fs::path namedPath(const std::string& word, const std::string& currentFolder) {
  std::string typed = word;
  // A backslash is read as a slash, so "in\x12" is tested as "in/x12".
  for (char& c : typed)
    if (c == '\\') c = '/';
  fs::path p(typed);
  if (p.is_relative()) p = fs::path(currentFolder) / p;
  return resolveUserPath(p.string());
}

bool namesFolder(const std::string& word, const std::string& currentFolder) {
  std::error_code ec;
  // The blank test comes first because an empty word joined to the current folder would name that
  // folder itself.
  return !trimBlanks(word).empty() && fs::is_directory(namedPath(word, currentFolder), ec);
}

bool namesFile(const std::string& word, const std::string& currentFolder) {
  std::error_code ec;
  return !trimBlanks(word).empty() && fs::is_regular_file(namedPath(word, currentFolder), ec);
}

}  // namespace

std::string missingWord() { return std::string(255, ' '); }

CommandLine classifyCommandLine(const std::vector<std::string>& words, const std::string& currentFolder) {
  CommandLine cl;
  cl.startFolder = currentFolder;
  cl.workingFolder = currentFolder;
  const bool haveSecond = words.size() >= 2;
  cl.word1 = words.size() >= 1 ? words[0] : std::string();
  // With a second word present, a first word naming a folder stays a word and the working folder
  // is unchanged.
  if (namesFolder(cl.word1, currentFolder) && !haveSecond) {
    cl.workingFolder = namedPath(cl.word1, currentFolder).lexically_normal().string();
    cl.word1.clear();
  }
  cl.word2 = haveSecond ? words[1] : missingWord();
  cl.word3 = words.size() >= 3 ? words[2] : missingWord();
  cl.word4 = words.size() >= 4 ? words[3] : std::string();
  cl.batch = haveSecond && namesFile(words[1], currentFolder);
  return cl;
}

}  // namespace qv
