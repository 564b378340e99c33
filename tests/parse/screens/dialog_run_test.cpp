// Runs started from the Database Parser dialog work off the GUI thread: the
// event loop keeps turning, the meter gets its progress through the GUI
// thread, and the run's log and exit status are those of a run in place.
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include "../tables/tables_helpers.h"
#include "base/progress_meter.h"
#include "base/state.h"
#include "parse/run/runner.h"
#include "parse/screens/gui_thread_ui.h"
#include "parse/screens/parser_dialog.h"
#include "parse/screens/run_summary_window.h"
#include "platform/ini/profile.h"
#include "platform/kit/launcher.h"
#include "parse/sinks/table_sink.h"
#include "parse/tables/table_session.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"

namespace fs = std::filesystem;

namespace {

// Records on which thread each meter call arrived.
class ThreadRecordingUi : public qv::ScriptedUi {
 public:
  int offGuiThreadCalls = 0;
  qv::MeterId openMeter(const std::string& caption, const std::string& message,
                        const std::string& statusText) override {
    note();
    return qv::ScriptedUi::openMeter(caption, message, statusText);
  }
  void setMeterValue(qv::MeterId id, double percent) override {
    note();
    qv::ScriptedUi::setMeterValue(id, percent);
  }
  void closeMeter(qv::MeterId id) override {
    note();
    qv::ScriptedUi::closeMeter(id);
  }

 private:
  void note() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offGuiThreadCalls;
  }
};

std::size_t countOf(const qv::ScriptedUi& ui, const std::string& op) {
  std::size_t n = 0;
  for (const auto& e : ui.meterEvents()) n += e.op == op;
  return n;
}

// Stands for the dialog's "Begin": the request completed with the schema.
qv::ParseRequest beginWithSchema(const qv::RunRequest&, qv::ParseRequest request, const std::string& schema) {
  return qv::completeParseRequest(std::move(request), "", schema);
}

// The log without its clock times and the connection numbers, which count
// on from run to run in one program.
std::string comparable(const std::string& log) {
  static const std::regex connection("Connection : +[0-9]+");
  return std::regex_replace(qvtest::maskTimes(log), connection, "Connection : N");
}

struct StateGuard {
  qv::ProgramState saved = qv::state();
  ~StateGuard() {
    qv::state() = saved;
    qv::setParserDialog(nullptr);
    qv::setDialogRunWork(nullptr);
    qv::setRunSummaryScreen(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "oRunSummary") delete w;
  }
};

// The schema's tables built, a folder "in" of two copies of the claims
// file, and "Begin" standing for the dialog.
void prepareFolderRun(const qvtest::TablesFolder& folder) {
  qv::CTL61201("claims.dbs");
  fs::create_directories(folder / "in");
  for (const char* name : {"a.x12", "b.x12"}) fs::copy_file(folder / "claims.837i", folder / "in" / name);
  qv::setParserDialog(&beginWithSchema);
}

QWidget* runSummaryWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "oRunSummary" && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

TEST(RunOffGuiThread, TimersFireAndUiCallsReachTheGuiThreadWhileTheWorkGoes) {
  ThreadRecordingUi ui;
  qv::UiScope scope{ui};
  std::atomic<bool> timerFired{false};
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] { timerFired = true; });
  timer.start();

  std::thread::id workThread;
  qv::runOffGuiThread([&] {
    workThread = std::this_thread::get_id();
    const qv::MeterId id = qv::ui().openMeter("Loading", "Please Wait..", "");
    for (int percent = 0; percent <= 100; percent += 25) qv::ui().setMeterValue(id, percent);
    // The work waits for the GUI thread's timer: it fires only if the event
    // loop turns while the work goes. The limit only keeps a broken build
    // from hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!timerFired && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qv::ui().closeMeter(id);
  });

  EXPECT_TRUE(timerFired);
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(ui.offGuiThreadCalls, 0);
  EXPECT_EQ(countOf(ui, "open"), 1u);
  EXPECT_EQ(countOf(ui, "value"), 5u);
  EXPECT_EQ(countOf(ui, "close"), 1u);
  EXPECT_EQ(&qv::ui(), &ui);  // the forwarding Ui is gone with the work
}

TEST(RunOffGuiThread, AlertsOfTheWorkAreAnsweredAndItsExceptionsComeBack) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  ui.answerNo();
  bool answer = true;
  qv::runOffGuiThread([&] {
    qv::ui().alert("<ERROR> one");
    answer = qv::ui().askYesNo("Question", "Go on?", true);
  });
  EXPECT_FALSE(answer);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "<ERROR> one");
  EXPECT_THROW(qv::runOffGuiThread([] { throw std::runtime_error("disk full"); }), std::runtime_error);
}

// What the work offers or hands to the desktop besides boxes and the meter
// reaches the desktop's Ui on the GUI thread: the meter's Cancel (whose
// answer the work then reads on its own thread), the clipboard text and a
// notice that does not hold the work.
TEST(RunOffGuiThread, TheMeterCancelTheClipboardAndPassingNoticesReachTheDesktopUi) {
  class RecordingUi : public qv::ScriptedUi {
   public:
    std::vector<std::string> calls;  // "what@gui" or "what@worker"
    std::function<bool()> offerMeterCancel(qv::MeterId id) override {
      note("cancel");
      return qv::ScriptedUi::offerMeterCancel(id);
    }
    void setClipboardText(const std::string& text) override {
      note("clipboard");
      qv::ScriptedUi::setClipboardText(text);
    }
    void noticeInPassing(const std::string& title, const std::string& text, int milliseconds) override {
      note("passing");
      qv::ScriptedUi::noticeInPassing(title, text, milliseconds);
    }

   private:
    void note(const std::string& what) {
      calls.push_back(what + (QThread::currentThread() == QCoreApplication::instance()->thread() ? "@gui" : "@worker"));
    }
  } ui;
  qv::UiScope scope{ui};
  ui.cancelMeters();
  bool cancelled = false;
  qv::runOffGuiThread([&] {
    const qv::MeterId id = qv::ui().openMeter("Please Wait..", "Downloading", "");
    const std::function<bool()> asked = qv::ui().offerMeterCancel(id);
    cancelled = asked();
    qv::ui().setClipboardText("PCN0001");
    qv::ui().noticeInPassing("Export", "Saved", 10);
    qv::ui().closeMeter(id);
  });
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"cancel@gui", "clipboard@gui", "passing@gui"}));
  EXPECT_EQ(ui.clipboardText(), "PCN0001");
  EXPECT_EQ(countOf(ui, "cancel"), 1u);
}

// While a run works, a click on another window does nothing (no second run
// can start inside the first); after it, the same click works.
TEST(RunOffGuiThread, ClicksWhileTheWorkGoesAreDropped) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  QPushButton button("Begin");
  button.resize(80, 24);
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  auto click = [&] {
    const QPointF at(40, 12);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
  };
  std::atomic<bool> clicked{false};
  QTimer::singleShot(0, [&] {
    click();
    clicked = true;
  });
  qv::runOffGuiThread([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clicked && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_TRUE(clicked);
  EXPECT_EQ(clicks, 0);
  click();
  EXPECT_EQ(clicks, 1);
}

// The meter's Cancel is the one way to stop the work: it takes a click
// while the work goes, delivered as the window system delivers it (to the
// window, which hands it to the widget under the pointer), while a click
// on any other window is still dropped.
TEST(RunOffGuiThread, TheMetersCancelTakesAClickWhileTheWorkGoes) {
  qv::kit::QtUi desktop;
  qv::UiScope scope{desktop};
  QPushButton begin("Begin");
  begin.resize(80, 24);
  begin.show();
  int begun = 0;
  QObject::connect(&begin, &QPushButton::clicked, [&] { ++begun; });
  const qv::MeterId id = desktop.openMeter("Please Wait..", "Downloading http://127.0.0.1/x", "");
  QDialog* meter = desktop.meterDialog(id);
  ASSERT_NE(meter, nullptr);
  // Offered before the work starts, as a download does.
  const std::function<bool()> cancelled = desktop.offerMeterCancel(id);
  auto clickThroughItsWindow = [](QWidget* target) {
    QWidget* window = target->window();
    const QPointF inTarget(target->width() / 2.0, target->height() / 2.0);
    const QPointF at = target->mapTo(window, inTarget);
    const QPointF global = target->mapToGlobal(inTarget);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &press);
    QApplication::sendEvent(window->windowHandle(), &release);
  };
  std::atomic<bool> clicked{false};
  QTimer::singleShot(0, [&] {
    clickThroughItsWindow(&begin);
    clickThroughItsWindow(meter->findChild<QPushButton*>("ocancel"));
    clicked = true;
  });
  bool cancelledInTheWork = false;
  qv::runOffGuiThread([&] {
    // The work goes until it is told to stop (the limit only keeps a broken
    // build from hanging the test).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(clicked && cancelled()) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelledInTheWork = cancelled();
  });
  ASSERT_TRUE(clicked);
  EXPECT_TRUE(cancelledInTheWork);
  EXPECT_EQ(begun, 0);
  desktop.closeMeter(id);
}

TEST(DialogRun, BeginRunsTheEngineOffTheGuiThreadWithTheSameLogAndStatus) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  qv::CTL61201("claims.dbs");
  fs::copy_file(folder / "claims.837i", folder / "in.x12");
  qv::setParserDialog(&beginWithSchema);

  // In place first: the log a run gives without the screens.
  std::string inPlace;
  {
    qv::ScriptedUi ui;
    qv::UiScope scope{ui};
    inPlace = qv::CTLD61203("V7K2P612", "", "in.x12", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");
  }
  const int inPlaceStatus = qv::state().exitStatus;
  fs::remove_all(folder / "data");
  qv::CTL61201("claims.dbs");

  ThreadRecordingUi ui;
  qv::UiScope scope{ui};
  qv::installDialogRunWork();
  int ticks = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  const std::string log =
      qv::CTLD61203("V7K2P612", "", "in.x12", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");

  EXPECT_EQ(comparable(log), comparable(inPlace));
  EXPECT_NE(log.find("Source file =in.x12"), std::string::npos) << log;
  EXPECT_EQ(qv::state().exitStatus, inPlaceStatus);
  EXPECT_EQ(folder.read("parse.log"), log + "\x1a");
  // The engine's meter was opened, moved and closed, every call on the GUI
  // thread, and the event loop turned meanwhile.
  EXPECT_EQ(countOf(ui, "open"), 1u);
  EXPECT_GE(countOf(ui, "value"), 1u);
  EXPECT_EQ(countOf(ui, "close"), 1u);
  EXPECT_EQ(ui.offGuiThreadCalls, 0);
  EXPECT_GT(ticks, 0);
}

TEST(DialogRun, AFolderRunHoldsItsTablesAcrossFilesAndClosesThemOffTheGuiThread) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  prepareFolderRun(folder);
  // Where the table work runs: the tables are opened once, flushed after
  // each file and closed at the end, never on the GUI thread.
  struct Watch : qv::TableSessionObserver {
    int opens = 0, flushes = 0, onGuiThread = 0;
    void dbfFileOpened(const fs::path&) override { note(++opens); }
    void sqlConnected() override { note(opens); }
    void flushed() override { note(++flushes); }
    void note(int) {
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onGuiThread;
    }
  } watch;
  qv::setTableSessionObserver(&watch);
  ThreadRecordingUi ui;
  qv::UiScope scope{ui};
  qv::installDialogRunWork();
  const std::string log =
      qv::CTLD61203("V7K2P612", "", "in", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");
  qv::setTableSessionObserver(nullptr);
  EXPECT_EQ(qv::state().exitStatus, 0) << log;
  EXPECT_EQ(watch.opens, 1) << log;
  EXPECT_EQ(watch.flushes, 3) << log;  // after each file, and when the run closes the tables
  EXPECT_EQ(watch.onGuiThread, 0);
  // LOOKUP: the second file's claims are found in both tables.
  EXPECT_EQ(qvtest::countOf(log, "Added Record Key=ICLM001"), 2) << log;
  EXPECT_EQ(qvtest::countOf(log, "Select Field=CLAIMID  Data=ICLM001"), 2) << log;
}

// Build Tables from the dialog: the buttons come back after the build and
// the whole result shows; a failed build is marked as one.
TEST(DialogRun, BuildTablesShowsTheWholeResultAndMarksAFailure) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qvtest::writeFile(folder / "bad.dbs", qvtest::readFile(folder / "claims.dbs") +
                                            "[database]\r\nTABLE=../escaped\r\nTRANSACTIONTYPE=837P\r\n"
                                            "DRIVER=DBFNTX\r\nDIRECTORY=data\r\nFIELD=CLAIMID\r\n");
  for (const char* schema : {"claims.dbs", "bad.dbs"}) {
    SCOPED_TRACE(schema);
    qv::ParserDialog dialog(nullptr, "/start", folder.path().string(), {}, schema, "V7K2P612");
    dialog.findChild<QPushButton*>("oBuildTables")->click();
    const QLabel* status = dialog.findChild<QLabel*>("oStatus");
    const std::string text = status->text().toStdString();
    EXPECT_TRUE(text.starts_with("Build Tables Complete.\nSchema Used " + std::string(schema) + ".\n")) << text;
    const bool bad = std::string(schema) == "bad.dbs";
    EXPECT_EQ(status->property("failed").toBool(), bad) << text;
    EXPECT_EQ(text.find("Tables failed") != std::string::npos, bad) << text;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());
  }
  EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escaped.dbf"));
}

TEST(DialogRun, BuildResultsThatTellAFailure) {
  const std::pair<const char*, bool> cases[] = {
      {"Build Tables Complete.\r\nSchema Used a.dbs.\r\n4  Tables Created.", false},
      {"Build Tables Complete.\r\nSchema Used a.dbs.\r\n3  Tables Created.\r\n1  Tables failed: see build.log.", true},
      {"Build Tables Complete.\r\nSchema Used a.dbs.\r\n0  Tables Created.", true},
      {"Database schema not found : a.dbs", true},
  };
  for (const auto& [text, failed] : cases) EXPECT_EQ(qv::buildResultFailed(text), failed) << text;
}

// When a dialog run ends, a window tells what it did: the files, the
// records added (the second file's claims are found by LOOKUP, not added
// again), the losses and the time, with "View Parse Log". The meter named
// the file it was at, the folder joined the recent list.
TEST(DialogRun, AFinishedRunShowsWhatItDidAndOpensItsLog) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  prepareFolderRun(folder);
  qv::installDialogRunWork();
  qv::installRunSummaryWindow();
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::LaunchRecorder launches;
  const std::string log =
      qv::CTLD61203("V7K2P612", "", "in", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");
  EXPECT_EQ(qv::state().exitStatus, 0) << log;

  QWidget* summary = runSummaryWindow();
  ASSERT_NE(summary, nullptr);
  EXPECT_FALSE(summary->isModal());
  EXPECT_TRUE(summary->windowTitle().endsWith(QString::fromUtf8("in \u2014 Run Finished")))
      << summary->windowTitle().toStdString();
  const std::string figures = summary->findChild<QLabel*>("oRunFigures")->text().toStdString();
  for (const char* line : {"Source : in\n", "Files parsed : 2 of 2\n", "Records added : 4\n",
                           "Records found : 4 (already in the tables, not added again)\n",
                           "Records not written : 0\n", "Tables failed : 0\n", "Elapsed time : ",
                           "Log : parse.log"})
    EXPECT_NE(figures.find(line), std::string::npos) << line << "\n" << figures;
  EXPECT_EQ(summary->findChild<QWidget*>("oRunFailures"), nullptr);
  EXPECT_TRUE(ui.promptsOf("alert").empty());

  summary->findChild<QPushButton*>("oViewParseLog")->click();
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), fs::absolute(folder / "parse.log").string());

  // The meter said which file of the folder it was at, and forgot it after.
  std::vector<std::string> opened;
  for (const auto& e : ui.meterEvents())
    if (e.op == "open") opened.push_back(e.text.substr(e.text.rfind('|') + 1));
  EXPECT_EQ(opened, (std::vector<std::string>{"file 1 of 2", "file 2 of 2"}));
  EXPECT_EQ(qv::progressMeterState().statusText, "");

  EXPECT_EQ(qv::profileGet(folder / "V7K2P612.mru", "Database-Files", "1"), "in");
  summary->findChild<QPushButton*>("oOK")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(runSummaryWindow(), nullptr);
}

// A run that failed says so in its summary (not in a second alert), and a
// source that never ran stays out of the recent list.
TEST(DialogRun, AFailedRunListsItsFailuresInTheSummary) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  qv::setParserDialog(&beginWithSchema);
  qv::installRunSummaryWindow();
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::CTLD61203("V7K2P612", "", "missing.x12", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");
  EXPECT_NE(qv::state().exitStatus, 0);
  QWidget* summary = runSummaryWindow();
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->windowTitle().endsWith("Run Failed")) << summary->windowTitle().toStdString();
  EXPECT_NE(summary->findChild<QLabel*>("oRunFigures")->text().toStdString().find("Files parsed : 0 of 0"),
            std::string::npos);
  auto* failures = summary->findChild<QPlainTextEdit*>("oRunFailures");
  ASSERT_NE(failures, nullptr);
  EXPECT_NE(failures->toPlainText().toStdString().find("Source file or folder not found : missing.x12"),
            std::string::npos);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  EXPECT_EQ(qv::profileGet(folder / "V7K2P612.mru", "Database-Files", "1"), "");
}

// Every record written, but each claim has one service line more than the
// map holds: the run finished, and the summary says what was left out and
// why instead of calling the run failed.
TEST(DialogRun, ServiceLinesBeyondTheMapAreToldNotCalledAFailure) {
  qvtest::TablesFolder folder;
  StateGuard guard;
  qv::CTL61201("claims.dbs");
  // The map keeps two service lines; each of the file's two claims has three.
  std::string map = folder.read("837i.cfg");
  map.erase(map.find("FIELD=REVCODE3"));
  qvtest::writeFile(folder / "837i.cfg", map);
  fs::copy_file(folder / "claims.837i", folder / "one.x12");
  qv::setParserDialog(&beginWithSchema);
  qv::installRunSummaryWindow();
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::CTLD61203("V7K2P612", "", "one.x12", "", "", ".", ".", qv::RunnerMode::WithDialog, "claims.dbs");
  QWidget* summary = runSummaryWindow();
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->windowTitle().endsWith("Run Finished")) << summary->windowTitle().toStdString();
  const std::string figures = summary->findChild<QLabel*>("oRunFigures")->text().toStdString();
  for (const char* line : {"Records added : 4\n", "Records not written : 0\n",
                           "Service lines not written : 2 (the map holds 2 per record)\n"})
    EXPECT_NE(figures.find(line), std::string::npos) << line << "\n" << figures;
  EXPECT_EQ(figures.find("Records found"), std::string::npos) << figures;
  EXPECT_EQ(summary->findChild<QWidget*>("oRunFailures"), nullptr);
  // The log keeps the error line for whoever reads it.
  EXPECT_NE(folder.read("parse.log").find("2 service line(s) beyond the 2 service line(s) of the map were not written"),
            std::string::npos);
  summary->findChild<QPushButton*>("oOK")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RunSummaryText, FiguresAndTimes) {
  qv::RunSummary summary;
  summary.source = "in";
  summary.logFile = "run1.log";
  summary.filesListed = 8;
  summary.filesParsed = 3;
  summary.recordsAdded = 1200;
  summary.recordsNotWritten = 2;
  summary.keysCut = 1;
  summary.tablesFailed = 1;
  summary.elapsed = std::chrono::milliseconds(125'400);
  EXPECT_EQ(qv::runSummaryLines(summary),
            (std::vector<std::string>{"Source : in", "Files parsed : 3 of 8", "Records added : 1200",
                                      "Records not written : 2", "Record keys cut : 1", "Tables failed : 1",
                                      "Elapsed time : 2 min 05 s", "Log : run1.log"}));
  EXPECT_TRUE(summary.failed());
  summary.elapsed = std::chrono::milliseconds(440);
  EXPECT_EQ(qv::runSummaryLines(summary)[6], "Elapsed time : 0.4 s");

  // A LOOKUP re-run that found every record, with lines the map could not
  // hold: both said in words, and neither is a failure by itself.
  qv::RunSummary rerun;
  rerun.source = "in";
  rerun.logFile = "parse.log";
  rerun.filesListed = rerun.filesParsed = 1;
  rerun.recordsFound = 12;
  rerun.serviceLinesDropped = 3;
  rerun.mapServiceLines = 10;
  EXPECT_EQ(qv::runSummaryLines(rerun),
            (std::vector<std::string>{"Source : in", "Files parsed : 1 of 1", "Records added : 0",
                                      "Records found : 12 (already in the tables, not added again)",
                                      "Records not written : 0", "Service lines not written : 3 (the map holds 10 per record)",
                                      "Tables failed : 0", "Elapsed time : 0.0 s", "Log : parse.log"}));
  EXPECT_FALSE(rerun.failed());
  EXPECT_EQ(qv::runMeterFileStatus(3, 8), "file 3 of 8");
}
