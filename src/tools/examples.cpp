/*
 * Turns a server's manifest and the files under a local folder into the two trees of the examples
 * window, maps a tree text back to an example's subfolder and files, and then downloads or runs
 * that example. exampleActionFor is the hinge: performExampleAction resolves a text through it
 * before installExample, runDatabaseExample or runConversionExample does the work. The fixed
 * tables below decide both what the trees list and what each text resolves to. The window itself
 * is reached only through the opener stored by setExamplesWindow.
 */
#include "tools/examples.h"

#include <array>
#include <system_error>

#include "base/tags.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/net/download.h"
#include "tools/example_server.h"
#include "viewer/viewer_hub.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Built on first use, so a registration made from any start-up code finds the slot already
// constructed; setExamplesWindow and openExamplesWindow share this one slot.
ExamplesWindowOpener& examplesWindowSlot() {
  static ExamplesWindowOpener slot;
  return slot;
}

// Indexed by example number minus one. The leading word of each title ("835", "837P") becomes the
// set name that runConversionExample uses for its back conversion.
constexpr std::array<const char*, 8> kExampleTitles = {
    "835 Remittance",         "837I Institutional Claims", "837P Professional Claims", "271 Eligibility Response",
    "837D Dental Claims",     "270 Eligibility Inquiry",   "834 Benefit Enrollment",   "277 Claim Status Response",
};

// A manifest tag and the text its variant adds to the example's name.
struct VariantTag {
  const char* tag;
  const char* suffix;
};

// Row order is the order of a node's children in the available tree; each tag's values are read
// once per manifest in availableExamplesTree.
constexpr VariantTag kConversionVariants[] = {
    {"MAPC", " using the ML option"},
    {"MAPB", " using the SL option"},
    {"MAPA", " Basic"},
};

// Each row costs one allTagContents pass over a database manifest.
constexpr VariantTag kDatabaseVariants[] = {
    {"MLDBF", " DBF using the ML option"},
    {"MLACCESS", " Access using the ML option"},
    {"MLMSSQL", " Microsoft SQL using the ML option"},
    {"MLMYSQL", " MySQL using the ML option"},
    {"MLORACLE", " Oracle using the ML option"},
    {"BASICDBF", " Basic DBF"},
    {"BASICACCESS", " Basic Access"},
    {"BASICMSSQL", " Basic Microsoft SQL"},
    {"BASICMYSQLWEB", " Basic MySQLWeb"},
    {"BASICMYSQL", " Basic MySQL"},
    {"BASICORACLE", " Basic Oracle"},
};

// A file of an installed example and the text it adds to the title. Some
// texts name no action (" Access with teh ML option"): those items are
// listed and do nothing, as the tree has always shown them.
struct LocalFile {
  const char* fileName;  // in the subfolder; "%" stands for the subfolder's name
  const char* suffix;
};

// Walked in this order for each numbered subfolder, so the local tree lists an example's schemas
// in this order; only files present on disk add a node.
constexpr LocalFile kDatabaseLocalFiles[] = {
    {"mldbf.dbs", " DBF using the ML option"},
    {"basicdbf.dbs", " Basic DBF"},
    {"mlaccess.dbs", " Access with teh ML option"},
    {"basicaccess.dbs", " Basic Access"},
    {"mlmssql.dbs", " Microsoft SQL using the ML option"},
    {"basicmssql.dbs", " Basic Microsoft SQL"},
    {"mlmysqlweb.dbs", " MySQLWeb with ML option"},
    {"basicmysqlweb.dbs", " Basic MySQLWeb"},
    {"mlmysql.dbs", " MySQL using the ML option"},
    {"basicmysql.dbs", " Basic MySQL"},
    {"mloracle.dbs", " Oracle with the ML option"},
    {"basicoracle.dbs", " Basic Oracle"},
};

// With subfolder "qat2", "%b.cfg" becomes "qat2b.cfg", the same name exampleActionFor builds from
// the map letter 'b'.
constexpr LocalFile kConversionLocalFiles[] = {
    {"%a.cfg", " Basic"},
    {"%b.cfg", " using the SL option"},
    {"%c.cfg", " using the ML option"},
};

// One row of the action table of the database examples. Texts are matched
// by their beginning, so " Basic MySQLWeb" must come before " Basic MySQL".
struct DatabaseActionRow {
  const char* suffix;
  const char* schema;
  // Joined to the subfolder name to give the map: 'c' in qadbt1 gives "qadbt1c.cfg".
  char mapLetter;
  const char* options;
  // Empty when the example needs nothing beyond source, map and schema; installExample then
  // downloads three files.
  const char* extraFile;
  bool firstExampleOnly;  // the ML examples exist only for the 835
};

constexpr DatabaseActionRow kDatabaseActions[] = {
    {" DBF using the ML option", "mldbf.dbs", 'c', "ml", "", true},
    {" Basic DBF", "basicdbf.dbs", 'a', "", "", false},
    {" Basic Access", "basicaccess.dbs", 'a', "", "accessqadbt.mdb", false},
    {" Microsoft SQL using the ML option", "mlmssql.dbs", 'c', "ml", "", true},
    {" Basic Microsoft SQL", "basicmssql.dbs", 'a', "", "", false},
    {" Basic MySQLWeb", "basicmysqlweb.dbs", 'a', "", "", false},
    {" MySQL using the ML option", "mlmysql.dbs", 'c', "ml", "", true},
    {" Basic MySQL", "basicmysql.dbs", 'a', "", "", false},
    {" Basic Oracle", "basicoracle.dbs", 'a', "", "", false},
};

struct ConversionActionRow {
  const char* suffix;
  char mapLetter;
  const char* options;
};

// These options end in a comma because runConversionExample appends its own options right after
// them: "ml," becomes "ml,ow,ho,outfile=...". The Basic row adds nothing.
constexpr ConversionActionRow kConversionActions[] = {
    {" using the ML option", 'c', "ml,"},
    {" using the SL option", 'b', "sl,"},
    {" Basic", 'a', ""},
};

// Example 3 gives "qat3" in conversion mode and "qadbt3" in database mode; the same name is the
// local folder and the path prefix on the server.
std::string subfolderName(int n, ExamplesMode mode) {
  return (mode == ExamplesMode::Conversion ? "qat" : "qadbt") + std::to_string(n);
}

// Stops silently at each refusal: No to the question, no server set (examplesServerIsSet has
// already told the user), or no folder after the create offer. Files go in the order source, map,
// schema, extra file, each fetched from subfolder/name on the server into the local file of the
// same name.
void installExample(std::string_view text, const ExampleAction& action, const fs::path& folder, ExamplesMode mode) {
  if (!ui().askYesNo("Set up this example?", "Download and install the " + std::string(text) + " example?", false))
    return;
  if (!examplesServerIsSet(mode)) return;
  const fs::path subfolder = folder / action.subfolder;
  std::error_code ec;
  // askToCreateFolder runs only when the folder is missing, so an existing folder asks nothing.
  if (!fs::is_directory(subfolder, ec) && !askToCreateFolder(subfolder)) return;
  if (!fs::is_directory(subfolder, ec)) return;
  std::vector<std::string> files{action.source};
  if (!action.map.empty()) files.push_back(action.map);
  if (!action.schema.empty()) files.push_back(action.schema);
  if (!action.extraFile.empty()) files.push_back(action.extraFile);
  // A file that fails is told and skipped; the others still come. One
  // Cancel ends the whole example.
  DownloadSession session{std::string(text)};
  // The result of each fetch is not checked here. The session lives to the end of the function, so
  // it spans every fetch of the loop.
  for (const std::string& name : files) fetchExampleFile(mode, action.subfolder + "/" + name, subfolder / name);
}

// Hands one Tables request to the runner: the example's source.x12 as the source, the action row's
// options, the schema by its full path and the subfolder as the run's folder. The current folder
// is passed for both folder slots.
void runDatabaseExample(const ExampleAction& action, const fs::path& folder, const std::string& productCode) {
  const fs::path subfolder = folder / action.subfolder;
  const std::string current = currentFolderText();
  runRequest({RunKind::Tables, requestTexts("", (subfolder / action.source).string(), std::string(255, ' '), action.options),
              current, current, RunnerMode::WithDialog, (subfolder / action.schema).string(), productCode,
              subfolder});
}

// Converts source.x12 to output.csv, then offers in turn to view the CSV, to convert it back to
// X12 as new<set>.x12 and to view that file. Each step after the first runs only when the previous
// file exists and the user said Yes.
void runConversionExample(const ExampleAction& action, const fs::path& folder, const std::string& productCode) {
  const fs::path subfolder = folder / action.subfolder;
  const fs::path csv = subfolder / "output.csv";
  const fs::path map = subfolder / action.map;
  const std::string current = currentFolderText();
  std::error_code ec;
  // Removed first so that the isRegularFile check after the run shows that this run wrote it, not
  // an earlier one; a missing file is not an error here.
  fs::remove(csv, ec);
  // For the ML row of example 1 the options read
  // "ml,ow,ho,outfile=<subfolder>/output.csv,map=<subfolder>/qat1c.cfg".
  runRequest({RunKind::Conversion,
              requestTexts(std::string(requestTypeKey(RequestType::X12ToCsv)), (subfolder / action.source).string(),
                           subfolder.string(), action.options + "ow,ho,outfile=" + csv.string() + ",map=" + map.string()),
              current, current, RunnerMode::WithDialog, "", productCode});
  if (!isRegularFile(csv)) return;
  if (ui().askYesNo("View CSV File?", "View the " + csv.string() + " CSV file?", false)) viewCsvFile(csv);
  // Declining ends here; the CSV stays in the subfolder.
  if (!ui().askYesNo("Convert Back to CSV File?",
                     "Convert the " + csv.string() + " CSV file back to an X12 " + action.setName + " file?", false))
    return;
  // "837P Professional Claims" has set name "837P", which gives new837P.x12.
  const fs::path x12 = subfolder / ("new" + action.setName + ".x12");
  // The same map turns the CSV back into X12; ho is not among this run's options.
  runRequest({RunKind::Conversion,
              requestTexts(std::string(requestTypeKey(RequestType::CsvToX12)), csv.string(), subfolder.string(),
                           action.options + "ow,outfile=" + x12.string() + ",map=" + map.string()),
              current, current, RunnerMode::WithDialog, "", productCode});
  // Offering to view a file the conversion did not write would only open
  // the viewer's file picker.
  if (!isRegularFile(x12)) return;
  if (ui().askYesNo("View new" + action.setName + ".x12 File?", "View the " + x12.string() + " file?", false))
    viewX12File(productCode, 0, "", x12, subfolder, ViewerOutputMode::InteractiveWithOutputs);
}

}  // namespace

// Replaces any earlier opener.
void setExamplesWindow(ExamplesWindowOpener opener) { examplesWindowSlot() = std::move(opener); }

// Calls the given opener with the request; openExamplesWindow passes the registered one.
void openRegisteredToolWindow(const ExamplesWindowOpener& opener, const ExamplesWindowRequest& request) {
  opener(request);
}

void openExamplesWindow(const std::string& productCode, const fs::path& startFolder, const fs::path& workingFolder,
                        QWidget* mainWindow, ExamplesMode mode) {
  openRegisteredToolWindow(examplesWindowSlot(), {productCode, startFolder, workingFolder, mainWindow, mode});
}

// n = 1 gives "835 Remittance" and n = 8 gives "277 Claim Status Response"; 0, 9 and negatives
// give an empty string.
std::string exampleTitle(int n) {
  if (n < 1 || n > static_cast<int>(kExampleTitles.size())) return {};
  return kExampleTitles[static_cast<std::size_t>(n - 1)];
}

// Each variant keeps a pointer to its table row, which has static storage, beside that tag's
// values, so its suffix is at hand when children are built. A child text is the block's NAME plus
// the suffix, e.g. "835 Remittance" + " using the ML option".
TextTree availableExamplesTree(std::string_view manifest, ExamplesMode mode) {
  TextTree tree{"Available Examples", {}};
  // Each tag is read once over the whole text (the n-th values are counted
  // over the whole text), so a long list costs its length, not its square.
  const std::size_t blocks = countClosingTags(manifest, "QATEST");
  const TagContents names = allTagContents(manifest, "NAME");
  std::vector<std::pair<const VariantTag*, TagContents>> values;
  auto readVariants = [&](const auto& variants) {
    for (const VariantTag& variant : variants) values.emplace_back(&variant, allTagContents(manifest, variant.tag));
  };
  if (mode == ExamplesMode::Conversion)
    readVariants(kConversionVariants);
  else
    readVariants(kDatabaseVariants);
  for (std::size_t n = 1; n <= blocks; ++n) {
    TextTreeNode node{names.nth(n), {}};
    for (const auto& [variant, contents] : values)
      if (!trimBlanks(contents.nth(n)).empty()) node.children.push_back(node.text + variant->suffix);
    tree.nodes.push_back(std::move(node));
  }
  return tree;
}

// The nodes are flat: each file present adds a childless node titled with the example title plus
// the file's suffix, e.g. qat2/qat2a.cfg gives "837I Institutional Claims Basic".
TextTree localExamplesTree(const fs::path& folder, ExamplesMode mode) {
  TextTree tree{"Your local X12 Examples", {}};
  for (int n = 1; n <= 9; ++n) {
    const std::string subfolderText = subfolderName(n, mode);
    const fs::path subfolder = folder / subfolderText;
    // What a download killed with its process left there goes first.
    removeLeftoverDownloads(subfolder);
    const std::string title = exampleTitle(n);
    auto addPresent = [&](const auto& files) {
      for (const LocalFile& file : files) {
        std::string name = file.fileName;
        if (name.front() == '%') name = subfolderText + name.substr(1);
        if (isRegularFile(subfolder / name)) tree.nodes.push_back({title + file.suffix, {}});
      }
    };
    if (mode == ExamplesMode::Conversion)
      addPresent(kConversionLocalFiles);
    else
      addPresent(kDatabaseLocalFiles);
  }
  return tree;
}

// Tries every title in order and, within a title, every row in table order; the first match wins,
// so row order decides between suffixes that begin alike. The ML database rows are tried only for
// example 1. The source is always source.x12, and the map is subfolder + map letter + ".cfg".
std::optional<ExampleAction> exampleActionFor(std::string_view text, ExamplesMode mode) {
  for (int n = 1; n <= static_cast<int>(kExampleTitles.size()); ++n) {
    const std::string title = exampleTitle(n);
    const std::string subfolder = subfolderName(n, mode);
    if (mode == ExamplesMode::Database) {
      for (const DatabaseActionRow& row : kDatabaseActions) {
        if (row.firstExampleOnly && n != 1) continue;
        if (!matchesKey(text, title + row.suffix)) continue;
        ExampleAction action;
        action.example = n;
        action.subfolder = subfolder;
        action.source = "source.x12";
        action.schema = row.schema;
        action.map = subfolder + row.mapLetter + ".cfg";
        action.options = row.options;
        action.extraFile = row.extraFile;
        return action;
      }
    } else {
      for (const ConversionActionRow& row : kConversionActions) {
        if (!matchesKey(text, title + row.suffix)) continue;
        ExampleAction action;
        action.example = n;
        action.subfolder = subfolder;
        action.source = "source.x12";
        action.map = subfolder + row.mapLetter + ".cfg";
        action.options = row.options;
        // Text before the first blank: "271 Eligibility Response" gives "271".
        action.setName = title.substr(0, title.find(' '));
        return action;
      }
    }
  }
  return std::nullopt;
}

// An unknown text does nothing and returns an empty string. The name is returned for Install as
// well as Run; in conversion mode schema stays empty, so the map is returned.
std::string performExampleAction(std::string_view text, ExampleStep step, const fs::path& folder,
                                 const std::string& productCode, ExamplesMode mode) {
  const std::optional<ExampleAction> action = exampleActionFor(text, mode);
  if (!action) return {};
  if (step == ExampleStep::Install)
    installExample(text, *action, folder, mode);
  else if (mode == ExamplesMode::Database)
    runDatabaseExample(*action, folder, productCode);
  else
    runConversionExample(*action, folder, productCode);
  return mode == ExamplesMode::Database ? action->schema : action->map;
}

// current_path with an error code yields an empty path on failure, and the result is then the
// relative "qa" or "qadb".
fs::path defaultExamplesFolder(const fs::path& workingFolder, ExamplesMode mode) {
  std::error_code ec;
  const fs::path base = workingFolder.empty() ? fs::current_path(ec) : workingFolder;
  return base / (mode == ExamplesMode::Conversion ? "qa" : "qadb");
}

}  // namespace qv
