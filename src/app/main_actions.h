// What the main window's tool bar and menu do, without the widgets: each
// action calls the entry point of its subsystem with the arguments the main
// window holds. The Qt menu and tool bar (app/screens) only call these.
#pragma once

#include <string>

#include "app/command_line.h"

class QWidget;

namespace qv {

// The values the main window hands to its actions.
struct ShellContext {
  std::string productCode;
  std::string version;
  std::string workingFolder;
  std::string startFolder;
  std::string words[4];        // command-line words after the start-up rules
  std::string lastFileViewed;  // last file viewed through the tool bar
};

// The context of a start-up with these command-line values.
ShellContext makeShellContext(const CommandLine& commandLine);

// The X12 viewer file picker: when fileName is empty asks for a file
// ("Select X12 File", mask "*.*", starting in the working folder); when a
// name is then present opens the viewer hub on it interactively. Returns
// the file that opened (the viewer may have asked for another in place of
// a missing one), empty when none did.
std::string pickAndViewX12File(const std::string& productCode, const std::string& fileName,
                               const std::string& workingFolder, const std::string& startFolder);

// The action of a tool-bar drop-down item: reads the value of key in the
// recent-file section and, by the section's beginning, opens the viewer hub
// ("Viewer-File"), the Database Parser ("Database-File") or the SQL ODBC
// viewer ("ODBC-Table") on it.
void openRecentDropDownItem(const std::string& productCode, const std::string& workingFolder,
                            const std::string& startFolder, int key, const std::string& section);

// Tool-bar buttons.
void toolbarDatabaseParser(const ShellContext& ctx);
void toolbarViewX12File(ShellContext& ctx);
void toolbarOdbcViewer(const ShellContext& ctx);
void toolbarDocumentation(const ShellContext& ctx);

// Menu "Functions" items. source is the chosen recent entry (empty: the
// command line's second word).
void menuDatabaseParser(const ShellContext& ctx);
void menuDatabaseParserRecent(const ShellContext& ctx, const std::string& entry);
void menuViewX12File(const ShellContext& ctx);
void menuViewX12Recent(const ShellContext& ctx, const std::string& entry);
void menuOdbcViewer(const ShellContext& ctx);
void menuOdbcViewerRecent(const ShellContext& ctx, const std::string& entry);
void clearRecentList(const ShellContext& ctx, const std::string& section);
void menuDbfViewer(const ShellContext& ctx);
void menuDeIdentifier(const ShellContext& ctx);
void menuFileInformation(const ShellContext& ctx);
void menuFileCompare(const ShellContext& ctx);
void menuExamples(const ShellContext& ctx, QWidget* mainWindow);
void menuProjects(const ShellContext& ctx, QWidget* mainWindow);
void menuDataDictionary(const ShellContext& ctx, QWidget* mainWindow);
void menuViewParseLog(const ShellContext& ctx);
void menuViewBuildLog(const ShellContext& ctx);

// The batch run of the init action: one Database Parser request with the
// first word as source and the second as database schema, without dialog.
void runBatchRequest(const ShellContext& ctx);

}  // namespace qv
