// Shared set-up of the engine tests: a temporary working folder holding
// copies of the parse fixtures, and one-call runs of the engine.
#pragma once

#include <filesystem>
#include <regex>
#include <string>

#include "parse/engine/engine.h"
#include "test_support.h"

namespace qvtest {

// Copies every file of tests/fixtures/parse (not the golden folder) into dir.
inline void copyParseFixtures(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(fixture("parse")))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

inline qv::ParseEngineArgs engineArgs(const std::string& source, const std::string& map, const std::string& type,
                                      const std::string& options, const std::string& destination) {
  qv::ParseEngineArgs args = qv::engineArgsOf(qv::requestTexts(type, source, destination, options));
  args.productCode = "V7K2P612";
  args.options.map = map;
  args.checkHeldRows = true;
  return args;
}

// Times and dates masked, and the two system-dependent lines of the map log.
inline std::string maskLog(const std::string& text) {
  std::string out = std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "TT:TT:TT");
  out = std::regex_replace(out, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{2}"), "MM/DD/YY");
  out = std::regex_replace(out, std::regex("(Operating System|Compiler Version) : [^\r]*"), "$1 : *");
  return out;
}

inline std::string golden(const std::string& name) { return readFile(fixture("parse/golden/" + name)); }

class EngineFolder {
 public:
  EngineFolder() : cwd_(dir_.path()) { copyParseFixtures(dir_.path()); }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string read(const std::string& name) const { return readFile(dir_.path() / name); }

 private:
  TempDir dir_;
  CurrentDir cwd_;
};

}  // namespace qvtest
