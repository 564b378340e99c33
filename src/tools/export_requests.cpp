#include "tools/export_requests.h"

#include <filesystem>

#include "parse/run/runner.h"
#include "platform/files/files.h"
#include "viewer/batch_output.h"
#include "viewer/viewer_hub.h"

namespace qv {

void installExportRequests() {
  setExportRun([](const RunRequest& door, const ParseRequest& texts) {
    ParseRequest request = texts;
    // A destination with a folder names the output folder and base name.
    const std::filesystem::path destination = resolveUserPath(request.destination);
    if (trimBlanks(request.slot3).empty() && destination.has_parent_path()) {
      request.slot3 = destination.parent_path().string();
      request.destination = destination.stem().string();
    }
    // A request of type 835 writes the .835 files of the remittances (one
    // per interchange or set, joined); the others export.
    const bool remit = batchOutputTypeOf(request.type) == BatchOutputType::Remit835;
    viewX12File(door.productCode, 0, "", resolveUserPath(request.source), door.startFolder,
                remit ? ViewerOutputMode::Write835Files : ViewerOutputMode::Export, door.workingFolder, true, &request);
  });
}

}  // namespace qv
