#include "parse/screens/parser_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <QTreeWidget>
#include <filesystem>

#include "base/identity.h"
#include "base/recent_files.h"
#include "base/state.h"
#include "maps/mapping_tool.h"
#include "parse/run/runner.h"
#include "parse/schema/build_tables.h"
#include "parse/schema/table_options.h"
#include "parse/screens/gui_thread_ui.h"
#include "parse/screens/layout.h"
#include "parse/screens/run_summary_window.h"
#include "parse/screens/schema_screens.h"
#include "platform/files/files.h"
#include "platform/ini/profile.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// The schema tree is placed in dialog units of the dialog's font: a quarter
// of its character width across.
constexpr double kTreeUnitX = 9.0 / 4;

std::string folderOf(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(resolveUserPath(file), ec);
  const std::string parent = (ec ? resolveUserPath(file) : absolute).parent_path().string();
  return parent.empty() ? "." : parent;
}

std::string currentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// The schema of the last run begun in the dialog is kept beside the recent
// lists, so the next dialog offers it.
constexpr const char* kLastSchemaSection = "Database-Schema";

}  // namespace

std::string lastUsedSchema(const std::string& productCode) {
  const std::string schema = profileGet(recentListPath(productCode), kLastSchemaSection, "1");
  std::error_code ec;
  if (schema.empty() || !std::filesystem::is_regular_file(resolveUserPath(schema), ec)) return {};
  // One kept before its folder was known as downloaded is not offered.
  if (!downloadedSchemaRefusal(schema).empty()) return {};
  return schema;
}

void rememberUsedSchema(const std::string& productCode, const std::string& schema) {
  if (trimBlanks(schema).empty()) return;
  if (!downloadedSchemaRefusal(schema).empty()) return;
  profileSet(recentListPath(productCode), kLastSchemaSection, "1", std::string(trimBlanks(schema)));
}

std::string takeSchemaOption(std::string_view options, std::string& schema) {
  std::string kept;
  std::size_t start = 0;
  bool first = true;
  while (start <= options.size()) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    const std::string_view token = options.substr(start, comma - start);
    // Each token read by the options grammar itself, so what is taken is
    // exactly what the run would have read as its schema.
    if (const RequestOptions read = readRequestOptions(token); read.schemaGiven) {
      schema = read.schema;
    } else {
      if (!first) kept += ',';
      kept += token;
      first = false;
    }
    start = comma + 1;
  }
  return kept;
}

QTreeWidget* fillSchemaTree(QTreeWidget* tree, const std::vector<SchemaOutlineRow>& rows) {
  QTreeWidgetItem* tables = kit::addTreeNode(tree, nullptr, "Tables");
  for (const auto& row : rows) kit::addTreeNode(tree, tables, row.table);
  return tree;
}

ParserDialog::ParserDialog(QWidget* parent, std::string startFolder, std::string workingFolder,
                           ParseRequest request, std::string schema, std::string productCode)
    : kit::KitDialog(parent, "o61201", productTitle(productCode), 0, 0),
      startFolder_(std::move(startFolder)),
      workingFolder_(std::move(workingFolder)),
      schema_(std::move(schema)),
      productCode_(std::move(productCode)),
      mappingFolder_(currentFolder()),
      request_(std::move(request)) {
  if (trimBlanks(schema_).empty()) {
    // The request's own SCHEMA= (a sample project's command file) is the
    // schema the dialog shows, builds and runs; it leaves the options field
    // so that a schema the user selects is not overridden by it.
    request_.options = takeSchemaOption(request_.options, schema_);
    if (trimBlanks(schema_).empty()) schema_ = lastUsedSchema(productCode_);
    if (!schema_.empty()) mappingFolder_ = folderOf(schema_);
  }
  const kit::UnitRect size = kit::dialogSize(1.4, 1.5);
  const QSize startingSize(kit::px(size.width), kit::px(size.height));
  setFixedSize(startingSize);
  centre();

  QPushButton* exitButton = kit::addButton(this, "oExit", "Exit", {0, 16, 3, 1.2}, [this] { exitDialog(); });
  QPushButton* mappingTool = kit::addButton(this, "oMappingTool", "Mapping Tool", {1, 1, 4, 1.2},
                 [this] { openMappingTool("", "X12N", startFolder_, mappingFolder_); });
  QPushButton* generator = kit::addButton(this, "oSchemaGenerator", "Schema Generator", {2, 1, 5, 1.2}, [this] {
    showSchemaGenerator(schema_, startFolder_, workingFolder_);
    refreshSchema();
  });
  QPushButton* build = kit::addButton(this, "oBuildTables", "Build Tables", {3, 1, 4, 1.2}, [this] { buildTables(); });
  QLabel* sourceLabel = kit::addLabel(this, "oSourceLabel", "Source : ", {4.7, 2, 3, 1.2});
  sourceLabel->adjustSize();
  QPushButton* file = kit::addButton(this, "oFile", "File", {4.5, 5.5, 2, 1.2}, [this] { chooseFile(); });
  QPushButton* folder = kit::addButton(this, "oFolder", "Folder", {4.5, 9.5, 2, 1.2}, [this] { chooseFolder(); });
  source_ = kit::addEdit(this, "oSource", std::string(trimBlanks(request_.source)), {5.5, 2, 11, 1.2});
  // A long path shows from its start (the folders say which file it is);
  // the field scrolls to its end.
  source_->setCursorPosition(0);
  QLabel* optionsLabel = kit::addLabel(this, "oOptionsLabel", "Options :", {7, 2, 4, 1.2});
  optionsLabel->adjustSize();
  options_ = kit::addEdit(this, "oOptions", std::string(trimBlanks(request_.options)), {7, 7, 8, 1.2});
  // The status area shows the whole result text: wrapped, and scrolled
  // when a build's text is longer than the area.
  auto* statusArea = new QScrollArea(this);
  statusArea->setObjectName("oStatusArea");
  statusArea->setWidgetResizable(true);
  statusArea->setFrameShape(QFrame::NoFrame);
  status_ = kit::addLabel(statusArea, "oStatus", "", {8.5, 2, 10, 4});
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusArea->setWidget(status_);
  QPushButton* beginButton = kit::addButton(this, "oBegin", "Begin", {0, 10, 3, 1.2}, [this] { begin(); });
  // Enter in the fields begins the run; it never leaves the dialog.
  beginButton->setDefault(true);
  tree_ = kit::addTree(this, "oSchemaTree", {});
  tree_->setFont(kit::standardQFont(4));
  QPushButton* selectSchema =
      kit::addButton(this, "oSelectSchema", "Select Schema", {1, 10, 5, 1.2}, [this] { this->selectSchema(); });
  runButtons_ = {exitButton, mappingTool, generator, build, file, folder, beginButton, selectSchema};

  layOutRows(startingSize);
  refreshSchema();
}

// The rows of the dialog keep their order and columns; each row starts
// below the one above it, so buttons widened to their captions by the font
// never lie over their neighbours.
void ParserDialog::layOutRows(QSize startingSize) {
  QPushButton* exitButton = runButtons_[0];
  QPushButton* mappingTool = runButtons_[1];
  QPushButton* generator = runButtons_[2];
  QPushButton* build = runButtons_[3];
  QPushButton* file = runButtons_[4];
  QPushButton* folder = runButtons_[5];
  QPushButton* beginButton = runButtons_[6];
  QPushButton* selectSchema = runButtons_[7];
  QLabel* sourceLabel = findChild<QLabel*>("oSourceLabel");
  QLabel* optionsLabel = findChild<QLabel*>("oOptionsLabel");
  auto* statusArea = findChild<QScrollArea*>("oStatusArea");
  const int gap = 3;
  const int rowStep = beginButton->height() + gap;
  beginButton->move(beginButton->x(), gap);
  exitButton->move(exitButton->x(), gap);
  keepRightOf(exitButton, beginButton);
  mappingTool->move(mappingTool->x(), gap + rowStep);
  selectSchema->move(selectSchema->x(), gap + rowStep);
  keepRightOf(selectSchema, mappingTool);
  generator->move(generator->x(), gap + 2 * rowStep);
  build->move(build->x(), gap + 3 * rowStep);
  const int sourceRow = gap + 4 * rowStep;
  sourceLabel->move(sourceLabel->x(), sourceRow + (file->height() - sourceLabel->height()) / 2);
  file->move(file->x(), sourceRow);
  folder->move(folder->x(), sourceRow);
  keepRightOf(file, sourceLabel, 0);
  keepRightOf(folder, file);
  source_->move(source_->x(), sourceRow + rowStep);
  const int optionsRow = sourceRow + rowStep + source_->height() + gap;
  options_->move(options_->x(), optionsRow);
  optionsLabel->move(optionsLabel->x(), optionsRow + (options_->height() - optionsLabel->height()) / 2);
  startRightOf(options_, optionsLabel);
  source_->resize(options_->x() + options_->width() - source_->x(), source_->height());
  // The schema tree stands right of the fields, below the top buttons.
  const int margin = 8;
  const int treeX = std::max({kit::px(96 * kTreeUnitX), folder->x() + folder->width() + 2 * gap,
                              options_->x() + options_->width() + 2 * gap});
  const int treeY = generator->y();
  const int statusY = optionsRow + options_->height() + 2 * gap;
  tree_->setGeometry(treeX, treeY, startingSize.width() - margin - treeX, statusY - gap - treeY);
  statusArea->setGeometry(source_->x(), statusY, startingSize.width() - margin - source_->x(),
                          startingSize.height() - margin - statusY);

  // Widened, the fields and the tree share the extra width; the status
  // area takes the extra height (the tree scrolls).
  auto* anchors = new WindowAnchors(this, startingSize);
  anchors->follow(source_, {0, 0.5, 0, 0});
  anchors->follow(options_, {0, 0.5, 0, 0});
  anchors->follow(tree_, {0.5, 0.5, 0, 0});
  anchors->follow(statusArea, {0, 1, 0, 1});
}

void ParserDialog::setDownloadFolder(std::filesystem::path folder) {
  downloadFolder_ = std::move(folder);
  refreshSchema();
}

void ParserDialog::refreshSchema() {
  if (const std::string refused = downloadedSchemaRefusal(schema_, downloadFolder_); !refused.empty())
    showStatus("<ERROR> " + refused, true);
  else
    showStatus(schemaStatusText(schema_), false);
  tree_->clear();
  fillSchemaTree(tree_, readSchemaOutline(schema_));
  tree_->expandAll();
}

void ParserDialog::begin() {
  request_.source = kit::fromQt(source_->text());
  request_.type = requestTypeKey(RequestType::X12ToTables);
  // A schema the run would refuse does not begin, and is not kept as the
  // one to offer next time.
  if (const std::string refused = downloadedSchemaRefusal(schema_, downloadFolder_); !refused.empty()) {
    showStatus("<ERROR> " + refused + "; nothing was run", true);
    return;
  }
  request_.options = composeParserOptions(request_, std::string(trimBlanks(kit::fromQt(options_->text()))), schema_);
  rememberUsedSchema(productCode_, schema_);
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
  // The recent list takes the source when it has run (finishDialogRun).
  const std::string file = ui().pickOpenFile("Select X12 File", workingFolder_, "*.*");
  if (file.empty()) return;
  source_->setText(kit::toQt(file));
  source_->setCursorPosition(0);
}

void ParserDialog::chooseFolder() {
  const std::string folder(trimBlanks(ui().pickFolder("Source Folder", workingFolder_)));
  if (folder.empty()) return;
  source_->setText(kit::toQt(folder));
  source_->setCursorPosition(0);
}

void ParserDialog::selectSchema() {
  const std::string file = ui().pickOpenFile("Select a Schema", workingFolder_, "*.dbs");
  if (file.empty()) return;
  schema_ = file;
  mappingFolder_ = folderOf(file);
  refreshSchema();
}

bool buildResultFailed(const std::string& result) {
  const bool complete = result.rfind("Build Tables Complete.", 0) == 0;
  return !complete || result.find("Tables failed") != std::string::npos ||
         result.find("\r\n0  Tables Created.") != std::string::npos;
}

void ParserDialog::showStatus(const std::string& text, bool failed) {
  status_->setText(kit::toQt(text).replace("\r\n", "\n"));
  status_->setProperty("failed", failed);
  // A failed build must not read like a finished one: its text is red.
  status_->setStyleSheet(failed ? "color: #b00000;" : "");
}

void ParserDialog::setRunning(bool running) {
  for (QPushButton* button : runButtons_) button->setEnabled(!running);
  source_->setReadOnly(running);
  options_->setReadOnly(running);
}

void ParserDialog::buildTables() {
  showStatus("Building Tables", false);
  setRunning(true);
  std::string result;
  // The build works off the GUI thread: the dialog and every other window
  // keep painting while its tables are made.
  try {
    runOffGuiThread([&] { result = buildSchemaTables(schema_, downloadFolder_); });
  } catch (const std::exception& e) {
    result = std::string("<ERROR> Build Tables stopped : ") + e.what();
  }
  setRunning(false);
  showStatus(result, buildResultFailed(result));
}

ParseRequest completeRequestInDialog(const std::string& startFolder, const std::string& workingFolder,
                                     ParseRequest request, const std::string& schema, const std::string& productCode,
                                     RunnerMode mode, const std::filesystem::path& downloadFolder) {
  if (mode == RunnerMode::WithoutDialog) {
    request.options = composeParserOptions(request, request.options, schema);
    request.type = requestTypeKey(RequestType::X12ToTables);
    return request;
  }
  ParserDialog dialog(kit::dialogParent(), startFolder, workingFolder, std::move(request), schema, productCode);
  dialog.setDownloadFolder(downloadFolder);
  dialog.runModal();
  return dialog.request();
}

void installParserDialog() {
  setParserDialog([](const RunRequest& door, ParseRequest request, const std::string& schema) {
    return completeRequestInDialog(door.startFolder.string(), door.workingFolder.string(), std::move(request), schema,
                                   door.productCode, door.mode, door.downloadFolder);
  });
  installDialogRunWork();
  installRunSummaryWindow();
}

}  // namespace qv
