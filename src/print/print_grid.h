// The page model of every print run: an 8 by 11 inch area of the device
// cut into 66 lines of 80 columns (portrait) or 92 lines of 120 columns
// (landscape). Positions are real rows and columns; a sink turns them into
// device points (row × lineHeight, column × columnWidth).
//
//   PrintGrid grid = printGrid(dpiX, dpiY, PageOrientation::Landscape);
//   sink.text(grid.headerOffset + 1, 138, grid.font, "      Page :  1");
//
// The height and width units are read once from the device, before any
// orientation is set, so landscape pages use the same 8 × 11 units cut
// finer.
#pragma once

#include <string>

namespace qv::print {

enum class PageOrientation { Portrait, Landscape };

// A font as the report asks for it: a family name and a cell height and
// character width in device units. The page painter finds the nearest face
// (fontconfig maps "Courier New" to Liberation Mono) and fits its characters
// to the width.
struct PrintFont {
  std::string family = "Courier New";
  double height = 0;
  double width = 0;
  bool bold = false;
};

struct PrintGrid {
  PageOrientation orientation = PageOrientation::Portrait;  // of the paper
  // How the 8 × 11 area is cut: as the paper, except for a report that
  // keeps the upright lines and columns on paper turned across.
  PageOrientation cut = PageOrientation::Portrait;
  double heightUnit = 0;    // H: dots per inch down × 11
  double widthUnit = 0;     // W: dots per inch across × 8
  double lineHeight = 0;    // h
  double columnWidth = 0;   // c
  double headerOffset = 0;  // t: the header's first row, 100 device units expressed in lines
  PrintFont font;           // the print font of the orientation
  // A report page is scaled down when a text would run off the paper; a
  // claim form keeps every character in its form cell (its alignment is the
  // user's, through the form offsets), so it is never scaled.
  bool fitToPaper = true;

  // Lines and columns of a page of this orientation.
  int lines() const { return cut == PageOrientation::Portrait ? 66 : 92; }
  int columns() const { return cut == PageOrientation::Portrait ? 80 : 120; }
};

// The grid of a device with these resolutions; an empty grid (heightUnit 0)
// when the device reports none.
PrintGrid printGrid(double dotsPerInchX, double dotsPerInchY, PageOrientation orientation);

// The same lines, columns and font on paper of the other orientation.
inline PrintGrid onPaper(PrintGrid grid, PageOrientation paper) {
  grid.orientation = paper;
  return grid;
}

// The grid's point of a row and column, in device units.
inline double rowToDevice(const PrintGrid& grid, double row) { return row * grid.lineHeight; }
inline double columnToDevice(const PrintGrid& grid, double column) { return column * grid.columnWidth; }

}  // namespace qv::print
