// Sample projects: small work packages (a description, a command file
// cmd.xml that says what to run, and the data files it needs) fetched from
// the examples server into numbered local folders and run through the
// conversion runner or the Database Parser. The window lives in
// tools/screens; the app registers it and openSampleProjects hands over.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/examples.h"

class QWidget;

namespace qv {

// Registers the window that openSampleProjects opens (an empty function
// removes it).
void setSampleProjectsWindow(ExamplesWindowOpener opener);

// Opens the sample-projects window and returns at once; arguments as for
// the examples window (openExamplesWindow).
void openSampleProjects(const std::string& productCode, const std::filesystem::path& startFolder,
                        const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);

// A project that projects.xml offers; its position (from 1) names its
// local folder "project" + k, whatever its name.
struct AvailableProject {
  std::string name;
  std::string description;
};

// The projects of projects.xml: one per closing QAPROJECT tag, project k
// taking the k-th PROJECT and DESCRIPTION values counted over the whole
// text.
std::vector<AvailableProject> availableProjects(std::string_view projectList);

// The available tree: root "Available Sample Projects", one node per
// project (its name) with the lines of its description as children.
TextTree availableProjectsTree(const std::vector<AvailableProject>& projects);

// A description cut into tree lines: characters are gathered until the line
// has 40, after that the line ends at the next blank (which is dropped); a
// last partial line is a line of its own. A line end in the text also ends
// a line.
std::vector<std::string> descriptionLines(std::string_view description);

// A downloaded project: "Project " + k and its folder.
struct LocalProject {
  int number = 0;
  std::string name;
  std::filesystem::path folder;
};
struct LocalProjects {
  TextTree tree;  // root "Your local Sample Projects"
  std::vector<LocalProject> projects;
};

// The projects 1 to 10 under the projects folder whose folder holds a
// cmd.xml, each with its desc.txt lines as children.
LocalProjects localSampleProjects(const std::filesystem::path& projectsFolder);

// Downloads the project whose name is text (after asking) into
// projectsFolder/"project" + k: desc.txt, cmd.xml and every file its FILE
// tags name. The files come from the server that listed the project (the
// window's mode). Returns true when cmd.xml arrived.
bool downloadSampleProject(std::string_view text, const std::vector<AvailableProject>& projects,
                           const std::filesystem::path& projectsFolder, ExamplesMode mode);

// What a project's cmd.xml asks to run.
struct ProjectCommand {
  std::string type;
  std::string source;
  std::string destination;
  std::string options;
  std::vector<std::string> files;  // the FILE tags, one per file to fetch
};
ProjectCommand readProjectCommand(std::string_view cmdXml);

// Runs the local project named text ("Project " + k) through the runner its
// cmd.xml asks for, with the runner's dialog open and preset. Returns false
// when there is no such project or it has no cmd.xml.
bool runSampleProject(std::string_view text, const std::filesystem::path& projectsFolder,
                      const std::string& productCode, ExamplesMode mode);

// True when a database-mode project's type names a conversion (any type
// that is not empty and does not begin with "X12,ODBC").
bool projectTypeIsConversion(std::string_view type);

// A placeholder text the projects window keeps from its first version;
// nothing shows it.
std::string projectsPlaceholderText();

}  // namespace qv
