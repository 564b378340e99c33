/*
 * Tests the HL7 viewer and the settings file editor screens through a scripted UI. The viewer test
 * registers the screens, builds the main window and triggers the Functions menu item. The viewer
 * and its segment detail are modal and block the caller, so their checks are queued beforehand
 * with onModal, which runs them inside each dialog's own event loop and then closes the dialog
 * with Exit. The settings editor tests copy a v7.ini fixture into a temporary folder, open the
 * dialog on that folder, and compare the file's bytes after Save, Exit and a refused save. A
 * screenshot test writes PNG files only when QV_SCREENSHOT_DIR is set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QKeyEvent>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "app/command_line.h"
#include "app/main_actions.h"
#include "app/screens/main_window.h"
#include "app/screens/register_screens.h"
#include "base/state.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/hl7_viewer.h"
#include "tools/screens/hl7_viewer_dialogs.h"
#include "tools/screens/settings_editor_dialog.h"

namespace fs = std::filesystem;

namespace {

std::string labelText(QWidget* dialog, const char* name) {
  auto* label = dialog->findChild<QLabel*>(name);
  return label ? label->text().toStdString() : "<none>";
}

// Runs check on the modal dialog named name once it is open (the load
// before it turns an event loop of its own), then closes it with "Exit".
void onModal(const char* name, const std::function<void(QWidget*)>& check, int triesLeft = 500) {
  // Retries every 10 ms. With the default 500 tries, a dialog has at least about five seconds to
  // appear before the test records a failure.
  QTimer::singleShot(10, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    // Only a modal with the wanted object name gets checked; no modal, or a different one, just
    // reschedules the next try.
    if (!modal || modal->objectName() != name) {
      if (triesLeft > 0) onModal(name, check, triesLeft - 1);
      else ADD_FAILURE() << name << " did not open";
      return;
    }
    check(modal);
    // The check may already have hidden the dialog (the detail closes on Escape), so Exit is
    // clicked only while it is still shown.
    if (modal->isVisible()) modal->findChild<QPushButton*>("Exit")->click();
  });
}

// The menu item opens the viewer through the registered dialog; the
// segment detail opens from "Select" on the highlighted line.
TEST(Hl7ViewerScreens, MenuItemOpensTheViewerAndSelectOpensTheDetail) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // Registered before the main window is built, because the menu item opens the viewer through the
  // registered dialog.
  qv::registerScreens();
  qv::ShellContext ctx = qv::makeShellContext(qv::classifyCommandLine({}, dir.path().string()));
  qv::MainWindow main(ctx);

  // "HL7 Viewer" and "Settings File Editor" come after "Data Dictionary".
  QMenu* functions = main.menuBar()->findChild<QMenu*>("menuFunctions");
  ASSERT_NE(functions, nullptr);
  std::vector<std::string> captions;
  for (QAction* a : functions->actions()) captions.push_back(a->text().toStdString());
  // Iterator order gives menu order: Data Dictionary must come before HL7 Viewer, and Settings
  // File Editor must come directly after it.
  const auto dictionary = std::find(captions.begin(), captions.end(), "Data Dictionary");
  const auto viewer = std::find(captions.begin(), captions.end(), "HL7 Viewer");
  const auto editor = std::find(captions.begin(), captions.end(), "Settings File Editor");
  ASSERT_NE(viewer, captions.end());
  EXPECT_LT(dictionary, viewer);
  EXPECT_EQ(editor, viewer + 1);

  // Set here so the test can show that the viewer switches to Parsing while open and that
  // Interactive is back once it closes.
  qv::state().RunMode = qv::RunMode::Interactive;
  // The answer for the viewer's "Select HL7 File" picker.
  ui.answerText(qvtest::fixture("tools/hl7/adt_a01_cr.hl7").string());
  bool checked = false;
  // Queued before the trigger below, which blocks inside the viewer's modal loop until the viewer
  // closes.
  onModal("o61400", [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "HL7 Viewer");
    EXPECT_EQ(dialog->size(), QSize(640, 436));
    EXPECT_EQ(qv::state().RunMode, qv::RunMode::Parsing);
    EXPECT_EQ(labelText(dialog, "odelimiter1"), "(|) - Composite Delimiter");
    EXPECT_EQ(labelText(dialog, "odelimiter3"), "(&) - Sub-sub Composite Delimiter");
    EXPECT_EQ(labelText(dialog, "odelimiter5"), "(\\) - Escape Character");
    auto* grid = dialog->findChild<QTableView*>("HL7 Message Data");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "HL7 Message Data");
    // The fixture gives eight rows, each prefixed with its 1-based line number, such as "2>" for
    // EVN.
    ASSERT_EQ(grid->model()->rowCount(), 8);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "2>    EVN|A01|202401151200");
    // The long PID line scrolls sideways to its end.
    EXPECT_GT(grid->columnWidth(0), grid->viewport()->width());

    // Exit and Select stand apart, and Down moves from the first line on.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("Exit")->geometry().intersects(
        dialog->findChild<QPushButton*>("Select")->geometry()));
    ASSERT_NE(dialog->focusWidget(), nullptr);
    // Sent to whatever has focus. Landing on row 1 shows that the grid holds focus and starts on
    // row 0.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(dialog->focusWidget(), &down);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // Row 2 is the PID segment, which the detail shows below.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    // Queued before Select is clicked, because that click opens the detail modally and returns
    // only after it closes.
    onModal("o61401", [&](QWidget* detail) {
      // Cascaded from the viewer, not over it; Escape closes the detail only.
      EXPECT_NE(detail->pos(), dialog->pos());
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(detail->focusWidget() ? detail->focusWidget() : detail, &escape);
      // The detail is only hidden, so its title, labels and list can still be read after Escape.
      EXPECT_FALSE(detail->isVisible());
      EXPECT_EQ(detail->windowTitle(), "HL7 Viewer");
      EXPECT_EQ(labelText(detail, "otype"), "- Segment Type : PID");
      EXPECT_EQ(labelText(detail, "oname"), "Patient Information");
      auto* lines = detail->findChild<QListWidget*>("olines");
      ASSERT_NE(lines, nullptr);
      // One line per PID field, empty fields included. Each line has a 1-based prefix, the value
      // padded to a column, and the field's name.
      ASSERT_EQ(lines->count(), 20);
      EXPECT_EQ(lines->item(5)->text(), "6>    DOE^JANE^Q              Patient Name");
      EXPECT_EQ(lines->item(6)->text(), QString::fromUtf8("7>                            Mother\u2019s Maiden Name"));
      EXPECT_EQ(lines->item(19)->text(), "20>   123-45-6789             SSN Number - Patient");
      checked = true;
    });
    dialog->findChild<QPushButton*>("Select")->click();
    // The viewer still being open shows that Escape closed only the detail; the outer onModal then
    // clicks the viewer's Exit.
    EXPECT_TRUE(dialog->isVisible());
  });
  functions->findChild<QAction*>("miHl7Viewer")->trigger();
  // This flag shows that the nested check really ran, since a check that never fires would
  // otherwise pass silently.
  EXPECT_TRUE(checked);
  EXPECT_EQ(qv::state().RunMode, qv::RunMode::Interactive);
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select HL7 File");
  // No alert was raised, meaning the fixture loaded without error.
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// Each test gets a fresh copy of the v7.ini fixture, and original_ keeps its bytes for comparing
// the file after the dialog is done.
class SettingsEditorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = qvtest::readFile(qvtest::fixture("tools/v7.ini"));
    qvtest::writeFile(file_, original_);
  }
  qvtest::TempDir dir_;
  // Members are built in declaration order, so dir_ exists before file_ is formed from it, and ui_
  // exists before scope_ binds it.
  fs::path file_ = dir_ / "v7.ini";
  std::string original_;
  qv::ScriptedUi ui_;
  qv::UiScope scope_{ui_};
};

// Through the widget and back: the bytes of an untouched file (0xE9, 0x92,
// a TAB, a no-break space) come back as they were.
TEST_F(SettingsEditorScreen, SaveOfAnUntouchedFileKeepsItsBytes) {
  qv::SettingsEditorDialog dialog(nullptr, dir_.path());
  EXPECT_EQ(dialog.objectName(), "o66100");
  EXPECT_EQ(dialog.windowTitle(), "V7.INI Editor");
  EXPECT_EQ(dialog.size(), QSize(533, 300));
  // The file's Windows-1252 bytes appear in the editor as the Unicode characters they stand for.
  EXPECT_TRUE(dialog.editor()->toPlainText().contains(QString::fromUtf8("Ren\u00e9\u2019s")));
  dialog.findChild<QPushButton*>("Save")->click();
  // Save accepts the dialog and, on an untouched file, raises no prompt.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(qvtest::readFile(file_), original_);
  EXPECT_TRUE(ui_.prompts().empty());
}

TEST_F(SettingsEditorScreen, ExitWritesNothingAndARefusedSaveKeepsTheDialog) {
  {
    qv::SettingsEditorDialog dialog(nullptr, dir_.path());
    dialog.show();
    // Typing goes into the settings, not onto a button.
    EXPECT_EQ(dialog.focusWidget(), dialog.editor());
    dialog.editor()->appendPlainText("[X12]");
    // Typed text is discarded only when the user says so.
    ui_.answerNo();
    dialog.findChild<QPushButton*>("Exit")->click();
    EXPECT_TRUE(dialog.isVisible());
    ui_.answerYes();
    dialog.findChild<QPushButton*>("Exit")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ui_.promptsOf("yesno").size(), 2u);
    EXPECT_EQ(qvtest::readFile(file_), original_);
  }
  {
    // A saved change says when it applies.
    qv::SettingsEditorDialog dialog(nullptr, dir_.path());
    dialog.show();
    // Any saved change raises one alert telling the user when it takes effect.
    dialog.editor()->appendPlainText("OPENWITH=");
    dialog.findChild<QPushButton*>("Save")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(ui_.promptsOf("alert").size(), 1u);
    EXPECT_NE(ui_.promptsOf("alert")[0].text.find("apply when the program is started again"), std::string::npos);
    // Restores the fixture bytes so the last block starts from the same file.
    qvtest::writeFile(file_, original_);
  }
  qv::SettingsEditorDialog dialog(nullptr, dir_.path());
  dialog.show();
  // The arrow has no Windows-1252 byte. The save is refused with an alert naming the code point,
  // and the dialog stays open.
  dialog.editor()->appendPlainText(QString::fromUtf8("NOTE=\u2192"));
  dialog.findChild<QPushButton*>("Save")->click();
  // The alert index is 1 because the alert from the second block is still recorded; ui_ is never
  // cleared in this test.
  ASSERT_EQ(ui_.promptsOf("alert").size(), 2u);
  EXPECT_NE(ui_.promptsOf("alert")[1].text.find("U+2192"), std::string::npos);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(qvtest::readFile(file_), original_);
}

// Pictures of the three dialogs when QV_SCREENSHOT_DIR names a folder (run
// under a display), so their layout can be looked at.
TEST(Screenshots, Hl7ViewerAndSettingsEditor) {
  const char* out = std::getenv("QV_SCREENSHOT_DIR");
  // Skips unless the variable names a folder; an empty value counts as unset.
  if (!out || !*out) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
  auto message = std::make_shared<const qv::Hl7Message>(
      qv::hl7MessageFromBytes(qvtest::readFile(qvtest::fixture("tools/hl7/adt_a01_cr.hl7"))));
  // Built directly from the parsed fixture, with delimiters read from segment 0, so no picker or
  // menu is involved.
  qv::Hl7ViewerDialog viewer(nullptr, {"adt.hl7", message, qv::readHl7Delimiters(message->segment(0))});
  viewer.show();
  // Lets the dialog lay itself out and paint before it is grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(viewer.grab().save(QString::fromStdString(std::string(out) + "/hl7-viewer-grab.png")));
  // Segment 2 is the PID segment, as in the viewer test above.
  qv::Hl7SegmentDialog detail(nullptr, message->segment(2), qv::readHl7Delimiters(message->segment(0)));
  detail.show();
  QApplication::processEvents();
  EXPECT_TRUE(detail.grab().save(QString::fromStdString(std::string(out) + "/hl7-detail-grab.png")));
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "v7.ini", qvtest::readFile(qvtest::fixture("tools/v7.ini")));
  qv::SettingsEditorDialog editor(nullptr, dir.path());
  editor.show();
  QApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(QString::fromStdString(std::string(out) + "/hl7-settings-editor-grab.png")));
}

}  // namespace
