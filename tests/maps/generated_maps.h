// The 837I and 837D maps as the Parser Mapping Tool writes them (comment
// header and body, 5010, default answers), for tests that need real maps
// beyond the bundled samples.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "maps/default_map.h"
#include "maps/map_generator.h"
#include "maps/map_templates.h"

namespace qvtest {

// Pairs of file name and map text.
inline std::vector<std::pair<std::string, std::string>> generatedClaimMaps() {
  std::vector<std::pair<std::string, std::string>> maps;
  std::tm now{};
  now.tm_year = 126;
  now.tm_mday = 1;
  for (auto [transaction, name] : {std::pair{qv::TransactionIndex::Institutional837, "837i.cfg"},
                                   std::pair{qv::TransactionIndex::Dental837, "837d.cfg"}}) {
    const qv::MapGenerationAnswers answers = qv::defaultMapAnswers(transaction, qv::VersionOption::Version5010);
    const qv::MapTemplateExpansion body = qv::MapTemplateCatalogue::expand(answers);
    if (!body.ok()) continue;
    std::vector<std::string> lines = qv::mapHeaderLines(name, answers, now);
    lines.push_back("");
    lines.insert(lines.end(), body.lines.begin(), body.lines.end());
    maps.emplace_back(name, qv::mapTemplateText(lines));
  }
  return maps;
}

}  // namespace qvtest
