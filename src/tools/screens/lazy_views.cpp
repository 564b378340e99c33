/*
 * Implements the lazy tree and lines models and the helpers that build their views. The tree model
 * stores no nodes: each QModelIndex carries a source key in its internalId, and index, parent,
 * rowCount and data ask the shared LazyTreeSource for children, parents, rows and text only when a
 * view asks for them. The lines model holds only a count and a function that makes line i on
 * request. setSource and setLines wrap their swap in a model reset. addLazyTree and addLazyLines
 * build read-only views with a Copy action local to the view, and expandWhileSmall does nothing
 * until a source is set.
 */
#include "tools/screens/lazy_views.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <limits>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"

namespace qv {

namespace {
// Trees of up to this many nodes open fully expanded.
constexpr std::size_t kExpandAllUpTo = 3000;

// Qt counts rows in int, so a larger count is capped: 3,000,000,000 children show as 2,147,483,647
// rows.
int clampedRows(std::size_t count) {
  return count > std::size_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(count);
}
}  // namespace

void LazyTreeModel::setSource(std::shared_ptr<const LazyTreeSource> source) {
  // The reset makes every attached view drop indexes whose internalId holds a key of the old
  // source.
  beginResetModel();
  source_ = std::move(source);
  endResetModel();
}

std::string LazyTreeModel::textAt(const QModelIndex& index) const {
  if (!source_ || !index.isValid()) return {};
  return source_->text(index.internalId());
}

QModelIndex LazyTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!source_ || row < 0 || column != 0) return {};
  // An invalid parent stands for the invisible root, key 0; a row at or past the parent's
  // childCount gives an invalid index.
  const LazyTreeSource::Key parentKey = parent.isValid() ? parent.internalId() : 0;
  if (std::size_t(row) >= source_->childCount(parentKey)) return {};
  return createIndex(row, 0, quintptr(source_->child(parentKey, std::size_t(row))));
}

QModelIndex LazyTreeModel::parent(const QModelIndex& child) const {
  if (!source_ || !child.isValid()) return {};
  const LazyTreeSource::Key up = source_->parent(child.internalId());
  // Key 0 is the root, which Qt represents as an invalid index; any other parent gets its row from
  // the source, since the key alone does not carry it.
  if (up == 0) return {};
  return createIndex(int(source_->row(up)), 0, quintptr(up));
}

int LazyTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, because the tree has a single column.
  if (!source_ || parent.column() > 0) return 0;
  return clampedRows(source_->childCount(parent.isValid() ? parent.internalId() : 0));
}

int LazyTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant LazyTreeModel::data(const QModelIndex& index, int role) const {
  if (!source_ || !index.isValid()) return {};
  // childCount is asked on each decoration request, so the folder icon follows the source without
  // the model caching anything.
  if (role == Qt::DecorationRole && folders_ && source_->childCount(index.internalId()) > 0)
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  if (role != Qt::DisplayRole) return {};
  return kit::toQt(source_->text(index.internalId()));
}

void LazyLinesModel::setLines(std::size_t count, std::function<std::string(std::size_t)> line) {
  beginResetModel();
  count_ = count;
  line_ = std::move(line);
  endResetModel();
}

int LazyLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : clampedRows(count_); }

QVariant LazyLinesModel::data(const QModelIndex& index, int role) const {
  // Rows at or past count_, or a model with no line function yet, give an empty value instead of
  // calling line_.
  if (role != Qt::DisplayRole || !index.isValid() || !line_ || std::size_t(index.row()) >= count_) return {};
  return kit::toQt(line_(std::size_t(index.row())));
}

QTreeView* addLazyTree(QWidget* parent, const std::string& name, LazyTreeModel* model) {
  auto* view = new QTreeView(parent);
  view->setObjectName(QString::fromStdString(name));
  view->setModel(model);
  view->setHeaderHidden(true);
  // Uniform row heights let the view place rows without measuring each one, which matters for very
  // large trees.
  view->setUniformRowHeights(true);
  view->header()->setStretchLastSection(false);
  // With no stretch and sizing to contents, the column grows to the widest text, so long nodes get
  // a horizontal scrollbar instead of being cut short.
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                   [view, model](const QModelIndex& current, const QModelIndex&) {
                     // A cleared current index leaves the previous tip as it was.
                     if (!current.isValid()) return;
                     QApplication::beep();
                     // The node's whole text goes in the tree's own tip: the
                     // main window keeps its caption, whatever file is inspected.
                     view->setToolTip(kit::toQt(model->textAt(current)));
                   });
  // The current node's whole text can be copied.
  auto* copy = new QAction(view);
  copy->setShortcut(QKeySequence::Copy);
  // The shortcut acts only while this view has focus, so several views in one dialog do not fight
  // over Ctrl+C.
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, view, [view] {
    // With no current node the invalid index gives an empty string, which is what lands on the
    // clipboard.
    QApplication::clipboard()->setText(view->currentIndex().data().toString());
  });
  view->addAction(copy);
  return view;
}

QListView* addLazyLines(QWidget* parent, const std::string& name, LazyLinesModel* model) {
  auto* view = new QListView(parent);
  view->setObjectName(QString::fromStdString(name));
  view->setModel(model);
  view->setUniformItemSizes(true);
  // Millions of lines are laid out in slices between events.
  view->setLayoutMode(QListView::Batched);
  // Each pass lays out 20000 rows before returning to the event loop.
  view->setBatchSize(20000);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The chosen lines can be copied whole.
  auto* copy = new QAction(view);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, view, [view] {
    QModelIndexList rows = view->selectionModel()->selectedRows();
    // selectedRows comes in the order the user selected; sorting restores row order before the
    // lines are joined with CR LF, with none after the last.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& row : rows) lines << row.data().toString();
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
  });
  view->addAction(copy);
  return view;
}

void expandWhileSmall(QTreeView* view, const LazyTreeModel& model) {
  const LazyTreeSource* source = model.source();
  if (!source) return;
  const std::size_t total = source->totalNodes();
  // A total of 0 means the source cannot say cheaply, so it is treated like a big tree: 3000 nodes
  // expand fully, 3001 or an unknown count open only to depth 1.
  if (total > 0 && total <= kExpandAllUpTo)
    view->expandAll();
  else
    view->expandToDepth(1);
}

}  // namespace qv
