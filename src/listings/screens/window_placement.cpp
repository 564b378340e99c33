#include "listings/screens/window_placement.h"

#include <QApplication>
#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"

namespace qv::listings {

void placeNewWindow(QWidget* window, int width, int height, QWidget* opener) {
  window->resize(width, height);
  if (!opener) opener = QApplication::activeWindow();
  kit::cascadeFrom(window, opener == window ? nullptr : opener);
}

QString titleNamingFile(const std::string& caption, const std::filesystem::path& file, const std::string& part) {
  QString title = kit::toQt(caption);
  if (file.empty() && part.empty()) return title;
  title += QString::fromUtf8(" \u2014 ");
  title += kit::pathToQt(file.filename().string());
  if (!part.empty()) title += (file.empty() ? QString() : QStringLiteral(", ")) + kit::toQt(part);
  return title;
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
