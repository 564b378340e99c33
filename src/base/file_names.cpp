/*
 * Turns text from data into a file name, and hands out names that stay distinct within one
 * DistinctFileNames object.
 */
#include "base/file_names.h"

#include <cctype>

#include "platform/files/files.h"

namespace qv {

std::string safeFileName(std::string_view name) {
  std::string safe;
  for (const char c : trimBlanks(name)) {
    const auto u = static_cast<unsigned char>(c);
    safe += (std::isalnum(u) || c == '-' || c == '_' || c == '.') ? c : '_';
  }
  if (!safe.empty() && safe.front() == '.') safe.front() = '_';
  return safe;
}

std::string DistinctFileNames::take(std::string_view stem, std::string_view extension) {
  std::string name = std::string(stem) + std::string(extension);
  // Tries stem plus extension, then the _2, _3, ... forms: asking for "A" and ".csv" three times
  // gives "A.csv", "A_2.csv" and "A_3.csv".
  for (int n = 2; taken_.count(name); ++n) name = std::string(stem) + "_" + std::to_string(n) + std::string(extension);
  taken_.insert(name);
  return name;
}

}  // namespace qv
