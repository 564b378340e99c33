/*
 * Builds the Qt controls of the standard dialog sizing, and two item models that views read from.
 * Each add function creates the widget as a child of `parent`, gives it an object name through
 * `named`, sets it up, and then positions and fonts it through `place`. LineListModel keeps no row
 * text of its own: it asks `textOf` only for the rows a view shows, and its `match` can answer
 * type-ahead searches through the optional `startsWith` callback. ArrayGridModel holds its rows as
 * strings. addLineList and addGrid parent their model to the view and can hand it back through an
 * optional out-pointer.
 */
#include "platform/kit/qt/controls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::kit {

// Turns the Place units into pixels through unitRect and px. A one-line control is made at least
// its font height plus 4 pixels high. For example, a font height of 15 with a computed height of
// 12 gives 19. Width and height are kept at 1 or more, so a zero-sized Place still yields a
// widget.
void place(QWidget* widget, const Place& at, bool oneLine) {
  const QFont font = standardQFont(at.font);
  widget->setFont(font);
  const UnitRect r = unitRect(at.row, at.column, at.width, at.height, at.columnUnit);
  int height = px(r.height);
  if (oneLine) height = std::max(height, QFontMetrics(font).height() + 4);
  widget->setGeometry(px(r.x), px(r.y), std::max(1, px(r.width)), std::max(1, height));
}

namespace {

// Returns the same pointer it was given, so construction and naming fit in one expression.
template <typename W>
W* named(W* w, const std::string& name) {
  w->setObjectName(QString::fromStdString(name));
  return w;
}

}  // namespace

QLabel* addLabel(QWidget* parent, const std::string& name, const std::string& text, const Place& at) {
  auto* l = named(new QLabel(toQt(text), parent), name);
  // A newline in the text turns on word wrap and drops the one-line minimum, so only the Place
  // decides the label's height.
  const bool multiLine = text.find('\n') != std::string::npos;
  l->setWordWrap(multiLine);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(l, at, !multiLine);
  return l;
}

QPushButton* addButton(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                       std::function<void()> onClick) {
  auto* b = named(new QPushButton(toQt(text), parent), name);
  place(b, at);
  // Like the height, the width never cuts the caption.
  const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 12;
  if (b->width() < needed) b->resize(needed, b->height());
  // The lambda owns the moved callback. Using `b` as the context object ends the connection when
  // the button is destroyed. An empty callback connects nothing.
  if (onClick) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onClick)] { f(); });
  return b;
}

QLineEdit* addEdit(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                   bool masked, const std::string& inputMask) {
  auto* e = named(new QLineEdit(toQt(text), parent), name);
  if (masked) e->setEchoMode(QLineEdit::Password);
  if (!inputMask.empty()) e->setInputMask(QString::fromStdString(inputMask));
  place(e, at);
  return e;
}

QPlainTextEdit* addMemo(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                        bool readOnly) {
  auto* m = named(new QPlainTextEdit(toQt(text), parent), name);
  m->setReadOnly(readOnly);
  place(m, at, false);
  return m;
}

QCheckBox* addCheck(QWidget* parent, const std::string& name, const std::string& text, bool checked,
                    const Place& at) {
  auto* c = named(new QCheckBox(toQt(text), parent), name);
  c->setChecked(checked);
  place(c, at);
  return c;
}

QComboBox* addCombo(QWidget* parent, const std::string& name, const std::vector<std::string>& items,
                    const Place& at, bool editable) {
  auto* c = named(new QComboBox(parent), name);
  c->setEditable(editable);
  // Items keep their order, and duplicates are kept as well.
  for (const auto& i : items) c->addItem(toQt(i));
  place(c, at);
  return c;
}

QListWidget* addList(QWidget* parent, const std::string& name, const std::vector<std::string>& items,
                     const Place& at) {
  auto* l = named(new QListWidget(parent), name);
  for (const auto& i : items) l->addItem(toQt(i));
  place(l, at, false);
  return l;
}

QProgressBar* addMeter(QWidget* parent, const std::string& name, const Place& at, int total) {
  auto* m = named(new QProgressBar(parent), name);
  // A total of 0 gives the range 0 to 0, which QProgressBar draws as a busy indicator instead of a
  // fill.
  m->setRange(0, total);
  m->setValue(0);
  m->setTextVisible(false);
  place(m, at, false);
  return m;
}

QTreeWidget* addTree(QWidget* parent, const std::string& name, const Place& at) {
  auto* t = named(new QTreeWidget(parent), name);
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  place(t, at, false);
  return t;
}

QTreeWidgetItem* addTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& text) {
  // A null parent makes the item a top-level node, owned by the tree itself.
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, toQt(text));
  return item;
}

LineListModel::LineListModel(std::string title, std::size_t count, TextOf textOf, QObject* parent)
    : QAbstractListModel(parent), title_(std::move(title)), count_(count), textOf_(std::move(textOf)) {}

// The model is reset rather than given inserted or removed rows. Views drop every index they hold
// and ask again through the same textOf.
void LineListModel::setCount(std::size_t count) {
  beginResetModel();
  count_ = count;
  endResetModel();
}

int LineListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(count_);
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
  // Only the display text of column 0 is given. Every other role returns an empty QVariant.
  if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0) return {};
  return text(static_cast<std::size_t>(index.row()));
}

QVariant LineListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return toQt(title_);
  return {};
}

Qt::ItemFlags LineListModel::flags(const QModelIndex& index) const {
  // ItemNeverHasChildren spares the view from asking any row for children.
  return QAbstractListModel::flags(index) | Qt::ItemNeverHasChildren;
}

QModelIndexList LineListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const {
  // The type-ahead's question: which rows, from `start` on (wrapping round
  // when asked), begin with the typed text, case ignored.
  const bool typeAhead = role == Qt::DisplayRole && (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                         !(flags & Qt::MatchCaseSensitive) && !(flags & Qt::MatchRecursive);
  // Without the callback, or for any other kind of search, Qt's own match compares the texts row
  // by row.
  if (!startsWith_ || !typeAhead || start.parent().isValid() || start.column() != 0)
    return QAbstractListModel::match(start, role, value, hits, flags);
  const QString prefix = value.toString();
  // An invalid start makes the search begin at row 0.
  const std::size_t from = start.isValid() ? static_cast<std::size_t>(start.row()) : 0;
  QModelIndexList found;
  auto scan = [&](std::size_t first, std::size_t end) {
    // A negative `hits` means no limit. For example, with 10 rows, a start of 7 and MatchWrap set,
    // rows 7 to 9 are scanned and then rows 0 to 6, so each row is tried at most once.
    for (std::size_t row = first; row < end && (hits < 0 || found.size() < hits); ++row)
      if (startsWith_(row, prefix)) found.push_back(index(static_cast<int>(row), 0));
  };
  scan(from, count_);
  // std::min keeps the wrapped scan inside the rows when `from` lies past `count_`.
  if (flags & Qt::MatchWrap) scan(0, std::min(from, count_));
  return found;
}

QTreeView* addLineList(QWidget* parent, const std::string& name, const std::string& title, std::size_t count,
                       LineListModel::TextOf textOf, int font, LineListModel** model) {
  auto* view = named(new QTreeView(parent), name);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setFont(standardQFont(font));
  // The model is parented to the view, so it is deleted along with the view.
  auto* m = new LineListModel(title, count, std::move(textOf), view);
  view->setModel(m);
  if (model) *model = m;
  return view;
}

ArrayGridModel::ArrayGridModel(std::vector<std::string> headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void ArrayGridModel::setRows(std::vector<std::vector<std::string>> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int ArrayGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ArrayGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ArrayGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const auto& row = rows_[static_cast<std::size_t>(index.row())];
  const auto col = static_cast<std::size_t>(index.column());
  // A row shorter than the headers shows empty cells in its missing columns.
  return col < row.size() ? QVariant(toQt(row[col])) : QVariant(QString());
}

QVariant ArrayGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && section >= 0 && section < static_cast<int>(headers_.size()))
    return toQt(headers_[static_cast<std::size_t>(section)]);
  // Row numbers count from 1. addGrid hides this header, but other views of the model may show it.
  if (orientation == Qt::Vertical) return section + 1;
  return {};
}

QTableView* addGrid(QWidget* parent, const std::string& name, const std::vector<std::string>& headers,
                    const Place& at, ArrayGridModel** model) {
  auto* view = named(new QTableView(parent), name);
  auto* m = new ArrayGridModel(headers, view);
  view->setModel(m);
  // Whole rows are selected, one at a time, and no cell can be edited.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->setVisible(false);
  place(view, at, false);
  if (model) *model = m;
  return view;
}

void copyCurrentLineOnCtrlC(QAbstractItemView* view) {
  // WidgetShortcut makes Ctrl+C fire only while the view has the focus, so copying in other
  // widgets is left alone.
  auto* copy = new QShortcut(QKeySequence::Copy, view, nullptr, nullptr, Qt::WidgetShortcut);
  QObject::connect(copy, &QShortcut::activated, view, [view] {
    const QModelIndex i = view->currentIndex();
    // This copies the display text of the current cell only. Nothing is copied when there is no
    // current index.
    if (i.isValid()) QGuiApplication::clipboard()->setText(i.data().toString());
  });
}

}  // namespace qv::kit
