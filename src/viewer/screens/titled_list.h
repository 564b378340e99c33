// The one-column lists of the viewer screens, shown under their column
// title ("Line Data", "Batches", ...).
#pragma once

#include <QTreeView>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/kit/qt/controls.h"
#include "x12/segment_table.h"

namespace qv {

// Makes a tree view look and scroll like a list with a column title.
void styleAsTitledList(QTreeView* view, const kit::Place& at);

// A list of lines under the column title; the view's object name is the
// title. The first line is current.
QTreeWidget* addTitledList(QWidget* parent, const std::string& title, const std::vector<std::string>& lines,
                           const kit::Place& at);
// The current line, counting from 0; -1 when there is none.
int currentLine(const QTreeWidget* list);

// Shows every line of a one-column list whole: wrapped to the list's width,
// anywhere when a value has no blank to wrap at, each row as high as its
// line needs.
void wrapWholeLines(QTreeView* list);

// Keeps a shared table alive for as long as the window it is a child of.
class SharedTableHolder : public QObject {
 public:
  SharedTableHolder(SharedSegmentTable table, QObject* window) : QObject(window), table_(std::move(table)) {}
  const SharedSegmentTable& table() const { return table_; }

 private:
  SharedSegmentTable table_;
};

}  // namespace qv
