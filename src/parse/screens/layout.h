// Small layout helpers of the parse screens: a control widened to its text
// never covers the one beside it, and controls that follow the window when
// it is resized from its starting size.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace qv {

// Moves widget right so that it starts after left (with a small gap).
inline void keepRightOf(QWidget* widget, const QWidget* left, int gap = 4) {
  const int minimumX = left->x() + left->width() + gap;
  if (widget->x() < minimumX) widget->move(minimumX, widget->y());
}

// The same, keeping the widget's right edge where it was.
inline void startRightOf(QWidget* widget, const QWidget* left, int gap = 4) {
  const int minimumX = left->x() + left->width() + gap;
  if (widget->x() >= minimumX) return;
  const int right = widget->x() + widget->width();
  widget->setGeometry(minimumX, widget->y(), std::max(right - minimumX, 40), widget->height());
}

// How a control follows the window: the shares of the window's growth (in
// width and in height) by which it moves and by which it grows. A field
// that takes the whole extra width grows by 1; the control right of it
// moves by 1.
struct Follow {
  double moveX = 0, growX = 0, moveY = 0, growY = 0;
};

// Opens the window at its starting size, which is also its smallest, and
// moves and grows the registered controls from where they stood at that
// size whenever the window is resized.
class WindowAnchors : public QObject {
 public:
  // designSize is the size the controls were placed for, when they fill
  // less than the starting size: apply() then spreads them into the room.
  WindowAnchors(QWidget* window, QSize startingSize, QSize designSize = {})
      : QObject(window), window_(window), start_(designSize.isValid() ? designSize : startingSize) {
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setMinimumSize(startingSize);
    window->resize(startingSize);
    window->installEventFilter(this);
  }
  // Registers widget with its geometry as it stands now (at the starting size).
  void follow(QWidget* widget, Follow how) { items_.push_back({widget, widget->geometry(), how}); }
  void apply() {
    const int dx = window_->width() - start_.width();
    const int dy = window_->height() - start_.height();
    for (const Item& item : items_) {
      const QRect g = item.start;
      item.widget->setGeometry(g.x() + share(dx, item.how.moveX), g.y() + share(dy, item.how.moveY),
                               g.width() + share(dx, item.how.growX), g.height() + share(dy, item.how.growY));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  struct Item {
    QWidget* widget;
    QRect start;
    Follow how;
  };
  static int share(int growth, double part) { return static_cast<int>(growth * part); }

  QWidget* window_;
  QSize start_;
  std::vector<Item> items_;
};

}  // namespace qv
