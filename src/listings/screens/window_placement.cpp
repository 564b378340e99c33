#include "listings/screens/window_placement.h"

#include <QApplication>
#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

#include "platform/kit/qt/dialog.h"

namespace qv::listings {

void placeNewWindow(QWidget* window, int width, int height, QWidget* opener) {
  window->resize(width, height);
  if (!opener) opener = QApplication::activeWindow();
  kit::cascadeFrom(window, opener == window ? nullptr : opener);
}

void closeOnEscape(QWidget* window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

void fitListColumn(QTreeWidget* list) {
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  list->resizeColumnToContents(0);
  const int contents = list->columnWidth(0);
  list->setColumnWidth(0, std::max(contents, list->viewport()->width()));
}

}  // namespace qv::listings
