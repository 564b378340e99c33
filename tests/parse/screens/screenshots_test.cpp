// Saves pictures of the screens when QV_SCREENSHOT_DIR names a folder (run
// under a display, e.g. xvfb-run), so their layout can be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "parse/screens/gui_thread_ui.h"
#include "parse/screens/odbc_viewer_dialog.h"
#include "parse/screens/parser_dialog.h"
#include "parse/screens/schema_dialogs.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"
#include "test_support.h"

// The test is skipped unless QV_SCREENSHOT_DIR holds a non-empty path, so ordinary test runs write
// no pictures; every PNG lands directly in that folder.
TEST(Screenshots, ParserEditorAndViewer) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qvtest::TempDir dir;
  // The temporary folder becomes the current directory, so the bare names "claims.dbs" and
  // "837p.cfg" that the dialogs are given below refer to the fixture copies written into it.
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  for (const char* f : {"837p.cfg", "claims.dbs"})
    qvtest::writeFile(dir / f, qvtest::readFile(qvtest::fixture(std::string("screens/") + f)));
  // Each screen at its starting size and widened.
  auto save = [out](QWidget& w, const char* name) {
    w.show();
    // The window is grabbed at the size it opened with, then at 360x220 larger: a 427x343 parser
    // dialog is saved a second time at 787x563.
    EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
    const QSize start = w.size();
    w.resize(start + QSize(360, 220));
    EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(out) + "/" + name + "_wide.png")));
    // Restoring the starting size leaves the widget as it was shown, before its object goes on to
    // later use or destruction.
    w.resize(start);
  };
  qv::ParserDialog parser(nullptr, "/start", dir.path().string(), {"", "in/claims.x12", "", "MAPLOG", "", ""},
                          "claims.dbs", "V7K2P612");
  save(parser, "parser_dialog");
  qv::SchemaFlags flags{};
  // The editor gets the same flags and map as the shared editorFlags and editorMaps helpers: slots
  // 1 and 3 set, with slot 1 mapped to 837p.cfg.
  flags[1] = flags[3] = true;
  qv::SchemaMaps maps;
  maps[1] = "837p.cfg";
  qv::SchemaCaptions captions;
  // Captions are copied index for index from kSchemaTypes, so that table must have at least
  // captions.size() entries.
  for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = qv::kSchemaTypes[i].caption;
  qv::SchemaEditorDialog editor(nullptr, "claims.dbs", flags, maps, captions);
  save(editor, "schema_editor");
  qv::SchemaGeneratorDialog generator(nullptr, "claims.dbs", dir.path().string());
  save(generator, "schema_generator");
  qv::TableDialog table(nullptr, "837P,835", 1, qv::TableDialogKind::Edit, "claims.dbs", qv::loadEditorTables("claims.dbs"), flags, maps,
                        captions);
  save(table, "edit_table");
  qv::AddFieldDialog addField(nullptr, {"CLAIMID", "SUBSCRIBERLASTNAME", "BILLINGPROVIDERADDRESSLINE2"});
  save(addField, "add_field");
  qv::TypeChooserDialog chooser(nullptr, "837P,835");
  save(chooser, "transaction_type");
  // A data source named alone, as most offices reach their tables, loaded.
  {
    // The block ends the connection's lifetime once the table and its two rows are written, before
    // the viewer opens the same database file.
    qv::SqlError error;
    auto conn = qv::SqlConnection::open(qv::sqliteConnectionString((dir / "claims.db").string()), error);
    ASSERT_TRUE(conn) << error.text;
    ASSERT_TRUE(conn->createTable("CLAIMS", {{"CLAIMID", "char", 12}, {"PATIENT", "char", 20}, {"CHARGE", "char", 10}}));
    ASSERT_TRUE(conn->insertRow("CLAIMS", {"PCLM1001", "DOE JANE", "125.00"}));
    ASSERT_TRUE(conn->insertRow("CLAIMS", {"PCLM1002", "ROE RICHARD", "80.50"}));
  }
  // The ini section name "claims" is the fifth field passed to the viewer below, so the viewer
  // reaches the SQLite file through that data source name alone.
  qvtest::writeFile(dir / "odbc.ini", "[claims]\nDriver=SQLite3\nDatabase=" + (dir / "claims.db").string() + "\n");
  setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
  auto viewer = qv::openOdbcViewer("V7K2P612", "CLAIMS", {"", "", "", "", "claims", "CLAIMS", ""});
  save(*viewer, "odbc_viewer");
  // The variable is cleared so that later tests in the same process do not read this test's ini
  // file.
  unsetenv("ODBCINI");
}

// The Qt meter half-way through work done off the GUI thread: the picture
// is taken by a timer on the GUI thread while the work waits.
TEST(Screenshots, MeterDuringARun) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  // This test uses the Qt UI rather than the scripted one, so the meter is a real top-level widget
  // that can be found and grabbed.
  qv::kit::QtUi ui;
  qv::UiScope scope{ui};
  // The flag is atomic because the timer sets it on the GUI thread while the worker polls it.
  std::atomic<bool> grabbed{false};
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "o702mtr" && w->isVisible()) {
        const QProgressBar* bar = w->findChild<QProgressBar*>();
        // Frames where the bar has not yet shown 50 are skipped, so the picture is only taken once
        // the worker's setMeterValue has reached the widget.
        if (bar == nullptr || bar->value() != 50) continue;
        EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/meter_half_way.png")));
        grabbed = true;
      }
  });
  timer.start();
  // The timer can only fire while this call is still waiting, so the GUI thread must go on
  // handling events while the lambda runs.
  qv::runOffGuiThread([&] {
    const qv::MeterId id = qv::ui().openMeter("Loading File big.x12", "Please Wait..", "");
    qv::ui().setMeterValue(id, 50);
    // Twenty seconds bound the wait; if no picture is taken the meter still closes and the check
    // on grabbed fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!grabbed && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    qv::ui().closeMeter(id);
  });
  EXPECT_TRUE(grabbed);
}
