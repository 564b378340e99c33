/*
 * Helpers the listing windows share: placing and titling a new window, closing it on Escape, and
 * widening a list's one column to its longest line. Column fitting is split into measuring
 * (widestListLine) and applying (fitListColumnTo). The fitListColumn overloads chain the two, so a
 * caller can keep the measured width and apply it again on resize.
 */
#include "listings/screens/window_placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QShortcut>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "x12/segment_view.h"

namespace qv::listings {

void placeNewWindow(QWidget* window, int width, int height, QWidget* opener) {
  window->resize(width, height);
  // Falls back to the active window. When that is the new window itself, null is passed, so the
  // window never cascades from its own position.
  if (!opener) opener = QApplication::activeWindow();
  kit::cascadeFrom(window, opener == window ? nullptr : opener);
}

QString titleNamingFile(const std::string& caption, const std::filesystem::path& file, const std::string& part) {
  QString title = kit::toQt(caption);
  if (file.empty() && part.empty()) return title;
  title += QString::fromUtf8(" \u2014 ");
  title += kit::pathToQt(file.filename().string());
  // The comma joins file and part only when both are given. Caption "Claims", file "dir/a.837" and
  // part "claim 3" give "Claims — a.837, claim 3"; with no file the same call gives "Claims —
  // claim 3".
  if (!part.empty()) title += (file.empty() ? QString() : QStringLiteral(", ")) + kit::toQt(part);
  return title;
}

std::string setPartOf(const SegmentTable& table) {
  for (std::size_t k = 1; k <= table.rowCount(); ++k)
    if (table.id(k) == "ST") {
      // Only the first ST row counts. Its element 2 is the control number, and an empty one gives
      // "", as if there were no ST at all.
      const std::string number(SegmentView(table.text(k), table.delimiters().element).elementOrBlankTail(2));
      return number.empty() ? std::string() : "set " + number;
    }
  return {};
}

void closeOnEscape(QWidget* window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  // With window context the shortcut fires while focus is anywhere in this window. The shortcut is
  // a child of the window, so Qt deletes it along with the window.
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

int widestListLine(const QTreeView* list, std::size_t count, const std::function<std::size_t(std::size_t)>& lengthOf,
                   const std::function<QString(std::size_t)>& textOf) {
  // The view sizes a column by the rows it has laid out, so lines far down
  // a long list (claim 100,000 on) would be cut with "...". The lines are
  // measured here instead: the longest by characters first (the list font
  // is fixed-pitch), a few of them by the font, so one pass stays cheap.
  std::size_t longest = 0;
  for (std::size_t i = 0; i < count; ++i) longest = std::max(longest, lengthOf(i));
  const QFontMetrics metrics(list->font());
  int widest = 0, measured = 0;
  for (std::size_t i = 0; i < count && measured < 64; ++i) {
    // Only lines within two characters of the longest are measured, and only the first 64 of
    // those. With a longest line of 80, the lines of 78 to 80 characters are measured.
    if (lengthOf(i) + 2 < longest) continue;
    widest = std::max(widest, metrics.horizontalAdvance(textOf(i)));
    ++measured;
  }
  // Adds the style's focus-frame margin on each side, plus 8 further pixels, to the widest
  // measured text.
  return widest + 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
}

void fitListColumnTo(QTreeView* list, int widestLine) {
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  list->setTextElideMode(Qt::ElideNone);
  list->setColumnWidth(0, std::max(widestLine, list->viewport()->width()));
}

void fitListColumn(QTreeView* list, std::size_t count, const std::function<std::size_t(std::size_t)>& lengthOf,
                   const std::function<QString(std::size_t)>& textOf) {
  fitListColumnTo(list, widestListLine(list, count, lengthOf, textOf));
}

void fitListColumn(QTreeWidget* list) {
  const auto textOf = [list](std::size_t i) { return list->topLevelItem(static_cast<int>(i))->text(0); };
  fitListColumn(list, static_cast<std::size_t>(list->topLevelItemCount()),
                [&textOf](std::size_t i) { return static_cast<std::size_t>(textOf(i).size()); }, textOf);
}

}  // namespace qv::listings
