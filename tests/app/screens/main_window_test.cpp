/*
 * Builds qv::MainWindow from the fixture's context and checks what the user sees and can do:
 * title, size and status text, the six tool bar buttons, the Functions menu with recent entries
 * read from the mru() profile, the About box, and how Exit and a refusing window affect closing.
 * Answers queued on ui reply to file pickers and yes/no questions, and the prompts ui records show
 * whether a picker or alert appeared. Several tests run a nested event loop, either
 * QApplication::exec under a guard timer or a blocking viewer call, and act from zero-delay timers
 * queued before it starts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "platform/ini/profile.h"
#include "platform/kit/qt/waiting_choice.h"
#include "platform/kit/scripted_ui.h"
#include "base/identity.h"
#include "app/screens/entry_points.h"
#include "app/screens/main_window.h"
#include "app/app_fixture.h"
#include "test_support.h"

namespace {

// Lookups by object name in a window's menu bar. findChild returns null when the name is absent,
// so a renamed object makes later checks crash rather than fail.
struct WindowFixture : AppFixture {
  QMenu* functionsMenu(QMainWindow& w) { return w.menuBar()->findChild<QMenu*>("menuFunctions"); }
  std::vector<std::string> captions(QMenu* m) {
    std::vector<std::string> out;
    // Separators are written as "-" so the expected lists can show where the menu is divided.
    for (QAction* a : m->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
  }
  QAction* item(QMainWindow& w, const char* name) { return w.menuBar()->findChild<QAction*>(name); }
};

}  // namespace

TEST_F(WindowFixture, TitleGeometryAndStatusBar) {
  qv::MainWindow w(ctx);
  EXPECT_EQ(w.objectName(), "ownd");
  EXPECT_EQ(w.windowTitle(), "Quorvane");
  EXPECT_EQ(qv::mainWindow(), &w);
  // The Part's size, made to fit a smaller screen (800 x 600 offscreen).
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Expected size is 950 x 464 clipped to the available area, so on an 800 x 600 screen the width
  // becomes 800 and the height stays 464.
  EXPECT_EQ(w.width(), std::min(950, area.width()));
  EXPECT_EQ(w.height(), std::min(464, area.height()));
  EXPECT_TRUE(area.contains(w.geometry())) << w.x() << "," << w.y();
  EXPECT_NE(w.statusLabel()->text().indexOf(QString::number(qv::currentYear())), -1);

  // An unknown product code still builds a window, but its title becomes "Product Error".
  ctx.productCode = "V7K2P999";
  qv::MainWindow other(ctx);
  EXPECT_EQ(other.windowTitle(), "Product Error");
}

TEST_F(WindowFixture, SixToolBarButtonsWithTextsAndTips) {
  qv::MainWindow w(ctx);
  struct B { const char* name; const char* text; const char* tip; bool dropDown; } buttons[] = {
      {"btnDatabaseParser", "Database Parser", "Database Parser", true},
      {"btnViewX12File", "View X12 File", "View X12 File", true},
      {"btnOdbcViewer", "ODBC Viewer", "ODBC Viewer", true},
      {"btnDocumentation", "Documentation", "Documentation", false},
      {"btnInformation", "Information", "Information", false},
      {"btnExit", "Exit", "End Application", false},
  };
  // Only tool buttons named with the btn prefix are counted, and the loop relies on findChildren
  // returning them in the table's order.
  auto all = w.findChildren<QToolButton*>(QString(), Qt::FindChildrenRecursively);
  std::vector<QToolButton*> ours;
  for (auto* b : all)
    if (b->objectName().startsWith("btn")) ours.push_back(b);
  ASSERT_EQ(ours.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ours[i]->objectName().toStdString(), buttons[i].name);
    EXPECT_EQ(ours[i]->text().replace('\n', ' ').toStdString(), buttons[i].text);
    EXPECT_EQ(ours[i]->toolTip().toStdString(), buttons[i].tip);
    // A button has a drop-down exactly when it carries a menu.
    EXPECT_EQ(ours[i]->menu() != nullptr, buttons[i].dropDown) << buttons[i].name;
    EXPECT_EQ(ours[i]->iconSize(), QSize(32, 32));
    EXPECT_GE(ours[i]->minimumWidth(), 80);
  }
  // The caption really breaks over two lines. The loop above compared it with the newline turned
  // into a space.
  EXPECT_EQ(ours[0]->text(), "Database\nParser");
}

TEST_F(WindowFixture, MenuHasEveryItemInOrder) {
  qv::MainWindow w(ctx);
  const std::vector<std::string> expected = {
      "Database Parser", "Clear Database Parser File List", "-", "X12 File Viewer", "Clear Viewer File List", "-",
      "ODBC Viewer", "Clear ODBC File List", "-", "DBF Viewer", "X12 File De-Identifier", "X12 File Information",
      "X12 File Compare", "Database Parser Examples", "Database Parser Projects", "Data Dictionary", "Map Verification",
      "HL7 Viewer", "Settings File Editor", "View Parse Log", "View Build Log", "Documentation", "Information"};
  // This test writes no recent files, so the expected list holds only the fixed items and
  // separators.
  EXPECT_EQ(captions(functionsMenu(w)), expected);
  QMenu* exitMenu = w.menuBar()->findChild<QMenu*>("menuExit");
  EXPECT_EQ(captions(exitMenu), std::vector<std::string>{"Quit Application"});
  EXPECT_EQ(item(w, "miQuit")->statusTip(), "Terminate This Application");
  EXPECT_EQ(item(w, "miDatabaseParser")->statusTip(), "Quorvane");
  EXPECT_EQ(item(w, "miDocumentation")->statusTip(), "Complete System Reference Manual ");
  EXPECT_EQ(item(w, "miDbfViewer")->statusTip(), "View DBF File");
}

TEST_F(WindowFixture, RecentListsAppearInTheMenuAndClearItemsDeleteTheirSection) {
  qv::profileSet(mru(), "Viewer-Files", "1", "a.x12");
  qv::profileSet(mru(), "Viewer-Files", "2", "b.x12");
  qv::profileSet(mru(), "Database-Files", "1", "in");
  qv::profileSet(mru(), "ODBC-Table", "1", "claims");
  qv::MainWindow w(ctx);
  QMenu* f = functionsMenu(w);
  auto c = captions(f);
  // Recent entries sit right after their item: 0 Database Parser, 1 its entry, 4 X12 File Viewer,
  // 5 and 6 its two entries. The ODBC entry comes later and is not checked.
  EXPECT_EQ(c[1], "1 in");
  EXPECT_EQ(c[5], "1 a.x12");
  EXPECT_EQ(c[6], "2 b.x12");
  EXPECT_EQ(f->findChild<QAction*>("mruViewer-Files1")->statusTip(), "X12 Viewer Most Recently Used Files..");

  struct Clear { const char* item; const char* section; } clears[] = {
      {"miClearDatabaseFiles", "Database-Files"}, {"miClearViewerFiles", "Viewer-Files"}, {"miClearOdbcFiles", "ODBC-Table"}};
  for (const auto& cl : clears) {
    item(w, cl.item)->trigger();
    EXPECT_TRUE(qv::profileKeys(mru(), cl.section).empty()) << cl.section;
  }
  // Emitting aboutToShow by hand rebuilds the menu from the profile. With Database-Files cleared,
  // index 1 now holds its Clear item.
  QMetaObject::invokeMethod(f, "aboutToShow");
  EXPECT_EQ(captions(f)[1], "Clear Database Parser File List");
}

TEST_F(WindowFixture, ViewX12FileButtonFillsTheDropDown) {
  qv::MainWindow w(ctx);
  auto* view = w.findChild<QToolButton*>("btnViewX12File");
  // The cancelled first click must write no recent list. The second click picks a file, which
  // becomes key 1 and the last file viewed.
  ui.answerCancel();
  view->click();
  EXPECT_FALSE(std::filesystem::exists(mru()));
  const std::string file = qvtest::fixture("x12/837p_two_claims.x12").string();
  ui.answerText(file);
  view->click();
  EXPECT_EQ(qv::profileGet(mru(), "Viewer-Files", "1"), file);
  EXPECT_EQ(w.context().lastFileViewed, file);
  QMenu* drop = view->menu();
  // The drop-down is filled on aboutToShow, and each action carries its profile key in data().
  QMetaObject::invokeMethod(drop, "aboutToShow");
  ASSERT_EQ(drop->actions().size(), 1);
  EXPECT_EQ(drop->actions()[0]->text().toStdString(), file);
  EXPECT_EQ(drop->actions()[0]->data().toInt(), 1);
}

TEST_F(WindowFixture, DropDownOfASectionWithGapsShowsItsKeys) {
  qv::profileSet(mru(), "Viewer-Files", "1", "a.x12");
  qv::profileSet(mru(), "Viewer-Files", "3", "c.x12");
  // With only keys 1 and 3, the second action carries key 3, not its position 2, so triggering it
  // opens c.x12.
  std::unique_ptr<QMenu> menu(qv::CTLD61200D("V7K2P612", "", ctx.workingFolder, ctx.startFolder, "Viewer-Files"));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 3);
  menu->actions()[1]->trigger();  // opens the viewer on c.x12, which asks for it since it is missing
  EXPECT_EQ(ui.promptsOf("open").size(), 1u);
}

TEST_F(WindowFixture, AboutBoxLines) {
  // The box is built directly. Its labels are padded so the colons line up, and the X12 line is
  // empty because the last argument is empty.
  std::unique_ptr<QDialog> box(qv::buildAboutBox(nullptr, "V7K2P612", "/start", "/data", ""));
  EXPECT_EQ(box->objectName(), "oinfo");
  EXPECT_EQ(box->size(), QSize(533, 400));
  auto text = [&](const char* name) { return box->findChild<QLabel*>(name)->text().toStdString(); };
  EXPECT_EQ(text("otitle1"), "Quorvane");
  EXPECT_EQ(text("omodel"), "     Model: V7K2P612");
  EXPECT_EQ(text("oversion"), "   Version: 1.25C-31");
  EXPECT_EQ(text("osubversion"), "Subversion: 1.25C-31");
  EXPECT_EQ(text("obase"), "Base Directory : /start");
  EXPECT_EQ(text("odata"), "Data Directory : /data");
  EXPECT_EQ(text("ox12"), " X12 Directory : ");
  auto* cont = box->findChild<QPushButton*>("ocontinue");
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(cont->text(), "Continue");
  EXPECT_EQ(cont->geometry().topLeft(), QPoint(24, 128));
  // Lines of one block do not overlap.
  EXPECT_GE(box->findChild<QLabel*>("oversion")->y(),
            box->findChild<QLabel*>("omodel")->y() + QFontMetrics(box->findChild<QLabel*>("omodel")->font()).height());
}

namespace {

// A window with work it would lose: it refuses to close.
struct RefusingWindow : QWidget {
  // Ignoring the event makes close() return false and keeps the widget shown.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Menus are skipped because Qt makes popups top-level widgets.
std::vector<QWidget*> visibleWindows() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w)) out.push_back(w);
  return out;
}

}  // namespace

TEST_F(WindowFixture, ExitClosesEveryWindowTheProgramOpenedAndEndsIt) {
  const std::string file = qvtest::fixture("x12/837p_two_claims.x12").string();
  qv::MainWindow w(ctx);
  w.show();
  ui.answerText(file);
  qv::toolbarViewX12File(w.context());
  auto extra = std::make_unique<QDialog>();  // a window opened without a parent
  extra->show();
  // At least the main window, the viewer's claim list and the parentless dialog must be shown.
  ASSERT_GE(visibleWindows().size(), 3u) << "the claim list did not open";

  for (const char* how : {"btnExit", "miQuit"}) {
    SCOPED_TRACE(how);
    w.show();
    extra->show();
    bool quitAsked = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &w, [&] { quitAsked = true; });
    // The event loop must end because of the exit, not because of the guard.
    QTimer::singleShot(0, &w, [&] {
      // Exit is a tool button. miQuit is not, so it is triggered as a menu action instead.
      if (auto* b = w.findChild<QToolButton*>(how)) b->click();
      else w.menuBar()->findChild<QAction*>(how)->trigger();
    });
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    // If Exit has not ended the loop within 10 seconds, the guard exits with code 1 and sets the
    // flag, so the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&] { guardFired = true; qApp->exit(1); });
    guard.start(10000);
    QApplication::exec();
    EXPECT_FALSE(guardFired);
    EXPECT_TRUE(quitAsked);
    EXPECT_TRUE(visibleWindows().empty()) << visibleWindows().front()->objectName().toStdString();
  }
}

// While the interchange selector waits for its choice the main window is
// not dead: its other buttons and menu items (and Alt+F in the selector)
// bring the selector to the front and say what is waited on, Information
// answers, and Exit ends the program, closing the selector.
TEST_F(WindowFixture, ToolBarWhileASelectorWaitsRemindsOrWorks) {
  const std::string file = qvtest::fixture("x12/two_interchanges.x12").string();
  qv::MainWindow w(ctx);
  w.show();
  ui.answerText(file);
  bool checked = false;
  // Queued before the blocking call below, so it runs while the viewer waits in the interchange
  // selector's loop.
  QTimer::singleShot(0, &w, [&] {
    QDialog* selector = qv::kit::waitingChoice();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->windowTitle(), "Select Interchange Control Batch (ISA)");
    const auto promptsBefore = ui.prompts().size();
    // "View X12 File" would ask for a file: it is not run, it reminds.
    w.statusBar()->clearMessage();
    w.findChild<QToolButton*>("btnViewX12File")->click();
    item(w, "miFileInformation")->trigger();
    // No new prompt may appear: both the button and the menu item only put a reminder in the
    // status bar.
    EXPECT_EQ(ui.prompts().size(), promptsBefore);
    const std::string said = w.statusBar()->currentMessage().toStdString();
    EXPECT_NE(said.find("Select Interchange Control Batch (ISA)"), std::string::npos) << said;
    w.statusBar()->clearMessage();
    selector->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(selector, 20000));
    // Alt+F pressed in the selector must also leave a reminder containing "first" in the main
    // window's status bar.
    QTest::keyClick(selector, Qt::Key_F, Qt::AltModifier);
    EXPECT_NE(w.statusBar()->currentMessage().toStdString().find("first"), std::string::npos);
    // Information answers: its box opens over the main window.
    QTimer::singleShot(0, &w, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->objectName(), "oinfo");
      box->close();
    });
    w.findChild<QToolButton*>("btnInformation")->click();
    checked = true;
    // Exit closes the selector with everything else.
    w.findChild<QToolButton*>("btnExit")->click();
  });
  // Blocks in the selector until Exit closes it, and only then do the checks below run.
  qv::toolbarViewX12File(w.context());
  EXPECT_TRUE(checked);
  EXPECT_EQ(qv::kit::waitingChoice(), nullptr);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowFixture, AWindowThatRefusesToCloseKeepsTheProgramRunning) {
  qv::MainWindow w(ctx);
  w.show();
  RefusingWindow busy;
  busy.show();
  QDialog other;
  other.show();
  // One refusing window makes close() return false, and the main window stays visible.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(busy.isVisible());
}

TEST_F(WindowFixture, AltFAndF10OpenTheFunctionsMenu) {
  qv::MainWindow w(ctx);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 20000));
  QMenu* functions = functionsMenu(w);
  // Each key must open the Functions menu within two seconds. The menu is then hidden and the
  // window reactivated, so the next key starts from the same state.
  for (auto [key, modifiers] : {std::pair{Qt::Key_F, Qt::AltModifier}, std::pair{Qt::Key_F10, Qt::NoModifier}}) {
    SCOPED_TRACE(key);
    QTest::keyClick(&w, key, modifiers);
    EXPECT_TRUE(QTest::qWaitFor([&] { return functions->isVisible(); }, 2000));
    functions->hide();
    w.menuBar()->setActiveAction(nullptr);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 20000));
  }
}
