/*
 * Builds the one window class that serves both the examples and the sample projects, with tool_
 * choosing captions, object names and what a click does. The left tree lists what the server
 * offers, built from manifest_ or projects_ after Download List. The right tree lists what the
 * chosen folder holds and is rebuilt after every install, download, run or folder change. layOut
 * places both trees by hand at the start and on every resize. chooseFileViewer offers viewers for
 * one picked file, and installExamplesWindows registers openers that create a new window for each
 * request.
 */
#include "tools/screens/examples_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <algorithm>
#include <system_error>
#include <utility>

#include "base/identity.h"
#include "parse/schema/odbc_viewer.h"
#include "parse/screens/gui_thread_ui.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "tools/dbf_viewer.h"
#include "tools/example_server.h"
#include "tools/log_viewer.h"
#include "viewer/viewer_hub.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The window spans text rows 3 to 32 and columns 6 to 110 of 16 by 9
// pixels; the trees keep their places and share what the user adds.
constexpr int kStartWidth = (110 - 6) * 9;
// Rows 3 through 32 are 30 rows, so 30 × 16 = 480 pixels; the width above is 104 × 9 = 936.
constexpr int kStartHeight = (32 - 3 + 1) * 16;
constexpr int kSmallestWidth = 720;
constexpr int kSmallestHeight = 360;
// The trees' size and places at the start size; layOut grows them from these.
constexpr int kTreeWidth = 340;
constexpr int kTreeHeight = 300;
constexpr int kAvailableLeft = 6;
constexpr int kAvailableTop = 75;
constexpr int kLocalLeft = 360;
constexpr int kLocalTop = 105;
constexpr double kColumnUnit = 9;

kit::Place at(double row, double column, double width, double height) {
  return {row, column, width, height, 1, kColumnUnit};
}

// Long texts scroll sideways rather than being cut.
void letTreeScrollBothWays(QTreeWidget* tree) {
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void fillTree(QTreeWidget* tree, const TextTree& texts) {
  tree->clear();
  QTreeWidgetItem* root = kit::addTreeNode(tree, nullptr, texts.root);
  for (const TextTreeNode& node : texts.nodes) {
    QTreeWidgetItem* item = kit::addTreeNode(tree, root, node.text);
    for (const std::string& child : node.children) kit::addTreeNode(tree, item, child);
  }
  tree->expandAll();
}

// The text a selection stands for, or "" for a root.
std::string itemText(QTreeWidgetItem* item) {
  // A null item or the root gives "", which both click handlers ignore.
  if (!item || !item->parent()) return {};
  return kit::fromQt(item->text(0));
}

}  // namespace

// Object names and titles follow the tool: "o63300" and "Examples", or "o63600" and "Project
// Samples".
ExamplesWindow::ExamplesWindow(QWidget* parent, ExamplesTool tool, ExamplesWindowRequest request)
    : kit::KitDialog(parent, tool == ExamplesTool::Examples ? "o63300" : "o63600",
                     productTitle(request.productCode) +
                         (tool == ExamplesTool::Examples ? " Examples" : " Project Samples"),
                     kStartWidth, kStartHeight),
      tool_(tool),
      request_(std::move(request)) {
  const bool examples = tool_ == ExamplesTool::Examples;
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  kit::addButton(this, "oDownloadList",
                 examples ? "Download List of Available Examples" : "Download List of Available Projects",
                 at(1, 1, 20, 3), [this] { downloadList(); });
  // A token place only: layOut gives both trees their real geometry once the dialog is built and
  // on each resize.
  available_ = kit::addTree(this, "oAvailable", at(0, 0, 1, 1));
  local_ = kit::addTree(this, "oLocal", at(0, 0, 1, 1));
  letTreeScrollBothWays(available_);
  letTreeScrollBothWays(local_);
  kit::addLabel(this, "oFolderLabel", examples ? "X12 Examples Folder" : "X12 Projects Folder", at(0.5, 40, 14, 2));
  folderField_ = kit::addEdit(this, "oFolder", "", at(1.5, 40, 8, 2));
  kit::addButton(this, "oFolderButton", "Folder", at(1.5, 55, 4, 2), [this] { chooseFolder(); });
  kit::addButton(this, "oBrowseFiles", "Browse Files", at(3, examples ? 40 : 55, 6, 2), [this] { browseFiles(); });
  // Only the examples in database mode get a Build Log button.
  if (examples && request_.mode == ExamplesMode::Database)
    kit::addButton(this, "oBuildLog", "Build Log", at(3, 60, 6, 2), [] { showLog(LogKind::Build); });
  kit::addButton(this, "oParseLog", "Parse Log", at(3, 76, 6, 2), [] { showLog(LogKind::Parse); });
  kit::addButton(this, "oExit", "Exit", at(1, 76, 6, 2), [this] { close(); });

  folderField_->setText(kit::toQt(defaultExamplesFolder(request_.workingFolder, request_.mode).string()));
  // The field is narrow: the whole folder is readable in its tip.
  folderField_->setToolTip(folderField_->text());
  // Keeps the tip equal to the text as it is edited.
  connect(folderField_, &QLineEdit::textChanged, folderField_,
          [this](const QString& value) { folderField_->setToolTip(value); });
  // The local tree is rescanned when editing ends, not on each keystroke.
  connect(folderField_, &QLineEdit::editingFinished, this, [this] { fillLocal(); });
  connect(available_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) {
            // A line of a project's description stands for its project.
            if (tool_ == ExamplesTool::Projects && item && item->parent() && item->parent()->parent())
              item = item->parent();
            const std::string text = itemText(item);
            if (!text.empty()) selectAvailable(text);
          });
  connect(local_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    const std::string text = itemText(item);
    if (!text.empty()) selectLocal(text);
  });

  fillAvailable();
  fillLocal();
  // For projects the first local project is highlighted; this does not run it, since itemClicked
  // is emitted only by clicks.
  if (tool_ == ExamplesTool::Projects && local_->topLevelItem(0) && local_->topLevelItem(0)->childCount() > 0)
    local_->setCurrentItem(local_->topLevelItem(0)->child(0));
  makeResizable(kSmallestWidth, kSmallestHeight);
  layOut();
}

// The field's text is resolved on every call, so each action uses whatever the field holds at that
// moment.
fs::path ExamplesWindow::folder() const { return resolveUserPath(kit::fromQt(folderField_->text())); }

void ExamplesWindow::setFolder(const fs::path& folder) {
  folderField_->setText(kit::toQt(folder.string()));
  fillLocal();
}

void ExamplesWindow::downloadList() {
  kit::ConcernedWindow concern(this);
  if (tool_ == ExamplesTool::Examples) {
    // A failed download keeps the previous manifest, and the tree is rebuilt from it.
    if (std::optional<std::string> manifest = downloadExamplesManifest(request_.mode)) manifest_ = std::move(*manifest);
  } else {
    // projects_ is replaced only when the list arrived; the parsing runs off the screens' thread.
    if (std::optional<std::string> list = downloadProjectList(request_.mode))
      runOffGuiThread([&] { projects_ = availableProjects(*list); });
  }
  fillAvailable();
}

void ExamplesWindow::selectAvailable(const std::string& text) {
  kit::ConcernedWindow concern(this);
  if (tool_ == ExamplesTool::Examples)
    performExampleAction(text, ExampleStep::Install, folder(), request_.productCode, request_.mode);
  else
    downloadSampleProject(text, projects_, folder(), request_.mode);
  // A download may have added files, so the local tree is rescanned.
  fillLocal();
}

void ExamplesWindow::selectLocal(const std::string& text) {
  kit::ConcernedWindow concern(this);
  if (tool_ == ExamplesTool::Examples)
    performExampleAction(text, ExampleStep::Run, folder(), request_.productCode, request_.mode);
  else
    runSampleProject(text, folder(), request_.productCode, request_.mode);
  // A run may write into the folder, so the local tree is rescanned.
  fillLocal();
}

void ExamplesWindow::chooseFolder() {
  kit::ConcernedWindow concern(this);
  const std::string chosen = ui().pickFolder(
      tool_ == ExamplesTool::Examples ? "X12 Examples Folder" : "X12 Projects Folder", folder().string());
  // An empty result means the pick was cancelled and the folder stays.
  if (!chosen.empty()) setFolder(chosen);
}

void ExamplesWindow::browseFiles() { chooseFileViewer(folder(), request_.mode, this, request_.productCode, tool_); }

void ExamplesWindow::fillAvailable() {
  // A list is read off the screens' thread: a long one keeps every window
  // painting while it is read.
  TextTree tree;
  runOffGuiThread([&] {
    tree = tool_ == ExamplesTool::Examples ? availableExamplesTree(manifest_, request_.mode)
                                           : availableProjectsTree(projects_);
  });
  // The tree is built off the thread, but the widgets are filled here.
  fillTree(available_, tree);
}

void ExamplesWindow::fillLocal() {
  if (tool_ == ExamplesTool::Examples)
    fillTree(local_, localExamplesTree(folder(), request_.mode));
  else
    fillTree(local_, localSampleProjects(folder()).tree);
}

void ExamplesWindow::resizeEvent(QResizeEvent* event) {
  kit::KitDialog::resizeEvent(event);
  layOut();
}

void ExamplesWindow::layOut() {
  // Until both trees exist there is nothing to place.
  if (!available_ || !local_) return;
  // The available tree keeps its place and takes half of any added width;
  // the local tree starts at its place (moved by that half) and reaches to
  // the right edge, so long example texts show whole.
  constexpr int kRightMargin = 10;
  // Example: at width 1136 and height 480, extraWidth is 200, so the available tree is 440 wide
  // and the local tree starts at 460 and is 1136 - 10 - 460 = 666 wide; treeHeight stays 300 and
  // never drops below 80.
  const int extraWidth = std::max(0, width() - kStartWidth);
  const int treeHeight = std::max(80, kTreeHeight + height() - kStartHeight);
  const int availableWidth = kTreeWidth + extraWidth / 2;
  const int localLeft = kLocalLeft + extraWidth / 2;
  available_->setGeometry(kAvailableLeft, kAvailableTop, availableWidth, treeHeight);
  local_->setGeometry(localLeft, kLocalTop, std::max(120, width() - kRightMargin - localLeft), treeHeight);
}

void chooseFileViewer(const fs::path& folder, ExamplesMode mode, QWidget* opener, const std::string& productCode,
                      ExamplesTool tool) {
  const std::string picked = ui().pickOpenFile("Select File", folder.string(), "*.*");
  // An empty pick means the dialog was cancelled.
  if (picked.empty()) return;
  const fs::path file = resolveUserPath(picked);
  std::error_code ec;
  // A name that is not an existing regular file closes nothing and opens nothing.
  if (!fs::is_regular_file(file, ec)) return;

  auto* dialog = kit::KitDialog::sized(opener, tool == ExamplesTool::Examples ? "o63301" : "o63601",
                                       "View File Using", 2, 2.5);
  double row = 1;
  // Each call places its button one step (1.6 rows) below the last, and row counts the buttons
  // added so far.
  auto button = [&](const std::string& name, const std::string& caption, std::function<void()> action) {
    kit::addButton(dialog, name, caption, at(row * 1.6, 2, 5, 1.2 * 16 / kColumnUnit), std::move(action));
    row += 1;
  };
  // The X12 viewer leaves the chooser open; every other viewer button closes it. The [=] captures
  // copy file, folder and productCode into each button.
  button("oX12Viewer", "X12 Viewer", [=] {
    kit::ConcernedWindow concern(dialog);
    viewX12File(productCode, 0, "", file, folder, ViewerOutputMode::InteractiveWithOutputs);
  });
  button("oCsvViewer", "CSV Viewer", [=] {
    viewCsvFile(file);
    dialog->accept();
  });
  if (mode == ExamplesMode::Database) {
    // DBF and ODBC close the chooser before opening their viewer; CSV closes it afterwards.
    button("oDbfViewer", "DBF Viewer", [=] {
      dialog->accept();
      openDbfViewer(file);
    });
    button("oOdbcViewer", "ODBC Viewer", [=] {
      dialog->accept();
      showOdbcViewer(productCode, "");
    });
  }
  button("oNotepad", "Notepad", [=] {
    kit::ConcernedWindow concern(dialog);
    std::string error;
    // A failed launch is reported first; the chooser closes either way.
    if (!launch(file.string(), &error)) ui().alert(file.string() + " could not be opened: " + error);
    dialog->accept();
  });
  button("oCancel", "Cancel", [=] { dialog->reject(); });
  // After four buttons row is 5, giving at least (8 + 1) × 16 = 144 pixels; after six it is 7,
  // giving 195.
  dialog->resize(dialog->width(), std::max(dialog->height(), static_cast<int>((row * 1.6 + 1) * 16)));
  dialog->runWithoutFreezing(opener);
  delete dialog;
}

void installExamplesWindows() {
  // Downloads are handed to runOffGuiThread, so the windows keep painting while files arrive.
  setDownloadWork(&runOffGuiThread);
  auto opener = [](ExamplesTool tool) {
    return [tool](const ExamplesWindowRequest& request) {
      // Without a main window the usual dialog parent is used.
      QWidget* from = request.mainWindow ? request.mainWindow : kit::dialogParent();
      // Each request creates a new window, built without a parent and shown from that window.
      auto* window = new ExamplesWindow(nullptr, tool, request);
      window->showAsWindow(from);
    };
  };
  setExamplesWindow(opener(ExamplesTool::Examples));
  setSampleProjectsWindow(opener(ExamplesTool::Projects));
}

}  // namespace qv
