/*
 * Drives the X12 file information and file compare windows through a scripted UI that answers
 * their file pickers, then checks what they show: counter labels, the report list and the item
 * models behind their trees. The information test loads two files in turn and then cancels the
 * picker. Each load therefore has to replace the previous counters, report and tree rather than
 * add to them. The compare test answers two pickers in order, base file first, and walks both tree
 * models level by level. The test files are written into a temporary folder, and that folder is
 * also passed to each window's constructor.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QTreeView>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/screens/file_compare_window.h"
#include "tools/screens/file_info_window.h"

namespace fs = std::filesystem;

namespace {

// Every test file starts with this same 106-character header; each test varies only the segments
// appended after it.
const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

std::string labelText(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(name);
  return label ? qv::kit::fromQt(label->text()) : "<none>";
}

TEST(FileInformationWindow, ShowsCountersExpandedTreeAndOnlyTheLastFilesReport) {
  qvtest::TempDir dir;
  // The three CLM amounts 100, 200.50 and 50 feed the claim counters. The CR LF right after the
  // header is what produces the report rows checked below.
  qvtest::writeFile(dir / "a.x12", kIsa + "\r\nST*837*1~HL*1~SBR*P~CLM*A*100~CLM*B*200.50~CLM*C*50~SE*1*1~IEA*1*1~");
  // No CLM and one CLP with 7.5, and no line break after the header, so this file gives zero
  // claims, a remittance total and an empty report.
  qvtest::writeFile(dir / "b.x12", kIsa + "ST*835*1~CLP*P*1*7.5~SE*1*1~IEA*1*1~");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  QMainWindow main;
  // Cleared again at the end, because main is a local that is destroyed when the test returns and
  // the dialog parent would otherwise still point at it.
  qv::kit::setDialogParent(&main);
  qv::FileInformationWindow window(nullptr, dir.path());
  EXPECT_EQ(window.objectName(), "o65200");
  EXPECT_EQ(qv::kit::fromQt(window.windowTitle()), "X12 File Information");
  // Queued before selectFile, which consumes it as the answer to its open prompt.
  ui.answerText((dir / "a.x12").string());
  window.selectFile();
  EXPECT_EQ(ui.promptsOf("open").at(0).title, "Select X12 File");
  EXPECT_EQ(labelText(&window, "oClaims"), "3");
  // The amounts are summed and shown with two decimals: 100 + 200.50 + 50 = 350.50.
  EXPECT_EQ(labelText(&window, "oClaimsTotal"), "350.50");
  EXPECT_EQ(labelText(&window, "oBatches"), "1");
  auto* report = window.findChild<QListView*>("oReport");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->model()->rowCount(), 2);
  // Character 13 at position 106 is the CR that comes right after the 106-character header.
  EXPECT_EQ(qv::kit::fromQt(report->model()->index(0, 0).data().toString()), "Character(13):Position(106)");
  // A small tree opens fully expanded; selecting a node gives its whole
  // text in the tree's tip, and the main window keeps its own caption.
  QTreeView* tree = window.tree();
  // Row 1 is taken at each level: the ISA node under the root, then the ST node under ISA.
  const QModelIndex root = tree->model()->index(0, 0);
  const QModelIndex isa = tree->model()->index(1, 0, root);
  const QModelIndex set = tree->model()->index(1, 0, isa);
  EXPECT_TRUE(tree->isExpanded(set));
  const QString mainTitle = main.windowTitle();
  tree->setCurrentIndex(set);
  EXPECT_EQ(qv::kit::fromQt(tree->toolTip()), "ST_         1");
  EXPECT_EQ(main.windowTitle(), mainTitle);

  // Loading a second file must reset the claim count to 0 rather than keep the earlier 3, and must
  // empty the report.
  ui.answerText((dir / "b.x12").string());
  window.selectFile();
  EXPECT_EQ(labelText(&window, "oClaims"), "0");
  EXPECT_EQ(labelText(&window, "oRemittanceTotal"), "7.50");
  EXPECT_EQ(report->model()->rowCount(), 0);
  // A cancelled picker: the root only and zero counters.
  window.selectFile();
  EXPECT_EQ(labelText(&window, "oRemittances"), "0");
  // After a cancel, the tree holds only its root row, and that root has no children.
  EXPECT_EQ(tree->model()->rowCount(), 1);
  EXPECT_EQ(tree->model()->rowCount(tree->model()->index(0, 0)), 0);
  qv::kit::setDialogParent(nullptr);
}

// The texts of the children of a node of a view's model.
std::vector<std::string> children(QAbstractItemModel* model, const QModelIndex& parent) {
  std::vector<std::string> texts;
  // Only column 0 is read; rowCount is evaluated again on every pass of the loop.
  for (int row = 0; row < model->rowCount(parent); ++row)
    texts.push_back(qv::kit::fromQt(model->index(row, 0, parent).data().toString()));
  return texts;
}

TEST(FileCompareWindow, TreesShowEveryComponentAndTheComparison) {
  qvtest::TempDir dir;
  // The base file has a composite SV1 element, amount 100, and a REF segment. The compare file
  // differs only in amount 150 and has no REF.
  qvtest::writeFile(dir / "a.x12", kIsa + "SV1*HC:99213:25*100~REF*A:B*X~");
  qvtest::writeFile(dir / "b.x12", kIsa + "SV1*HC:99213:25*150~");
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qv::FileCompareWindow window(nullptr, dir.path());
  EXPECT_EQ(window.objectName(), "o63400");
  EXPECT_EQ(qv::kit::fromQt(window.windowTitle()), "X12 File Compare");
  ui.answerText((dir / "a.x12").string());
  ui.answerText((dir / "b.x12").string());
  // The two queued answers are consumed in order: the first for the base file, the second for the
  // file to compare.
  window.selectFiles();
  ASSERT_EQ(ui.promptsOf("open").size(), 2u);
  EXPECT_EQ(ui.promptsOf("open")[0].title, "Select the Base X12 File");
  EXPECT_EQ(ui.promptsOf("open")[1].title, "Select the X12 File to Compare to the Base File");

  QAbstractItemModel* files = window.fileTree()->model();
  EXPECT_EQ(children(files, {}),
            (std::vector<std::string>{"Base File:" + (dir / "a.x12").string(), "Compare File:" + (dir / "b.x12").string()}));
  const QModelIndex base = files->index(0, 0);
  EXPECT_EQ(children(files, base), (std::vector<std::string>{"Segment ISA", "Segment SV1", "Segment REF"}));
  const QModelIndex sv1 = files->index(1, 0, base);
  // A composite element has no Value suffix; its components become Sub Element children numbered
  // from 1.
  EXPECT_EQ(children(files, sv1), (std::vector<std::string>{"Element SV11", "Element SV12 Value=100"}));
  EXPECT_EQ(children(files, files->index(0, 0, sv1)),
            (std::vector<std::string>{"Sub Element SV11-1 Value=HC", "Sub Element SV11-2 Value=99213",
                                      "Sub Element SV11-3 Value=25"}));
  const QModelIndex ref = files->index(2, 0, base);
  EXPECT_EQ(children(files, files->index(0, 0, ref)),
            (std::vector<std::string>{"Sub Element REF1-1 Value=A", "Sub Element REF1-2 Value=B"}));
  // Checks that parent() maps a sub-element row back to its own element row, which the view needs
  // to navigate upward.
  EXPECT_EQ(files->parent(files->index(1, 0, files->index(0, 0, ref))), files->index(0, 0, ref));

  QAbstractItemModel* comparison = window.comparisonTree()->model();
  EXPECT_EQ(children(comparison, {}), std::vector<std::string>{"File Segment Comparison"});
  const QModelIndex data = comparison->index(0, 0, comparison->index(0, 0));
  // A segment present only in the base file is listed as a Missing Segment row.
  EXPECT_EQ(children(comparison, data), (std::vector<std::string>{"Segment ISA", "Segment SV1", "Missing Segment REF - "}));
  const QModelIndex element = comparison->index(0, 0, comparison->index(1, 0, data));
  EXPECT_EQ(children(comparison, element),
            (std::vector<std::string>{"SV11 Match SV1", "SV12 Match HC:99213:25", "SV13 Source 100", "Comparison 150"}));
  EXPECT_EQ(comparison->parent(comparison->index(2, 0, element)), element);
  EXPECT_EQ(window.report()->model()->rowCount(), 2);
}

}  // namespace
