// The raw segment browser dialog and the segment and element dialogs.
#include <QAbstractListModel>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>
#include <QPushButton>
#include <QScrollBar>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "viewer/screens/viewer_screens.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "base/not_available.h"
#include "viewer/raw_browser.h"
#include "viewer/screens/titled_list.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

using kit::Place;

// The lines of a table in one view, drawn when shown.
class SegmentLineModel : public QAbstractListModel {
 public:
  SegmentLineModel(SegmentTable table, QObject* parent) : QAbstractListModel(parent), table_(std::move(table)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_.rowCount());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return kit::toQt(displayLine(
        segmentListLine(table_, static_cast<std::size_t>(index.row()) + 1, static_cast<SegmentListView>(view_))));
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
  const SegmentTable& table() const { return table_; }

 private:
  SegmentTable table_;
  int view_ = 2;
};

class RawBrowser {
 public:
  RawBrowser(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table)
      : flag_(flag), file_(file) {
    dialog_ = new kit::KitDialog(kit::dialogParent(), "CTLD70220", "View X12 ", 600, 400);
    model_ = new SegmentLineModel(table, dialog_);
    title_ = kit::addLabel(dialog_, "otitle", "- ", Place{0.3, 1, 35, 2});
    kit::addButton(dialog_, "Change View", "Change View", Place{1.6, 1, 7.5, 2.2}, [this] { changeView(); });
    kit::addButton(dialog_, "Go To", "Go To", Place{1.6, 14.5, 7.5, 2.2}, [this] { goTo(); });
    kit::addButton(dialog_, "Search", "Search", Place{1.6, 28, 7.5, 2.2}, [this] { search(); });
    kit::addButton(dialog_, "Select", "Select", Place{1.6, 41.5, 7.5, 2.2}, [this] { select(); });
    list_ = new QTreeView(dialog_);
    list_->setObjectName("Line Data");
    list_->setModel(model_);
    styleAsTitledList(list_, Place{3.2, 1, 36, 29});
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& now, const QModelIndex&) {
                       if (settingRow_ || !now.isValid()) return;
                       current_ = static_cast<std::size_t>(now.row()) + 1;
                       atTop_ = false;
                     });
    kit::addLabel(dialog_, "ostatus", browserStatusText(table.rowCount(), table.delimiters()), Place{21, 1, 24, 4});
    kit::addButton(dialog_, "Print", "Print", Place{21.5, 40, 5, 2.2}, [] { ui().alert(kNotAvailableText); });
    kit::addButton(dialog_, "Exit", "Exit", Place{21.5, 50, 5, 2.2}, [this] { dialog_->close(); });
    QObject::connect(dialog_, &QObject::destroyed, [this] { delete this; });
    showRow(1, false);
    atTop_ = true;
  }
  void show() { dialog_->showModeless(); }

 private:
  const SegmentTable& table() const { return model_->table(); }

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
    long target = askSegmentNumber(static_cast<long>(current_)) + 2;
    backToTop();
    if (target >= 2 && static_cast<std::size_t>(target) <= table().rowCount())
      showRow(static_cast<std::size_t>(target), true);
    atTop_ = true;
  }

  void search() {
    std::string text = askSearchText(lastSearch_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lastSearch_ = text;
    backToTop();
    showRow(findSegmentRow(table(), lastSearch_, current_), true);
    atTop_ = true;
  }

  void select() {
    if (table().rowCount() == 0) return;
    openSegmentDialog(table(), flag_, std::string(table().id(current_)), std::string(table().text(current_)),
                      ViewerOutputMode::Interactive);
  }

  std::string flag_;
  std::filesystem::path file_;
  kit::KitDialog* dialog_ = nullptr;
  SegmentLineModel* model_ = nullptr;
  QLabel* title_ = nullptr;
  QTreeView* list_ = nullptr;
  std::size_t current_ = 1;
  bool atTop_ = true;
  bool settingRow_ = false;
  std::string lastSearch_ = std::string(40, ' ');
};

}  // namespace

void showRawBrowserWindow(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table) {
  (new RawBrowser(flag, file, table))->show();
}

void openSegmentDialog(const SegmentTable& table, const std::string& flag, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode mode) {
  auto* dialog = new kit::KitDialog(kit::dialogParent(), "CTLD70201", segmentId + " Segment ", 500, 200);
  QTreeWidget* list = addTitledList(dialog, "Line Data", segmentDialogLines(segmentText, table.delimiters()),
                                    Place{0.5, 1, 24, 17});
  kit::addButton(dialog, "Select", "Select", Place{1, 42, 5, 2.2}, [=] {
    int n = currentLine(list) + 1;
    if (n >= 1) openElementDialog(n, table, flag, segmentId, segmentText, mode);
  });
  kit::addButton(dialog, "Exit", "Exit", Place{3.5, 42, 5, 2.2}, [dialog] { dialog->close(); });
  dialog->showModeless();
}

void openElementDialog(int n, const SegmentTable& table, const std::string&, const std::string& segmentId,
                       const std::string& segmentText, ViewerOutputMode) {
  auto* dialog = new kit::KitDialog(kit::dialogParent(), "CTLD70202",
                                    "Segment " + segmentId + " Element " + std::to_string(n), 600, 180);
  kit::addLabel(dialog, "olabel", "Current Value:", Place{0.5, 1, 10, 2});
  const SegmentView segment(segmentText, table.delimiters().element);
  kit::addLabel(dialog, "ovalue", std::string(segment.elementOrBlankTail(n)), Place{2, 1, 35, 6});
  kit::addButton(dialog, "Exit", "Exit", Place{8, 50, 5, 2.2}, [dialog] { dialog->close(); });
  dialog->showModeless();
}

}  // namespace qv
