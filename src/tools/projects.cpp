#include "tools/projects.h"

#include <algorithm>
#include <optional>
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

// A project's file is saved under its safe name (blanks and the like made
// "_"): a plain name the command file gives as listed finds it there.
fs::path savedName(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  if (path.has_parent_path() || fs::exists(folder / path, ec)) return path;
  const std::optional<std::string> safe = safeDownloadName(path.string());
  return safe && fs::exists(folder / *safe, ec) ? fs::path(*safe) : path;
}

// What a downloaded project's command file may name: files inside its own
// folder. The first value that would reach outside it ("" when none).
struct ProjectPaths {
  std::string source, destination, options;
  std::string refused;  // "SOURCE \"../x\"" and the like
};

// A relative SOURCE or DESTINATION of cmd.xml names a file of the project:
// its files are downloaded into the project folder, which is not the
// current folder the runners resolve relative names in.
std::string projectRelative(std::string_view key, std::string_view value, const fs::path& folder,
                            std::string& refused) {
  if (trimBlanks(value).empty()) return std::string(value);
  const fs::path path = commandPath(value);
  if (!staysInsideFolder(path, folder)) {
    if (refused.empty()) refused = std::string(key) + " \"" + std::string(trimBlanks(value)) + "\"";
    return std::string(value);
  }
  return (folder / savedName(path, folder)).string();
}

// The same for the options that name files and folders. OUTFILE=,
// PARSELOG=, MAPPATH= and DEFAULTMAPPATH= are written: they always go into
// the project folder. SCHEMA= and MAP= are
// read: a name the project folder holds is taken from there, a plain name
// it does not hold is kept for the runner to find among the installed
// files; neither may climb out of the folder or be absolute.
std::string optionsWithProjectFiles(std::string_view options, const fs::path& folder, std::string& refused) {
  std::string out;
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    std::string token(options.substr(start, comma - start));
    const std::string upper = toUpper(trimBlanks(token));
    for (std::string_view key : {std::string_view("SCHEMA="), std::string_view("MAP="), std::string_view("OUTFILE="),
                                 std::string_view("PARSELOG="), std::string_view("MAPPATH="),
                                 std::string_view("DEFAULTMAPPATH=")}) {
      if (!matchesKey(upper, key)) continue;
      const std::string_view typed = trimBlanks(std::string_view(token)).substr(key.size());
      const fs::path value = commandPath(typed);
      if (value.empty()) break;
      if (!staysInsideFolder(value, folder)) {
        if (refused.empty()) refused = std::string(key) + std::string(typed);
        break;
      }
      // The map folders are written too (the engine leaves a default map
      // there): like the written files, they are always the project's.
      const bool written = key == "OUTFILE=" || key == "PARSELOG=" || key == "MAPPATH=" || key == "DEFAULTMAPPATH=";
      const fs::path saved = written ? value : savedName(value, folder);
      if (written || isRegularFile(folder / saved)) token = std::string(key) + (folder / saved).string();
      break;
    }
    out += token;
    if (comma < options.size()) out += ',';
    start = comma + 1;
  }
  return out;
}

// The options without a DS token (delete the source files after the run).
std::string withoutDeleteSource(std::string_view options, bool& hadIt) {
  std::string out;
  hadIt = false;
  std::size_t start = 0;
  while (start <= options.size()) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    const std::string_view token = options.substr(start, comma - start);
    if (equalsIgnoreCase(trimBlanks(token), "DS")) {
      hadIt = true;
    } else {
      if (start > 0 && !(out.empty() && hadIt)) out += ',';
      out += token;
    }
    start = comma + 1;
  }
  return out;
}

// The files a run with DS would delete: the source file, or the files of
// the source folder; at most a screenful named, then how many more.
std::string sourceFilesText(const std::string& source) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return source;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(source, ec))
    if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  constexpr std::size_t kNamed = 15;
  std::string text = source + ":";
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) text += "\n  " + names[i];
  if (names.size() > kNamed) text += "\n  and " + std::to_string(names.size() - kNamed) + " more";
  if (names.empty()) text += " (no files)";
  return text;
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
  const TagContents names = allTagContents(projectList, "PROJECT");
  const TagContents descriptions = allTagContents(projectList, "DESCRIPTION");
  for (std::size_t k = 1; k <= count; ++k) projects.push_back({names.nth(k), descriptions.nth(k)});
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
  // The folder is listed once for the ten project names; a name nothing in
  // it matches in any case has no project folder to look into (a folder
  // that cannot be listed is looked into name by name).
  std::vector<std::string> entries;
  std::error_code listed;
  for (fs::directory_iterator it(projectsFolder.empty() ? fs::path(".") : projectsFolder, listed), end;
       !listed && it != end; it.increment(listed))
    entries.push_back(it->path().filename().string());
  for (int k = 1; k <= kLocalProjectLimit; ++k) {
    const std::string folderName = "Project" + std::to_string(k);
    if (!listed && std::none_of(entries.begin(), entries.end(),
                     [&](const std::string& entry) { return equalsIgnoreCase(entry, folderName); }))
      continue;
    const fs::path folder = findIgnoringCase(projectsFolder, folderName);
    // What a download killed with its process left there goes first.
    removeLeftoverDownloads(folder);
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
  const TagContents listed = allTagContents(cmdXml, "FILE");
  for (std::size_t n = 1; n <= files; ++n) command.files.push_back(listed.nth(n));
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
  // One meter and one Cancel for the command file and every file it names.
  DownloadSession session{std::string(text)};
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
  // The export types ("CSV", "XML", "DBF", "ODBC") go to the runner, which
  // hands them to the claim export.
  return !trimBlanks(type).empty() && !writesTables(requestTypeOf(type)) && !isExportRequestType(type);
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
    // A downloaded command file writes, reads and deletes only inside its
    // project's folder.
    std::string refused;
    const std::string source = projectRelative("SOURCE", command.source, project.folder, refused);
    const std::string destination = projectRelative("DESTINATION", command.destination, project.folder, refused);
    std::string options = optionsWithProjectFiles(command.options, project.folder, refused);
    if (!refused.empty()) {
      ui().alert(project.name + " was not run: its " + refused + " names a place outside its folder " +
                 project.folder.string() + ". A sample project's files stay inside its folder.");
      return true;
    }
    bool deletesSource = false;
    const std::string keptOptions = withoutDeleteSource(options, deletesSource);
    if (deletesSource && !ui().askYesNo("Delete Source Files?", project.name +
                                                                 " asks to delete its source files after the run:\n" +
                                                                 sourceFilesText(source) + "\nDelete them?",
                                        false))
      options = keptOptions;
    const std::string current = currentFolderText();
    // A database project whose type names a conversion goes to the
    // conversion runner: the Database Parser would run it as X12,ODBC and
    // convert nothing.
    const RunKind kind = mode == ExamplesMode::Conversion || projectTypeIsConversion(command.type)
                             ? RunKind::Conversion
                             : RunKind::Tables;
    runRequest({kind, requestTexts(command.type, source, destination, options), current, current,
                RunnerMode::WithDialog, "", productCode, project.folder});
    return true;
  }
  return false;
}

std::string projectsPlaceholderText() { return "xx"; }

}  // namespace qv
