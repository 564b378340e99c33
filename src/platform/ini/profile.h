// Private-profile INI files: [section] headers and key=value lines, as the
// recent-file list and the data dictionary keep them.
//
// - Section and key names are compared ignoring ASCII case; blanks around
//   names and values are ignored, and a value enclosed in a pair of single
//   or double quotes is read without them.
// - Values are at most kMaxProfileValue bytes; longer ones are cut on read
//   and on write. CR and LF are removed from a value before it is written.
// - A missing file reads as empty; the first write creates it. Every write
//   rewrites the file through a temporary name (qv::replaceFile) with CR LF
//   line ends, keeping all other lines (comments included) as they were.
// - Lines before the first section header belong to no section.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qv {

constexpr std::size_t kMaxProfileValue = 4095;

// The value of key in section, or fallback when the file, the section or
// the key is missing.
std::string profileGet(const std::filesystem::path& file, const std::string& section,
                       const std::string& key, const std::string& fallback = "");

// Writes key=value in section, adding the section and the key when missing.
bool profileSet(const std::filesystem::path& file, const std::string& section,
                const std::string& key, const std::string& value, std::error_code& ec);
bool profileSet(const std::filesystem::path& file, const std::string& section,
                const std::string& key, const std::string& value);

// Deletes one key, or a whole section with its keys. Deleting what is not
// there succeeds and leaves the file untouched.
bool profileDeleteKey(const std::filesystem::path& file, const std::string& section,
                      const std::string& key, std::error_code& ec);
bool profileDeleteSection(const std::filesystem::path& file, const std::string& section,
                          std::error_code& ec);
bool profileDeleteSection(const std::filesystem::path& file, const std::string& section);

// Names of the keys of a section and of the sections of the file, in file
// order, as they are spelled there (duplicates ignoring case listed once).
std::vector<std::string> profileKeys(const std::filesystem::path& file, const std::string& section);
std::vector<std::string> profileSections(const std::filesystem::path& file);

// An INI file held in memory, for callers that make several changes at once.
class ProfileFile {
 public:
  // Reads the file; a missing file gives an empty profile.
  static ProfileFile load(const std::filesystem::path& file);
  static ProfileFile parse(const std::string& text);

  std::string get(const std::string& section, const std::string& key,
                  const std::string& fallback = "") const;
  bool has(const std::string& section, const std::string& key) const;
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Return true when something was removed.
  bool removeKey(const std::string& section, const std::string& key);
  bool removeSection(const std::string& section);
  std::vector<std::string> keys(const std::string& section) const;
  std::vector<std::string> sections() const;

  // The file text: every line followed by CR LF.
  std::string text() const;
  bool save(const std::filesystem::path& file, std::error_code& ec) const;

 private:
  struct Line {
    std::string raw;       // the line as read or written
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;      // section or key name, trimmed
    std::string value;     // entry value as read (trimmed, quotes removed)
  };
  // Index of the section header, or npos.
  std::size_t findSection(const std::string& section) const;
  // One past the last line of the section that starts at header.
  std::size_t sectionEnd(std::size_t header) const;
  std::size_t findKey(std::size_t header, const std::string& key) const;
  static Line parseLine(const std::string& raw);

  std::vector<Line> lines_;
};

}  // namespace qv
