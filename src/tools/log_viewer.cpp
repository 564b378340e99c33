#include "tools/log_viewer.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

const char* logFileName(LogKind log) {
  switch (log) {
    case LogKind::Parse: return "parse.log";
    case LogKind::Map: return "v7map.log";
    case LogKind::Build: return "build.log";
  }
  return "parse.log";
}

void showLog(LogKind log) {
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  const std::string name = logFileName(log);
  const fs::path file = findIgnoringCase(folder, name);
  if (!fs::is_regular_file(file, ec)) {
    ui().alert(name + "  Not found " + folder.string());
    return;
  }
  std::string error;
  if (!launch(file.string(), &error)) ui().alert(name + " could not be opened: " + error);
}

}  // namespace qv
