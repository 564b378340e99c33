// The raw segment browser dialog and the segment and element dialogs.
#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QTreeWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QShortcut>
#include <algorithm>
#include <functional>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "viewer/screens/viewer_screens.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "viewer/screen_registry.h"
#include "viewer/raw_browser.h"
#include "viewer/screens/titled_list.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

using kit::Place;

// The lines of a table in one view, drawn when shown. The model shares the
// table with every other screen showing it; nothing is copied.
class SegmentLineModel : public QAbstractListModel {
 public:
  SegmentLineModel(SharedSegmentTable table, QObject* parent)
      : QAbstractListModel(parent), table_(std::move(table)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_->rowCount());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::SizeHintRole) return lineSize_;
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return kit::toQt(displayLine(
        segmentListLine(*table_, static_cast<std::size_t>(index.row()) + 1, static_cast<SegmentListView>(view_))));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("Line Data");
    return {};
  }
  void setView(int view) {
    beginResetModel();
    view_ = view;
    endResetModel();
  }
  int view() const { return view_; }
  const SharedSegmentTable& table() const { return table_; }
  // Every line is given the size of the longest: the list scrolls sideways
  // to its end and lays out millions of lines without measuring them.
  void setLineSize(QSize size) { lineSize_ = size; }

 private:
  SharedSegmentTable table_;
  int view_ = 2;
  QSize lineSize_;
};

// Characters of the longest list line: the longest segment text and the
// widest prefix a view puts before it (error marks, loop tag, level dashes,
// numbers). Lines beyond a few thousand characters are cut by the list.
int longestLineLength(const SegmentTable& table) {
  std::size_t longest = 0;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) longest = std::max<std::size_t>(longest, table.text(k).size());
  constexpr std::size_t kWidestPrefix = 40;
  constexpr std::size_t kLongestShown = 8000;
  return static_cast<int>(std::min(longest + kWidestPrefix, kLongestShown));
}

class RawBrowser {
 public:
  RawBrowser(const std::string& flag, const std::filesystem::path& file, SharedSegmentTable table)
      : flag_(flag), file_(file) {
    // No parent: the browser outlives the screen that opened it.
    dialog_ = new kit::KitDialog(nullptr, "CTLD70220", "View X12 ", 600, 400);
    dialog_->setProperty("segmentTable", QVariant::fromValue(reinterpret_cast<quintptr>(table.get())));
    model_ = new SegmentLineModel(std::move(table), dialog_);
    title_ = kit::addLabel(dialog_, "otitle", "- ", Place{0.3, 1, 35, 2});
    kit::addButton(dialog_, "Change View", "Change View", Place{1.6, 1, 7.5, 2.2}, [this] { changeView(); });
    kit::addButton(dialog_, "Go To", "Go To", Place{1.6, 14.5, 7.5, 2.2}, [this] { goTo(); });
    kit::addButton(dialog_, "Search", "Search", Place{1.6, 28, 7.5, 2.2}, [this] { search(); });
    kit::addButton(dialog_, "Select", "Select", Place{1.6, 41.5, 7.5, 2.2}, [this] { select(); });
    // A plain list keeps nothing per line (a tree view would hold some 40
    // bytes for each of a large file's millions of rows); its column title
    // stands above it.
    QLabel* columnTitle = kit::addLabel(dialog_, "oLineDataTitle", "Line Data", Place{3.2, 1, 36, 1.6});
    columnTitle->setFrameShape(QFrame::StyledPanel);
    list_ = new QListView(dialog_);
    list_->setObjectName("Line Data");
    list_->setUniformItemSizes(true);
    list_->setModel(model_);
    kit::place(list_, Place{3.2, 1, 36, 29}, false);
    list_->setGeometry(list_->x(), columnTitle->y() + columnTitle->height(), list_->width(),
                       list_->height() - columnTitle->height());
    // Whole lines: every line is as wide as the longest and the list scrolls
    // sideways to it.
    list_->setTextElideMode(Qt::ElideNone);
    list_->setWordWrap(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    const QFontMetrics metrics = list_->fontMetrics();
    model_->setLineSize(QSize(metrics.horizontalAdvance(QString(longestLineLength(this->table()), QLatin1Char('M'))) + 8,
                              metrics.height() + 2));
    kit::copyCurrentLineOnCtrlC(list_);
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& now, const QModelIndex&) {
                       if (settingRow_ || !now.isValid()) return;
                       current_ = static_cast<std::size_t>(now.row()) + 1;
                       atTop_ = false;
                     });
    QLabel* status =
        kit::addLabel(dialog_, "ostatus", browserStatusText(this->table().rowCount(), this->table().delimiters()),
                      Place{21, 1, 24, 4});
    QPushButton* print =
        kit::addButton(dialog_, "Print", "Print", Place{21.5, 40, 5, 2.2},
                       [this] { viewerDialogs().printSegmentDump(flag_, file_, model_->table()); });
    QPushButton* exit = kit::addButton(dialog_, "Exit", "Exit", Place{21.5, 50, 5, 2.2}, [this] { dialog_->close(); });
    dialog_->makeResizable(320, 240);
    kit::follow(dialog_, title_, kit::Follow::Width);
    kit::follow(dialog_, columnTitle, kit::Follow::Width);
    kit::follow(dialog_, list_, kit::Follow::Width | kit::Follow::Height);
    kit::follow(dialog_, status, kit::Follow::BottomEdge);
    kit::follow(dialog_, print, kit::Follow::BottomEdge);
    kit::follow(dialog_, exit, kit::Follow::BottomEdge);
    QObject::connect(dialog_, &QObject::destroyed, [this] { delete this; });
    showRow(1, false);
    atTop_ = true;
  }
  void show(QWidget* opener) { dialog_->showAsWindow(opener); }

 private:
  const SegmentTable& table() const { return *model_->table(); }

  void showRow(std::size_t row, bool asFirstVisible) {
    if (table().rowCount() == 0) return;
    settingRow_ = true;
    current_ = row;
    QModelIndex index = model_->index(static_cast<int>(row) - 1);
    list_->setCurrentIndex(index);
    if (asFirstVisible) list_->scrollTo(index, QAbstractItemView::PositionAtTop);
    settingRow_ = false;
  }

  // Search and Go To first take the list back to its top: row 1 becomes
  // current unless the list still stands where the last step left it.
  void backToTop() {
    if (!atTop_) showRow(1, true);
  }

  void changeView() {
    model_->setView(static_cast<int>(nextSegmentListView(static_cast<SegmentListView>(model_->view()))));
    title_->setText(kit::toQt(segmentListTitle(static_cast<SegmentListView>(model_->view()))));
    showRow(current_, false);
  }

  void goTo() {
    kit::ConcernedWindow concerned(dialog_);
    long target = askSegmentNumber(static_cast<long>(current_)) + 2;
    backToTop();
    if (target >= 2 && static_cast<std::size_t>(target) <= table().rowCount())
      showRow(static_cast<std::size_t>(target), true);
    atTop_ = true;
  }

  void search() {
    kit::ConcernedWindow concerned(dialog_);
    std::string text = askSearchText(lastSearch_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lastSearch_ = text;
    backToTop();
    showRow(findSegmentRow(table(), lastSearch_, current_), true);
    atTop_ = true;
  }

  void select() {
    if (table().rowCount() == 0) return;
    kit::ConcernedWindow concerned(dialog_);
    openSegmentDialog(model_->table(), flag_, std::string(table().id(current_)), std::string(table().text(current_)),
                      ViewerOutputMode::Interactive);
  }

  std::string flag_;
  std::filesystem::path file_;
  kit::KitDialog* dialog_ = nullptr;
  SegmentLineModel* model_ = nullptr;
  QLabel* title_ = nullptr;
  QListView* list_ = nullptr;
  std::size_t current_ = 1;
  bool atTop_ = true;
  bool settingRow_ = false;
  std::string lastSearch_ = std::string(40, ' ');
};

}  // namespace

void showRawBrowserWindow(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table) {
  if (!table) return;
  QWidget* opener = kit::dialogParent();
  (new RawBrowser(flag, file, table))->show(opener);
}

void openSegmentDialog(const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode mode) {
  if (!table) return;
  QWidget* opener = kit::dialogParent();
  auto* dialog = new kit::KitDialog(nullptr, "CTLD70201", segmentId + " Segment ", 500, 200);
  // The dialog shares the browser's table (never a copy of it) and keeps it
  // alive while it is open: it outlives the browser that opened it.
  auto* holder = new SharedTableHolder(table, dialog);
  dialog->setProperty("segmentTable", QVariant::fromValue(reinterpret_cast<quintptr>(table.get())));
  QTreeWidget* list = addTitledList(dialog, "Line Data", segmentDialogLines(segmentText, table->delimiters()),
                                    Place{0.5, 1, 24, 17});
  wrapWholeLines(list);
  kit::copyCurrentLineOnCtrlC(list);
  QPushButton* select = kit::addButton(dialog, "Select", "Select", Place{1, 42, 5, 2.2}, [=] {
    int n = currentLine(list) + 1;
    kit::ConcernedWindow concerned(dialog);
    if (n >= 1) openElementDialog(n, holder->table(), flag, segmentId, segmentText, mode);
  });
  QPushButton* exit = kit::addButton(dialog, "Exit", "Exit", Place{3.5, 42, 5, 2.2}, [dialog] { dialog->close(); });
  dialog->makeResizable(300, 150);
  kit::follow(dialog, list, kit::Follow::Width | kit::Follow::Height);
  kit::follow(dialog, select, kit::Follow::RightEdge);
  kit::follow(dialog, exit, kit::Follow::RightEdge);
  dialog->showAsWindow(opener);
}

void openElementDialog(int n, const SharedSegmentTable& table, const std::string&, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode) {
  if (!table) return;
  QWidget* opener = kit::dialogParent();
  auto* dialog = new kit::KitDialog(nullptr, "CTLD70202",
                                    "Segment " + segmentId + " Element " + std::to_string(n), 600, 180);
  kit::addLabel(dialog, "olabel", "Current Value:", Place{0.5, 1, 10, 2});
  const SegmentView segment(segmentText, table->delimiters().element);
  // The whole value, wrapped anywhere (values have few blanks) and
  // selectable for copying, in the font of the label it replaces.
  QPlainTextEdit* value = kit::addMemo(dialog, "ovalue", std::string(segment.elementOrBlankTail(n)),
                                       Place{2, 1, 35, 6}, true);
  value->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  value->setFrameShape(QFrame::NoFrame);
  value->setBackgroundRole(QPalette::Window);
  value->viewport()->setAutoFillBackground(false);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPushButton* exit = kit::addButton(dialog, "Exit", "Exit", Place{8, 50, 5, 2.2}, [dialog] { dialog->close(); });
  value->resize(value->width(), exit->y() - value->y() - 4);
  dialog->makeResizable(300, 120);
  kit::follow(dialog, value, kit::Follow::Width | kit::Follow::Height);
  kit::follow(dialog, exit, kit::Follow::BottomEdge | kit::Follow::RightEdge);
  dialog->showAsWindow(opener);
}

}  // namespace qv
