#include "base/actions.h"

#include <map>
#include <string>

#include "base/not_available.h"

namespace qv {

namespace {

std::map<std::string, FileAction, std::less<>>& fileActions() {
  static std::map<std::string, FileAction, std::less<>> actions;
  return actions;
}

}  // namespace

void registerFileAction(std::string_view name, FileAction action) {
  if (action)
    fileActions()[std::string(name)] = std::move(action);
  else if (auto it = fileActions().find(name); it != fileActions().end())
    fileActions().erase(it);
}

void runFileAction(std::string_view name, const std::filesystem::path& file) {
  const auto it = fileActions().find(name);
  if (it == fileActions().end()) return reportNotAvailable();
  it->second(file);
}

}  // namespace qv
