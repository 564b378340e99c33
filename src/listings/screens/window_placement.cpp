#include "listings/screens/window_placement.h"

#include <QApplication>
#include <algorithm>
#include <QScreen>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>

namespace qv::listings {

void placeNewWindow(QWidget* window, int width, int height, QWidget* opener) {
  window->resize(width, height);
  constexpr int kCascadeStep = 32;
  if (!opener) opener = QApplication::activeWindow();
  if (opener && opener != window) {
    window->move(opener->frameGeometry().topLeft() + QPoint(kCascadeStep, kCascadeStep));
    return;
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(width / 2, height / 2));
  }
}

void fitListColumn(QTreeWidget* list) {
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  list->resizeColumnToContents(0);
  const int contents = list->columnWidth(0);
  list->setColumnWidth(0, std::max(contents, list->viewport()->width()));
}

}  // namespace qv::listings
