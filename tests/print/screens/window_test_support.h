// Finding and pressing the program's windows in the printing screen tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "screen_windows.h"

namespace qvtest {

// Closes the visible top-level windows.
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
