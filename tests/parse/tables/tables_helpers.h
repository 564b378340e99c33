// Shared set-up of the table output tests: a temporary current folder with
// the table fixtures, and independent readers of the tables written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/state.h"
#include "test_support.h"

namespace qvtest {

inline std::string commandOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  const int rc = pclose(pipe.release());
  if (status) *status = rc;
  return out;
}

inline bool haveDbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0; }
inline bool haveSqlite3() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

// The records of a DBF table as "value|value|..." lines, read by dbfread.
inline std::string dbfRows(const std::filesystem::path& file) {
  const std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='latin-1', char_decode_errors='replace')\n"
      "for r in t: print('|'.join(str(v).rstrip() for v in r.values()))\n";
  writeFile(file.parent_path() / "dump_dbf.py", script);
  return commandOutput("/usr/bin/python3 '" + (file.parent_path() / "dump_dbf.py").string() + "' '" + file.string() +
                       "'");
}

// The rows of an SQLite query as "value|value|..." lines, read by sqlite3.
inline std::string sqliteRows(const std::filesystem::path& db, const std::string& sql) {
  return commandOutput("sqlite3 -separator '|' '" + db.string() + "' \"" + sql + "\" 2>&1");
}

inline void copyTableFixtures(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(fixture("tables")))
    if (entry.is_regular_file() && entry.path().filename() != ".gitattributes")
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// Times and dates masked.
inline std::string maskTimes(const std::string& text) {
  std::string out = std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "TT:TT:TT");
  return std::regex_replace(out, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{2}"), "MM/DD/YY");
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A folder where runs run, made current for as long as it lives. The
// program state the runs change (a failed run's exit status, its flags) is
// given back with it, so a later test in the same process starts clean.
class TablesFolder {
 public:
  TablesFolder() : cwd_(dir_.path()) {
    copyTableFixtures(dir_.path());
    // Protected passwords use a key of this folder, never the user's own.
    setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
  }
  ~TablesFolder() { qv::state() = savedState_; }
  TablesFolder(const TablesFolder&) = delete;
  TablesFolder& operator=(const TablesFolder&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
  std::string read(const std::string& name) const { return readFile(dir_.path() / name); }

 private:
  qv::ProgramState savedState_ = qv::state();
  TempDir dir_;
  CurrentDir cwd_;
};

}  // namespace qvtest
