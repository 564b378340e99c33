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

}  // namespace qv
