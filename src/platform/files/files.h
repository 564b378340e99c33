// File and text helpers shared by every reader and writer of the program's
// own text files (settings, maps, schemas, logs, recent lists).
//
// Readers accept CR LF, CR and LF line ends and a last line without one, and
// drop one final 0x1A byte. Writers of whole files use CR LF, end the text
// with one 0x1A byte and replace the old file through a temporary name in
// the same folder, so a failed write never leaves a half-written file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qv {

// Reads a whole file as bytes. Returns false (and sets ec) when it cannot be
// opened or read. One final 0x1A byte is dropped when dropEof is true.
bool readWholeFile(const std::filesystem::path& path, std::string& out, std::error_code& ec,
                   bool dropEof = true);

// Splits text into lines at CR LF, CR or LF. A final line without a line end
// is kept; an empty text gives no lines. The views point into text.
std::vector<std::string_view> splitLines(std::string_view text);

// The lines splitLines gives, each handed to take(line) in order, for a
// reader that keeps each line its own way (no list of them all first).
template <class Take>
void forEachLine(std::string_view text, Take&& take) {
  // Each line end is found by a search of the text rather than a test of
  // every byte: nearly all of a text lies inside its lines.
  std::size_t start = 0;
  std::size_t cr = text.find('\r');
  std::size_t lf = text.find('\n');
  while (start < text.size()) {
    if (cr < start) cr = text.find('\r', start);
    if (lf < start) lf = text.find('\n', start);
    const std::size_t end = cr < lf ? cr : lf;  // npos when neither is left
    if (end == std::string_view::npos) {
      take(text.substr(start));
      break;
    }
    take(text.substr(start, end - start));
    start = end + 1;
    if (end == cr && start < text.size() && text[start] == '\n') ++start;
  }
}

// Writes bytes to path through a temporary file in the same folder that is
// renamed over the old file. Returns false (and sets ec) on failure; the old
// file is then untouched and the temporary file removed. A symbolic link
// in its place is replaced by the file, its target left as it was. A
// read-only file (read_only.h) is never replaced, whoever runs the program:
// ec is then permission_denied and nothing is written.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::error_code& ec);

// replaceFile written piece by piece: open, write as often as needed, then
// commit, which renames the temporary file over path. Until commit
// succeeds path is untouched; a file destroyed without a commit (a failure,
// a cancelled report) removes its temporary file.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  bool open(const std::filesystem::path& path, std::error_code& ec);
  bool write(std::string_view bytes, std::error_code& ec);
  bool commit(std::error_code& ec);

 private:
  void discard();
  std::filesystem::path path_, tmp_;
  int fd_ = -1;
  bool pending_ = false;    // a temporary file exists
  bool replacing_ = false;  // something was at path when it was opened
};

// Joins lines with CR LF after each and appends one 0x1A byte: the form of
// every text file the system writes whole.
std::string wholeFileText(const std::vector<std::string>& lines);

// Appends bytes to a file, creating it when missing. A symbolic link in its
// place is refused (ec ELOOP), never followed.
bool appendToFile(const std::filesystem::path& path, std::string_view bytes, std::error_code& ec);

// Finds a file in a folder by name ignoring ASCII case. An exact match wins;
// otherwise the first entry (in name order) whose name equals ignoring case.
// Returns dir / name when nothing matches, so a caller can create the file
// under the spelling asked for.
std::filesystem::path findIgnoringCase(const std::filesystem::path& dir, const std::string& name);

// The process's current folder as text (empty when it cannot be read).
std::string currentFolderText();

// True when path names a regular file (following links); errors count as no.
bool isRegularFile(const std::filesystem::path& path);

// Resolves a path typed by a user or stored in a file: "\" becomes "/", and
// every component is looked up ignoring case where the exact one is missing.
std::filesystem::path resolveUserPath(std::string_view typed);

// resolveUserPath with what the path it gives names, from the same look-up:
// a caller that asks whether the file is there, what kind it is or which
// file it is needs no second stat.
struct ResolvedUserPath {
  std::filesystem::path path;
  bool exists = false;  // something is there (a link followed to it)
  struct stat info {};  // its stat when it exists
  bool isRegularFile() const { return exists && S_ISREG(info.st_mode); }
  bool isDirectory() const { return exists && S_ISDIR(info.st_mode); }
};
ResolvedUserPath resolveUserPathWithInfo(std::string_view typed);

// True when path, taken inside folder, stays there: not absolute, no ".."
// that climbs out, and no symbolic link inside the folder that leads out of
// it. An empty path is the folder itself.
bool staysInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// ASCII helpers used for the program's key matching.
std::string toUpper(std::string_view s);
// toUpper in place, for a key built in a kept buffer.
void upperInPlace(std::string& s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// The program's prefix rule: text matches key when it begins with key; an
// empty key matches everything.
inline bool matchesKey(std::string_view text, std::string_view key) {
  return text.substr(0, key.size()) == key;
}
std::string_view trimBlanks(std::string_view s);  // blanks and tabs at both ends

}  // namespace qv
