/*
 * Carries out the main window's menu and tool-bar actions. A ShellContext built once from the
 * classified command line supplies the product code, folders and words, and each action forwards
 * them to the viewer hub, the Database Parser runner, the ODBC viewer or a tool window. The
 * Database Parser actions differ only in which words fill the request and whether the runner shows
 * its dialog. The X12 viewer actions share pickAndViewX12File. The tool-bar viewer button also
 * keeps the opened file in the context, and the Database Parser button uses it as source.
 */
#include "app/main_actions.h"

#include <filesystem>

#include "maps/data_dictionary.h"
#include "parse/schema/odbc_viewer.h"
#include "parse/run/runner.h"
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

// The viewer hub in its interactive mode, as every main-window entry opens
// it. Returns the file that opened (empty when none did).
std::string openViewerHub(const std::string& productCode, const std::filesystem::path& file,
                          const std::filesystem::path& startFolder, const std::filesystem::path& workingFolder) {
  std::filesystem::path opened;
  // opened starts empty; the hub fills it with the file it showed.
  viewX12FileAndTell(productCode, file, startFolder, ViewerOutputMode::InteractiveWithOutputs, workingFolder,
                     opened);
  return opened.string();
}

// The examples and sample-project windows in the variant the main menu
// opens.
constexpr ExamplesMode kExamplesMode = ExamplesMode::Database;

}  // namespace

ShellContext makeShellContext(const CommandLine& commandLine) {
  ShellContext ctx;
  // Product code and version come from the build identity, not the command line; the words keep
  // the start-up fillers, so a missing second word is 255 blanks here.
  ctx.productCode = kProductCode;
  ctx.version = kVersion;
  ctx.workingFolder = commandLine.workingFolder;
  ctx.startFolder = commandLine.startFolder;
  ctx.words[0] = commandLine.word1;
  ctx.words[1] = commandLine.word2;
  ctx.words[2] = commandLine.word3;
  ctx.words[3] = commandLine.word4;
  return ctx;
}

std::string pickAndViewX12File(const std::string& productCode, const std::string& fileName,
                               const std::string& workingFolder, const std::string& startFolder) {
  std::string file = fileName;
  // A cancelled dialog gives an empty name, which ends the call with an empty result before any
  // hub opens.
  if (file.empty()) file = ui().pickOpenFile("Select X12 File", workingFolder, "*.*");
  if (file.empty()) return file;
  // The file shown, which may be another one the viewer asked for in place
  // of a missing one; empty when nothing opened.
  return openViewerHub(productCode, file, startFolder, workingFolder);
}

void openRecentDropDownItem(const std::string& productCode, const std::string& workingFolder,
                            const std::string& startFolder, int key, const std::string& section) {
  // The value is read before the section is tested; a section matching none of the three keys
  // leaves it unused.
  const std::string value = recentEntry(productCode, section, key);
  if (matchesKey(section, "Viewer-File")) {
    openViewerHub(productCode, value, startFolder, workingFolder);
  } else if (matchesKey(section, "Database-File")) {
    // A recent database file goes in as the source, the second text, with no dialog choice given.
    runRequest({RunKind::Tables, requestTexts("", value, "", ""), workingFolder, startFolder, RunnerMode::NotGiven, "",
                productCode});
  } else if (matchesKey(section, "ODBC-Table")) {
    showOdbcViewer(productCode, value);
  }
}

void toolbarDatabaseParser(const ShellContext& ctx) {
  // Uses the last file viewed through the tool bar as source and asks the runner for its dialog.
  runRequest({RunKind::Tables, requestTexts("", ctx.lastFileViewed, "", ""), ctx.workingFolder, ctx.startFolder,
              RunnerMode::WithDialog, "", ctx.productCode});
}

void toolbarViewX12File(ShellContext& ctx) {
  // Cleared first, so a cancelled pick leaves no earlier file for the Database Parser button.
  ctx.lastFileViewed.clear();
  std::string file = pickAndViewX12File(ctx.productCode, "", ctx.workingFolder, ctx.startFolder);
  if (file.empty()) return;
  // Newest first and as many as the parser's list keeps, as the menu item does.
  RecentFileList list(ctx.productCode, kViewerFilesSection);
  addToRecentList(list, file);
  ctx.lastFileViewed = file;
}

void toolbarOdbcViewer(const ShellContext& ctx) { showOdbcViewer(ctx.productCode, ""); }

void toolbarDocumentation(const ShellContext& ctx) { openDocumentation(ctx.productCode); }

void menuDatabaseParser(const ShellContext& ctx) {
  // All four command-line words go through as type, source, destination and options.
  runRequest({RunKind::Tables, requestTexts(ctx.words[0], ctx.words[1], ctx.words[2], ctx.words[3]),
              ctx.workingFolder, ctx.startFolder, RunnerMode::NotGiven, "", ctx.productCode});
}

void menuDatabaseParserRecent(const ShellContext& ctx, const std::string& entry) {
  // Only the source is replaced by the chosen entry; the other words stay as the command line gave
  // them.
  runRequest({RunKind::Tables, requestTexts(ctx.words[0], entry, ctx.words[2], ctx.words[3]), ctx.workingFolder,
              ctx.startFolder, RunnerMode::NotGiven, "", ctx.productCode});
}

void menuViewX12File(const ShellContext& ctx) {
  std::string file = pickAndViewX12File(ctx.productCode, "", ctx.workingFolder, ctx.startFolder);
  RecentFileList list(ctx.productCode, kViewerFilesSection);
  addToRecentList(list, file);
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

// The DBF viewer starts in the process's current folder, not in the working folder the other tools
// use.
void menuDbfViewer(const ShellContext&) { openDbfViewer(currentFolderText()); }
void menuDeIdentifier(const ShellContext& ctx) { openDeidentifier(ctx.workingFolder); }
void menuFileInformation(const ShellContext& ctx) { openFileInformation(ctx.workingFolder); }
void menuFileCompare(const ShellContext& ctx) { openFileCompare(ctx.workingFolder); }

void menuExamples(const ShellContext& ctx, QWidget* mainWindow) {
  openExamplesWindow(ctx.productCode, ctx.startFolder, ctx.workingFolder, mainWindow, kExamplesMode);
}

void menuProjects(const ShellContext& ctx, QWidget* mainWindow) {
  openSampleProjects(ctx.productCode, ctx.startFolder, ctx.workingFolder, mainWindow, kExamplesMode);
}

void menuDataDictionary(const ShellContext&, QWidget*) { openDataDictionary(); }

void menuViewParseLog(const ShellContext&) { showLog(LogKind::Parse); }
void menuViewBuildLog(const ShellContext&) { showLog(LogKind::Build); }

void runBatchRequest(const ShellContext& ctx) {
  // In a batch run the first word is the source and the second the schema. Destination and options
  // are the missing-word filler, and the runner gets the schema text without its dialog.
  runRequest({RunKind::Tables, requestTexts("", ctx.words[0], missingWord(), missingWord()), ctx.workingFolder,
              ctx.startFolder, RunnerMode::WithoutDialog, ctx.words[1], ctx.productCode});
}

}  // namespace qv
