#include "parse/screens/parser_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "maps/mapping_tool.h"
#include "parse/build_tables.h"
#include "parse/runner.h"
#include "parse/screens/layout.h"
#include "parse/screens/schema_screens.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "platform/files/files.h"
#include "base/identity.h"
#include "base/recent_files.h"
#include "base/state.h"

namespace qv {

namespace {

// The schema tree is placed in dialog units of the dialog's font: a quarter
// of its character width across, an eighth of its height down.
constexpr double kTreeUnitX = 9.0 / 4;
constexpr double kTreeUnitY = 16.0 / 8;

std::string folderOf(const std::string& file) {
  const std::string parent = resolveUserPath(file).parent_path().string();
  return parent.empty() ? "." : parent;
}

std::string currentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

QTreeWidget* CTLD61201G(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows) {
  QTreeWidgetItem* tables = kit::addTreeNode(tree, nullptr, "Tables");
  for (const auto& row : rows) kit::addTreeNode(tree, tables, row.table);
  return tree;
}

ParserDialog::ParserDialog(QWidget* parent, std::string startFolder, std::string workingFolder,
                           std::string pathSeparator, ParseRequest request, std::string schema,
                           std::string productCode)
    : kit::KitDialog(parent, "o61201", productTitle(productCode), 0, 0),
      startFolder_(std::move(startFolder)),
      workingFolder_(std::move(workingFolder)),
      separator_(std::move(pathSeparator)),
      schema_(std::move(schema)),
      productCode_(std::move(productCode)),
      mappingFolder_(currentFolder()),
      request_(std::move(request)) {
  const kit::UnitRect size = kit::dialogSize(1.4, 1.5);
  setFixedSize(kit::px(size.width), kit::px(size.height));
  centre();
  state().RunMode = 1;

  kit::addButton(this, "oExit", "Exit", {0, 16, 3, 1.2}, [this] { exitDialog(); });
  QWidget* mappingTool = kit::addButton(this, "oMappingTool", "Mapping Tool", {1, 1, 4, 1.2},
                 [this] { openMappingTool("", "X12N", startFolder_, mappingFolder_); });
  kit::addButton(this, "oSchemaGenerator", "Schema Generator", {2, 1, 5, 1.2}, [this] {
    CTLD63200(schema_, startFolder_, workingFolder_);
    refreshSchema();
  });
  kit::addButton(this, "oBuildTables", "Build Tables", {3, 1, 4, 1.2}, [this] { buildTables(); });
  QLabel* sourceLabel = kit::addLabel(this, "oSourceLabel", "Source : ", {4.7, 2, 3, 1.2});
  sourceLabel->adjustSize();
  QWidget* file = kit::addButton(this, "oFile", "File", {4.5, 5.5, 2, 1.2}, [this] { chooseFile(); });
  QWidget* folder = kit::addButton(this, "oFolder", "Folder", {4.5, 9.5, 2, 1.2}, [this] { chooseFolder(); });
  keepRightOf(file, sourceLabel, 0);
  keepRightOf(folder, file);
  source_ = kit::addEdit(this, "oSource", std::string(trimBlanks(request_.source)), {5.5, 2, 11, 1.2});
  QLabel* optionsLabel = kit::addLabel(this, "oOptionsLabel", "Options :", {7, 2, 4, 1.2});
  optionsLabel->adjustSize();
  options_ = kit::addEdit(this, "oOptions", std::string(trimBlanks(request_.options)), {7, 7, 8, 1.2});
  startRightOf(options_, optionsLabel);
  status_ = kit::addLabel(this, "oStatus", "", {8.5, 2, 10, 4});
  status_->setWordWrap(true);
  status_->resize(status_->width(), kit::px(4 * kit::kColumn) + 8);
  kit::addButton(this, "oBegin", "Begin", {0, 10, 3, 1.2}, [this] { begin(); });
  tree_ = kit::addTree(this, "oSchemaTree", {});
  tree_->setGeometry(kit::px(96 * kTreeUnitX), kit::px(30 * kTreeUnitY), kit::px(90 * kTreeUnitX),
                     kit::px(40 * kTreeUnitY));
  tree_->setFont(kit::standardQFont(4));
  QWidget* selectSchema =
      kit::addButton(this, "oSelectSchema", "Select Schema", {1, 10, 5, 1.2}, [this] { this->selectSchema(); });
  keepRightOf(selectSchema, mappingTool);
  refreshSchema();
}

void ParserDialog::refreshSchema() {
  status_->setText(kit::toQt(CTLD61201C(schema_)));
  tree_->clear();
  CTLD61201G(tree_, CTLD61201F(schema_));
  tree_->expandAll();
}

void ParserDialog::begin() {
  request_.source = kit::fromQt(source_->text());
  request_.type = "X12,ODBC";
  request_.options = CTLD61201B(request_, std::string(trimBlanks(kit::fromQt(options_->text()))), schema_);
  finished_ = true;
  accept();
}

void ParserDialog::exitDialog() {
  request_.source = kit::fromQt(source_->text());
  request_.type.clear();
  finished_ = true;
  accept();
}

// The close box (and Escape) leave like "Exit": nothing runs.
void ParserDialog::closeEvent(QCloseEvent* event) {
  if (!finished_) exitDialog();
  event->accept();
}

void ParserDialog::reject() {
  if (!finished_) {
    exitDialog();
    return;
  }
  kit::KitDialog::reject();
}

void ParserDialog::chooseFile() {
  const std::string file = ui().pickOpenFile("Select X12 File", workingFolder_, "*.*");
  if (file.empty()) return;
  RecentFileList list(productCode_, kDatabaseFilesSection);
  addToRecentList(list, file);
  source_->setText(kit::toQt(file));
}

void ParserDialog::chooseFolder() {
  const std::string folder(trimBlanks(ui().pickFolder("Source Folder", workingFolder_)));
  if (folder.empty()) return;
  RecentFileList list(productCode_, kDatabaseFilesSection);
  addToRecentList(list, folder);
  source_->setText(kit::toQt(folder));
}

void ParserDialog::selectSchema() {
  const std::string file = ui().pickOpenFile("Select a Schema", workingFolder_, "*.dbs");
  if (file.empty()) return;
  schema_ = file;
  mappingFolder_ = folderOf(file);
  refreshSchema();
}

void ParserDialog::buildTables() {
  status_->setText("Building Tables");
  status_->repaint();
  status_->setText(kit::toQt(CTL61201(schema_, separator_)));
}

ParseRequest CTLD61201(const std::string& startFolder, const std::string& workingFolder,
                       const std::string& pathSeparator, ParseRequest request, const std::string& schema,
                       const std::string& productCode, int mode) {
  if (mode == 0) {
    request.options = CTLD61201B(request, request.options, schema);
    request.type = "X12,ODBC";
    return request;
  }
  ParserDialog dialog(kit::dialogParent(), startFolder, workingFolder, pathSeparator, std::move(request), schema,
                      productCode);
  dialog.runModal();
  return dialog.request();
}

void installParserDialog() { setParserDialog(&CTLD61201); }

}  // namespace qv
