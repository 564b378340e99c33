/*
 * Builds and styles the viewer's one-column lists with a column title on Qt tree views.
 * addTitledList fills a QTreeWidget with one top-level item per line, styles it through
 * styleAsTitledList and makes the first line current, and currentLine reads that position back.
 * wrapWholeLines turns a list into one whose rows grow to fit their wrapped text. A delegate
 * paints and measures each line against the viewport width, and an event filter on the viewport
 * lays the rows out again when that width changes. The delegate and the filter are both parented
 * to the list, so Qt deletes them with it.
 */
#include "viewer/screens/titled_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/kit/qt/text.h"

namespace qv {

void styleAsTitledList(QTreeView* view, const kit::Place& at) {
  // With no root decoration and no expanding, the top-level items show as flat rows rather than as
  // a tree.
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  // Uniform heights let the view take one row's height for all of them; wrapWholeLines turns this
  // off again.
  view->setUniformRowHeights(true);
  view->header()->setStretchLastSection(true);
  view->header()->setSectionsClickable(false);
  view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  kit::place(view, at, false);
}

QTreeWidget* addTitledList(QWidget* parent, const std::string& title, const std::vector<std::string>& lines,
                           const kit::Place& at) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromStdString(title));
  list->setColumnCount(1);
  list->setHeaderLabels({kit::toQt(title)});
  QList<QTreeWidgetItem*> items;
  // The items are gathered first and added in one call; once added, the widget owns them.
  for (const std::string& line : lines) items.push_back(new QTreeWidgetItem(QStringList{kit::toQt(line)}));
  list->addTopLevelItems(items);
  styleAsTitledList(list, at);
  // An empty lines vector leaves no current item, so currentLine then returns -1.
  if (!items.isEmpty()) list->setCurrentItem(items.front());
  return list;
}

namespace {

// Draws a line wrapped to the list's width. A value without blanks wraps
// anywhere rather than running out of sight.
class WrappedLineDelegate : public QStyledItemDelegate {
 public:
  explicit WrappedLineDelegate(QTreeView* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so the style paints only the background, selection and focus; the text
    // is drawn below with the wrapping flags.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setFont(opt.font);
    // The pen follows the selection state so the text stays readable on the highlight.
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The same kMargin inset on each side as in sizeHint, so the painted wrapping matches the
    // measured height.
    painter->drawText(opt.rect.adjusted(kMargin, 0, -kMargin, 0), kFlags, text);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Wraps against the viewport width less both margins, but never below 1: a 200-pixel viewport
    // gives 194. The 1 << 20 height leaves boundingRect free to report the full wrapped height.
    const int width = std::max(1, list_->viewport()->width() - 2 * kMargin);
    const QRect need = QFontMetrics(option.font).boundingRect(QRect(0, 0, width, 1 << 20), kFlags,
                                                              index.data(Qt::DisplayRole).toString());
    return {width, need.height() + 2};
  }

 private:
  static constexpr int kMargin = 3;
  static constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
  QTreeView* list_;
};

// Lays the rows out again when the list's width changes their heights.
class RelayoutOnResize : public QObject {
 public:
  explicit RelayoutOnResize(QTreeView* list) : QObject(list), list_(list) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Relaying the items makes the view ask sizeHint again at the new width; returning false lets
    // the viewport still handle the resize.
    if (event->type() == QEvent::Resize) list_->doItemsLayout();
    return false;
  }

 private:
  QTreeView* list_;
};

}  // namespace

void wrapWholeLines(QTreeView* list) {
  list->setUniformRowHeights(false);
  list->setWordWrap(true);
  list->setTextElideMode(Qt::ElideNone);
  list->header()->setStretchLastSection(true);
  // Without a horizontal scroll bar, the viewport width stays the width that rows wrap to.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setItemDelegate(new WrappedLineDelegate(list));
  list->viewport()->installEventFilter(new RelayoutOnResize(list));
}

int currentLine(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item ? list->indexOfTopLevelItem(item) : -1;
}

}  // namespace qv
