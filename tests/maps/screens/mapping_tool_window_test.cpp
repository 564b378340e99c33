// The Parser Mapping Tool window, opened through the maps core's entry as
// the menu and the Database Parser open it.
#include "maps/entry_points.h"  // before Qt: its "slots" macro clashes with a member name
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "base/not_available.h"
#include "base/state.h"
#include "maps/mapping_tool.h"
#include "maps/screens/mapping_tool_window.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace {

constexpr const char* kClaimMap =
    "MAPNAME=claims\r\n"
    "FIELD=CLAIMID,20,CLM,,,1\r\n"
    "FIELD=PAYERID,15,NM1,PR,1,9,,,,,,Payer id\r\n";

struct MappingToolWindowTest : ::testing::Test {
  qvtest::TempDir dir;
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};

  void SetUp() override { qv::installMappingToolWindow(); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CTLD61300") delete w;
    qv::setMappingToolWindow(nullptr);
    qv::state().exitStatus = 0;
  }

  // Opens the tool through the core's entry and returns its window.
  qv::MappingToolWindow* open(const std::filesystem::path& folder, const std::string& industry = "X12N") {
    qv::CTLD61300("", industry, "/start", folder);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CTLD61300" && w->isVisible()) return dynamic_cast<qv::MappingToolWindow*>(w);
    return nullptr;
  }
  template <typename T>
  static T* control(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static std::vector<std::string> rows(QWidget* w, const char* grid) {
    std::vector<std::string> out;
    QAbstractItemModel* m = control<QTableView>(w, grid)->model();
    for (int r = 0; r < m->rowCount(); ++r) out.push_back(m->index(r, 0).data().toString().toStdString());
    return out;
  }
  static void selectRow(QWidget* w, const char* grid, int row) {
    auto* view = control<QTableView>(w, grid);
    view->setCurrentIndex(view->model()->index(row, 0));
  }
  static void click(QWidget* w, const char* name) { control<QPushButton>(w, name)->click(); }
  static std::string text(QWidget* w, const char* name) {
    if (auto* line = w->findChild<QLineEdit*>(name)) return line->text().toStdString();
    return control<QPlainTextEdit>(w, name)->toPlainText().toStdString();
  }
};

TEST_F(MappingToolWindowTest, ListsTheFolderMapsAndReviewsOne) {
  qvtest::writeFile(dir / "b.cfg", kClaimMap);
  qvtest::writeFile(dir / "a.cfg", "MAPNAME=a\r\n");
  qvtest::writeFile(dir / "notes.txt", "not a map\r\n");
  qv::MappingToolWindow* w = open(dir.path());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Parser Mapping Tool");
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->size(), QSize(840, 360));
  EXPECT_LT(w->minimumWidth(), 840);
  EXPECT_GT(w->maximumWidth(), 840);
  EXPECT_EQ(rows(w, "oConfigurationFiles"), (std::vector<std::string>{"a.cfg", "b.cfg"}));
  EXPECT_EQ(text(w, "oWorkingFolder"), "Working Folder : " + dir.path().string());
  EXPECT_EQ(text(w, "oSelectedFile"), "");

  selectRow(w, "oConfigurationFiles", 1);
  click(w, "oReview");
  EXPECT_EQ(text(w, "oSelectedFile"), "Selected File : " + (dir / "b.cfg").string());
  // Every CR ends a line; the grid does not show the LF that follows it.
  EXPECT_EQ(rows(w, "oRowFileData"), (std::vector<std::string>{"MAPNAME=claims", "FIELD=CLAIMID,20,CLM,,,1",
                                                              "FIELD=PAYERID,15,NM1,PR,1,9,,,,,,Payer id"}));
  EXPECT_EQ(text(w, "oLabelledView"), "");  // the first row is no FIELD= line

  selectRow(w, "oRowFileData", 1);
  EXPECT_EQ(text(w, "oLabelledView"),
            "Field Name \n  CLAIMID\nWidth : 20\nSegment Type : CLM\nElement Position : 1\n");
  selectRow(w, "oRowFileData", 2);
  EXPECT_EQ(text(w, "oLabelledView"),
            "Field Name \n  PAYERID\nWidth : 15\nSegment Type : NM1\nQualifier : PR\nQulifier Position : 1\n"
            "Element Position : 9\nDescription\nPayer id\n");

  // A map that has gone keeps the previous lines on Review.
  std::filesystem::remove(dir / "b.cfg");
  click(w, "oReview");
  EXPECT_EQ(rows(w, "oRowFileData").size(), 3u);

  QPointer<QWidget> alive(w);
  click(w, "oExit");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST_F(MappingToolWindowTest, EmptyFolderShowsOneEmptyRowAndReviewsTheFolder) {
  qv::MappingToolWindow* w = open(dir.path());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(rows(w, "oConfigurationFiles"), (std::vector<std::string>{""}));
  click(w, "oReview");
  EXPECT_EQ(text(w, "oSelectedFile"), "Selected File : " + dir.path().string());
  EXPECT_TRUE(rows(w, "oRowFileData").empty());
}

TEST_F(MappingToolWindowTest, NotepadOpensTheMapThroughTheLauncherAndClosesTheTool) {
  qvtest::writeFile(dir / "a.cfg", kClaimMap);
  qv::LaunchRecorder launches;
  qv::MappingToolWindow* w = open(dir.path());
  ASSERT_NE(w, nullptr);
  QPointer<QWidget> alive(w);
  click(w, "oNotepad");
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), (dir / "a.cfg").string());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(MappingToolWindowTest, GenerateSavesTheMapAndListsIt) {
  qvtest::writeFile(dir / "a.cfg", kClaimMap);
  qv::MappingToolWindow* w = open(dir.path());
  ASSERT_NE(w, nullptr);
  const std::string saved = (dir / "276.cfg").string();
  ui.answerYes();       // Generate New Map?
  ui.answerChoice(2);   // 276 Claim Status (left column, third)
  ui.answerChoice(0);   // Transaction Based
  ui.answerNumber(10);  // Number of Service Lines
  ui.answerNo();        // no include file
  ui.answerText(saved); // Save Map: Continue
  click(w, "oGenerate");
  EXPECT_EQ(ui.pendingAnswers(), 0u);
  EXPECT_EQ(ui.promptsOf("text").at(0).title, "Save Map");
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(w->selectedFile(), saved);
  EXPECT_EQ(text(w, "oSelectedFile"), "Selected File : " + saved);
  EXPECT_EQ(rows(w, "oConfigurationFiles"), (std::vector<std::string>{"276.cfg", "a.cfg"}));

  // No to "Generate New Map?": Save Map offers the folder alone; Cancel writes nothing.
  ui.answerNo();
  ui.answerCancel();
  click(w, "oGenerate");
  EXPECT_EQ(w->selectedFile(), dir.path().string() + "/");
  EXPECT_EQ(rows(w, "oConfigurationFiles").size(), 2u);
}

TEST_F(MappingToolWindowTest, ControlsDoNotOverlapAtAnySize) {
  qv::MappingToolWindow* w = open(dir.path());
  ASSERT_NE(w, nullptr);
  const char* names[] = {"oExit",        "oConfigurationFiles", "oNotepad",      "oReview",      "oGenerate",
                         "oRowFileData", "oWorkingFolder",      "oSelectedFile", "oLabelledView"};
  for (QSize size : {QSize(840, 360), w->minimumSize(), QSize(1400, 800)}) {
    w->resize(size);
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const QRect a = control<QWidget>(w, names[i])->geometry();
      EXPECT_TRUE(w->rect().contains(a)) << names[i] << " at " << size.width() << "x" << size.height();
      for (std::size_t j = i + 1; j < std::size(names); ++j)
        EXPECT_FALSE(a.intersects(control<QWidget>(w, names[j])->geometry()))
            << names[i] << " / " << names[j] << " at " << size.width() << "x" << size.height();
    }
  }
  // The review grid takes the room a larger window gives.
  w->resize(840, 360);
  const QSize small = control<QWidget>(w, "oRowFileData")->size();
  w->resize(1400, 800);
  EXPECT_GT(control<QWidget>(w, "oRowFileData")->width(), small.width());
  EXPECT_GT(control<QWidget>(w, "oRowFileData")->height(), small.height());
}

TEST(MappingToolEntry, HandsTheRequestToTheRegisteredWindow) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // Nothing registered: the stand-in notice and status 2.
  qv::CTLD61300("", "X12N", "", "/maps");
  EXPECT_EQ(ui.promptsOf("alert").at(0).text, "Not available in this build.");
  EXPECT_EQ(qv::state().exitStatus, qv::kNotAvailableStatus);
  qv::state().exitStatus = 0;

  std::vector<qv::MappingToolRequest> opened;
  qv::setMappingToolWindow([&](const qv::MappingToolRequest& r) { opened.push_back(r); });
  // An industry type beginning with "?" is chosen first.
  ui.answerChoice(5);  // X12N Insurance
  qv::CTLD61300("F", "?", "", "/maps");
  ui.answerChoice(-1);  // Exit
  qv::CTLD61300("", "?X12N", "", "/maps");
  qv::setMappingToolWindow(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].flag, "F");
  EXPECT_EQ(opened[0].industryType, "X12N");
  EXPECT_EQ(opened[0].workingFolder, std::filesystem::path("/maps"));
  EXPECT_EQ(opened[1].industryType, "");
  EXPECT_EQ(ui.promptsOf("choose").at(0).title, "Set Industry Type");
}

}  // namespace

// On the desktop the generator asks with its own dialogs: choosers of
// buttons, the count as a whole number with "Continue", Save Map with the
// whole path readable, every title whole. After Generate the review shows
// the new map, and the tool is in front again.
TEST_F(MappingToolWindowTest, GenerateAsksWithReadableDialogsAndReviewsTheNewMap) {
  qvtest::writeFile(dir / "a.cfg", kClaimMap);
  // Opened, as the Database Parser opens it, from a modal dialog.
  QDialog parser;
  parser.setObjectName("o61201");
  parser.resize(430, 340);
  parser.setModal(true);
  parser.show();
  parser.activateWindow();
  QApplication::processEvents();
  qv::kit::setDialogParent(&parser);
  qv::MappingToolWindow* w = open(dir.path());
  qv::kit::setDialogParent(nullptr);
  ASSERT_NE(w, nullptr);
  click(w, "oReview");  // a.cfg is in the review pane before the generation
  ASSERT_EQ(rows(w, "oRowFileData").at(0), "MAPNAME=claims");
  qv::kit::QtUi desktop;
  qv::UiScope desktopScope(desktop);
  const std::string saved = (dir / "276.cfg").string();
  struct Seen {
    std::vector<std::string> titles;
    std::string number, numberButton, savePath;
    bool titlesWhole = true, pathWhole = false;
  } seen;
  QTimer driver;
  driver.setInterval(10);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    const QString title = d->windowTitle();
    seen.titles.push_back(title.toStdString());
    if (!d->inherits("QMessageBox") && d->width() < QFontMetrics(QApplication::font()).horizontalAdvance(title) + 60)
      seen.titlesWhole = false;
    if (auto* box = qobject_cast<QMessageBox*>(d)) {
      box->button(title == "WARNING" ? QMessageBox::Yes : QMessageBox::No)->click();
    } else if (d->objectName() == "oMapChooser") {
      d->findChild<QPushButton*>(title.startsWith("Generate") ? "oChoice2" : "oChoice0")->click();
    } else if (d->objectName() == "oMapNumber") {
      seen.number = d->findChild<QSpinBox*>("oNumber")->text().toStdString();
      seen.numberButton = d->findChild<QPushButton*>("oContinue")->text().toStdString();
      d->findChild<QPushButton*>("oContinue")->click();
    } else if (d->objectName() == "oMapText") {
      auto* field = d->findChild<QLineEdit*>("oText");
      field->setText(QString::fromStdString(saved));
      seen.savePath = field->text().toStdString();
      seen.pathWhole = field->width() >= field->fontMetrics().horizontalAdvance(field->text());
      d->findChild<QPushButton*>("oContinue")->click();
    }
  });
  driver.start();
  click(w, "oGenerate");
  driver.stop();

  EXPECT_EQ(seen.titles, (std::vector<std::string>{"WARNING", "Generate X12N Configuration",
                                                   "Select x12 Version Mapping Option", "Number of Service Lines",
                                                   "Service Line Include", "Save Map"}));
  EXPECT_TRUE(seen.titlesWhole);
  EXPECT_EQ(seen.number, "10");
  EXPECT_EQ(seen.numberButton, "Continue");
  EXPECT_EQ(seen.savePath, saved);
  EXPECT_TRUE(seen.pathWhole);
  ASSERT_TRUE(std::filesystem::exists(saved));
  // The review shows the new map, not the one reviewed before.
  ASSERT_FALSE(w->reviewLines().empty());
  const std::vector<std::string> shown = rows(w, "oRowFileData");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(qvtest::readFile(saved).find(shown[0]), std::string::npos) << shown[0];
  EXPECT_EQ(rows(w, "oConfigurationFiles").at(
                static_cast<std::size_t>(control<QTableView>(w, "oConfigurationFiles")->currentIndex().row())),
            "276.cfg");
  // On a desktop with a window manager the tool is in front again, with the
  // focus, and wholly on the screen.
  if (QGuiApplication::platformName() == "xcb") {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!w->isActiveWindow() && std::chrono::steady_clock::now() < giveUp) QApplication::processEvents();
    EXPECT_TRUE(w->isActiveWindow());
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry())) << w->frameGeometry().x();
  }
}
