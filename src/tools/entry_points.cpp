#include "tools/entry_points.h"

#include "tools/dbf_viewer.h"
#include "tools/deidentifier.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/projects.h"

namespace qv {

void CTLD63300(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode) {
  openExamplesWindow(productCode, startFolder, workingFolder, mainWindow, mode);
}
void CTLD63600(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode) {
  openSampleProjects(productCode, startFolder, workingFolder, mainWindow, mode);
}

void CTLD63400(const std::filesystem::path& initialFolder) { openFileCompare(initialFolder); }
void CTLD65200(const std::filesystem::path& initialFolder) { openFileInformation(initialFolder); }
void CTLD65600(const std::filesystem::path& initialFolder) { openDeidentifier(initialFolder); }

void CTLD64100(LogKind log) { showLog(log); }
void CTLD65100(const std::filesystem::path& file) { openDbfViewer(file); }

}  // namespace qv
