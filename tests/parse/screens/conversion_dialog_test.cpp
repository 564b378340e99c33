/*
 * Tests drive the conversion dialog through child widgets found by object name, with no window
 * shown unless a test calls show. Modal choosers are answered by zero-delay timers queued before
 * the click that opens them, so each timer runs inside the modal's own event loop. The fixture
 * runs each test in a temporary current folder with a scripted Ui that supplies picker answers and
 * records prompts. TearDown clears the installed dialog and the exit status between tests. The
 * last tests run a whole conversion through the runner and, only when QV_SCREENSHOT_DIR is set,
 * save images of the dialog and its choosers.
 */
#include "parse/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "base/state.h"
#include "parse/run/conversion_runner.h"
#include "parse/screens/conversion_dialog.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Clicks a button of the modal window that the next action opens.
void clickInNextModal(const std::string& dialogName, const std::string& button) {
  // A zero-delay timer fires only when an event loop turns. The next action's modal runs that
  // loop, so by then activeModalWidget is the chooser. Buttons are found as "o" plus their text.
  // An empty button name closes the window instead of clicking. The ASSERTs leave only the lambda.
  QTimer::singleShot(0, [dialogName, button] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName().toStdString(), dialogName);
    if (button.empty()) {
      modal->close();
      return;
    }
    auto* b = modal->findChild<QPushButton*>(QString::fromStdString("o" + button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
  });
}

// Two modals in a row: the first chooser, then the second.
void clickInTwoModals(const std::string& first, const std::string& firstButton, const std::string& second,
                      const std::string& secondButton) {
  // The second handler is queued before the first click because that click opens the second modal
  // and does not return until it closes. A handler queued afterwards would never run in time.
  QTimer::singleShot(0, [=] {
    clickInNextModal(second, secondButton);
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName().toStdString(), first);
    modal->findChild<QPushButton*>(QString::fromStdString("o" + firstButton))->click();
  });
}

// Members are built in order and destroyed in reverse. The folder exists before the current
// directory moves into it, and the directory is restored before the folder is removed; the Ui
// outlives the scope that installs it.
struct ConversionDialogTest : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  void TearDown() override {
    qv::setConversionDialog(nullptr);
    qv::state().exitStatus = 0;
  }
  // The working folder passed in is the test's temporary folder, and the request defaults to six
  // empty strings.
  std::unique_ptr<qv::ConversionDialog> dialog(qv::ParseRequest request = {}) {
    return std::make_unique<qv::ConversionDialog>(nullptr, "/start", dir.path().string(), std::move(request));
  }
  // Values may sit in an editable field or a fixed label. A name with neither widget is not
  // expected.
  static std::string text(QWidget& d, const char* name) {
    if (auto* edit = d.findChild<QLineEdit*>(name)) return edit->text().toStdString();
    return d.findChild<QLabel*>(name)->text().toStdString();
  }
  static void click(QWidget& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }
};

TEST_F(ConversionDialogTest, ControlsSizeAndFields) {
  // Building the dialog switches the run mode from Interactive to Parsing.
  qv::state().RunMode = qv::RunMode::Interactive;
  auto d = dialog({"X12,CSV", "in/claims.x12", "out", "ow,ho", "out", ""});
  EXPECT_EQ(d->objectName(), "o61101");
  EXPECT_EQ(d->size(), QSize(457, 400));
  EXPECT_EQ(d->minimumSize(), QSize(457, 400));
  EXPECT_GT(d->maximumWidth(), 2000);  // resizable from its starting size
  EXPECT_FALSE(d->isModal());          // modal only while it runs
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::Parsing);
  for (const char* name : {"oExit", "oBegin", "oType", "oType2", "oSourceFolder", "oSourceFile",
                           "oDestinationFolder"})
    EXPECT_NE(d->findChild<QPushButton*>(name), nullptr) << name;
  EXPECT_EQ(text(*d, "oTypeCaption"), "I/O Type : ");
  EXPECT_EQ(text(*d, "oTypeValue"), "X12,CSV");
  EXPECT_EQ(text(*d, "oSource"), "in/claims.x12");
  EXPECT_EQ(text(*d, "oDestination"), "out");
  EXPECT_EQ(text(*d, "oOptions"), "ow,ho");
  // Controls never overlap the labels beside them.
  auto* label = d->findChild<QLabel*>("oSourceLabel");
  EXPECT_GE(d->findChild<QPushButton*>("oSourceFolder")->x(), label->x() + label->width());
  // Fields widen with the dialog so long paths can be read.
  const int before = d->findChild<QLineEdit*>("oSource")->width();
  d->show();
  d->resize(900, 400);
  // The width grows by 900 - 457 = 443, and the source field must take more than 300 of it.
  EXPECT_GT(d->findChild<QLineEdit*>("oSource")->width(), before + 300);
}

TEST_F(ConversionDialogTest, TypeChoosers) {
  auto d = dialog();
  // X12 as the source opens the second chooser, whose answer becomes the part after the comma.
  clickInTwoModals("o61104", "X12", "o61102", "XML");
  click(*d, "oType");
  EXPECT_EQ(text(*d, "oTypeValue"), "X12,XML");

  clickInNextModal("o61104", "CSV");  // no second chooser for CSV
  // The second type button fixes the output as X12, so a CSV source needs only the first chooser.
  click(*d, "oType2");
  EXPECT_EQ(text(*d, "oTypeValue"), "CSV,X12");

  clickInNextModal("o61104", "");  // closed: the type stays
  click(*d, "oType");
  EXPECT_EQ(text(*d, "oTypeValue"), "CSV,X12");

  clickInTwoModals("o61104", "X12", "o61102", "");  // output type closed: "X12" alone
  click(*d, "oType");
  EXPECT_EQ(text(*d, "oTypeValue"), "X12");
}

TEST_F(ConversionDialogTest, PickersRefusePathsWithBlanks) {
  auto d = dialog({"X12,CSV", "", "", "", "", ""});
  // The answer is queued before the click; the picker consumes it.
  ui.answerText("/data/my claims/a.x12");
  click(*d, "oSourceFile");
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  // The open picker's title names the source type from the request.
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select X12 File");
  EXPECT_EQ(ui.promptsOf("alert").at(0).text, std::string(qv::kPathHasBlankWarning));
  // A path with a blank is refused with the warning, and the field keeps its old value.
  EXPECT_EQ(text(*d, "oSource"), "");

  ui.answerText("/data/in");
  click(*d, "oSourceFolder");
  EXPECT_EQ(ui.promptsOf("folder")[0].title, "Source Folder");
  EXPECT_EQ(text(*d, "oSource"), "/data/in");

  ui.answerText("/data/out");
  click(*d, "oDestinationFolder");
  EXPECT_EQ(ui.promptsOf("folder")[1].title, "Destination Folder");
  EXPECT_EQ(text(*d, "oDestination"), "/data/out");
}

TEST_F(ConversionDialogTest, BeginKeepsAndExitEmptiesTheType) {
  auto d = dialog({"CSV,X12", "a.csv", "", "", "", ""});
  d->findChild<QLineEdit*>("oDestination")->setText("x12");
  d->findChild<QLineEdit*>("oOptions")->setText("map=claims.cfg");
  // Begin copies the edited fields into the request: destination into slot3, options into options.
  click(*d, "oBegin");
  EXPECT_EQ(d->request().type, "CSV,X12");
  EXPECT_EQ(d->request().slot3, "x12");
  EXPECT_EQ(d->request().options, "map=claims.cfg");

  auto e = dialog({"CSV,X12", "a.csv", "", "", "", ""});
  click(*e, "oExit");
  // An empty type marks a dialog left without Begin, whether by Exit or by closing the window.
  EXPECT_EQ(e->request().type, "");
  auto f = dialog({"CSV,X12", "a.csv", "", "", "", ""});
  f->close();
  EXPECT_EQ(f->request().type, "");
}

// The runner opens the dialog, and Begin runs the conversion it shows.
TEST_F(ConversionDialogTest, RunnerConvertsWhatTheDialogHolds) {
  // Both fixtures go into the test's current folder, which the runner uses as its working folder.
  qvtest::writeFile(dir / "claims.cfg", qvtest::readFile(qvtest::fixture("parse/reverse/claims.cfg")));
  qvtest::writeFile(dir / "a.csv", qvtest::readFile(qvtest::fixture("parse/reverse/claims.csv")));
  qv::installConversionDialog();
  // The timer fires once CTLD61103 has opened the installed dialog as a modal. It adds the map
  // option and presses Begin so the run goes on.
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName().toStdString(), "o61101");
    modal->findChild<QLineEdit*>("oOptions")->setText("map=claims.cfg");
    modal->findChild<QPushButton*>("oBegin")->click();
  });
  const std::string log = qv::CTLD61103("V7K2P612", "CSV,X12", "a.csv", "x12", "", dir.path().string(),
                                        dir.path().string(), qv::RunnerMode::WithDialog);
  // The destination "x12" is relative to the working folder, and the output keeps the source's
  // base name.
  EXPECT_TRUE(fs::exists(dir / "x12/a.x12")) << log;
}

TEST(Screenshots, ConversionDialog) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  qv::ConversionDialog d(nullptr, "/start", "/work",
                         {"X12,CSV", "/data/incoming/claims-2024-04-02.x12", "/data/converted", "ow,ho,map=837p.cfg",
                          "", ""});
  d.show();
  EXPECT_TRUE(d.grab().save(QString::fromStdString(std::string(out) + "/conversion_dialog.png")));
  d.resize(800, 400);
  EXPECT_TRUE(d.grab().save(QString::fromStdString(std::string(out) + "/conversion_dialog_wide.png")));
  // Each 200 ms timer is queued before the call that blocks in its chooser. It grabs the chooser
  // and closes it, which lets that call return.
  QTimer::singleShot(200, [out] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(modal->grab().save(QString::fromStdString(std::string(out) + "/source_format.png")));
    modal->close();
  });
  qv::chooseSourceFormat(&d);
  QTimer::singleShot(200, [out] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(modal->grab().save(QString::fromStdString(std::string(out) + "/output_type.png")));
    modal->close();
  });
  qv::chooseX12OutputType(&d);
}

}  // namespace
