// Screens of a higher layer that a lower one opens by name. The app
// registers each at start-up (registerScreens); a name that nobody
// registered answers "Not available in this build.".
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/slot.h"

namespace qv {

// The DBF viewer, on a table file.
inline constexpr std::string_view kDbfViewerAction = "DBF Viewer";

using FileAction = Slot<void(const std::filesystem::path&)>;

// Registers the action under the name (an empty function removes it).
void registerFileAction(std::string_view name, FileAction action);
// Runs the action registered under the name on the file.
void runFileAction(std::string_view name, const std::filesystem::path& file);

}  // namespace qv
