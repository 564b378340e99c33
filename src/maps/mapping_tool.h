// The Parser Mapping Tool: lists, opens, reviews and generates the parser
// maps of a working folder. Its window lives in maps/screens, above this
// library; the app registers it at start-up and openMappingTool hands over
// to it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/slot.h"

namespace qv {

// What the tool's window is opened with: the flag handed on to the
// generator, the industry type (already chosen) and the working folder.
struct MappingToolRequest {
  std::string flag;
  std::string industryType;
  std::filesystem::path workingFolder;
};

using MappingToolWindowOpener = Slot<void(const MappingToolRequest&)>;

// Registers the window that openMappingTool opens (an empty function
// removes it).
void setMappingToolWindow(MappingToolWindowOpener opener);

// Opens the Parser Mapping Tool. flag is handed on to the generator; the
// start folder is not read; folder is the tool's working folder (the current
// folder when empty). An industry type beginning with "?" is first replaced
// by the choice of the industry type dialog. Without a registered window the
// user is told "Not available in this build.".
void openMappingTool(const std::string& flag, const std::string& industryType,
                     const std::filesystem::path& startFolder, const std::filesystem::path& folder);

// The file that Notepad and Review work on: the working folder joined with
// the list entry (trimmed), or the working folder itself for an empty entry.
std::filesystem::path selectedMapPath(const std::filesystem::path& workingFolder, const std::string& listEntry);

}  // namespace qv
