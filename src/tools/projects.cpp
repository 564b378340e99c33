#include "tools/projects.h"

#include <system_error>

#include "base/not_available.h"
#include "base/tags.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/net/download.h"
#include "tools/example_server.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr int kLocalProjectLimit = 10;
constexpr std::size_t kDescriptionLineLength = 40;

ExamplesWindowOpener& projectsWindowSlot() {
  static ExamplesWindowOpener slot;
  return slot;
}

// A file name of a project's command file taken as a path: "\" becomes "/".
fs::path commandPath(std::string_view value) {
  std::string text(trimBlanks(value));
  for (char& c : text)
    if (c == '\\') c = '/';
  return fs::path(text);
}

// A relative SOURCE or DESTINATION of cmd.xml names a file of the project:
// its files are downloaded into the project folder, which is not the
// current folder the runners resolve relative names in.
std::string projectRelative(std::string_view value, const fs::path& folder) {
  if (trimBlanks(value).empty()) return std::string(value);
  const fs::path path = commandPath(value);
  return path.is_relative() ? (folder / path).string() : std::string(value);
}

// The same for the SCHEMA= and MAP= options, but only when the project
// folder holds that file (a name the runner finds elsewhere is kept).
std::string optionsWithProjectFiles(std::string_view options, const fs::path& folder) {
  std::string out;
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    std::string token(options.substr(start, comma - start));
    const std::string upper = toUpper(token);
    for (std::string_view key : {std::string_view("SCHEMA="), std::string_view("MAP=")}) {
      if (!matchesKey(upper, key)) continue;
      const fs::path value = commandPath(std::string_view(token).substr(key.size()));
      if (!value.empty() && value.is_relative() && isRegularFile(folder / value))
        token = token.substr(0, key.size()) + (folder / value).string();
    }
    out += token;
    if (comma < options.size()) out += ',';
    start = comma + 1;
  }
  return out;
}

}  // namespace

void setSampleProjectsWindow(ExamplesWindowOpener opener) { projectsWindowSlot() = std::move(opener); }

void openSampleProjects(const std::string& productCode, const fs::path& startFolder, const fs::path& workingFolder,
                        QWidget* mainWindow, ExamplesMode mode) {
  openRegisteredToolWindow(projectsWindowSlot(), {productCode, startFolder, workingFolder, mainWindow, mode});
}

std::vector<AvailableProject> availableProjects(std::string_view projectList) {
  std::vector<AvailableProject> projects;
  const std::size_t count = countClosingTags(projectList, "QAPROJECT");
  for (std::size_t k = 1; k <= count; ++k) {
    const long index = static_cast<long>(k);
    projects.push_back({nthTagContents(projectList, "PROJECT", index), nthTagContents(projectList, "DESCRIPTION", index)});
  }
  return projects;
}

TextTree availableProjectsTree(const std::vector<AvailableProject>& projects) {
  TextTree tree{"Available Sample Projects", {}};
  for (const AvailableProject& project : projects)
    tree.nodes.push_back({project.name, descriptionLines(project.description)});
  return tree;
}

std::vector<std::string> descriptionLines(std::string_view description) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < description.size(); ++i) {
    const char c = description[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < description.size() && description[i + 1] == '\n') ++i;
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    if (c == '\x1A') continue;
    if (c == ' ' && line.size() >= kDescriptionLineLength) {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

LocalProjects localSampleProjects(const fs::path& projectsFolder) {
  LocalProjects local;
  local.tree.root = "Your local Sample Projects";
  for (int k = 1; k <= kLocalProjectLimit; ++k) {
    const fs::path folder = findIgnoringCase(projectsFolder, "Project" + std::to_string(k));
    if (!isRegularFile(findIgnoringCase(folder, "cmd.xml"))) continue;
    const std::string name = "Project " + std::to_string(k);
    std::string description;
    std::error_code ec;
    const fs::path descFile = findIgnoringCase(folder, "desc.txt");
    if (isRegularFile(descFile)) readWholeFile(descFile, description, ec);
    local.tree.nodes.push_back({name, descriptionLines(description)});
    local.projects.push_back({k, name, folder});
  }
  return local;
}

ProjectCommand readProjectCommand(std::string_view cmdXml) {
  ProjectCommand command;
  command.type = joinedTagContents(cmdXml, "TYPE");
  command.source = joinedTagContents(cmdXml, "SOURCE");
  command.destination = joinedTagContents(cmdXml, "DESTINATION");
  command.options = joinedTagContents(cmdXml, "OPTIONS");
  const std::size_t files = countClosingTags(cmdXml, "FILE");
  for (std::size_t n = 1; n <= files; ++n) command.files.push_back(nthTagContents(cmdXml, "FILE", static_cast<long>(n)));
  return command;
}

bool downloadSampleProject(std::string_view text, const std::vector<AvailableProject>& projects,
                           const fs::path& projectsFolder, ExamplesMode mode) {
  std::size_t position = 0;
  while (position < projects.size() && projects[position].name != text) ++position;
  if (position == projects.size()) return false;
  const std::string projectName = "project" + std::to_string(position + 1);

  if (!ui().askYesNo("Download Project?", "Would you like to download " + std::string(text) + "?", false))
    return false;
  if (!examplesServerIsSet(mode)) return false;
  std::error_code ec;
  const fs::path folder = findIgnoringCase(projectsFolder, projectName);
  if (!fs::is_directory(folder, ec) && !askToCreateFolder(folder)) return false;
  if (!fs::is_directory(folder, ec)) return false;

  if (!replaceFile(folder / "desc.txt", projects[position].description, ec))
    ui().alert("Cannot write " + (folder / "desc.txt").string() + ": " + ec.message());
  const fs::path cmdFile = folder / "cmd.xml";
  if (!fetchExampleFile(mode, projectName + "/cmd.xml", cmdFile)) return false;

  std::string cmdXml;
  if (!readWholeFile(cmdFile, cmdXml, ec)) {
    ui().alert("Cannot read " + cmdFile.string() + ": " + ec.message());
    return false;
  }
  for (const std::string& listed : readProjectCommand(cmdXml).files) {
    const std::optional<std::string> name = safeDownloadName(listed);
    if (!name) {
      ui().alert("The file name \"" + listed + "\" in " + cmdFile.string() +
                 " was refused: a project's files are plain names inside its folder.");
      continue;
    }
    // Fetched by the name the server knows, saved under the reduced one.
    fetchExampleFile(mode, projectName + "/" + std::string(trimBlanks(listed)), folder / *name);
  }
  return true;
}

bool projectTypeIsConversion(std::string_view type) {
  return !trimBlanks(type).empty() && !writesTables(requestTypeOf(type));
}

bool runSampleProject(std::string_view text, const fs::path& projectsFolder, const std::string& productCode,
                      ExamplesMode mode) {
  const LocalProjects local = localSampleProjects(projectsFolder);
  for (const LocalProject& project : local.projects) {
    if (project.name != text) continue;
    const fs::path cmdFile = findIgnoringCase(project.folder, "cmd.xml");
    std::string cmdXml;
    std::error_code ec;
    if (!readWholeFile(cmdFile, cmdXml, ec)) return false;
    const ProjectCommand command = readProjectCommand(cmdXml);
    const std::string source = projectRelative(command.source, project.folder);
    const std::string destination = projectRelative(command.destination, project.folder);
    const std::string options = optionsWithProjectFiles(command.options, project.folder);
    const std::string current = currentFolderText();
    // A database project whose type names a conversion goes to the
    // conversion runner: the Database Parser would run it as X12,ODBC and
    // convert nothing.
    const RunKind kind = mode == ExamplesMode::Conversion || projectTypeIsConversion(command.type)
                             ? RunKind::Conversion
                             : RunKind::Tables;
    runRequest({kind, requestTexts(command.type, source, destination, options), current, current,
                RunnerMode::WithDialog, "", productCode});
    return true;
  }
  return false;
}

std::string projectsPlaceholderText() { return "xx"; }

}  // namespace qv
