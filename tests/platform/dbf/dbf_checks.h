// Helpers of the DBF tests: the independent readers (python3-dbfread for
// tables, index_dump of libdbd-xbase-perl for NTX and CDX files) run on
// what the engine wrote.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"

namespace dbftest {

inline bool commandWorks(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline bool haveDbfread() { return commandWorks("/usr/bin/python3 -c 'import dbfread'"); }
inline bool haveIndexDump() { return commandWorks("command -v index_dump"); }

// Runs a command (arguments already quoted) and returns its standard output.
inline std::string runCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// dbfread's view of a table: one FIELD line per field, then one REC line per
// live record and one DEL line per deleted record, values as hex of the raw
// bytes (duplicate field names kept).
inline std::string dbfreadDump(const std::filesystem::path& table) {
  return runCommand(
      "/usr/bin/python3 -c '\n"
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1], raw=True, encoding=\"cp1252\", recfactory=lambda items: items)\n"
      "for f in t.fields: print(\"FIELD\", f.name, f.type, f.length, f.decimal_count)\n"
      "for r in t: print(\"REC\", *[v.hex() for k, v in r])\n"
      "for r in t.deleted: print(\"DEL\", *[v.hex() for k, v in r])\n"
      "' " + quoted(table) + " 2>&1");
}

inline std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct ExpectedRecord {
  std::vector<std::string> values;  // full stored bytes of each field
  bool deleted = false;
};

// What dbfreadDump must print for a table of these fields and records.
inline std::string expectedDump(const std::vector<qv::FieldInfo>& fields, const std::vector<ExpectedRecord>& records) {
  std::string out;
  for (const auto& f : fields)
    out += "FIELD " + f.name + " " + std::string(1, f.type) + " " + std::to_string(f.width) + " " +
           std::to_string(f.decimals) + "\n";
  for (bool deleted : {false, true})
    for (const auto& r : records) {
      if (r.deleted != deleted) continue;
      out += deleted ? "DEL" : "REC";
      for (const auto& v : r.values) out += " " + hex(v);
      out += "\n";
    }
  return out;
}

inline std::string padded(std::string value, int width) {
  value.resize(size_t(width), ' ');
  return value;
}

// index_dump's listing of the keys, as "KEY record" lines with the key's
// trailing blanks removed.
inline std::string indexDumpKeys(const std::filesystem::path& index, qv::IndexKind kind) {
  std::string out = runCommand("index_dump --type char " + quoted(index) +
                                        (kind == qv::IndexKind::Ntx ? " X" : " NAME") + " 2>&1");
  std::string normal;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    size_t lastBlank = line.find_last_of(' ');
    if (lastBlank != std::string::npos) {
      std::string key = line.substr(0, lastBlank);
      key.erase(key.find_last_not_of(' ') + 1);
      normal += key + " " + line.substr(lastBlank + 1) + "\n";
    }
    start = end + 1;
  }
  return normal;
}

}  // namespace dbftest
