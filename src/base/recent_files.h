// The recent-file list: a private-profile INI file in the current folder
// named after the product code with the extension ".mru" ("V7K2P612.mru").
// Sections: "Database-Files", "Viewer-Files", "ODBC-Table" and the ODBC
// viewer's connection values; keys are "1", "2", ... and each value is one
// entry.
//
// Two disciplines write the same sections:
// - RecentFileList (the menu's lists): keys "1" to "25" in key order; a new
//   entry goes to key "1" and shifts the others down (the 26th is dropped);
//   an entry already listed keeps its place; clearing deletes the section.
// - appendRecentEntry appends at the first empty key "1" to "21", unless a stored
//   value already begins with the new one.
//
// Section "ODBC-Password" is never written, and a value found there is
// ignored: a password is not kept in clear text in this file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

inline constexpr const char* kDatabaseFilesSection = "Database-Files";
inline constexpr const char* kViewerFilesSection = "Viewer-Files";
inline constexpr const char* kOdbcTableSection = "ODBC-Table";

// The ".mru" file of a product code in the current folder (found ignoring
// case; new files get the spelling productCode + ".mru").
std::filesystem::path recentListPath(const std::string& productCode);

// True for the sections this file must never hold (passwords).
bool isSecretRecentSection(const std::string& section);

class RecentFileList {
 public:
  static constexpr int kCapacity = 25;

  RecentFileList(std::string productCode, std::string section);

  const std::string& section() const { return section_; }
  // Non-empty values of keys "1" to "25", in key order.
  std::vector<std::string> entries() const;
  // Adds an entry not yet listed at key "1" and rewrites the keys in order;
  // an empty or already listed entry changes nothing. False when the file
  // could not be written.
  bool add(const std::string& entry);
  // Deletes the whole section.
  bool clear();

 private:
  std::string productCode_;
  std::string section_;
};

// Adds the file to the list when the name is not empty.
void addToRecentList(RecentFileList& list, const std::string& fileName);

// Appends value (trimmed of blanks) at the first empty key "1" to "21",
// unless a key before it holds a value that begins with value.
void appendRecentEntry(const std::string& productCode, const std::string& value, const std::string& section);

// Element k (index k - 1) is the value of key k for the non-empty keys "1"
// to "21"; the array ends at the last non-empty key, gaps hold nothing and
// element 1 is an empty text when key "1" is empty.
std::vector<std::optional<std::string>> recentEntriesByKey(const std::string& productCode, const std::string& section);

// The value of key keyNumber, or an empty text.
std::string recentEntry(const std::string& productCode, const std::string& section, int keyNumber);

// The items of a tool-bar drop-down: (key, value) for every non-empty key
// "1" to "20" in key order.
std::vector<std::pair<int, std::string>> recentDropDownItems(const std::string& productCode,
                                                             const std::string& section);

}  // namespace qv
