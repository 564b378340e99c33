#include "app/screens/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <memory>

#include "app/screens/register_screens.h"
#include "parse/screens/parser_dialog.h"
#include "platform/kit/batch_ui.h"
#include "platform/kit/error_handler.h"
#include "platform/files/files.h"
#include "platform/kit/qt/application.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/qt/waiting_choice.h"
#include "app/command_line.h"
#include "tools/hl7_viewer.h"
#include "tools/settings_editor.h"
#include "app/documentation.h"
#include "base/identity.h"
#include "base/recent_files.h"
#include "base/settings.h"
#include "app/screens/images.h"
#include "base/state.h"
#include "maps/map_verification.h"

namespace qv {

namespace {

MainWindow*& currentMainWindow() {
  static MainWindow* w = nullptr;
  return w;
}

void showInformation(const ShellContext& ctx) { showAboutBox(ctx.productCode, ctx.startFolder, currentFolderText(), ""); }

// One recent list inside the "Functions" menu: its entries stand just
// before its "Clear ..." item and are re-read each time the menu opens.
struct RecentMenuGroup {
  std::string section;
  std::string prompt;
  QAction* clearItem = nullptr;
  std::function<void(const std::string&)> onChoose;
  std::vector<QAction*> items;

  void refresh(QMenu* menu, const std::string& productCode) {
    for (QAction* a : items) {
      menu->removeAction(a);
      a->deleteLater();
    }
    items.clear();
    const auto entries = RecentFileList(productCode, section).entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string entry = entries[i];
      auto* a = new QAction(kit::toQt(std::to_string(i + 1) + " " + entry), menu);
      a->setObjectName(QString::fromStdString("mru" + section + std::to_string(i + 1)));
      a->setStatusTip(kit::toQt(prompt));
      a->setData(kit::toQt(entry));
      QObject::connect(a, &QAction::triggered, a, [a, f = onChoose, entry] {
        if (!kit::remindOfWaitingChoice(a)) runGuarded([&] { f(entry); });
      });
      menu->insertAction(clearItem, a);
      items.push_back(a);
    }
  }
};

}  // namespace

MainWindow* mainWindow() { return currentMainWindow(); }

QMenuBar* buildMainMenuBar(QMainWindow* window, const ShellContext& startup) {
  auto ctx = std::make_shared<ShellContext>(startup);
  ctx->lastFileViewed.clear();
  const std::string& productCode = ctx->productCode;

  auto* bar = new QMenuBar(window);
  bar->setObjectName("mainMenu");
  QMenu* functions = bar->addMenu("Functions");
  functions->setObjectName("menuFunctions");
  auto groups = std::make_shared<std::vector<RecentMenuGroup>>();
  auto recentGroup = [&](const char* section, const char* prompt, const char* clearName, const char* clearCaption,
                         std::function<void(const std::string&)> onChoose) {
    RecentMenuGroup g;
    g.section = section;
    g.prompt = prompt;
    g.onChoose = std::move(onChoose);
    g.clearItem = kit::addMenuItem(functions, clearName, clearCaption, "",
                                   [ctx, section] { clearRecentList(*ctx, section); });
    groups->push_back(std::move(g));
  };
  QWidget* windowHandle = window;

  kit::addMenuItem(functions, "miDatabaseParser", "Database Parser", productTitle(productCode),
                   [ctx] { menuDatabaseParser(*ctx); });
  recentGroup(kDatabaseFilesSection, "Database Parser Most Recently Used Files..", "miClearDatabaseFiles",
              "Clear Database Parser File List", [ctx](const std::string& e) { menuDatabaseParserRecent(*ctx, e); });
  functions->addSeparator();
  kit::addMenuItem(functions, "miViewX12", "X12 File Viewer", "", [ctx] { menuViewX12File(*ctx); });
  recentGroup(kViewerFilesSection, "X12 Viewer Most Recently Used Files..", "miClearViewerFiles",
              "Clear Viewer File List", [ctx](const std::string& e) { menuViewX12Recent(*ctx, e); });
  functions->addSeparator();
  kit::addMenuItem(functions, "miOdbcViewer", "ODBC Viewer", "ODBC Viewer", [ctx] { menuOdbcViewer(*ctx); });
  recentGroup(kOdbcTableSection, "ODBC Viewer Most Recently Used Files..", "miClearOdbcFiles",
              "Clear ODBC File List", [ctx](const std::string& e) { menuOdbcViewerRecent(*ctx, e); });
  functions->addSeparator();
  kit::addMenuItem(functions, "miDbfViewer", "DBF Viewer", "View DBF File", [ctx] { menuDbfViewer(*ctx); });
  kit::addMenuItem(functions, "miDeIdentifier", "X12 File De-Identifier", "", [ctx] { menuDeIdentifier(*ctx); });
  kit::addMenuItem(functions, "miFileInformation", "X12 File Information", "",
                   [ctx] { menuFileInformation(*ctx); });
  kit::addMenuItem(functions, "miFileCompare", "X12 File Compare", "X12 File Compare",
                   [ctx] { menuFileCompare(*ctx); });
  kit::addMenuItem(functions, "miExamples", "Database Parser Examples", "",
                   [ctx, windowHandle] { menuExamples(*ctx, windowHandle); });
  kit::addMenuItem(functions, "miProjects", "Database Parser Projects", "",
                   [ctx, windowHandle] { menuProjects(*ctx, windowHandle); });
  kit::addMenuItem(functions, "miDataDictionary", "Data Dictionary", "",
                   [ctx, windowHandle] { menuDataDictionary(*ctx, windowHandle); });
  kit::addMenuItem(functions, "miMapVerification", "Map Verification", "", [] { verifyParserMap(); });
  kit::addMenuItem(functions, "miHl7Viewer", "HL7 Viewer", "", [ctx] { openHl7Viewer(ctx->workingFolder, {}); });
  kit::addMenuItem(functions, "miSettingsEditor", "Settings File Editor", "", [] { openSettingsFileEditor(); });
  kit::addMenuItem(functions, "miParseLog", "View Parse Log", "", [ctx] { menuViewParseLog(*ctx); });
  kit::addMenuItem(functions, "miBuildLog", "View Build Log", "", [ctx] { menuViewBuildLog(*ctx); });
  kit::addMenuItem(functions, "miDocumentation", "Documentation", "Complete System Reference Manual ",
                   [ctx] { toolbarDocumentation(*ctx); });
  kit::markAnsweredWhileAChoiceWaits(kit::addMenuItem(functions, "miInformation", "Information",
                                                      "Information about this system",
                                                      [ctx] { showInformation(*ctx); }));

  auto refresh = [functions, groups, productCode] {
    for (auto& g : *groups) g.refresh(functions, productCode);
  };
  QObject::connect(functions, &QMenu::aboutToShow, functions, refresh);
  refresh();

  QMenu* exitMenu = bar->addMenu("Exit");
  exitMenu->setObjectName("menuExit");
  kit::markAnsweredWhileAChoiceWaits(kit::addMenuItem(exitMenu, "miQuit", "Quit Application",
                                                      "Terminate This Application", [window] { window->close(); }));
  return bar;
}

QMenu* fillRecentDropDown(const std::string& productCode, QMenu* menu, const std::string&,
                          const std::string& workingFolder, const std::string& startFolder,
                          const std::string& section) {
  for (const auto& [key, value] : recentDropDownItems(productCode, section)) {
    QAction* a = kit::addMenuItem(menu, "drop" + section + std::to_string(key), value, "",
                                  [=, key = key] {
                                    openRecentDropDownItem(productCode, workingFolder, startFolder, key, section);
                                  });
    a->setData(key);
  }
  return menu;
}

QMenu* buildRecentDropDown(const std::string& productCode, const std::string& lastFile,
                           const std::string& workingFolder, const std::string& startFolder,
                           const std::string& section) {
  auto* menu = new QMenu;
  menu->setObjectName(QString::fromStdString("drop" + section));
  return fillRecentDropDown(productCode, menu, lastFile, workingFolder, startFolder, section);
}

MainWindow::MainWindow(const ShellContext& ctx)
    : kit::FrameWindow("ownd", productTitle(ctx.productCode), 1, 30, 1, 100), ctx_(ctx) {
  currentMainWindow() = this;
  kit::setDialogParent(this);
  setWindowIcon(programIcon());
  setMenuBar(buildMainMenuBar(this, ctx_));
  // Alt+F and F10 open the "Functions" menu from the keyboard.
  for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_F), QKeySequence(Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, this);
    QObject::connect(shortcut, &QShortcut::activated, this, [this] {
      if (auto* functions = menuBar()->findChild<QMenu*>("menuFunctions"))
        menuBar()->setActiveAction(functions->menuAction());
    });
  }

  toolBar(80, 50, 32);
  auto dropDown = [this](const char* section) {
    QMenu* menu =
        buildRecentDropDown(ctx_.productCode, ctx_.lastFileViewed, ctx_.workingFolder, ctx_.startFolder, section);
    menu->setParent(this, menu->windowFlags());
    return menu;
  };
  auto refill = [this](const char* section) {
    return [this, section](QMenu* menu) {
      menu->clear();
      fillRecentDropDown(ctx_.productCode, menu, ctx_.lastFileViewed, ctx_.workingFolder, ctx_.startFolder, section);
    };
  };
  addToolButton("btnDatabaseParser", "Database Parser", "Database Parser", toolBarImage(13),
                [this] { toolbarDatabaseParser(ctx_); }, dropDown(kDatabaseFilesSection), refill(kDatabaseFilesSection));
  addToolButton("btnViewX12File", "View X12 File", "View X12 File", toolBarImage(7),
                [this] { toolbarViewX12File(ctx_); }, dropDown(kViewerFilesSection), refill(kViewerFilesSection));
  addToolButton("btnOdbcViewer", "ODBC Viewer", "ODBC Viewer", toolBarImage(7), [this] { toolbarOdbcViewer(ctx_); },
                dropDown(kOdbcTableSection), refill(kOdbcTableSection));
  addToolButton("btnDocumentation", "Documentation", "Documentation", toolBarImage(6),
                [this] { toolbarDocumentation(ctx_); });
  // These two answer while a selector waits for its choice; the others
  // bring the selector to the front.
  kit::markAnsweredWhileAChoiceWaits(
      addToolButton("btnInformation", "Information", "Information", toolBarImage(11), [this] { showInformation(ctx_); }));
  kit::markAnsweredWhileAChoiceWaits(
      addToolButton("btnExit", "Exit", "End Application", toolBarImage(3), [this] { close(); }));

  setStatusText(statusBarNotice(currentYear()));
}

MainWindow::~MainWindow() {
  if (currentMainWindow() == this) currentMainWindow() = nullptr;
  kit::setDialogParent(nullptr);
}

bool closeOtherWindows(const QWidget* keep) {
  // Top-level windows in the order Qt lists them; a window closed here may
  // delete others (its own children), so each is looked up again by a
  // guarded pointer before it is closed.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != keep && w->isVisible() && !qobject_cast<QMenu*>(w)) windows.emplace_back(w);
  for (const QPointer<QWidget>& w : windows)
    if (w && w->isVisible() && !w->close()) return false;
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closeOtherWindows(this)) {
    event->ignore();
    return;
  }
  event->accept();
  // The program ends with the main window even while a window that
  // ignores the quit-on-last-window rule is still around.
  QCoreApplication::quit();
}

QDialog* buildAboutBox(QWidget* parent, const std::string& productCode, const std::string& baseFolder,
                       const std::string& dataFolder, const std::string& x12Folder) {
  const AboutBoxText t = aboutBoxText(productCode, kVersion, baseFolder, dataFolder, x12Folder);
  auto* box = kit::KitDialog::sized(parent, "oinfo", "Information", 1.2, 1.2);
  // Lines half a row apart in the layout are set one under the other: the
  // fonts are taller than half a row.
  auto stack = [box](std::vector<std::pair<std::string, std::string>> lines, double row, int font,
                     double column) {
    const int pitch = QFontMetrics(kit::standardQFont(font)).height() + 2;
    int y = kit::px(row * kit::kRow);
    for (const auto& [name, text] : lines) {
      QLabel* l = kit::addLabel(box, name, text, {row, column, 30, 1.6, font});
      l->move(l->x(), y);
      y += pitch;
    }
  };
  std::vector<std::pair<std::string, std::string>> title;
  for (int i = 0; i < 3; ++i)
    if (!t.titleLines[i].empty()) title.emplace_back("otitle" + std::to_string(i + 1), t.titleLines[i]);
  stack(title, 2, 1, 6);
  auto* image = new QLabel(box);
  image->setObjectName("obitmap");
  image->setPixmap(programIcon().pixmap(18, 18));
  image->setGeometry(4, 4, 18, 18);
  image->setEnabled(false);
  stack({{"omodel", t.model}, {"oversion", t.version}, {"osubversion", t.subversion}}, 4, 2, 6);
  kit::addButton(box, "ocontinue", "Continue", {8, 2.5, 3, 1.2}, [box] { box->accept(); });
  stack({{"obase", t.baseFolder}, {"odata", t.dataFolder}, {"ox12", t.x12Folder}}, 10, 1, 2.5);
  kit::addLabel(box, "onotice", t.notice, {14.5, 2.5, 30, 8, 3});
  return box;
}

void showAboutBox(const std::string& productCode, const std::string& baseFolder, const std::string& dataFolder,
                  const std::string& x12Folder) {
  std::unique_ptr<QDialog> box(buildAboutBox(kit::dialogParent(), productCode, baseFolder, dataFolder, x12Folder));
  static_cast<kit::KitDialog*>(box.get())->runModal();
}

void readStartupSettings() {
  // Start-up reads every flag string once with the standard defaults. None
  // of the results is used here; the read checks the file early (its errors
  // are not shown) and each screen reads the values it needs when it opens.
  const SettingsFile settings = SettingsFile::load(".");
  for (SettingsMode mode : {SettingsMode::SystemFlags, SettingsMode::EnrollmentFlags, SettingsMode::ClaimScreenFlags,
                            SettingsMode::ProcessingFlags, SettingsMode::Pass5, SettingsMode::FormFlags,
                            SettingsMode::Pass7, SettingsMode::Pass8, SettingsMode::X12Flags}) {
    SettingsFlagStrings flags;
    flags.system = kSystemFlagsDefault;
    flags.enrollment = std::string(16, 'A');
    flags.enrollment[0] = 'B';
    flags.claimScreen = flags.enrollment;
    flags.processing = std::string(64, 'A');
    flags.pass5 = "AAB" + std::string(61, 'A');
    flags.form = kFormFlagsDefault;
    flags.pass7 = std::string(16, 'A');
    flags.pass8 = "AAABAAAAAAAAAAAA";
    flags.pass9 = std::string(16, 'A');
    flags.x12 = "AAB" + std::string(61, 'A');
    (void)readSettingsValue(mode, "?", flags, settings);
  }
}

namespace {

// Steps 3 to 5 of the start, shared by the window and the batch run:
// settings, registered screens, identity values and command-line words.
struct ShellStart {
  CommandLine commandLine;
  ShellContext context;
};

// The words are classified once, where the program starts.
ShellStart startShell(CommandLine commandLine) {
  readStartupSettings();
  applyLauncherSettings();
  registerScreens();
  ShellContext context = makeShellContext(commandLine);
  return {std::move(commandLine), std::move(context)};
}

// Step 12 of a batch run: the run's own status, else 1 after a run-time error.
int batchExitStatus() {
  if (state().exitStatus != 0) return state().exitStatus;
  return runTimeErrorCount() > 0 ? 1 : 0;
}

}  // namespace

int runStartup(const std::vector<std::string>& words) {
  // 1. Working and start folder: the current folder.
  return runStartup(classifyCommandLine(words, currentFolderText()));
}

int runStartup(const CommandLine& classified) {
  // 2. The five fonts of the standard dialog sizing.
  for (int n = 1; n <= 5; ++n) (void)kit::standardQFont(n);
  // 3-5. Settings, identity values and command-line words.
  const ShellStart start = startShell(classified);
  const CommandLine& commandLine = start.commandLine;
  // 6-10. Menu, title, icon, window, tool bar, status bar.
  auto window = std::make_unique<MainWindow>(start.context);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();

  // 11. Activation: a batch run's init action, or the message loop.
  if (commandLine.batch) {
    QTimer::singleShot(0, window.get(), [w = window.get()] {
      runGuarded([w] { runBatchRequest(w->context()); });
      w->close();
    });
  } else {
    int closeAfter = -1;
    if (const char* shot = std::getenv("QUORVANE_SCREENSHOT"); shot && *shot) {
      const QString file = QString::fromLocal8Bit(shot);
      QTimer::singleShot(700, window.get(), [w = window.get(), file] { w->grab().save(file); });
      closeAfter = 1000;
    }
    if (const char* quit = std::getenv("QUORVANE_QUIT_AFTER_START"); quit && *quit && std::string(quit) != "0")
      closeAfter = std::max(closeAfter, 0);
    if (closeAfter >= 0) QTimer::singleShot(closeAfter, window.get(), [w = window.get()] { w->close(); });
  }
  QApplication::exec();
  // 12.
  return commandLine.batch ? batchExitStatus() : 0;
}

// A batch run shows nothing: it is the main window's init action without
// the window, so it needs neither the GUI kit nor a display. It reads the
// settings, runs the one request and ends with the run's exit status.
int runBatchStartup(const CommandLine& classified) {
  const ShellStart start = startShell(classified);
  runGuarded([&start] { runBatchRequest(start.context); });
  return batchExitStatus();
}

namespace {

// What "quorvane --help" prints: the two forms of the command line and the
// exit statuses.
constexpr const char* kUsageText =
    "Usage:\n"
    "  quorvane [FOLDER]         open the main window; the file dialogs start in FOLDER\n"
    "  quorvane SOURCE SCHEMA    parse SOURCE (an X12 file or a folder of them) into the\n"
    "                            tables of the database schema SCHEMA, without any dialog;\n"
    "                            messages go to standard error and to parse.log\n"
    "  quorvane --help           this text\n"
    "  quorvane --version        the product and its version\n"
    "Exit status:\n"
    "  0  the run succeeded\n"
    "  1  the run failed (see parse.log)\n"
    "  2  the function is not available in this build, or the main window\n"
    "     cannot be shown (no display, or a display that cannot be opened)\n";

// While the GUI kit starts: Qt ends the program with an abort when its
// platform cannot start (a DISPLAY naming a display that is not there).
// That end is told in one line and the program exits with status 2; every
// other message goes where it went before.
QtMessageHandler previousQtHandler = nullptr;

void onStartupQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (previousQtHandler)
      previousQtHandler(type, context, text);
    else
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    return;
  }
  const char* display = std::getenv("DISPLAY");
  if (display && *display)
    std::fprintf(stderr,
                 "quorvane: the display \"%s\" (DISPLAY) cannot be opened, so the main window cannot be shown. "
                 "A batch run needs none: quorvane SOURCE SCHEMA (see quorvane --help).\n",
                 display);
  else
    std::fprintf(stderr, "quorvane: the window system could not be started: %s\n", qPrintable(text));
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace

int runProgram(int argc, char** argv) {
  installTerminateHandler();
  std::vector<std::string> words;
  for (int i = 1; i < argc && i <= 4; ++i) words.emplace_back(argv[i]);
  // The two questions a user asks before anything else; neither needs a
  // display or starts a window.
  if (words.size() == 1 && (words[0] == "-h" || words[0] == "--help")) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::printf("%s%s\n", productTitle(kProductCode).c_str(), kVersion);
    return 0;
  }
  const CommandLine commandLine = classifyCommandLine(words, currentFolderText());
  const bool batch = commandLine.batch;
  // Without a display (no X11 or Wayland) the program runs on the
  // offscreen platform instead of failing to start.
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  const bool noDisplay = unset("DISPLAY") && unset("WAYLAND_DISPLAY");
  const bool platformChosen = !unset("QT_QPA_PLATFORM");  // e.g. offscreen, chosen on purpose
  if (!platformChosen && noDisplay) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Two words whose second names no file ask for the main window; without a
  // display nobody could ever close it, so say why nothing runs instead of
  // waiting for ever.
  if (!batch && words.size() >= 2 && noDisplay && unset("QUORVANE_QUIT_AFTER_START")) {
    std::fprintf(stderr,
                 "Alert: Database schema \"%s\" not found; no batch run, and without a display "
                 "the main window cannot be shown.\n",
                 words[1].c_str());
    return 2;
  }
  // Any other start opens the main window, which nobody could see or close
  // without a display: say so instead of running unseen for ever.
  if (!batch && noDisplay && !platformChosen && unset("QUORVANE_QUIT_AFTER_START")) {
    std::fputs("quorvane: no display is set (DISPLAY or WAYLAND_DISPLAY), so the main window cannot be "
               "shown. A batch run needs none: quorvane SOURCE SCHEMA (see quorvane --help).\n",
               stderr);
    return 2;
  }
  if (batch) {
    BatchUi batchUi;
    UiScope scope(batchUi);
    return runBatchStartup(commandLine);
  }
  // The command-line words are the program's own: Qt reads none of them.
  int qtArgc = 1;
  previousQtHandler = qInstallMessageHandler(&onStartupQtMessage);
  kit::KitApplication app(qtArgc, argv);
  qInstallMessageHandler(previousQtHandler);
  app.setQuitOnLastWindowClosed(true);
  kit::QtUi qtUi;
  UiScope scope(qtUi);
  kit::reportLaunchFailuresInAlerts(kOpenerHint);
  const int status = runStartup(commandLine);
  kit::stopReportingLaunchFailures();
  return status;
}

}  // namespace qv
