// Finding and pressing the program's windows in the printing screen tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

namespace qvtest {

// The last visible top-level window with this object name, or nullptr.
inline QWidget* topLevel(const char* name) {
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) found = w;
  return found;
}

inline void closeAll() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
  QApplication::processEvents();
}

// Clicks the window's button with this caption or object name.
inline void click(QWidget* window, const char* button) {
  QPushButton* found = nullptr;
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == button || b->objectName() == button) found = b;
  ASSERT_NE(found, nullptr) << button;
  found->click();
  QApplication::processEvents();
}

}  // namespace qvtest
