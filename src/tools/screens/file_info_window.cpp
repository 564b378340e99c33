/*
 * Reads one X12 file and shows its outline tree, its batch, claim, remittance and service-line
 * counts and totals, and a report of its control characters. showFile() reads a FileInformation
 * off the GUI thread, then show() passes the same shared copy to the labels, the lazy outline
 * model and the report's line callback. OutlineSource maps the compact tree onto lazy keys by
 * adding 1 to each node, so key 0 stands for the tree's own root.
 */
#include "tools/screens/file_info_window.h"

#include <QLabel>
#include <QListView>
#include <QTreeView>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "tools/screens/lazy_views.h"
#include "tools/tool_work.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Text rows 3 to 32 and columns 6 to 110 of 16 by 9 pixels.
constexpr int kStartWidth = (110 - 6) * 9;
constexpr int kStartHeight = (32 - 3 + 1) * 16;
constexpr double kColumnUnit = 9;

// Places a control by text rows and 9-pixel columns.
kit::Place at(double row, double column, double width, double height) {
  return {row, column, width, height, 1, kColumnUnit};
}

// The outline as a lazy tree: key = node + 1.
class OutlineSource : public LazyTreeSource {
 public:
  explicit OutlineSource(std::shared_ptr<const FileInformation> info) : info_(std::move(info)) {}
  // Key 0 maps to kNone, the compact tree's root; any other key k is node k - 1, so node 0 is key
  // 1.
  std::size_t childCount(Key parent) const override {
    return info_->tree.childCount(parent == 0 ? CompactTree::kNone : CompactTree::Node(parent - 1));
  }
  Key child(Key parent, std::size_t row) const override {
    return Key(info_->tree.child(parent == 0 ? CompactTree::kNone : CompactTree::Node(parent - 1), row)) + 1;
  }
  // A top-level node's parent is kNone, which maps back to key 0.
  Key parent(Key node) const override {
    const CompactTree::Node up = info_->tree.parent(CompactTree::Node(node - 1));
    return up == CompactTree::kNone ? 0 : Key(up) + 1;
  }
  std::size_t row(Key node) const override { return info_->tree.row(CompactTree::Node(node - 1)); }
  std::string text(Key node) const override { return std::string(info_->tree.text(CompactTree::Node(node - 1))); }
  std::size_t totalNodes() const override { return info_->tree.size(); }

 private:
  std::shared_ptr<const FileInformation> info_;
};

// The values line up in one column after the longest label, so no label
// runs into its value in the kit's font.
constexpr double kValueColumn = 55 + 23;

// Adds a label at column 55 and, on the same row, a mouse-selectable value at column 78 named
// after name; the value starts as "0".
QLabel* addValue(QWidget* parent, const std::string& name, const std::string& label, double row) {
  kit::addLabel(parent, name + "Label", label, at(row, 55, 13, 1.6));
  QLabel* value = kit::addLabel(parent, name, "0", at(row, kValueColumn, 16, 1.6));
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return value;
}

}  // namespace

FileInformationWindow::FileInformationWindow(QWidget* parent, fs::path initialFolder)
    : kit::KitDialog(parent, "o65200", "X12 File Information", kStartWidth, kStartHeight),
      initialFolder_(std::move(initialFolder)) {
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  treeModel_ = new LazyTreeModel(this);
  treeModel_->setFolderPictures(true);
  reportModel_ = new LazyLinesModel(this);
  tree_ = addLazyTree(this, "oTree", treeModel_);
  // The outline takes a fixed pixel rectangle on the left; the values run down rows 4 to 10 and
  // the report sits from row 20 beneath them.
  tree_->setGeometry(24, 15, 460, 400);
  batches_ = addValue(this, "oBatches", "Batches: ", 4);
  claims_ = addValue(this, "oClaims", "Claims: ", 5);
  claimsTotal_ = addValue(this, "oClaimsTotal", "Claims Total: ", 6);
  remittances_ = addValue(this, "oRemittances", "Remittances: ", 7);
  remittanceTotal_ = addValue(this, "oRemittanceTotal", "Remittance Total: ", 8);
  serviceCount_ = addValue(this, "oServiceCount", "Service Line Count: ", 9);
  serviceTotal_ = addValue(this, "oServiceTotal", "Service Line Total: ", 10);
  report_ = addLazyLines(this, "oReport", reportModel_);
  kit::place(report_, at(20, 55, 19, 10), false);
  report_->setStyleSheet("QListView { color: #c00000; background: white; }");
  kit::addButton(this, "oSelect", "Select a File", at(1, 55, 8, 3), [this] { selectFile(); });
  kit::addButton(this, "oExit", "Exit", at(1, 82, 4, 3), [this] { close(); });
  // The outline grows in height with the window and the report in both; the window shrinks no
  // further than 702 by 360.
  kit::follow(this, tree_, kit::Follow::Height);
  kit::follow(this, report_, kit::Follow::Width | kit::Follow::Height);
  makeResizable(kStartWidth * 3 / 4, kStartHeight * 3 / 4);
}

void FileInformationWindow::selectFile() {
  // The old outline goes before the picker opens.
  treeModel_->setSource(nullptr);
  const std::string file = ui().pickOpenFile("Select X12 File", initialFolder_.string(), "*.*");
  showFile(file);
}

void FileInformationWindow::showFile(const fs::path& file) {
  auto info = std::make_shared<FileInformation>();
  if (!file.empty()) {
    runToolWork([&] {
      FileToolMeter meter(file.string());
      *info = readFileInformation(file, [&](std::uint64_t done, std::uint64_t total) { meter.moved(done, total); });
    });
    // A read error is alerted, and what was read is still shown.
    if (!info->error.empty()) ui().alert(info->error);
  } else {
    // With no file, the outline is a single empty node.
    info->tree.add(CompactTree::kNone, "");
  }
  show(std::move(info));
  // The pickers and the meter handed the focus elsewhere: the result comes to the front.
  raise();
  activateWindow();
}

void FileInformationWindow::show(std::shared_ptr<const FileInformation> info) {
  // Kept so information() can return the shown file.
  info_ = info;
  batches_->setText(QString::number(info->batches));
  claims_->setText(QString::number(info->claims));
  claimsTotal_->setText(kit::toQt(formatCents(info->claimsTotalCents)));
  remittances_->setText(QString::number(info->remittances));
  remittanceTotal_->setText(kit::toQt(formatCents(info->remittanceTotalCents)));
  serviceCount_->setText(QString::number(info->serviceLines));
  serviceTotal_->setText(kit::toQt(formatCents(info->serviceTotalCents)));
  treeModel_->setSource(std::make_shared<OutlineSource>(info));
  expandWhileSmall(tree_, *treeModel_);
  // Each report line is built from control character i when drawn; the callback holds its own
  // reference to info.
  reportModel_->setLines(info->controlChars.size(), [info](std::size_t i) {
    std::string line = controlCharLine(info->controlCode(i), info->controlPosition(i));
    line.resize(line.size() - 2);  // the view shows lines, not their CR LF
    return line;
  });
}

void installFileInformationWindow() {
  setFileInformationWindow([](const fs::path& initialFolder) {
    auto* window = new FileInformationWindow(nullptr, initialFolder);
    window->showAsWindow(kit::mainWindow());
  });
}

}  // namespace qv
