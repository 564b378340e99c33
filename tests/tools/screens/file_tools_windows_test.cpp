#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QTreeView>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/screens/file_info_window.h"

namespace fs = std::filesystem;

namespace {

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

std::string labelText(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(name);
  return label ? qv::kit::fromQt(label->text()) : "<none>";
}

TEST(FileInformationWindow, ShowsCountersExpandedTreeAndOnlyTheLastFilesReport) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "a.x12", kIsa + "\r\nST*837*1~HL*1~SBR*P~CLM*A*100~CLM*B*200.50~CLM*C*50~SE*1*1~IEA*1*1~");
  qvtest::writeFile(dir / "b.x12", kIsa + "ST*835*1~CLP*P*1*7.5~SE*1*1~IEA*1*1~");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  QMainWindow main;
  qv::kit::setDialogParent(&main);
  qv::FileInformationWindow window(nullptr, dir.path());
  EXPECT_EQ(window.objectName(), "o65200");
  EXPECT_EQ(qv::kit::fromQt(window.windowTitle()), "X12 File Information");
  ui.answerText((dir / "a.x12").string());
  window.selectFile();
  EXPECT_EQ(ui.promptsOf("open").at(0).title, "Select X12 File");
  EXPECT_EQ(labelText(&window, "oClaims"), "3");
  EXPECT_EQ(labelText(&window, "oClaimsTotal"), "350.50");
  EXPECT_EQ(labelText(&window, "oBatches"), "1");
  auto* report = window.findChild<QListView*>("oReport");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->model()->rowCount(), 2);
  EXPECT_EQ(qv::kit::fromQt(report->model()->index(0, 0).data().toString()), "Character(13):Position(106)");
  // A small tree opens fully expanded; selecting a node names it in the main window's title.
  QTreeView* tree = window.tree();
  const QModelIndex root = tree->model()->index(0, 0);
  const QModelIndex isa = tree->model()->index(1, 0, root);
  const QModelIndex set = tree->model()->index(1, 0, isa);
  EXPECT_TRUE(tree->isExpanded(set));
  tree->setCurrentIndex(set);
  EXPECT_EQ(qv::kit::fromQt(main.windowTitle()), "ST_         1");

  ui.answerText((dir / "b.x12").string());
  window.selectFile();
  EXPECT_EQ(labelText(&window, "oClaims"), "0");
  EXPECT_EQ(labelText(&window, "oRemittanceTotal"), "7.50");
  EXPECT_EQ(report->model()->rowCount(), 0);
  // A cancelled picker: the root only and zero counters.
  window.selectFile();
  EXPECT_EQ(labelText(&window, "oRemittances"), "0");
  EXPECT_EQ(tree->model()->rowCount(), 1);
  EXPECT_EQ(tree->model()->rowCount(tree->model()->index(0, 0)), 0);
  qv::kit::setDialogParent(nullptr);
}

}  // namespace
