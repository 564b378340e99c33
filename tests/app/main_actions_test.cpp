#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "base/recent_files.h"
#include "platform/ini/profile.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"
#include "app/documentation.h"
#include "app/entry_points.h"
#include "app/main_actions.h"
#include "base/not_available.h"
#include "base/state.h"
#include "app/app_fixture.h"
#include "test_support.h"
#include "viewer/screen_registry.h"

using ActionsFixture = AppFixture;

namespace {

// The ODBC viewer is a modal dialog: close it as soon as it shows.
void closeNextModal() {
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
}

}  // namespace

TEST_F(ActionsFixture, ViewX12FileCancelledAddsNothingAndForgetsTheLastFile) {
  ctx.lastFileViewed = "old.x12";
  ui.answerCancel();
  qv::toolbarViewX12File(ctx);
  EXPECT_EQ(ctx.lastFileViewed, "");
  EXPECT_FALSE(std::filesystem::exists(mru()));
  ASSERT_EQ(ui.promptsOf("open").size(), 1u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select X12 File");
  EXPECT_TRUE(ui.promptsOf("alert").empty());  // the viewer was not opened
}

TEST_F(ActionsFixture, ViewX12FileChosenIsShownListedAndRemembered) {
  const std::string file = qvtest::fixture("x12/two_sets_834.x12").string();
  ui.answerText(file);
  ui.answerNo();  // the sets together
  qv::toolbarViewX12File(ctx);
  EXPECT_EQ(ctx.lastFileViewed, file);
  EXPECT_EQ(qv::profileGet(mru(), "Viewer-Files", "1"), file);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// The recent lists keep only files that opened: a missing file the user
// then gives up on, or a file that is not X12 and is not read, is not
// listed and is not the last file viewed.
TEST_F(ActionsFixture, FilesThatDidNotOpenAreNotListed) {
  qvtest::writeFile(dir / "notes.txt", "not an interchange\r\n");
  struct Case {
    const char* name;
    std::string file;
    std::function<void()> answers;
  } cases[] = {
      {"missing", (dir / "gone.x12").string(), [&] { ui.answerCancel(); }},  // the viewer asks again
      {"not X12", (dir / "notes.txt").string(), [&] { ui.answerNo(); }},     // do not try to read it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool menu : {false, true}) {
      ctx.lastFileViewed = "old.x12";
      ui.answerText(c.file);
      c.answers();
      if (menu)
        qv::menuViewX12File(ctx);
      else
        qv::toolbarViewX12File(ctx);
      EXPECT_FALSE(std::filesystem::exists(mru()));
      if (!menu) {
        EXPECT_EQ(ctx.lastFileViewed, "");
      }
    }
  }
}

// The menu item and the tool bar both put the newest file first and keep
// the list to the parser list's length.
TEST_F(ActionsFixture, ViewerItemsAddToTheListFirstWithinItsLimit) {
  const std::string file = qvtest::fixture("x12/837p_two_claims.x12").string();
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu" : "tool bar");
    std::filesystem::remove(mru());
    for (int k = 1; k <= qv::RecentFileList::kCapacity; ++k)
      qv::profileSet(mru(), "Viewer-Files", std::to_string(k), "older" + std::to_string(k) + ".x12");
    ui.answerText(file);
    if (menu) {
      qv::menuViewX12File(ctx);
    } else {
      ui.answerNo();  // the sets together
      qv::toolbarViewX12File(ctx);
    }
    EXPECT_EQ(qv::profileGet(mru(), "Viewer-Files", "1"), file);
    EXPECT_EQ(qv::profileGet(mru(), "Viewer-Files", "2"), "older1.x12");
    EXPECT_EQ(qv::profileKeys(mru(), "Viewer-Files").size(), static_cast<std::size_t>(qv::RecentFileList::kCapacity));
  }
}

TEST_F(ActionsFixture, ClearListDeletesItsSection) {
  const char* sections[] = {"Database-Files", "Viewer-Files", "ODBC-Table"};
  for (const char* s : sections) qv::profileSet(mru(), s, "1", "x");
  for (const char* s : sections) {
    qv::clearRecentList(ctx, s);
    auto remaining = qv::profileSections(mru());
    EXPECT_EQ(std::count(remaining.begin(), remaining.end(), s), 0) << s;
  }
}

TEST_F(ActionsFixture, DropDownItemOpensTheEntryOfItsKeyBySection) {
  qv::profileSet(mru(), "Viewer-Files", "20", "twenty.x12");
  qv::CTLD61200G("V7K2P612", ctx.workingFolder, ctx.startFolder, 20, "Viewer-Files");
  qv::CTLD61200G("V7K2P612", ctx.workingFolder, ctx.startFolder, 1, "Database-Files");
  closeNextModal();
  qv::CTLD61200G("V7K2P612", ctx.workingFolder, ctx.startFolder, 1, "ODBC-Table");
  qv::CTLD61200G("V7K2P612", ctx.workingFolder, ctx.startFolder, 1, "Other");
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);  // the parser's stand-in dialog reports; "Other" does nothing
  EXPECT_EQ(ui.promptsOf("open").size(), 1u);   // the viewer asks for the missing twenty.x12
}

TEST_F(ActionsFixture, BatchRunWithoutASourceMarksTheRunFailed) {
  qv::runBatchRequest(ctx);
  EXPECT_EQ(qv::state().exitStatus, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "parse.log"));
}

TEST_F(ActionsFixture, EveryToolEntryIsReachable) {
  qv::LaunchRecorder launches;
  void (*actions[])(const qv::ShellContext&) = {
      qv::menuDatabaseParser, qv::menuOdbcViewer, qv::menuDbfViewer, qv::menuDeIdentifier,
      qv::menuFileInformation, qv::menuFileCompare, qv::menuViewParseLog, qv::menuViewBuildLog};
  for (auto a : actions) {
    if (a == qv::menuOdbcViewer) closeNextModal();
    a(ctx);
  }
  qv::menuExamples(ctx, nullptr);
  qv::menuProjects(ctx, nullptr);
  qv::menuDataDictionary(ctx, nullptr);
  // Every stand-in alerts but the ODBC viewer, which opened, the parse log,
  // which the Database Parser's run wrote and the launcher opened, and the
  // DBF viewer and de-identifier, which ask for their file first (cancelled
  // here); the build log is not there.
  EXPECT_EQ(ui.promptsOf("alert").size(), 7u);
  const auto pickers = ui.promptsOf("open");
  ASSERT_GE(pickers.size(), 2u);
  EXPECT_EQ(pickers[pickers.size() - 2].title, "Select a DBF file");
  EXPECT_EQ(pickers.back().title, "Select X12 File to de-identify");
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), (dir / "parse.log").string());
}

TEST_F(ActionsFixture, LogViewsOpenTheLogOrSayItIsMissing) {
  qv::LaunchRecorder launches;
  qvtest::writeFile(dir / "BUILD.LOG", "Build\r\n");
  qv::menuViewBuildLog(ctx);  // found ignoring case
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), (dir / "BUILD.LOG").string());
  qv::menuViewParseLog(ctx);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "parse.log  Not found " + dir.path().string());
  EXPECT_EQ(launches.launches().size(), 1u);
}

TEST(Documentation, AddressFromSiteAndProductCode) {
  EXPECT_EQ(qv::documentationAddress("https://docs.example.org/", "V7K2P612"),
            std::optional<std::string>("https://docs.example.org/v7k2p612.htm"));
  EXPECT_EQ(qv::documentationAddress("HTTP://x", "V7K2P612"), std::optional<std::string>("HTTP://x/v7k2p612.htm"));
  EXPECT_EQ(qv::documentationAddress("/opt/q docs", "V7K2P612"),
            std::optional<std::string>("file:///opt/q%20docs/v7k2p612.htm"));
  EXPECT_FALSE(qv::documentationAddress("javascript:alert(1)", "V7K2P612"));
  EXPECT_FALSE(qv::documentationAddress("calc.exe", "V7K2P612"));
  EXPECT_FALSE(qv::documentationAddress("", "V7K2P612"));
}

TEST_F(ActionsFixture, DocumentationOpensThroughTheLauncher) {
  qv::LaunchRecorder rec;
  qvtest::writeFile(dir / "v7.ini", "[SYSTEM]\r\nDOCUMENTATION=https://docs.example.org\r\n");
  qv::toolbarDocumentation(ctx);
  ASSERT_EQ(rec.launches().size(), 1u);
  EXPECT_EQ(rec.launches()[0], (std::vector<std::string>{"xdg-open", "https://docs.example.org/v7k2p612.htm"}));

  qvtest::writeFile(dir / "v7.ini", "[SYSTEM]\r\nDOCUMENTATION=ftp://x; rm -rf /\r\n");
  qv::toolbarDocumentation(ctx);
  EXPECT_EQ(rec.launches().size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
}

TEST_F(ActionsFixture, DocumentationDefaultsToTheProgramsOwnDocsFolder) {
  qv::LaunchRecorder rec;
  qv::toolbarDocumentation(ctx);
  ASSERT_EQ(rec.launches().size(), 1u) << (ui.prompts().empty() ? "" : ui.prompts()[0].text);
  const std::string address = rec.launches()[0][1];
  EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
  EXPECT_EQ(address.substr(address.size() - 17), "docs/v7k2p612.htm");
  const std::filesystem::path page = address.substr(7);
  EXPECT_TRUE(std::filesystem::exists(page)) << page;
  // It is the project's own page, found in a docs/ folder beside the
  // program or in a folder above it, wherever the build folder is.
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(page, std::filesystem::path(QV_SOURCE_DIR) / "docs" / "v7k2p612.htm", ec))
      << page;
  const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path fromDocsHolder = programFolder.lexically_relative(page.parent_path().parent_path());
  EXPECT_TRUE(!fromDocsHolder.empty() && *fromDocsHolder.begin() != "..") << page << " " << programFolder;
}

TEST_F(ActionsFixture, OpenerProgramComesFromTheSettings) {
  qv::LaunchRecorder rec;
  qvtest::writeFile(dir / "v7.ini", "[System]\r\nOpenWith=/usr/bin/firefox\r\nDOCUMENTATION=https://d.example\r\n");
  qv::applyLauncherSettings();
  qv::toolbarDocumentation(ctx);
  qv::setOpenerProgram("");
  ASSERT_EQ(rec.launches().size(), 1u);
  EXPECT_EQ(rec.launches()[0][0], "/usr/bin/firefox");
}

// Every main-window way into the viewer opens it in mode 2 (the export,
// claim-form, format and create buttons shown), without a request, in the
// program's working folder.
TEST_F(ActionsFixture, ViewerEntriesOpenTheHubInModeTwo) {
  const std::string file = qvtest::fixture("listings/837p_list.x12").string();
  std::vector<std::string> seen;
  qv::registerSetScreen("837", [&](const qv::SetScreenCall& call) {
    seen.push_back(std::to_string(static_cast<int>(call.mode)) + (call.request ? " request" : " none") + " " +
                   call.workingFolder.string());
    return std::string();
  });
  ctx.workingFolder = dir.path().string();
  ui.answerText(file);
  qv::toolbarViewX12File(ctx);
  ui.answerText(file);
  qv::menuViewX12File(ctx);
  qv::menuViewX12Recent(ctx, file);
  qv::openRecentDropDownItem(ctx.productCode, ctx.workingFolder, ctx.startFolder, 1, "Viewer-Files");
  qv::registerSetScreen("837", nullptr);
  const std::string expected = "2 none " + dir.path().string();
  EXPECT_EQ(seen, std::vector<std::string>(4, expected));
  qv::state().RunMode = qv::RunMode::Interactive;
}

// "View Parse Log" with no program to open text files: the opener starts
// and fails, and an Alert names the file, the reason and what to do.
TEST_F(ActionsFixture, AFailedOpenerIsToldInAnAlertNamingTheFileAndTheReason) {
  qvtest::writeFile(dir / "parse.log", "run\r\n");
  qv::setOpenerProgram("false");
  qv::kit::reportLaunchFailuresInAlerts(qv::kOpenerHint);
  qv::menuViewParseLog(ctx);
  const bool told = QTest::qWaitFor([&] { return !ui.promptsOf("alert").empty(); }, 30000);
  qv::kit::stopReportingLaunchFailures();
  qv::setOpenerProgram("");
  ASSERT_TRUE(told);
  const std::string text = ui.promptsOf("alert")[0].text;
  EXPECT_NE(text.find((dir / "parse.log").string() + " could not be opened: "), std::string::npos) << text;
  EXPECT_NE(text.find("reported a failure"), std::string::npos) << text;
  EXPECT_NE(text.find("OPENWITH="), std::string::npos) << text;
}
