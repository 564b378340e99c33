// Where the listing windows open: a new window cascades from the window
// that was active when it was opened.
#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "x12/segment_table.h"

class QTreeView;
class QTreeWidget;
class QWidget;

namespace qv::listings {

// Sizes the window to its starting size and moves it below and to the
// right of its opener (the active window when none is given; centred on
// the screen when there is none either).
void placeNewWindow(QWidget* window, int width, int height, QWidget* opener = nullptr);

// A window's title that tells several open windows apart: the window's
// own caption first, then " — ", the file's name and, when given, the part
// shown ("set 0002", "claim 3").
QString titleNamingFile(const std::string& caption, const std::filesystem::path& file, const std::string& part = {});

// "set " and the control number (ST02) of the table's first set, which
// tells apart the windows of the sets of one file; "" without one.
std::string setPartOf(const SegmentTable& table);

// Escape closes the window, as it closes the dialogs.
void closeOnEscape(QWidget* window);

// Makes the one column of a list as wide as its longest line and at least
// as wide as the list, so that lines are never cut (the list scrolls
// sideways) and the current line is marked across the whole list.
void fitListColumn(QTreeWidget* list);

// The same for a list over a model of `count` lines: `lengthOf(i)` is line
// i's length in characters (to find the longest without building every
// line) and `textOf(i)` the line as shown.
void fitListColumn(QTreeView* list, std::size_t count, const std::function<std::size_t(std::size_t)>& lengthOf,
                   const std::function<QString(std::size_t)>& textOf);
// The two halves of it, for a list that keeps the widest line's width while
// its lines stay the same and refits only its column when resized: the
// width its widest line needs, and the column set to that width (or the
// list's, when wider).
int widestListLine(const QTreeView* list, std::size_t count, const std::function<std::size_t(std::size_t)>& lengthOf,
                   const std::function<QString(std::size_t)>& textOf);
void fitListColumnTo(QTreeView* list, int widestLine);

}  // namespace qv::listings
