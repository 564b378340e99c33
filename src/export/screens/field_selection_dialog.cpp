#include "export/screens/field_selection_dialog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::exporting {
namespace {

// The dialog is laid out on a 300 x 100 grid of its own, drawn twice that
// size in pixels (600 x 200).
constexpr int kScale = 2;

QRect at(int row, int column, int width, int height) {
  return QRect(column * kScale, row * kScale, width * kScale, height * kScale);
}

class FieldSelectionDialog : public kit::KitDialog {
 public:
  explicit FieldSelectionDialog(std::shared_ptr<FieldSelection> state)
      : KitDialog(nullptr, "CTLD70204", state->title, 600, 200), state_(std::move(state)) {
    const bool exporting = state_->call.mode == FieldSelectionMode::Export;
    available_ = grid("oAvailable", "Available Fields", at(10, 10, 110, 70), &availableModel_);
    selected_ = grid(exporting ? "oExportFields" : "oPrintFields", exporting ? "Export Fields" : "Print Fields",
                     at(10, 180, 110, 70), &selectedModel_);
    button("oExit", "Exit", at(10, 130, 40, 12), [this] { close(); });
    button("oAdd", "Add", at(30, 130, 40, 12), [this] { add(); });
    button("oRemove", "Remove", at(50, 130, 40, 12), [this] { remove(); });
    if (exporting) {
      button("oBegin", "Begin", at(70, 130, 40, 12), [this] {
        if (beginExport(*state_)) close();
      });
      button("oHeader", "-", at(82, 180, 12, 12), [this] {
        toggleHeader(*state_);
        headerLabel_->setText(kit::toQt(headerLabel(state_->headerFlag)));
      });
      headerLabel_ = new QLabel(kit::toQt(headerLabel(state_->headerFlag)), this);
      headerLabel_->setObjectName("oHeaderLabel");
      headerLabel_->setFont(kit::standardQFont(2));
      headerLabel_->setGeometry(at(82, 200, 100, 10));
      headerLabel_->resize(std::max(headerLabel_->width(), headerLabel_->sizeHint().width()), headerLabel_->height());
    } else {
      button("oPrint", "Print", at(82, 250, 40, 12), [this] { print(PrintLayoutFunction::Listing); });
      button("oTotals", "Totals", at(82, 200, 40, 12), [this] { print(PrintLayoutFunction::Totals); });
      button("oFields", "Fields", at(82, 150, 40, 12), [this] { print(PrintLayoutFunction::Fields); });
    }
    button("oGenerate", "Generate Map", at(82, 10, 60, 12), [this] {
      // The generator's questions stand over this dialog, which stays in
      // front when they are answered.
      kit::ConcernedWindow concerned(this);
      generateMapAndReload(*state_);
      refresh();
    });
    button("oSave", "Save", at(82, 80, 40, 12), [this] {
      kit::ConcernedWindow concerned(this);
      saveSelection(*state_);
    });
    for (QTableView* view : {available_, selected_}) kit::follow(this, view, kit::Follow::Height);
    // Wide enough for the header label in the second font.
    const int width = std::max(600, headerLabel_ ? headerLabel_->geometry().right() + 12 : 0);
    setFixedSize(width, 200);
    makeResizable(width, 200);
    refresh();
  }

  const FieldSelection& state() const { return *state_; }

 private:
  QTableView* grid(const char* name, const char* caption, const QRect& where, kit::ArrayGridModel** model) {
    QTableView* view = kit::addGrid(this, name, {caption}, {0, 0, 1, 1, 1}, model);
    view->setGeometry(where);
    // Whole descriptions: the column is as wide as its longest line and
    // the list scrolls sideways; rows as high as one line of the font.
    view->setTextElideMode(Qt::ElideNone);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setMinimumSectionSize(where.width() - 4);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return view;
  }

  void button(const char* name, const char* caption, const QRect& where, std::function<void()> onClick) {
    QPushButton* b = kit::addButton(this, name, caption, {0, 0, 1, 1, 1}, std::move(onClick));
    QFont font = b->font();
    font.setBold(true);
    b->setFont(font);
    b->setGeometry(where);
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
};

}  // namespace

QWidget* showFieldSelectionDialog(std::shared_ptr<FieldSelection> state) {
  auto* dialog = new FieldSelectionDialog(std::move(state));
  dialog->showAsWindow(kit::dialogParent());
  return dialog;
}

}  // namespace qv::exporting
