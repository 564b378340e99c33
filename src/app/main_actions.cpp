#include "app/main_actions.h"

#include <filesystem>

#include "maps/data_dictionary.h"
#include "parse/odbc_viewer.h"
#include "parse/runner.h"
#include "platform/kit/ui.h"
#include "app/documentation.h"
#include "platform/files/files.h"
#include "base/identity.h"
#include "base/recent_files.h"
#include "tools/dbf_viewer.h"
#include "tools/deidentifier.h"
#include "tools/examples.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/log_viewer.h"
#include "tools/projects.h"
#include "viewer/viewer_hub.h"

namespace qv {

namespace {

std::string currentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// The viewer hub in its interactive mode, as every main-window entry opens it.
void openViewerHub(const std::string& productCode, const std::string& file, const std::string& startFolder,
                   const std::string& workingFolder) {
  CTLD70200(productCode, 0, "", file, startFolder, 1, 0, 0, workingFolder);
}

constexpr int kExamplesMode = 2;

}  // namespace

ShellContext makeShellContext(const CommandLine& commandLine) {
  ShellContext ctx;
  ctx.productCode = kProductCode;
  ctx.version = kVersion;
  ctx.pathSeparator = kPathSeparator;
  ctx.workingFolder = commandLine.workingFolder;
  ctx.startFolder = commandLine.startFolder;
  ctx.words[0] = commandLine.word1;
  ctx.words[1] = commandLine.word2;
  ctx.words[2] = commandLine.word3;
  ctx.words[3] = commandLine.word4;
  return ctx;
}

std::string CTLD61200C(const std::string& productCode, const std::string& fileName,
                       const std::string& workingFolder, const std::string& startFolder) {
  std::string file = fileName;
  if (file.empty()) file = ui().pickOpenFile("Select X12 File", workingFolder, "*.*");
  if (!file.empty()) openViewerHub(productCode, file, startFolder, workingFolder);
  return file;
}

void CTLD61200G(const std::string& /*pathSeparator*/, const std::string& productCode,
                const std::string& workingFolder, const std::string& startFolder, int key,
                const std::string& section) {
  const std::string value = CTLD61200I(productCode, section, key);
  if (matchesKey(section, "Viewer-File")) {
    openViewerHub(productCode, value, startFolder, workingFolder);
  } else if (matchesKey(section, "Database-File")) {
    runParseRequest(productCode, "", value, "", "", workingFolder, startFolder);
  } else if (matchesKey(section, "ODBC-Table")) {
    showOdbcViewer(productCode, value);
  }
}

void toolbarDatabaseParser(const ShellContext& ctx) {
  runParseRequest(ctx.productCode, "", ctx.lastFileViewed, "", "", ctx.workingFolder, ctx.startFolder,
                  RunnerMode::WithDialog, "");
}

void toolbarViewX12File(ShellContext& ctx) {
  ctx.lastFileViewed.clear();
  std::string file = CTLD61200C(ctx.productCode, "", ctx.workingFolder, ctx.startFolder);
  if (file.empty()) return;
  CTLD61200E(ctx.productCode, file, kViewerFilesSection);
  ctx.lastFileViewed = file;
}

void toolbarOdbcViewer(const ShellContext& ctx) { showOdbcViewer(ctx.productCode, ""); }

void toolbarDocumentation(const ShellContext& ctx) { openDocumentation(ctx.productCode); }

void menuDatabaseParser(const ShellContext& ctx) {
  runParseRequest(ctx.productCode, ctx.words[0], ctx.words[1], ctx.words[2], ctx.words[3], ctx.workingFolder,
                  ctx.startFolder);
}

void menuDatabaseParserRecent(const ShellContext& ctx, const std::string& entry) {
  runParseRequest(ctx.productCode, ctx.words[0], entry, ctx.words[2], ctx.words[3], ctx.workingFolder,
                  ctx.startFolder);
}

void menuViewX12File(const ShellContext& ctx) {
  std::string file = CTLD61200C(ctx.productCode, "", ctx.workingFolder, ctx.startFolder);
  RecentFileList list(ctx.productCode, kViewerFilesSection);
  CTLD61200B(list, file);
}

void menuViewX12Recent(const ShellContext& ctx, const std::string& entry) {
  openViewerHub(ctx.productCode, entry, ctx.startFolder, ctx.workingFolder);
}

void menuOdbcViewer(const ShellContext& ctx) { showOdbcViewer(ctx.productCode, ""); }

void menuOdbcViewerRecent(const ShellContext& ctx, const std::string& entry) {
  showOdbcViewer(ctx.productCode, entry);
}

void clearRecentList(const ShellContext& ctx, const std::string& section) {
  RecentFileList(ctx.productCode, section).clear();
}

void menuDbfViewer(const ShellContext&) { CTLD65100(currentFolder()); }
void menuDeIdentifier(const ShellContext& ctx) { CTLD65600("", ctx.workingFolder); }
void menuFileInformation(const ShellContext& ctx) { CTLD65200("", ctx.workingFolder); }
void menuFileCompare(const ShellContext& ctx) { CTLD63400("", ctx.workingFolder); }

void menuExamples(const ShellContext& ctx, void* mainWindow) {
  CTLD63300(ctx.productCode, ctx.startFolder, ctx.workingFolder, ctx.pathSeparator, mainWindow, kExamplesMode);
}

void menuProjects(const ShellContext& ctx, void* mainWindow) {
  CTLD63600(ctx.productCode, ctx.startFolder, ctx.workingFolder, ctx.pathSeparator, mainWindow, kExamplesMode);
}

void menuDataDictionary(const ShellContext& ctx, void*) {
  CTLD63500(ctx.productCode, ctx.startFolder, ctx.workingFolder, ctx.pathSeparator);
}

void menuViewParseLog(const ShellContext&) { CTLD64100(8); }
void menuViewBuildLog(const ShellContext&) { CTLD64100(11); }

void runBatchRequest(const ShellContext& ctx) {
  runParseRequest(ctx.productCode, "", ctx.words[0], missingWord(), missingWord(), ctx.workingFolder,
                  ctx.startFolder, RunnerMode::WithoutDialog, ctx.words[1]);
}

}  // namespace qv
