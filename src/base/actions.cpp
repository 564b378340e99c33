/*
 * Keeps named file actions in one registry that every registration and lookup shares.
 */
#include "base/actions.h"

#include "base/named_registry.h"
#include "base/not_available.h"

namespace qv {

namespace {

NamedRegistry<FileAction>& fileActions() {
  // A function-local static is built on its first call, so registrations made from any start-up
  // code find it ready.
  static NamedRegistry<FileAction> actions;
  return actions;
}

}  // namespace

void registerFileAction(std::string_view name, FileAction action) { fileActions().set(name, std::move(action)); }

void runFileAction(std::string_view name, const std::filesystem::path& file) {
  const FileAction* action = fileActions().find(name);
  if (!action) return reportNotAvailable();
  (*action)(file);
}

}  // namespace qv
