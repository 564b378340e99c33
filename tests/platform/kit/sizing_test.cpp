/*
 * Checks the pure sizing helpers: how unit rectangles map to pixels, the five standard font specs,
 * and how file masks become file-dialog patterns. Each expected figure is the test's own fixed
 * value.
 */
#include <gtest/gtest.h>

#include "platform/kit/sizing.h"

using namespace qv::kit;

TEST(Sizing, UnitsOfTheNominalScreen) {
  UnitRect button = unitRect(8, 2.5, 4, 1.2);
  EXPECT_DOUBLE_EQ(button.width, 64);
  EXPECT_DOUBLE_EQ(button.height, 11.52);
  EXPECT_DOUBLE_EQ(button.x, 24);
  EXPECT_DOUBLE_EQ(button.y, 128);
  // With kWholeColumn the width keeps 16 pixels per unit (8.4 gives 134.4), but a height of 1.2
  // comes to 10.8 rather than 11.52.
  UnitRect meter = unitRect(1, 1, 8.4, 1.2, kWholeColumn);
  EXPECT_NEAR(meter.width, 134.4, 1e-9);
  EXPECT_NEAR(meter.height, 10.8, 1e-9);
  // Equal arguments give a 4:3 size: 400 high by 533.33 wide.
  UnitRect about = dialogSize(1.2, 1.2);
  EXPECT_NEAR(about.height, 400, 1e-9);
  EXPECT_NEAR(about.width, 533.33, 0.01);
}

TEST(Sizing, FiveCourierNewFonts) {
  struct Case { int n; double w, h; bool bold; } cases[] = {
      {1, 9, 16, true}, {2, 9.6, 16, false}, {3, 8, 14, true}, {4, 6, 12, false}, {5, 8, 14, false}};
  for (const auto& c : cases) {
    FontSpec f = standardFont(c.n);
    EXPECT_EQ(f.face, "Courier New");
    EXPECT_DOUBLE_EQ(f.width, c.w) << c.n;
    EXPECT_DOUBLE_EQ(f.height, c.h) << c.n;
    EXPECT_EQ(f.bold, c.bold) << c.n;
  }
  // The first font's height is 16, but its pixel size is expected to be 14.
  EXPECT_EQ(fontPixelSize(standardFont(1)), 14);
}

TEST(Sizing, FileMasksMatchEveryFileAndBothCases) {
  EXPECT_EQ(fileDialogPatterns("*.*"), "*");
  EXPECT_EQ(fileDialogPatterns("*.dbf"), "*.dbf *.DBF");
  // Masks differing only in case collapse to one lowercase pattern plus its uppercase twin.
  EXPECT_EQ(fileDialogPatterns("*.DBS;*.dbs"), "*.dbs *.DBS");
  EXPECT_EQ(fileDialogPatterns(""), "*");
}
