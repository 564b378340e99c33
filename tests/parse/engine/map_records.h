// Runs the engine on an X12 file with a map given as lines (a map the
// template catalogue wrote, say) and reads the CSV it writes back: one
// record per line, by field name. The CSV columns follow the map's FIELD=
// lines; no value holds a comma (the engine blanks them), and a name the
// map writes twice keeps its first column.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine_helpers.h"
#include "maps/map_templates.h"
#include "test_support.h"

namespace qvtest {

inline std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

using MapRecord = std::map<std::string, std::string>;

inline std::vector<MapRecord> parseWithMapLines(const std::vector<std::string>& mapLines,
                                                const std::filesystem::path& x12File) {
  TempDir dir;
  CurrentDir cwd(dir.path());
  std::vector<std::string> names;
  for (const auto& line : mapLines)
    if (line.rfind("FIELD=", 0) == 0) names.push_back(line.substr(6, line.find(',') - 6));
  writeFile(dir / "generated.cfg", qv::mapTemplateText(mapLines));
  writeFile(dir / "in.x12", readFile(x12File));
  const qv::ParseEngineResult result =
      qv::runParseEngine(engineArgs("in.x12", "generated.cfg", "X12,CSV", "", "out.csv"));
  EXPECT_TRUE(result.ok) << result.log;
  std::vector<MapRecord> records;
  for (std::string line : splitAt(readFile(dir / "out.csv"), '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line == "\x1A") continue;
    const std::vector<std::string> values = splitAt(line, ',');
    EXPECT_EQ(values.size(), names.size()) << line;
    MapRecord r;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) r.emplace(names[i], values[i]);
    records.push_back(r);
  }
  return records;
}

// The same with the map the catalogue writes for the answers.
inline std::vector<MapRecord> parseWithCatalogueMap(const qv::MapGenerationAnswers& answers,
                                                    const std::filesystem::path& x12File) {
  const qv::MapTemplateExpansion e = qv::MapTemplateCatalogue::expand(answers);
  EXPECT_TRUE(e.ok()) << e.error;
  return parseWithMapLines(e.lines, x12File);
}

}  // namespace qvtest
