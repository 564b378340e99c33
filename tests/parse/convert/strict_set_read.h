// The strict reader the conversion tests hold every X12 file they write up
// to: node-x12 through x12_strict_check.js, which prints each set's id and
// segment count and checks an 835 set's balance and required elements
// (the envelope reader of the other tests is qvtest::strictX12Read).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace qvtest {

struct StrictRead {
  bool ok = false;
  std::string output;
};

// Runs the strict reader over a file; nullopt when node or the module is
// not installed, else the reader's output and whether it passed.
inline std::optional<StrictRead> strictX12SetRead(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const fs::path modules = fs::path(QV_SOURCE_DIR) / ".node/node_modules";
  if (!fs::exists(modules / "node-x12/package.json") || std::system("command -v node >/dev/null 2>&1") != 0)
    return std::nullopt;
  const fs::path script = fs::path(QV_SOURCE_DIR) / "tests/parse/convert/x12_strict_check.js";
  const std::string command =
      "NODE_PATH='" + modules.string() + "' node '" + script.string() + "' '" + file.string() + "' 2>&1";
  StrictRead read;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) read.output += buffer;
    read.ok = pclose(pipe) == 0;
  }
  return read;
}

}  // namespace qvtest
