// Saves a picture of the Parser Mapping Tool when QV_SCREENSHOT_DIR names a
// folder (run under a display, e.g. xvfb-run), so its layout can be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <cstdlib>

#include "maps/screens/data_dictionary_window.h"
#include "maps/screens/mapping_tool_window.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

TEST(Screenshots, MappingTool) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  // An unset or empty QV_SCREENSHOT_DIR skips the test rather than failing it.
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qvtest::writeFile(dir / "837p.cfg", qvtest::readFile(qvtest::fixture("screens/837p.cfg")));
  qvtest::writeFile(dir / "005010X221.cfg", "MAPNAME=835\r\nFIELD=CHECKNUMBER,30,TRN,1,1,2,,,,,,Check or EFT trace number\r\n");
  // Built directly with an empty flag, industry X12N and the temp folder, not through the core's
  // entry, so no industry prompt appears.
  qv::MappingToolWindow window(nullptr, {"", "X12N", dir.path()});
  window.show();
  auto* files = window.findChild<QTableView*>("oConfigurationFiles");
  // The file grid lists names sorted, so row 1 is 837p.cfg, which comes after 005010X221.cfg.
  files->setCurrentIndex(files->model()->index(1, 0));
  window.review();
  auto* lines = window.findChild<QTableView*>("oRowFileData");
  lines->setCurrentIndex(lines->model()->index(1, 0));
  // Lets layout and painting settle so the grab shows the selected rows.
  QApplication::processEvents();
  // A failed save returns false and fails the test.
  EXPECT_TRUE(window.grab().save(QString::fromStdString(std::string(out) + "/mapping_tool.png")));
}

TEST(Screenshots, DataDictionary) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  ASSERT_TRUE(qv::enterDictionaryTable(dir / "test1.ini", "Claims"));
  ASSERT_TRUE(qv::enterDictionaryTable(dir / "test1.ini", "Remits"));
  // Both tables go into test1.ini, but only Claims is built, giving the Claims.dbf that the import
  // fills; an empty string from the import means no error.
  ASSERT_TRUE(qv::buildDictionaryTable(dir.path(), "Claims"));
  ASSERT_EQ(qv::importMapFields(qvtest::fixture("maps/dictionary/import_mixed.cfg"), dir / "Claims.dbf"), "");
  qv::DataDictionaryWindow window(nullptr, dir.path());
  window.show();
  window.choose("(3-Claims) PAYER", qv::DictionaryTree::Tables);
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(QString::fromStdString(std::string(out) + "/data_dictionary.png")));
}
