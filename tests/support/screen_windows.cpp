/*
 * Looks up and closes the application's top-level widgets by scanning
 * QApplication::topLevelWidgets().
 */
#include "screen_windows.h"

#include <QApplication>
#include <QWidget>

namespace qvtest {

QWidget* topLevel(std::string_view objectName) {
  const QString name = QString::fromUtf8(objectName.data(), static_cast<qsizetype>(objectName.size()));
  QWidget* found = nullptr;
  // When several visible windows share the name, the last one in the list is returned.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) found = w;
  return found;
}

void closeAllWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  QApplication::processEvents();
}

}  // namespace qvtest
