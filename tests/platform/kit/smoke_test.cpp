#include <gtest/gtest.h>

#include <QWidget>

#include "test_support.h"

// The test programs start with an offscreen QApplication, so widgets build.
TEST(TestHarness, BuildsWidgetsOffscreen) {
  QWidget w;
  w.resize(100, 50);
  EXPECT_EQ(w.width(), 100);
}

TEST(TestHarness, TempDirIsRemoved) {
  std::filesystem::path p;
  {
    qvtest::TempDir t;
    p = t.path();
    qvtest::writeFile(t / "a.txt", "x");
    EXPECT_EQ(qvtest::readFile(t / "a.txt"), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(p));
}
