/*
 * Shows a DBF table in a modal dialog. DbfGridModel owns the table and answers each cell the grid
 * asks for by moving the table to that cell's record. DbfViewerDialog puts a label, a read-only
 * grid over that model and a copy shortcut together. installDbfViewerWindow registers a function
 * that builds this dialog for each table and file it is handed and runs it modally.
 */
#include "tools/screens/dbf_viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dbf/dbf_table.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"
#include "tools/dbf_viewer.h"

namespace qv {

namespace fs = std::filesystem;

DbfGridModel::DbfGridModel(std::unique_ptr<DbfTable> table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)) {}

DbfGridModel::~DbfGridModel() {
  // The model owns the table, so the table is closed here when the grid that parents the model
  // destroys it.
  if (table_) table_->close();
}

int DbfGridModel::rowCount(const QModelIndex& parent) const {
  // Qt rows are int: a record count above INT32_MAX is capped there, and records past it get no
  // row.
  return parent.isValid() ? 0 : int(std::min<int64_t>(table_->recordCount(), INT32_MAX));
}

// Two columns come before the fields: column 0 is the record number and column 1 is the deleted
// mark.
int DbfGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_->fieldCount() + 2; }

QVariant DbfGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Rows count from 0 and records from 1, so row 0 shows record 1.
  const int64_t record = index.row() + 1;
  if (index.column() == 0) return QVariant::fromValue<qlonglong>(record);
  // The table reads records in blocks: rows shown one after the other cost
  // one read per block.
  if (table_->recNo() != record && !table_->goTo(record)) return {};
  // A failed goTo above leaves every cell of that record empty except its number.
  if (index.column() == 1) return table_->deleted() ? QStringLiteral("*") : QString();
  // Field columns count from 2 and the table's fields from 1, so column 2 shows field 1 and the
  // last column shows field fieldCount.
  return kit::toQt(viewedValue(*table_, index.column() - 1));
}

QVariant DbfGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section == 0) return QStringLiteral("Record");
  if (section == 1) return QStringLiteral("Del");
  return kit::toQt(table_->field(section - 1).name);
}

DbfViewerDialog::DbfViewerDialog(QWidget* parent, std::unique_ptr<DbfTable> table, const fs::path& file)
    : kit::KitDialog(parent, "oDbfViewer", file.filename().string(), 760, 480) {
  // The base dialog is given only the file's name; the title and the label show the whole path.
  setWindowTitle(kit::pathToQt(file.string()));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(kit::pathToQt(file.string()), this);
  label->setObjectName("oFileName");
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid_ = new QTableView(this);
  grid_->setObjectName("oGrid");
  // The grid parents the model, so the model and the table it owns live exactly as long as the
  // grid.
  grid_->setModel(new DbfGridModel(std::move(table), grid_));
  grid_->verticalHeader()->setVisible(false);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Widths from the first records only: a large table opens at once.
  grid_->horizontalHeader()->setResizeContentsPrecision(100);
  grid_->resizeColumnsToContents();
  // The chosen cells can be copied, a tab between columns and a line per record.
  auto* copy = new QAction(grid_);
  copy->setShortcut(QKeySequence::Copy);
  // Ctrl+C copies only while the grid itself has focus.
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, grid_, [this] {
    QModelIndexList cells = grid_->selectionModel()->selectedIndexes();
    // QModelIndex orders by row, then column, so the text follows the grid's order whatever order
    // the cells were selected in.
    std::sort(cells.begin(), cells.end());
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
      // For cells a and b in one row and c in the next, the text is "a\tb\nc".
      if (i > 0) text += cells[i].row() == cells[i - 1].row() ? QStringLiteral("\t") : QStringLiteral("\n");
      text += cells[i].data().toString();
    }
    QApplication::clipboard()->setText(text);
  });
  grid_->addAction(copy);
  layout->addWidget(label);
  layout->addWidget(grid_);
  makeResizable(320, 200);
}

void installDbfViewerWindow() {
  setDbfViewerWindow([](std::unique_ptr<DbfTable> table, const fs::path& file) {
    // The dialog lives on this frame: runModal returns once it is closed, and the dialog, model
    // and table go with it.
    DbfViewerDialog dialog(kit::dialogParent(), std::move(table), file);
    dialog.runModal();
  });
}

}  // namespace qv
