// "Begin" on the desktop: the run's questions are asked on the GUI thread
// before any writing, and the writing goes on a worker while the GUI
// thread's event loop turns (windows repaint, timers fire, the meter moves).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "export/export_engine.h"
#include "export/registries_scope.h"
#include "export/screens/export_screens.h"
#include "listings/listing_fixture.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

// Records, for each call, whether it came on the GUI thread and whether the
// GUI thread was then turning an event loop of the run.
class LoopRecordingUi : public ScriptedUi {
 public:
  struct Call {
    std::string what;
    bool onGuiThread = false;
    bool insideEventLoop = false;
    bool timerHadFired = false;
  };
  std::vector<Call> calls;
  const bool* timerFired = nullptr;

  std::string pickSaveFile(const std::string& title, const std::string& startFolder, const std::string& mask,
                           const std::string& suggestedName) override {
    note("pick");
    return ScriptedUi::pickSaveFile(title, startFolder, mask, suggestedName);
  }
  bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) override {
    note("yesno");
    return ScriptedUi::askYesNo(title, text, defaultAnswer);
  }
  MeterId openMeter(const std::string& caption, const std::string& message, const std::string& status) override {
    note("open");
    return ScriptedUi::openMeter(caption, message, status);
  }
  void setMeterValue(MeterId id, double percent) override {
    note("value");
    ScriptedUi::setMeterValue(id, percent);
  }
  void closeMeter(MeterId id) override {
    note("close");
    ScriptedUi::closeMeter(id);
  }

 private:
  void note(const std::string& what) {
    QThread* gui = QCoreApplication::instance()->thread();
    calls.push_back({what, QThread::currentThread() == gui, gui->loopLevel() > 0, timerFired && *timerFired});
  }
};

struct RunnerReset {
  ~RunnerReset() { setExportWorkRunner(nullptr); }
};

TEST(ExportOffGuiThread, QuestionsFirstOnTheGuiThreadThenWritingWhileTheLoopTurns) {
  qvtest::ExportRegistriesScope registries;
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  RunnerReset reset;
  registerExportScreens();

  qvtest::TempDir dir;
  LoopRecordingUi ui;
  UiScope scope{ui};
  bool fired = false;
  ui.timerFired = &fired;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
  timer.start(0);

  ExportRequest request;
  request.format = ExportFormat::Csv;
  request.x12File = "in.x12";
  request.table = std::make_shared<const SegmentTable>(
      qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"))));
  request.functionCode = ViewerOutputMode::Interactive;
  request.setType = "837";
  request.fields = {"CLAIMID", "CLAIMAMT"};
  request.folder = dir.path();
  const std::filesystem::path target = dir / "mine.csv";
  qvtest::writeFile(target, "old");
  ui.answerText(target.string());
  ui.answerYes();

  const ExportOutcome outcome = runExport(request);
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(qvtest::readFile(target), "PCN0001,150.00\r\nPCN0002,80.00\r\n");

  ASSERT_GE(ui.calls.size(), 4u);
  EXPECT_EQ(ui.calls[0].what, "pick");
  EXPECT_EQ(ui.calls[1].what, "yesno");
  for (std::size_t k = 0; k < 2; ++k) {
    // Asked in place, before the work starts.
    EXPECT_TRUE(ui.calls[k].onGuiThread);
    EXPECT_FALSE(ui.calls[k].insideEventLoop);
  }
  for (std::size_t k = 2; k < ui.calls.size(); ++k) {
    // The meter reaches the GUI thread through its event loop, which turns
    // while the worker writes: the timer set before "Begin" has fired by the
    // time the meter closes.
    SCOPED_TRACE(ui.calls[k].what);
    EXPECT_TRUE(ui.calls[k].onGuiThread);
    EXPECT_TRUE(ui.calls[k].insideEventLoop);
  }
  EXPECT_EQ(ui.calls[2].what, "open");
  EXPECT_EQ(ui.calls.back().what, "close");
  EXPECT_TRUE(ui.calls.back().timerHadFired);
  EXPECT_EQ(&qv::ui(), &ui);
}

}  // namespace
}  // namespace qv::exporting
