// Helpers shared by every test program.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvtest {

// Folder of the hand-made fixtures under tests/fixtures.
std::filesystem::path fixturesDir();
// A fixture file by its path relative to tests/fixtures.
std::filesystem::path fixture(const std::string& relative);
// The shared reference folder beside the repository (may be absent).
std::filesystem::path sharedDir();
// True when the shared X12 sample folder is present.
bool haveSharedSamples();
// The rows of the shared samples' INDEX.tsv (its heading left out), each cut
// at its tabs: column 0 the file's path under samples/x12, column 4 its set
// type ("837", "835", ...). Empty without the samples.
std::vector<std::vector<std::string>> sampleIndexRows();
// The paths of the samples whose set type (column 4) is one of types, in
// the index's order.
std::vector<std::pair<std::string, std::string>> samplePathsOfTypes(std::initializer_list<std::string_view> types);

// The independent strict X12 reader (node-x12, installed by
// scripts/install-test-tools.sh): whether it is there, and its verdict on a
// file with its output (control numbers and counts of every envelope, see
// tests/support/x12_strict_read.js).
bool haveStrictX12Reader();
std::pair<bool, std::string> strictX12Read(const std::filesystem::path& file);

// Reads a whole file as bytes; an empty string when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Writes bytes to a file, creating parent folders.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh temporary folder, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Changes the current folder for the lifetime of the object.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace qvtest
