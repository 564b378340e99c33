// The standard dialog sizing every screen uses: a nominal screen of
// 640 x 480 pixels, rows of 16 pixels (640/40) and columns of 9.6 pixels
// (480/50). Positions are given as row and column; widths of controls in
// 16-pixel units and heights in column units, so a button of width 4 and
// height 1.2 is 64 x 11.52 pixels. Some screens count columns in whole
// 9-pixel units instead; they pass kWholeColumn.
//
// Also the five "Courier New" fonts of every screen (fontconfig maps the
// face to Liberation Mono).
#pragma once

#include <string>

namespace qv::kit {

constexpr double kScreenWidth = 640;
constexpr double kScreenHeight = 480;
constexpr double kRow = kScreenWidth / 40;     // 16 pixels
constexpr double kColumn = kScreenHeight / 50;  // 9.6 pixels
constexpr double kWholeColumn = 9;              // whole-number form of kColumn
// The further unit pairs of the sizing and their whole-number forms.
constexpr double kSmallRow = kScreenWidth / 45;       // 14.2 (14)
constexpr double kSmallColumn = kScreenHeight / 55;   // 8.7 (8)
constexpr double kTinyRow = kScreenWidth / 50;        // 12.8 (12)
constexpr double kTinyColumn = kScreenHeight / 75;    // 6.4 (6)

// A rectangle in pixels, not yet rounded.
struct UnitRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The rectangle of a control at row, column with width (16-pixel units)
// and height (column units).
UnitRect unitRect(double row, double column, double width, double height,
                  double columnUnit = kColumn);

// A dialog size given as fractions of the nominal screen: "480/h by 640/w".
UnitRect dialogSize(double heightDivisor, double widthDivisor);

// Rounds a pixel value to whole pixels.
int px(double value);

// One of the five standard fonts.
struct FontSpec {
  std::string face;  // "Courier New"
  double width = 0;  // average character width in pixels
  double height = 0; // character cell height in pixels
  bool bold = false;
};

// Font n (1 to 5); any other n gives font 1. Buttons and labels use font 1
// unless a screen says otherwise.
FontSpec standardFont(int n);

// The pixel size of the font's em square: a cell height counts the font's
// internal leading as well, which for Courier New is about 13% of the em.
int fontPixelSize(const FontSpec& font);

// The horizontal stretch (percent) that gives the font its average width:
// Courier New's characters are 0.6 em wide.
int fontStretch(const FontSpec& font);

// Turns a file mask such as "*.*" or "*.dbf" into the patterns a file
// dialog filters with on a case-sensitive file system: "*.*" is every file
// ("*"), and an extension matches in lower and upper case.
std::string fileDialogPatterns(const std::string& mask);

}  // namespace qv::kit
