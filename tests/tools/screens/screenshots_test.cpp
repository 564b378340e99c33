// Saves pictures of the examples and sample-projects windows when
// QV_SCREENSHOT_DIR names a folder (run under a display, e.g. xvfb-run), so
// their layout can be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "base/identity.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/screens/examples_window.h"

// Writes pictures of both windows and of the "View File Using" chooser; it is skipped when
// QV_SCREENSHOT_DIR is unset or empty.
TEST(Screenshots, ExamplesAndProjectsWindows) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // Placeholder database files spread over three qadbt folders give the examples window entries to
  // list.
  for (const char* file : {"qadb/qadbt1/basicdbf.dbs", "qadb/qadbt1/mlaccess.dbs", "qadb/qadbt2/basicmysqlweb.dbs",
                           "qadb/qadbt3/basicaccess.dbs"})
    qvtest::writeFile(dir / file, "x");
  // The two project folders differ in TYPE, and only project1 has a description.
  qvtest::writeFile(dir / "qadb/project1/cmd.xml", "<TYPE>X12,CSV</TYPE>");
  qvtest::writeFile(dir / "qadb/project1/desc.txt",
                    "Converts a professional claims file into CSV and back again, with the header line on.");
  qvtest::writeFile(dir / "qadb/project2/cmd.xml", "<TYPE>X12,ODBC</TYPE>");

  qv::ExamplesWindow examples(nullptr, qv::ExamplesTool::Examples,
                              {qv::kProductCode, dir.path(), dir.path(), nullptr, qv::ExamplesMode::Database});
  examples.show();
  QApplication::processEvents();
  EXPECT_TRUE(examples.grab().save(QString::fromStdString(std::string(out) + "/examples_window.png")));

  qv::ExamplesWindow projects(nullptr, qv::ExamplesTool::Projects,
                              {qv::kProductCode, dir.path(), dir.path(), nullptr, qv::ExamplesMode::Database});
  // Widened before showing so the projects window is grabbed at a fixed size.
  projects.resize(1100, 600);
  projects.show();
  QApplication::processEvents();
  EXPECT_TRUE(projects.grab().save(QString::fromStdString(std::string(out) + "/projects_window.png")));

  // The "View File Using" chooser, grabbed while it waits and then cancelled.
  ui.answerText((dir / "qadb/qadbt1/basicdbf.dbs").string());
  // Queued beforehand because browseFiles blocks in the chooser's modal loop until this lambda
  // cancels it.
  QTimer::singleShot(50, [&] {
    QWidget* chooser = QApplication::activeModalWidget();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->grab().save(QString::fromStdString(std::string(out) + "/view_file_using.png")));
    chooser->findChild<QPushButton*>("oCancel")->click();
  });
  examples.browseFiles();
}
