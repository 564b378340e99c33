// Small layout helpers of the parse screens: a control widened to its text
// never covers the one beside it.
#pragma once

#include <QWidget>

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

}  // namespace qv
