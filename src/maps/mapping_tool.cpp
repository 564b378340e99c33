/*
 * Keeps one registered window opener and, on an open request, builds what it receives: a "?"
 * industry type is replaced by the user's choice, and the working folder is resolved from the
 * given folder or taken as the current one. Without an opener the user is told it is unavailable.
 */
#include "maps/mapping_tool.h"

#include <system_error>
#include <utility>

#include "base/not_available.h"
#include "maps/map_generator.h"
#include "platform/files/files.h"

namespace qv {

namespace {

MappingToolWindowOpener& registeredWindow() {
  // A function-local static, so registration and opening share one opener whatever the start-up
  // order.
  static MappingToolWindowOpener opener;
  return opener;
}

}  // namespace

void setMappingToolWindow(MappingToolWindowOpener opener) { registeredWindow() = std::move(opener); }

void openMappingTool(const std::string& flag, const std::string& industryType, const std::filesystem::path&,
                     const std::filesystem::path& folder) {
  const MappingToolWindowOpener& opener = registeredWindow();
  if (!opener) {
    reportNotAvailable();
    return;
  }
  MappingToolRequest request{flag, industryType, folder};
  if (!industryType.empty() && industryType.front() == '?') request.industryType = askIndustryType();
  if (request.workingFolder.empty()) {
    std::error_code ec;
    // The error_code form does not throw; on failure the folder is left empty.
    request.workingFolder = std::filesystem::current_path(ec);
  } else {
    request.workingFolder = resolveUserPath(folder.string());
  }
  opener(request);
}

std::filesystem::path selectedMapPath(const std::filesystem::path& workingFolder, const std::string& listEntry) {
  const std::string entry(trimBlanks(listEntry));
  if (entry.empty()) return workingFolder;
  return workingFolder / entry;
}

}  // namespace qv
