// The selectors and the raw segment browser, headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTimer>

#include "modal_script.h"
#include "platform/kit/scripted_ui.h"
#include "x12/delimiters.h"
#include "test_support.h"
#include "x12/fixture_tables.h"
#include "viewer/entry_points.h"
#include "viewer/raw_browser.h"
#include "viewer/selectors.h"

namespace qv {
namespace {

SegmentTable loadFixture(const std::string& name) { return qvtest::loadX12Fixture(name); }

// Returns the first visible top-level widget with this object name, or null; hidden windows are
// skipped, so a dialog that has closed no longer matches.
QWidget* findTop(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

void clickLater(const char* dialog, const char* button, int row) {
  // A zero-delay timer queues the click, so it runs inside the event loop of the modal dialog that
  // the next call opens and blocks on. The ASSERT only leaves this lambda.
  QTimer::singleShot(0, [=] {
    QWidget* d = findTop(dialog);
    ASSERT_NE(d, nullptr);
    // A row below zero leaves the selection as it is.
    if (row >= 0) qvtest::setCurrentLine(d->findChild<QAbstractItemView*>(), row);
    d->findChild<QPushButton*>(button)->click();
  });
}

// Types text into a dialog's entry field and presses the button.
qvtest::ModalScript::Step enter(const char* text, const char* button) {
  // The text is set before the click, so the button's handler reads the typed value.
  return [=](QWidget* d) {
    d->findChild<QLineEdit*>()->setText(text);
    d->findChild<QPushButton*>(button)->click();
  };
}

TEST(Selectors, ChoosingAnInterchangeAndASetCutsTheTable) {
  SegmentTable t = loadFixture("two_interchanges.x12");
  SelectorContext ctx;
  // Queued before the blocking call that opens the dialog.
  clickLater("CTLD70205", "Select Batch", 1);
  SegmentTable second = CTLD70205(ctx, t, 0);
  ASSERT_EQ(second.rowCount(), 15u);  // with the file's last row, its IEA
  EXPECT_EQ(second.id(1), "ISA");
  EXPECT_EQ(second.text(2), "\nGS*HP*PAYER02*SUBMITTER01*20240202*0900*302*X*005010X221A1");
  EXPECT_EQ(second.column(1, 10), "");
  clickLater("CTLD70205", "Exit", -1);
  // Exit chooses nothing, so the cut table comes back empty.
  EXPECT_EQ(CTLD70205(ctx, t, 0).rowCount(), 0u);

  SegmentTable sets = loadFixture("two_sets.x12");
  clickLater("CTLD70224", "Select Set", 1);
  SegmentTable set2 = CTLD70224(ctx, sets, 0);
  ASSERT_EQ(set2.rowCount(), 14u);
  EXPECT_EQ(set2.text(3), "ST*837*0002*005010X222A1");
  // Report modes cut without a dialog.
  ctx.mode = ViewerOutputMode::Text;
  // Here the third argument picks the set directly: 1 yields the first set, 0001.
  EXPECT_EQ(CTLD70224(ctx, sets, 1).text(3), "ST*837*0001*005010X222A1");
}

TEST(RawBrowser, GoToAndSearchLandOnTheirRows) {
  ScriptedUi sui;
  // For this scope, prompts go to sui and are recorded instead of shown, so the notice can be
  // checked below.
  UiScope scope(sui);
  SegmentTable t = loadFixture("837p_two_claims.x12");
  // Returns with the browser still open and not modal, which is why findTop can find it
  // afterwards.
  CTLD70220("", "", t, ViewerOutputMode::Interactive);
  QWidget* d = findTop("CTLD70220");
  ASSERT_NE(d, nullptr);
  auto* list = d->findChild<QAbstractItemView*>("Line Data");
  // Converts the zero-based model row to the one-based row that the test expects.
  auto currentRow = [&] { return list->currentIndex().row() + 1; };
  EXPECT_EQ(currentRow(), 1);
  // Steps must be queued before the click that opens their modal dialog.
  qvtest::ModalScript script;
  script.then("CTL702GOTO", enter("17", "Go To"));  // segment 17 is row 19, the CLM
  d->findChild<QPushButton*>("Go To")->click();
  EXPECT_EQ(currentRow(), 19);
  std::string offered;
  script.then("CTL702SEEK", [&](QWidget* s) {
    offered = s->findChild<QLineEdit*>()->text().toStdString();
    enter("nm1*il", "Find")(s);
  });
  d->findChild<QPushButton*>("Search")->click();
  EXPECT_EQ(offered, std::string(40, ' '));
  EXPECT_EQ(currentRow(), 26);  // from the row Go To left
  script.then("CTL702SEEK", [&](QWidget* s) {
    offered = s->findChild<QLineEdit*>()->text().toStdString();
    s->findChild<QPushButton*>("Find")->click();
  });
  d->findChild<QPushButton*>("Search")->click();
  EXPECT_EQ(offered, "nm1*il" + std::string(34, ' '));  // the last text, trimmed and padded again
  // This Search resumes after row 26, finds no later match, leaves the row and raises a single
  // notice.
  EXPECT_EQ(currentRow(), 26);  // no further match
  ASSERT_EQ(sui.promptsOf("notice").size(), 1u);
  EXPECT_EQ(sui.promptsOf("notice")[0].text, "nm1*il Not Found");
  // After the user moves the selection, Search starts again at row 1.
  list->setCurrentIndex(list->model()->index(29, 0));
  script.then("CTL702SEEK", enter("NM1*IL", "Find"));
  d->findChild<QPushButton*>("Search")->click();
  EXPECT_EQ(currentRow(), 16);
  for (int i = 0; i < 4; ++i) d->findChild<QPushButton*>("Change View")->click();  // views 3, 4, 5, 1
  // Index 15 is row 16, the row that the last Search landed on.
  EXPECT_EQ(list->model()->index(15, 0).data().toString().toStdString(),
            "    14>2010BA------ NM1*IL*1*DOE*JOHN*A***MI*MEM123456");
  // Exit closes the browser, so it is not left open after the test.
  d->findChild<QPushButton*>("Exit")->click();
}

}  // namespace
}  // namespace qv
