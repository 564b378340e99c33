#include "listings/screens/window_placement.h"

#include <QApplication>
#include <QScreen>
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

}  // namespace qv::listings
