// Test main shared by every test program: a QApplication on the offscreen
// platform exists for the whole run, so screen tests can build widgets, and
// the viewer core reaches its dialogs as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "viewer/screens/viewer_screens.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  qv::registerViewerScreens();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
