#include "print/print_grid.h"

namespace qv::print {

namespace {

// The fixed distance of the page header from the top, in device units.
constexpr double kHeaderTop = 100;

}  // namespace

PrintGrid printGrid(double dotsPerInchX, double dotsPerInchY, PageOrientation orientation) {
  PrintGrid grid;
  grid.orientation = orientation;
  grid.cut = orientation;
  if (dotsPerInchX <= 0 || dotsPerInchY <= 0) return grid;
  grid.heightUnit = dotsPerInchY * 11;
  grid.widthUnit = dotsPerInchX * 8;
  const bool portrait = orientation == PageOrientation::Portrait;
  grid.lineHeight = grid.heightUnit / grid.lines();
  grid.columnWidth = grid.widthUnit / grid.columns();
  grid.headerOffset = kHeaderTop / grid.lineHeight;
  grid.font.height = grid.heightUnit / (portrait ? 60 : 90);
  grid.font.width = grid.widthUnit / (portrait ? 80 : 120);
  return grid;
}

}  // namespace qv::print
