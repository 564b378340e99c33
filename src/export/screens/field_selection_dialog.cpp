#include "export/screens/field_selection_dialog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::exporting {
namespace {

// The dialog's plan is 600 x 200 pixels: two lists side by side with the
// buttons between them and a row of buttons below. It opens wider and
// taller than that plan where the descriptions need it (whole names, some
// twenty rows), and lays its controls out again whenever it is resized:
// the lists take the room, the buttons keep their places beside and below
// them.
constexpr int kMargin = 20;
constexpr int kGap = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kPlanWidth = 600;
constexpr int kPlanHeight = 200;
constexpr int kOpeningRows = 20;
constexpr int kWidestList = 480;

class FieldSelectionDialog : public kit::KitDialog {
 public:
  explicit FieldSelectionDialog(std::shared_ptr<FieldSelection> state)
      : KitDialog(nullptr, "CTLD70204", state->title, kPlanWidth, kPlanHeight), state_(std::move(state)) {
    const bool exporting = state_->call.selectionMode == FieldSelectionMode::Export;
    available_ = grid("oAvailable", "Available Fields", &availableModel_);
    selected_ = grid(exporting ? "oExportFields" : "oPrintFields", exporting ? "Export Fields" : "Print Fields",
                     &selectedModel_);
    side_.push_back(button("oExit", "Exit", [this] { close(); }));
    side_.push_back(button("oAdd", "Add", [this] { add(); }));
    side_.push_back(button("oRemove", "Remove", [this] { remove(); }));
    if (exporting) {
      QPushButton* begin = button("oBegin", "Begin", [this] {
        if (beginExport(*state_)) close();
      });
      side_.push_back(begin);
      // Enter begins the export; Exit is only a click away.
      begin->setDefault(true);
      header_ = button("oHeader", "-", [this] {
        toggleHeader(*state_);
        headerLabel_->setText(kit::toQt(headerLabel(state_->headerFlag)));
      });
      headerLabel_ = new QLabel(kit::toQt(headerLabel(state_->headerFlag)), this);
      headerLabel_->setObjectName("oHeaderLabel");
      headerLabel_->setFont(kit::standardQFont(2));
    } else {
      below_.push_back(button("oFields", "Fields", [this] { print(PrintLayoutFunction::Fields); }));
      below_.push_back(button("oTotals", "Totals", [this] { print(PrintLayoutFunction::Totals); }));
      QPushButton* printButton = button("oPrint", "Print", [this] { print(PrintLayoutFunction::Listing); });
      printButton->setDefault(true);
      below_.push_back(printButton);
    }
    for (QPushButton* b : side_) b->setAutoDefault(false);
    for (QPushButton* b : below_) b->setAutoDefault(false);
    generate_ = button("oGenerate", "Generate Map", [this] {
      // The generator's questions stand over this dialog, which stays in
      // front when they are answered.
      kit::ConcernedWindow concerned(this);
      generateMapAndReload(*state_);
      refresh();
    });
    save_ = button("oSave", "Save", [this] {
      kit::ConcernedWindow concerned(this);
      saveSelection(*state_);
    });
    generate_->setAutoDefault(false);
    save_->setAutoDefault(false);
    if (header_) header_->setAutoDefault(false);
    refresh();
    // The plan's size is the smallest; the opening size shows the longest
    // description whole and some twenty rows.
    setMinimumSize(kPlanWidth, kPlanHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(openingSize());
    setSizeGripEnabled(true);
    layOutControls();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KitDialog::resizeEvent(event);
    layOutControls();
  }

  const FieldSelection& state() const { return *state_; }

 private:
  QTableView* grid(const char* name, const char* caption, kit::ArrayGridModel** model) {
    QTableView* view = kit::addGrid(this, name, {caption}, {0, 0, 1, 1, 1}, model);
    // Whole descriptions: the column is as wide as its longest line and
    // the list scrolls sideways; rows as high as one line of the font.
    view->setTextElideMode(Qt::ElideNone);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return view;
  }

  QPushButton* button(const char* name, const char* caption, std::function<void()> onClick) {
    QPushButton* b = kit::addButton(this, name, caption, {0, 0, 1, 1, 1}, std::move(onClick));
    QFont font = b->font();
    font.setBold(true);
    b->setFont(font);
    return b;
  }

  // Wide enough for the longest description of either list (up to a
  // limit, past which the lists scroll sideways), tall enough for some
  // twenty rows, never below the plan.
  QSize openingSize() const {
    int widest = 0;
    const QFontMetrics metrics = available_->fontMetrics();
    for (const ExportFieldDefinition& row : state_->catalogue)
      widest = std::max(widest, metrics.horizontalAdvance(kit::toQt(row.description)));
    for (std::size_t i = 0; i < state_->selection.size(); ++i)
      widest = std::max(widest, metrics.horizontalAdvance(
                                    kit::toQt(selectionLine(state_->catalogue, state_->selection, i))));
    const int list = std::clamp(widest + 40, 220, kWidestList);
    const int rows = available_->verticalHeader()->defaultSectionSize() * kOpeningRows;
    const int width = std::max(kPlanWidth, 2 * kMargin + 2 * kGap + kButtonWidth + 2 * list);
    const int height = std::max(kPlanHeight, rows + kMargin + 3 * kButtonHeight);
    return {width, height};
  }

  // The lists share the width left beside the button column and reach down
  // to the row of buttons, which keeps to the bottom edge.
  void layOutControls() {
    const int bottomRow = height() - kMargin / 2 - kButtonHeight;
    const int listTop = kMargin;
    const int listHeight = std::max(40, bottomRow - kGap / 2 - listTop);
    const int list = std::max(100, (width() - 2 * kMargin - 2 * kGap - kButtonWidth) / 2);
    available_->setGeometry(kMargin, listTop, list, listHeight);
    const int sideColumn = kMargin + list + kGap;
    const int right = sideColumn + kButtonWidth + kGap;
    selected_->setGeometry(right, listTop, list, listHeight);
    // A description shorter than the list still fills its width.
    for (QTableView* view : {available_, selected_}) view->horizontalHeader()->setMinimumSectionSize(list - 4);
    for (std::size_t i = 0; i < side_.size(); ++i)
      side_[i]->setGeometry(sideColumn, listTop + static_cast<int>(i) * (kButtonHeight + 16), kButtonWidth,
                            kButtonHeight);
    generate_->setGeometry(kMargin, bottomRow, 120, kButtonHeight);
    save_->setGeometry(kMargin + 130, bottomRow, kButtonWidth, kButtonHeight);
    int x = right;
    if (header_) {
      header_->setGeometry(x, bottomRow, kButtonHeight, kButtonHeight);
      headerLabel_->setGeometry(x + kButtonHeight + 8, bottomRow, headerLabel_->sizeHint().width(), kButtonHeight);
    }
    for (QPushButton* b : below_) {
      b->setGeometry(x, bottomRow, kButtonWidth, kButtonHeight);
      x += kButtonWidth + 10;
    }
  }

  static std::size_t currentRow(QTableView* view) {
    const QModelIndex index = view->currentIndex();
    return index.isValid() ? static_cast<std::size_t>(index.row()) : 0;
  }
  static void setCurrentRow(QTableView* view, std::size_t row) {
    if (view->model()->rowCount() == 0) return;
    const int last = view->model()->rowCount() - 1;
    const int clamped = std::min(static_cast<int>(row), last);
    view->setCurrentIndex(view->model()->index(clamped, 0));
    view->horizontalScrollBar()->setValue(0);
  }

  void refresh() {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(state_->catalogue.size());
    for (const ExportFieldDefinition& row : state_->catalogue) rows.push_back({row.description});
    availableModel_->setRows(std::move(rows));
    std::vector<std::vector<std::string>> chosen;
    for (std::size_t i = 0; i < state_->selection.size(); ++i)
      chosen.push_back({selectionLine(state_->catalogue, state_->selection, i)});
    selectedModel_->setRows(std::move(chosen));
    setCurrentRow(available_, state_->availableRow);
    setCurrentRow(selected_, state_->selectedRow);
  }

  void add() {
    state_->availableRow = currentRow(available_);
    addCurrentField(*state_);
    refresh();
  }

  void remove() {
    state_->selectedRow = currentRow(selected_);
    removeCurrentField(*state_);
    refresh();
  }

  void print(PrintLayoutFunction function) {
    const std::shared_ptr<FieldSelection> keep = state_;
    hide();
    printSelection(*keep, function);
    close();
  }

  std::shared_ptr<FieldSelection> state_;
  QTableView* available_ = nullptr;
  QTableView* selected_ = nullptr;
  kit::ArrayGridModel* availableModel_ = nullptr;
  kit::ArrayGridModel* selectedModel_ = nullptr;
  QLabel* headerLabel_ = nullptr;
  QPushButton* header_ = nullptr;
  QPushButton* generate_ = nullptr;
  QPushButton* save_ = nullptr;
  std::vector<QPushButton*> side_;   // beside the lists: Exit, Add, Remove, Begin
  std::vector<QPushButton*> below_;  // below them (print layout): Fields, Totals, Print
};

}  // namespace

QWidget* showFieldSelectionDialog(std::shared_ptr<FieldSelection> state) {
  auto* dialog = new FieldSelectionDialog(std::move(state));
  dialog->showAsWindow(kit::dialogParent());
  return dialog;
}

}  // namespace qv::exporting
