/*
 * Tests the Qt window shared by the Examples and Sample Projects tools, plus the file-viewer
 * chooser and the ways the windows open. ExamplesWindowTest installs one example (qadbt1 with a
 * DBF schema) and one project in a temporary folder. It answers prompts through a ScriptedUi whose
 * queued answers are consumed in order. Modal dialogs block their caller, so a
 * QTimer::singleShot(0) callback inspects and closes them once their event loop runs. The later
 * fixtures add a local HTTP server, the real conversion dialog and the main window.
 */
#include "tools/screens/examples_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

#include "app/command_line.h"
#include "app/main_actions.h"
#include "app/screens/main_window.h"
#include "app/screens/register_screens.h"
#include "base/identity.h"
#include "parse/screens/conversion_dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "tools/examples_fixture.h"
#include "test_support.h"
#include "viewer/screen_registry.h"

namespace fs = std::filesystem;

namespace {

std::string text(QTreeWidgetItem* item) { return item ? qv::kit::fromQt(item->text(0)) : std::string("<none>"); }

// A WindowCase holds the expected object name, the title suffix after the product title, the local
// tree's root label, and whether a build-log button exists.
struct WindowCase {
  qv::ExamplesTool tool;
  qv::ExamplesMode mode;
  const char* name;
  const char* titleEnd;
  const char* localRoot;
  bool buildLog;
};

class ExamplesWindowTest : public ::testing::Test {
 protected:
  // The folder qadbt1 holding basicdbf.dbs shows as the installed example "835 Remittance Basic
  // DBF". project1 has both a command file and a description, so the projects tree lists it.
  void SetUp() override {
    qvtest::writeFile(dir_ / "qadb/qadbt1/basicdbf.dbs", "x");
    qvtest::writeFile(dir_ / "qadb/project1/cmd.xml", "<TYPE>X12,ODBC</TYPE>");
    qvtest::writeFile(dir_ / "qadb/project1/desc.txt", "A first project");
  }
  qv::ExamplesWindowRequest request(qv::ExamplesMode mode) const {
    return {qv::kProductCode, dir_.path(), dir_.path(), nullptr, mode};
  }
  qvtest::TempDir dir_;
  qv::ScriptedUi ui_;
  // scope_ is declared after ui_, so it is built from an already constructed ui_ and destroyed
  // before it.
  qv::UiScope scope_{ui_};
};

// Only the Examples tool in Database mode gets oBuildLog. The window's folder is qadb in Database
// mode and qa in Conversion mode, and the local root starts expanded.
TEST_F(ExamplesWindowTest, BothWindowsByNameTitleTreesAndButtons) {
  const WindowCase cases[] = {
      {qv::ExamplesTool::Examples, qv::ExamplesMode::Database, "o63300", " Examples", "Your local X12 Examples", true},
      {qv::ExamplesTool::Examples, qv::ExamplesMode::Conversion, "o63300", " Examples", "Your local X12 Examples",
       false},
      {qv::ExamplesTool::Projects, qv::ExamplesMode::Database, "o63600", " Project Samples",
       "Your local Sample Projects", false},
  };
  for (const WindowCase& c : cases) {
    qv::ExamplesWindow window(nullptr, c.tool, request(c.mode));
    EXPECT_EQ(window.objectName().toStdString(), c.name);
    EXPECT_EQ(qv::kit::fromQt(window.windowTitle()), qv::productTitle(qv::kProductCode) + c.titleEnd);
    EXPECT_EQ(window.size(), QSize(936, 480));
    EXPECT_EQ(window.findChild<QPushButton*>("oBuildLog") != nullptr, c.buildLog) << c.name;
    for (const char* button : {"oDownloadList", "oFolderButton", "oBrowseFiles", "oParseLog", "oExit"})
      EXPECT_NE(window.findChild<QPushButton*>(button), nullptr) << button;
    EXPECT_EQ(text(window.availableTree()->topLevelItem(0)),
              c.tool == qv::ExamplesTool::Examples ? "Available Examples" : "Available Sample Projects");
    QTreeWidgetItem* localRoot = window.localTree()->topLevelItem(0);
    EXPECT_EQ(text(localRoot), c.localRoot);
    EXPECT_TRUE(localRoot->isExpanded());
    EXPECT_EQ(window.folder(), dir_.path() / (c.mode == qv::ExamplesMode::Database ? "qadb" : "qa"));
  }
}

// The project item carries its description as a child line and is made the current item of the
// local tree.
TEST_F(ExamplesWindowTest, LocalTreesShowWhatIsInstalled) {
  qv::ExamplesWindow examples(nullptr, qv::ExamplesTool::Examples, request(qv::ExamplesMode::Database));
  EXPECT_EQ(text(examples.localTree()->topLevelItem(0)->child(0)), "835 Remittance Basic DBF");

  qv::ExamplesWindow projects(nullptr, qv::ExamplesTool::Projects, request(qv::ExamplesMode::Database));
  QTreeWidgetItem* project = projects.localTree()->topLevelItem(0)->child(0);
  EXPECT_EQ(text(project), "Project 1");
  EXPECT_EQ(text(project->child(0)), "A first project");
  EXPECT_EQ(projects.localTree()->currentItem(), project);
}

// The folder button asks once through a "folder" prompt, answered by the queued text, then
// rebuilds the local tree from the new folder.
TEST_F(ExamplesWindowTest, FolderLetsTheUserChooseTheLocalFolder) {
  qv::ExamplesWindow window(nullptr, qv::ExamplesTool::Examples, request(qv::ExamplesMode::Database));
  qvtest::writeFile(dir_ / "other/qadbt3/basicoracle.dbs", "x");
  ui_.answerText((dir_ / "other").string());
  window.findChild<QPushButton*>("oFolderButton")->click();
  EXPECT_EQ(window.folder(), dir_ / "other");
  EXPECT_EQ(text(window.localTree()->topLevelItem(0)->child(0)), "837P Professional Claims Basic Oracle");
  ASSERT_EQ(ui_.promptsOf("folder").size(), 1u);
  EXPECT_EQ(ui_.promptsOf("alert").size(), 0u);
}

// Both open functions show top-level, non-modal windows that are deleted on close and can shrink
// below their 936 starting width. processEvents lets the deferred deletions run before the test
// ends.
TEST_F(ExamplesWindowTest, TheWindowsOpenNonModalAndLiveOnTheirOwn) {
  qv::installExamplesWindows();
  qv::openExamplesWindow(qv::kProductCode, dir_.path(), dir_.path(), nullptr, qv::ExamplesMode::Database);
  qv::openSampleProjects(qv::kProductCode, dir_.path(), dir_.path(), nullptr, qv::ExamplesMode::Database);
  QWidget* examples = nullptr;
  QWidget* projects = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "o63300" && w->isVisible()) examples = w;
    if (w->objectName() == "o63600" && w->isVisible()) projects = w;
  }
  ASSERT_NE(examples, nullptr);
  ASSERT_NE(projects, nullptr);
  EXPECT_FALSE(examples->isModal());
  EXPECT_EQ(examples->parentWidget(), nullptr);
  EXPECT_TRUE(examples->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_LT(examples->minimumWidth(), 936);
  examples->close();
  projects->close();
  QApplication::processEvents();
}

// The chooser offers the viewers of the mode, in order, and Cancel closes it.
TEST_F(ExamplesWindowTest, ViewFileUsingOffersTheModesViewers) {
  qvtest::writeFile(dir_ / "qadb/qadbt1/source.x12", "ISA");
  struct Case {
    qv::ExamplesMode mode;
    qv::ExamplesTool tool;
    const char* name;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {qv::ExamplesMode::Database, qv::ExamplesTool::Examples, "o63301",
       {"X12 Viewer", "CSV Viewer", "DBF Viewer", "ODBC Viewer", "Notepad", "Cancel"}},
      {qv::ExamplesMode::Conversion, qv::ExamplesTool::Projects, "o63601",
       {"X12 Viewer", "CSV Viewer", "Notepad", "Cancel"}},
  };
  // The chooser is named by tool, o63301 for Examples and o63601 for Projects. Database mode adds
  // DBF and ODBC viewers to the buttons. Buttons are sorted by their y position to compare them in
  // on-screen order.
  for (const Case& c : cases) {
    ui_.answerText((dir_ / "qadb/qadbt1/source.x12").string());
    std::vector<std::string> seen;
    std::string seenName;
    bool modal = false;
    // chooseFileViewer blocks in the chooser's modal loop, so this callback runs inside it,
    // records what is shown, and clicks Cancel to end it.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || (w->objectName() != "o63301" && w->objectName() != "o63601")) continue;
        seenName = w->objectName().toStdString();
        modal = w->isModal();
        QList<QPushButton*> buttons = w->findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
        for (QPushButton* b : buttons) seen.push_back(b->text().toStdString());
        for (QPushButton* b : buttons)
          if (b->text() == "Cancel") b->click();
      }
    });
    qv::chooseFileViewer(dir_ / "qadb", c.mode, nullptr, qv::kProductCode, c.tool);
    EXPECT_EQ(seenName, c.name);
    EXPECT_TRUE(modal);
    EXPECT_EQ(seen, c.buttons);
  }
  // A cancelled file dialog shows no chooser.
  qv::chooseFileViewer(dir_ / "qadb", qv::ExamplesMode::Database, nullptr, qv::kProductCode,
                       qv::ExamplesTool::Examples);
  // With no queued answer the file dialog is cancelled, so no chooser appears and the last "open"
  // prompt is the file dialog itself.
  EXPECT_EQ(ui_.promptsOf("open").back().title, "Select File");
}

// The chooser's "X12 Viewer" opens the hub as every interactive caller does,
// in mode 2.
TEST_F(ExamplesWindowTest, X12ViewerOpensTheHubInModeTwo) {
  // A handler registered for set 835 records the mode the hub opens with and returns empty text.
  // Unregistering it afterwards keeps it from leaking into later tests.
  const fs::path file = dir_ / "qadb/qadbt1/remit.835";
  qvtest::writeFile(file, qvtest::readFile(qvtest::fixture("remits/edge.835")));
  std::vector<int> modes;
  qv::registerSetScreen("835", [&](const qv::SetScreenCall& call) {
    modes.push_back(static_cast<int>(call.mode));
    return std::string();
  });
  ui_.answerText(file.string());
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->objectName() != "o63301") continue;
      // After the viewer button, Cancel closes the chooser so chooseFileViewer can return.
      w->findChild<QPushButton*>("oX12Viewer")->click();
      w->findChild<QPushButton*>("oCancel")->click();
    }
  });
  qv::chooseFileViewer(dir_ / "qadb", qv::ExamplesMode::Database, nullptr, qv::kProductCode,
                       qv::ExamplesTool::Examples);
  qv::registerSetScreen("835", nullptr);
  EXPECT_EQ(modes, std::vector<int>{2});
}

}  // namespace

namespace {

class ExamplesWindowServed : public qvtest::ExamplesTest {};

// From the window as a user works it: the list is downloaded (off the GUI
// thread), an available item installs, the local tree shows it, and
// selecting it opens the Database Parser preset with its schema.
TEST_F(ExamplesWindowServed, DownloadInstallAndRunFromTheWindow) {
  // The manifest lists one example with a Basic DBF variant, and the three files it needs are
  // served from qadbt1.
  qvtest::writeFile(served_ / "manifest.xml", "<QATEST><NAME>835 Remittance</NAME><BASICDBF>y</BASICDBF></QATEST>");
  for (const char* file : {"qadbt1/source.x12", "qadbt1/qadbt1a.cfg", "qadbt1/basicdbf.dbs"})
    qvtest::writeFile(served_ / file, file);
  if (!startServer()) GTEST_SKIP() << "python3 is not available for the local HTTP server";
  writeSettings("DATABASESERVER=" + server_->address() + "\r\n");
  qv::installExamplesWindows();
  qv::ExamplesWindow window(nullptr, qv::ExamplesTool::Examples,
                            {qv::kProductCode, work_.path(), work_.path(), nullptr, qv::ExamplesMode::Database});
  // The available tree is read as soon as the click returns, so the download must have filled it
  // by then.
  window.findChild<QPushButton*>("oDownloadList")->click();
  QTreeWidgetItem* example = window.availableTree()->topLevelItem(0)->child(0);
  ASSERT_NE(example, nullptr);
  EXPECT_EQ(text(example), "835 Remittance");
  EXPECT_TRUE(example->isExpanded());
  ASSERT_EQ(example->childCount(), 1);

  // Two yes answers are queued for the questions the install asks before writing files.
  ui_.answerYes();
  ui_.answerYes();
  window.selectAvailable(text(example->child(0)));
  EXPECT_EQ(qvtest::readFile(work_ / "qadb/qadbt1/basicdbf.dbs"), "qadbt1/basicdbf.dbs");
  QTreeWidgetItem* local = window.localTree()->topLevelItem(0)->child(0);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(text(local), "835 Remittance Basic DBF");

  // Selecting the installed example opens the parser dialog with the full path of the installed
  // schema, and no alert is raised.
  window.selectLocal(text(local));
  ASSERT_EQ(qvtest::dialogCalls().size(), 1u);
  EXPECT_EQ(qvtest::dialogCalls()[0].schema, (work_ / "qadb/qadbt1/basicdbf.dbs").string());
  EXPECT_TRUE(ui_.promptsOf("alert").empty());
}

}  // namespace

namespace {

using SampleProjectsWindow = qvtest::ExamplesTest;

// The menu's "Database Parser Projects" window reaches the conversion
// dialog: a project whose command file names a conversion opens it preset.
TEST_F(SampleProjectsWindow, AConversionProjectOpensTheConversionDialog) {
  // Installing the conversion dialog makes the conversion runner open the real modal dialog o61101
  // instead of a recorded call.
  qv::installConversionDialog();
  const fs::path project = work_ / "qadb/project1";
  qvtest::writeFile(project / "cmd.xml",
                    "<TYPE>X12,CSV</TYPE><SOURCE>claims.x12</SOURCE><DESTINATION>out</DESTINATION><OPTIONS>ow,ho</OPTIONS>");
  qv::ExamplesWindow window(nullptr, qv::ExamplesTool::Projects,
                            {qv::kProductCode, work_.path(), work_.path(), nullptr, qv::ExamplesMode::Database});
  std::string dialogName, type, source, destination, options;
  // The callback reads the preset fields of the active modal dialog, then clicks oExit so that
  // selectLocal returns.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    dialogName = modal->objectName().toStdString();
    if (auto* label = modal->findChild<QLabel*>("oTypeValue")) type = label->text().toStdString();
    if (auto* edit = modal->findChild<QLineEdit*>("oSource")) source = edit->text().toStdString();
    if (auto* edit = modal->findChild<QLineEdit*>("oDestination")) destination = edit->text().toStdString();
    if (auto* edit = modal->findChild<QLineEdit*>("oOptions")) options = edit->text().toStdString();
    if (auto* exit = modal->findChild<QPushButton*>("oExit")) exit->click();
  });
  // The current item is the project the window selected on opening. Source and destination come
  // back resolved inside the project, while options keep the command file's lowercase.
  window.selectLocal(text(window.localTree()->currentItem()));
  EXPECT_EQ(dialogName, "o61101");
  EXPECT_EQ(type, "X12,CSV");
  EXPECT_EQ(source, (project / "claims.x12").string());
  EXPECT_EQ(destination, (project / "out").string());
  EXPECT_EQ(options, "ow,ho");
}

}  // namespace

namespace {

// The main menu's two items open the windows (registered at start-up),
// cascaded from the main window, which stays usable.
TEST(ExamplesFromTheMenu, MenuItemsOpenTheWindows) {
  // The current directory is switched to a temporary folder, and registerScreens installs the
  // windows behind the two menu actions.
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::registerScreens();
  qv::ShellContext ctx = qv::makeShellContext(qv::classifyCommandLine({}, dir.path().string()));
  qv::MainWindow main(ctx);
  main.show();
  for (const char* item : {"miExamples", "miProjects"}) main.menuBar()->findChild<QAction*>(item)->trigger();
  std::vector<QWidget*> opened;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->objectName() == "o63300" || w->objectName() == "o63600")) opened.push_back(w);
  ASSERT_EQ(opened.size(), 2u);
  for (QWidget* w : opened) {
    EXPECT_FALSE(w->isModal());
    // Each opened window must sit away from the main window's position, and its folder is the
    // context's working folder plus qadb.
    EXPECT_NE(w->pos(), main.pos());
    auto* window = static_cast<qv::ExamplesWindow*>(w);
    EXPECT_EQ(window->folder(), fs::path(ctx.workingFolder) / "qadb");
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // Closing both windows and processing events lets their delete-on-close run before the test
  // ends.
  for (QWidget* w : opened) w->close();
  QApplication::processEvents();
}

}  // namespace
