// What the printing benchmarks share beside the viewer benchmarks' clock
// and peak memory (child_runs.h): the program's windows by name and their
// buttons.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "child_runs.h"

namespace bench {

// The visible top-level window with this object name, or nullptr.
inline QWidget* topLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

// Clicks the window's button with this caption; false when it has none.
inline bool press(QWidget* window, const char* caption) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == caption) {
      b->click();
      QApplication::processEvents();
      return true;
    }
  return false;
}

}  // namespace bench
