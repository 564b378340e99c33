// The claim list and claim data windows: reached from "View X12 File" on an
// 837, their buttons by mode, non-modal and resizable; pictures of them
// when QV_SCREENSHOT_DIR names a folder (run under xvfb-run).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cstdlib>

#include "base/state.h"
#include "claims/claim_fixture.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/report_formatter.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/listing_screens.h"
#include "list_lines.h"
#include "parse/screens/gui_thread_ui.h"
#include "platform/kit/scripted_ui.h"
#include "screen_windows.h"
#include "test_support.h"
#include "viewer/screen_registry.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"

namespace {

using namespace qv;
using namespace qv::listings;

using qvtest::topLevel;
using qvtest::closeAllWindows;

std::vector<std::string> buttonsOf(QWidget* w) {
  std::vector<std::string> out;
  for (QPushButton* b : w->findChildren<QPushButton*>()) out.push_back(b->text().toStdString());
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The claim list call of the 837 fixture, loaded into `table`.
ClaimListCall listCallOf(SegmentTable& table) {
  std::string bytes = qvtest::readFile(qvtest::fixture("listings/837p_list.x12"));
  const InterchangeStart start = locateInterchange(bytes);
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(table, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  return call;
}

void saveShot(QWidget* w, const char* name) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) return;
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png")));
}

class ClaimScreens : public ::testing::Test {
 protected:
  void SetUp() override { registerListingScreens(); }
  void TearDown() override {
    closeAllWindows();
    registerSetScreen("837", {});
  }
};

TEST_F(ClaimScreens, ViewX12FileOnAn837OpensTheClaimList) {
  ScriptedUi ui;
  UiScope scope{ui};
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  viewX12File("", 0, "", qvtest::fixture("listings/837p_list.x12"), dir.path(), ViewerOutputMode::Interactive,
              dir.path(), true);
  QWidget* list = topLevel("CTLD70206");
  ASSERT_NE(list, nullptr);
  // The title names the file and the set, so that several lists can be told apart.
  EXPECT_EQ(list->windowTitle().toStdString(), "View X12 837 Version 5010 PROFESSIONAL \u2014 837p_list.x12, set 0001");
  EXPECT_FALSE(list->isModal());
  EXPECT_EQ(list->windowModality(), Qt::NonModal);
  EXPECT_EQ(list->size(), QSize(600, 400));
  EXPECT_LT(list->minimumSize().width(), 600);
  EXPECT_GT(list->maximumSize().width(), 600);  // resizable
  QTreeView* lines = qvtest::listLines(list, "Claim");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(qvtest::columnTitle(lines), "Claim");
  ASSERT_EQ(qvtest::lineCount(lines), 2);
  EXPECT_EQ(qvtest::lineText(lines, 1), "2     S LI MARY                       100.00    PCN0003");
  EXPECT_EQ(list->findChild<QLabel*>("osummary")->text().toStdString(), "3 claims with a total of $350.00");
  // Mode 1: no export, claim-form, format or create buttons.
  const auto buttons = buttonsOf(list);
  for (const char* b : {"View Data", "Print", "Select", "Exit", "Search", "Load 997/999"})
    EXPECT_TRUE(has(buttons, b)) << b;
  for (const char* b : {"Export", "CMS-1500", "Format", "Create 276"}) EXPECT_FALSE(has(buttons, b)) << b;
  saveShot(list, "claim_list");

  // Select opens the claim data of the current claim in its own window;
  // closing the list leaves it open.
  qvtest::setCurrentLine(lines, 0);
  list->findChild<QPushButton*>("Select")->click();
  QWidget* data = topLevel("CTLD70203");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->windowTitle().toStdString(), " Claim Data  \u2014 837p_list.x12, claim 1");
  EXPECT_FALSE(data->isModal());
  EXPECT_NE(data->pos(), list->pos());
  // Claim 1 of the fixture is a unit of two CLMs: views 1 and 2 step through them.
  EXPECT_EQ(buttonsOf(data), (std::vector<std::string>{"Change View", "Print", "Exit", "Previous Claim", "Next Claim"}));
  EXPECT_EQ(data->size(), QSize(600, 400));
  auto* dataLines = data->findChild<QTreeWidget*>("Claim Data");
  ASSERT_NE(dataLines, nullptr);
  EXPECT_GE(dataLines->topLevelItemCount(), 1);
  data->findChild<QPushButton*>("Change View")->click();
  EXPECT_GE(dataLines->topLevelItemCount(), 1);
  saveShot(data, "claim_data");
  list->close();
  QApplication::processEvents();
  EXPECT_EQ(topLevel("CTLD70206"), nullptr);
  EXPECT_NE(topLevel("CTLD70203"), nullptr);
}

// A Ui whose meter Cancel, asked by the work as it goes, proves that the
// screens' event loop turns meanwhile: from a worker it waits for the GUI
// thread to run a call; asked on the GUI thread it notes that the work ran
// there.
class LoopProbingUi : public ScriptedUi {
 public:
  explicit LoopProbingUi(bool cancel) : cancel_(cancel) {}
  std::function<bool()> offerMeterCancel(MeterId id) override {
    ScriptedUi::offerMeterCancel(id);
    return [this] {
      if (QThread::currentThread() == qApp->thread()) {
        ++onGuiThread;
      } else {
        QMetaObject::invokeMethod(qApp, [this] { ++loopTurns; }, Qt::BlockingQueuedConnection);
      }
      return cancel_;
    };
  }
  std::atomic<int> onGuiThread = 0, loopTurns = 0;

 private:
  bool cancel_;
};

// "Load 997/999" reads the file and builds the new lines off the screens'
// thread while their event loop turns; the window then shows the error
// view. A cancelled load leaves the window and the notes as they were.
TEST_F(ClaimScreens, LoadingAnAcknowledgementKeepsTheScreensTurning) {
  setReportWorkRunner(&runOffGuiThread);
  struct RunnerReset {
    ~RunnerReset() { setReportWorkRunner({}); }
  } reset;
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "loaded");
    LoopProbingUi ui(cancel);
    UiScope scope{ui};
    SegmentTable table;
    ClaimListCall call = listCallOf(table);
    EXPECT_EQ(showClaimList(call), "");
    QWidget* list = topLevel("CTLD70206");
    ASSERT_NE(list, nullptr);
    QTreeView* lines = qvtest::listLines(list, "Claim");
    const std::string firstLine = qvtest::lineText(lines, 0);
    const QString summary = list->findChild<QLabel*>("osummary")->text();
    ui.answerText(qvtest::fixture("listings/999_rejects_second_claim.x12").string());
    list->findChild<QPushButton*>("Load 997/999")->click();
    EXPECT_EQ(ui.onGuiThread, 0);
    EXPECT_GT(ui.loopTurns, 0);
    ASSERT_EQ(qvtest::lineCount(lines), 2);
    if (cancel) {
      EXPECT_EQ(qvtest::lineText(lines, 0), firstLine);
      EXPECT_EQ(list->findChild<QLabel*>("osummary")->text(), summary);
      EXPECT_TRUE(table.notes()->segment.empty());
    } else {
      EXPECT_EQ(qvtest::lineText(lines, 1), "2     S LI MARY                       Segment Error Unexpected segment");
      EXPECT_EQ(list->findChild<QLabel*>("osummary")->text().toStdString(), "One or more segments in error");
    }
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    closeAllWindows();
  }
}

TEST_F(ClaimScreens, ModesAboveOneShowTheFurtherButtons) {
  ScriptedUi ui;
  UiScope scope{ui};
  state().RunMode = qv::RunMode::Interactive;
  SegmentTable table;
  ClaimListCall call = listCallOf(table);
  call.mode = ViewerOutputMode::Test;
  EXPECT_EQ(showClaimList(call), "");
  QWidget* list = topLevel("CTLD70206");
  ASSERT_NE(list, nullptr);
  const auto buttons = buttonsOf(list);
  for (const char* b : {"Export", "CMS-1500", "Format", "Create 276"}) EXPECT_TRUE(has(buttons, b)) << b;
  saveShot(list, "claim_list_mode10");
  // Narrower than its lines, the list scrolls sideways instead of cutting them.
  list->resize(360, 300);
  QApplication::processEvents();
  QTreeView* lines = qvtest::listLines(list, "Claim");
  EXPECT_GT(lines->header()->sectionSize(0), lines->viewport()->width());
  saveShot(list, "claim_list_narrow");
  list->findChild<QPushButton*>("Select")->click();
  QWidget* data = topLevel("CTLD70203");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(buttonsOf(data), (std::vector<std::string>{"Change View", "View Data", "CMS-1500", "Print", "Exit",
                                                       "Previous Claim", "Next Claim", "Create 837", "Create 276"}));
  EXPECT_EQ(data->size(), QSize(600, 400));
  saveShot(data, "claim_data_mode10");
  // Buttons of later parts answer the notice, not a crash.
  data->findChild<QPushButton*>("CMS-1500")->click();
  list->findChild<QPushButton*>("Export")->click();
  ASSERT_EQ(ui.promptsOf("alert").size(), 2u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "Not available in this build.");
}

// The list shows the window's own lines; the column is as wide as the
// widest of them, even the last of thousands.
TEST_F(ClaimScreens, TheListColumnFitsItsWidestLineFarDown) {
  SegmentTable table;
  ClaimListCall call = listCallOf(table);
  ClaimList list;
  for (int i = 1; i <= 3000; ++i) list.lines.push_back("P DOE" + std::to_string(i));
  const std::string widest = "P " + std::string(150, 'W');  // 152 characters, wider than the window
  list.lines.push_back(widest);
  QWidget* window = openClaimListWindow(call, std::move(list));
  QTreeView* lines = qvtest::listLines(window, "Claim");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(qvtest::lineCount(lines), 3001);
  EXPECT_EQ(qvtest::lineText(lines, 3000), "3001  " + widest);
  EXPECT_GE(lines->header()->sectionSize(0),
            lines->fontMetrics().horizontalAdvance(QString::fromStdString("3001  " + widest)));
  window->close();
}

TEST_F(ClaimScreens, FormatChooserAnswersTheButtonPressed) {
  struct Case {
    FormatButtonSet set;
    const char* button;
    FormatChoice answer;
    const char* picture;
  };
  for (const Case& c : {Case{FormatButtonSet::Report, "RTF", FormatChoice::C, "format_chooser"},
                        Case{FormatButtonSet::Export, "XML", FormatChoice::B, "format_chooser_export"},
                        Case{FormatButtonSet::Export, "DBF", FormatChoice::C, nullptr},
                        Case{FormatButtonSet::ImageFormat, "Cancel", FormatChoice::None, nullptr}}) {
    QSize size;
    bool modal = false;
    QTimer::singleShot(0, [&] {
      QWidget* chooser = topLevel("CTLD70217");
      ASSERT_NE(chooser, nullptr);
      size = chooser->size();
      modal = chooser->isModal();
      if (c.picture) saveShot(chooser, c.picture);
      chooser->findChild<QPushButton*>(c.button)->click();
    });
    EXPECT_EQ(chooseFormat(c.set), c.answer) << c.button;
    EXPECT_TRUE(modal);
    const auto [width, height] = formatChooserSize(c.set);
    EXPECT_GE(size.width(), width);
    EXPECT_GE(size.height(), height);
  }
}

}  // namespace

namespace {

// A unit of two CLMs (claim 3 of claims/837p_dependents.x12: C4 and C5):
// views 1 and 2 step through them with "Previous Claim" and "Next Claim",
// which view 0 (every claim of the unit) leaves disabled.
TEST_F(ClaimScreens, ClaimDataStepsThroughTheClaimsOfItsUnit) {
  const SegmentTable table = qvtest::loadClaimFixture("837p_dependents.x12");
  ClaimDataCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  call.claim = 3;
  call.claimCount = 3;
  call.file = "837p_dependents.x12";
  QWidget* data = openClaimDataWindow(call, nullptr);
  ASSERT_NE(data, nullptr);
  auto* previous = data->findChild<QPushButton*>("Previous Claim");
  auto* next = data->findChild<QPushButton*>("Next Claim");
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_FALSE(next->isEnabled());
  auto* lines = data->findChild<QTreeWidget*>("Claim Data");
  auto shows = [lines](const std::string& text) {
    for (int i = 0; i < lines->topLevelItemCount(); ++i)
      if (lines->topLevelItem(i)->text(0).toStdString() == text) return true;
    return false;
  };
  data->findChild<QPushButton*>("Change View")->click();
  data->findChild<QPushButton*>("Change View")->click();
  EXPECT_TRUE(shows("            C4"));
  EXPECT_FALSE(previous->isEnabled());
  ASSERT_TRUE(next->isEnabled());
  next->click();
  EXPECT_TRUE(shows("            C5"));
  EXPECT_FALSE(shows("            C4"));
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_NE(data->windowTitle().toStdString().find("claim 3, CLM 2 of 2"), std::string::npos)
      << data->windowTitle().toStdString();
  previous->click();
  EXPECT_TRUE(shows("            C4"));
}

}  // namespace
