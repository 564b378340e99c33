/*
 * Turns the row-and-column sizing into pixel rectangles, rounds pixels, and derives the em size
 * and horizontal stretch a renderer needs for each standard font. It also turns a file mask into
 * file-dialog filter patterns.
 */
#include "platform/kit/sizing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

namespace qv::kit {

// Column maps to x and row to y, so row 2, column 3 lands at x 28.8, y 32. Width always uses kRow
// and height uses columnUnit.
UnitRect unitRect(double row, double column, double width, double height, double columnUnit) {
  return {column * columnUnit, row * kRow, width * kRow, height * columnUnit};
}

UnitRect dialogSize(double heightDivisor, double widthDivisor) {
  return {0, 0, kScreenWidth / widthDivisor, kScreenHeight / heightDivisor};
}

int px(double value) { return static_cast<int>(std::lround(value)); }

FontSpec standardFont(int n) {
  switch (n) {
    case 2: return {"Courier New", 9.6, 16, false};
    case 3: return {"Courier New", 8, 14, true};
    case 4: return {"Courier New", 6, 12, false};
    case 5: return {"Courier New", 8, 14, false};
    default: return {"Courier New", 9, 16, true};
  }
}

// Example: a 16-pixel cell gives 16 / 1.133 = 14.1, so 14. The floor of 6 keeps tiny cells usable.
int fontPixelSize(const FontSpec& font) { return std::max(6, px(font.height / 1.133)); }

int fontStretch(const FontSpec& font) {
  double natural = 0.6 * fontPixelSize(font);
  // Example: font 1 is 9 wide at 14 pixels, so its natural width is 8.4 and the stretch is 107.
  return std::clamp(px(100.0 * font.width / natural), 50, 200);
}

// Semicolons separate patterns like spaces, and duplicates are dropped. An empty or blank mask
// yields "*".
std::string fileDialogPatterns(const std::string& mask) {
  std::vector<std::string> patterns;
  auto add = [&patterns](const std::string& p) {
    if (std::find(patterns.begin(), patterns.end(), p) == patterns.end()) patterns.push_back(p);
  };
  std::string spaced = mask;
  std::replace(spaced.begin(), spaced.end(), ';', ' ');
  std::istringstream words(spaced);
  std::string p;
  while (words >> p) {
    if (p == "*.*" || p == "*") {
      add("*");
      continue;
    }
    std::string lower = p, upper = p;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    add(lower);
    add(upper);
  }
  std::string out;
  for (const auto& q : patterns) out += (out.empty() ? "" : " ") + q;
  return out.empty() ? std::string("*") : out;
}

}  // namespace qv::kit
