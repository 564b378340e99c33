// The examples browser: ready-made examples (an X12 source file, a parser
// map, a database schema, for some an Access database) fetched from an
// examples server, installed into numbered local folders and run through
// the Database Parser or the conversion runner. The window lives in
// tools/screens; the app registers it and openExamplesWindow hands over.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"

class QWidget;

namespace qv {

// Which examples a window offers; each kind has its own server and folders.
enum class ExamplesMode {
  Conversion = 1,  // conversion examples, run through the conversion runner
  Database = 2,    // database examples, run through the Database Parser
};

// The texts of a two-level tree: a root, its nodes, and each node's
// children.
struct TextTreeNode {
  std::string text;
  std::vector<std::string> children;
};
struct TextTree {
  std::string root;
  std::vector<TextTreeNode> nodes;
};

// What the examples and sample-project windows are opened with.
struct ExamplesWindowRequest {
  std::string productCode;
  std::filesystem::path startFolder;
  std::filesystem::path workingFolder;
  QWidget* mainWindow = nullptr;  // the main frame window (may be null)
  ExamplesMode mode = ExamplesMode::Database;
};
using ExamplesWindowOpener = Slot<void(const ExamplesWindowRequest&)>;

// Registers the window that openExamplesWindow opens (an empty function
// removes it).
void setExamplesWindow(ExamplesWindowOpener opener);

// Opens a tool window through the opener the screens registered; without
// one (a build without screens) says it is not available.
void openRegisteredToolWindow(const ExamplesWindowOpener& opener, const ExamplesWindowRequest& request);

// Opens the examples window and returns at once. Without a registered
// window the user is told "Not available in this build.".
void openExamplesWindow(const std::string& productCode, const std::filesystem::path& startFolder,
                        const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);

// The title of example n ("835 Remittance", ...); empty outside 1 to 8.
std::string exampleTitle(int n);

// The tree of the examples a manifest.xml offers: root "Available
// Examples", one node per QATEST block (its NAME) with one child per
// variant whose tag holds more than blanks. Block n takes the n-th NAME and
// variant values counted over the whole text, so a block without NAME
// shifts the names of the later blocks.
TextTree availableExamplesTree(std::string_view manifest, ExamplesMode mode);

// The tree of the examples installed under folder: root "Your local X12
// Examples" and one node per schema (database mode) or map (conversion
// mode) found in the numbered subfolders 1 to 9.
TextTree localExamplesTree(const std::filesystem::path& folder, ExamplesMode mode);

// What a tree text asks for: the example's subfolder and files.
struct ExampleAction {
  int example = 0;           // 1 to 8
  std::string subfolder;     // "qadbt1", "qat3"
  std::string source;        // "source.x12"
  std::string schema;        // database mode: "basicdbf.dbs"; empty in conversion mode
  std::string map;           // "qadbt1a.cfg"
  std::string options;       // "ml", "sl," ...
  std::string extraFile;     // "accessqadbt.mdb" for the Basic Access examples
  std::string setName;       // conversion mode: the title's leading word ("837P")
};

// The action of a tree text: the text begins with an example's title and
// one of the mode's suffixes. Texts of no action give nullopt.
std::optional<ExampleAction> exampleActionFor(std::string_view text, ExamplesMode mode);

// What the user did with a tree text.
enum class ExampleStep {
  Run = 1,      // an item of the local tree: run the installed example
  Install = 2,  // an item of the available tree: download it into its subfolder
};

// Runs or installs the example a tree text names (nothing for a text of no
// action) and returns its schema (database mode) or map name.
std::string performExampleAction(std::string_view text, ExampleStep step, const std::filesystem::path& folder,
                                 const std::string& productCode, ExamplesMode mode);

// The local folder a window starts with: "qa" (conversion) or "qadb"
// (database) in the working folder (the current folder when empty).
std::filesystem::path defaultExamplesFolder(const std::filesystem::path& workingFolder, ExamplesMode mode);

}  // namespace qv
