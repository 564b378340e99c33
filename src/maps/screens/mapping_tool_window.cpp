#include "maps/screens/mapping_tool_window.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <utility>

#include "maps/map_generator.h"
#include "maps/map_review.h"
#include "maps/screens/map_prompts.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// The tool opens at 840 by 360; it may be made smaller down to this size.
constexpr int kStartWidth = 840;
constexpr int kStartHeight = 360;
constexpr int kSmallestWidth = 640;
constexpr int kSmallestHeight = 240;

// Pixel layout: a margin round the window, the file list down the left,
// the buttons over the review grid, the labelled view right of it, and the
// two folder lines along the bottom.
constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kLineHeight = 24;
constexpr int kFileListWidth = 180;
constexpr int kDetailWidth = 200;
// The grids use the small font, so that a map line shows more of itself.
constexpr int kGridFont = 4;

// A map line as the grid shows it: without the line-end bytes the review
// lines keep (the LF that starts a line, any stray CR).
std::string displayLine(const std::string& line) {
  std::string shown;
  shown.reserve(line.size());
  for (char c : line)
    if (c != '\r' && c != '\n') shown += c;
  return shown;
}

// The labelled view ends each of its lines in LF CR; the text box wants LF.
std::string displayView(const std::string& view) {
  std::string shown;
  shown.reserve(view.size());
  for (char c : view)
    if (c != '\r') shown += c;
  return shown;
}

// A one-column grid whose column is as wide as its longest entry, so that a
// long line scrolls sideways instead of being cut.
void letGridScrollBothWays(QTableView* grid) {
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Rows as high as the font needs, so that a map shows many lines at once.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

// A read-only line for a path: long paths scroll and can be selected.
QLineEdit* addPathLine(QWidget* parent, const std::string& name) {
  QLineEdit* line = kit::addEdit(parent, name, "", {0, 0, 10, 2});
  line->setReadOnly(true);
  line->setFrame(false);
  return line;
}

}  // namespace

MappingToolWindow::MappingToolWindow(QWidget* parent, MappingToolRequest request)
    : kit::KitDialog(parent, "CTLD61300", "Parser Mapping Tool", kStartWidth, kStartHeight),
      request_(std::move(request)) {
  setMinimumSize(kSmallestWidth, kSmallestHeight);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);

  exit_ = kit::addButton(this, "oExit", "Exit", {0, 0, 5, 2.2}, [this] { close(); });
  fileGrid_ = kit::addGrid(this, "oConfigurationFiles", {"Configuration Files"}, {0, 0, 10, 10, kGridFont},
                           &fileModel_);
  letGridScrollBothWays(fileGrid_);
  notepad_ = kit::addButton(this, "oNotepad", "Notepad", {0, 0, 5, 2.2}, [this] { openInEditor(); });
  review_ = kit::addButton(this, "oReview", "Review", {0, 0, 5, 2.2}, [this] { review(); });
  generate_ = kit::addButton(this, "oGenerate", "Generate", {0, 0, 5, 2.2}, [this] { generate(); });
  reviewGrid_ = kit::addGrid(this, "oRowFileData", {"Row File Data"}, {0, 0, 10, 10, kGridFont}, &reviewModel_);
  letGridScrollBothWays(reviewGrid_);
  QObject::connect(reviewGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current, const QModelIndex&) {
                     if (current.isValid()) showLabelledView(current.row());
                   });
  workingFolderLabel_ = addPathLine(this, "oWorkingFolder");
  workingFolderLabel_->setText(kit::pathToQt("Working Folder : " + request_.workingFolder.string()));
  selectedFileLabel_ = addPathLine(this, "oSelectedFile");
  detail_ = kit::addMemo(this, "oLabelledView", "", {0, 0, 10, 10, kGridFont}, true);
  detail_->setLineWrapMode(QPlainTextEdit::NoWrap);

  mapFiles_ = listMapFiles(request_.workingFolder, mapFiles_);
  showMapFiles();
  layOut();
}

std::string MappingToolWindow::currentListEntry() const {
  const QModelIndex current = fileGrid_->currentIndex();
  if (!current.isValid()) return {};
  const auto row = static_cast<std::size_t>(current.row());
  return row < mapFiles_.size() ? mapFiles_[row] : std::string();
}

std::filesystem::path MappingToolWindow::selectCurrentEntry() {
  const std::filesystem::path path = selectedMapPath(request_.workingFolder, currentListEntry());
  setSelectedFile(path.string());
  return path;
}

void MappingToolWindow::setSelectedFile(const std::string& path) {
  selectedFile_ = path;
  selectedFileLabel_->setText(kit::pathToQt(selectedFileText(path)));
  selectedFileLabel_->setCursorPosition(0);
}

void MappingToolWindow::openInEditor() {
  const std::filesystem::path path = selectCurrentEntry();
  std::string error;
  if (!launch(path.string(), &error)) ui().alert("The map could not be opened: " + error);
  close();
}

void MappingToolWindow::review() {
  const std::filesystem::path path = selectCurrentEntry();
  reviewLines_ = reviewMapLines(path, reviewLines_);
  showReviewLines();
}

void MappingToolWindow::generate() {
  std::string saved;
  {
    // The questions concern the tool: they stand over it, and when they are
    // answered the tool is the window in front again (not the dialog that
    // opened it). On the desktop they are the generator's own dialogs.
    kit::ConcernedWindow concerned(this);
    std::optional<MapPromptUi> prompts;
    if (dynamic_cast<kit::QtUi*>(&ui())) prompts.emplace(ui());
    std::optional<UiScope> scope;
    if (prompts) scope.emplace(*prompts);
    saved = generateParserMap(request_.industryType, request_.workingFolder);
  }
  raise();
  activateWindow();
  setSelectedFile(saved);
  mapFiles_ = listMapFiles(request_.workingFolder, mapFiles_);
  showMapFiles();
  // The review shows the map just made; nothing when none was saved.
  std::error_code ec;
  reviewLines_.clear();
  if (std::filesystem::is_regular_file(saved, ec)) {
    reviewLines_ = reviewMapLines(saved, reviewLines_);
    const std::string name = std::filesystem::path(saved).filename().string();
    for (std::size_t i = 0; i < mapFiles_.size(); ++i)
      if (mapFiles_[i] == name) fileGrid_->setCurrentIndex(fileModel_->index(static_cast<int>(i), 0));
  }
  showReviewLines();
}

void MappingToolWindow::showMapFiles() {
  std::vector<std::vector<std::string>> rows;
  for (const auto& name : mapFiles_) rows.push_back({name});
  fileModel_->setRows(std::move(rows));
  if (!mapFiles_.empty()) fileGrid_->setCurrentIndex(fileModel_->index(0, 0));
}

void MappingToolWindow::showReviewLines() {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : reviewLines_) rows.push_back({displayLine(line)});
  reviewModel_->setRows(std::move(rows));
  detail_->clear();
  if (!reviewLines_.empty()) reviewGrid_->setCurrentIndex(reviewModel_->index(0, 0));
}

void MappingToolWindow::showLabelledView(int row) {
  const auto n = static_cast<std::size_t>(row);
  if (n >= reviewLines_.size()) return;
  detail_->setPlainText(kit::toQt(displayView(labelledFieldView(reviewLines_[n]))));
}

void MappingToolWindow::resizeEvent(QResizeEvent* event) {
  kit::KitDialog::resizeEvent(event);
  layOut();
}

void MappingToolWindow::layOut() {
  const int w = width();
  const int h = height();
  const int bottomLines = h - kMargin - 2 * kLineHeight - 4;
  const int bodyBottom = bottomLines - kGap;

  fileGrid_->setGeometry(kMargin, kMargin, kFileListWidth, std::max(bodyBottom - kMargin, 40));

  const int buttonsLeft = kMargin + kFileListWidth + kGap;
  int x = buttonsLeft;
  for (QPushButton* button : {notepad_, review_, generate_}) {
    const int bw = std::max(kButtonWidth, button->sizeHint().width());
    button->setGeometry(x, kMargin, bw, kButtonHeight);
    x += bw + kGap;
  }
  const int exitWidth = std::max(kButtonWidth, exit_->sizeHint().width());
  exit_->setGeometry(std::max(w - kMargin - exitWidth, x), kMargin, exitWidth, kButtonHeight);

  const int bodyTop = kMargin + kButtonHeight + kGap;
  const int bodyHeight = std::max(bodyBottom - bodyTop, 40);
  const int detailLeft = w - kMargin - kDetailWidth;
  reviewGrid_->setGeometry(buttonsLeft, bodyTop, std::max(detailLeft - kGap - buttonsLeft, 80), bodyHeight);
  detail_->setGeometry(detailLeft, bodyTop, kDetailWidth, bodyHeight);

  workingFolderLabel_->setGeometry(kMargin, bottomLines, w - 2 * kMargin, kLineHeight);
  selectedFileLabel_->setGeometry(kMargin, bottomLines + kLineHeight + 4, w - 2 * kMargin, kLineHeight);
}

void installMappingToolWindow() {
  setMappingToolWindow([](const MappingToolRequest& request) {
    QWidget* opener = kit::dialogParent();
    auto* window = new MappingToolWindow(opener, request);
    window->setModal(false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A new window cascades from the one that opened it, kept on the screen.
    kit::cascadeFrom(window, opener);
    window->show();
  });
}

}  // namespace qv
