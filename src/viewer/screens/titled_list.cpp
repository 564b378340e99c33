#include "viewer/screens/titled_list.h"

#include <QHeaderView>

#include "platform/kit/qt/text.h"

namespace qv {

void styleAsTitledList(QTreeView* view, const kit::Place& at) {
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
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
  for (const std::string& line : lines) items.push_back(new QTreeWidgetItem(QStringList{kit::toQt(line)}));
  list->addTopLevelItems(items);
  styleAsTitledList(list, at);
  if (!items.isEmpty()) list->setCurrentItem(items.front());
  return list;
}

int currentLine(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item ? list->indexOfTopLevelItem(item) : -1;
}

}  // namespace qv
