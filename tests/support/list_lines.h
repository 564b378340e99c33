// The one-column lines list of a listing window, whether it holds its own
// items or shows a model (the claim list), read and driven the same way.
#pragma once

#include <QAbstractItemModel>
#include <QTreeView>
#include <QWidget>
#include <string>

namespace qvtest {

inline QTreeView* listLines(const QWidget* window, const QString& name) { return window->findChild<QTreeView*>(name); }

inline int lineCount(const QTreeView* list) { return list->model()->rowCount(); }

// Row `row` (from 0) as the list shows it.
inline std::string lineText(const QTreeView* list, int row) {
  return list->model()->index(row, 0).data().toString().toStdString();
}

inline std::string columnTitle(const QTreeView* list) {
  return list->model()->headerData(0, Qt::Horizontal).toString().toStdString();
}

inline void setCurrentLine(QTreeView* list, int row) { list->setCurrentIndex(list->model()->index(row, 0)); }

}  // namespace qvtest
