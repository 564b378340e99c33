/*
 * Checks a proposed table name and returns the first reason it is refused, or an empty string when
 * it passes.
 */
#include "platform/dbf/table_name.h"

#include <algorithm>

namespace qv {

std::string dbfTableNameProblem(std::string_view name) {
  if (name.empty()) return "Table name refused: the name is empty";
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain)
    return "Table name \"" + std::string(name) + "\" refused: only letters, digits and underscores are allowed";
  // The length is checked after the characters, so a long name that holds a slash is refused for
  // its characters.
  if (name.size() > kMaxDbfTableName)
    return "Table name \"" + std::string(name) + "\" refused: longer than " + std::to_string(kMaxDbfTableName) +
           " characters";
  return {};
}

}  // namespace qv
