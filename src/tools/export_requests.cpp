#include "tools/export_requests.h"

#include <filesystem>

#include "base/state.h"
#include "export/export_engine.h"
#include "parse/run/runner.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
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
    const std::filesystem::path source = resolveUserPath(request.source);
    const std::size_t runsBefore = exporting::exportRunsStarted();
    const std::string stop = viewX12File(door.productCode, 0, "", source, door.startFolder,
                                         remit ? ViewerOutputMode::Write835Files : ViewerOutputMode::Export,
                                         door.workingFolder, true, &request);
    // A file the hub could not read reaches no export: the run says so and
    // fails (a file without claims is told by the export itself).
    std::error_code ec;
    const bool unread = !std::filesystem::is_regular_file(source, ec) || !trimBlanks(stop).empty();
    if (!remit && exporting::exportRunsStarted() == runsBefore && unread) {
      ui().alert((trimBlanks(stop).empty() ? source.string() + " cannot be read." : std::string(trimBlanks(stop))) +
                 " Nothing was exported.");
      markRunFailed(1);
    }
  });
}

}  // namespace qv
