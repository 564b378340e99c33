// The window rules of the viewer screens, headless: windows that outlive
// the window that opened them, selectors that never freeze the browsers
// they open, cascading, whole values, one shared table.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include "base/state.h"
#include "modal_script.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "viewer/entry_points.h"
#include "viewer/raw_browser.h"
#include "viewer/screens/entry_points.h"
#include "x12/fixture_tables.h"

namespace qv {
namespace {

using qvtest::ModalScript;

std::vector<QWidget*> visibleWindows(const char* name) {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) out.push_back(w);
  return out;
}

void closeAll() {
  for (const char* name : {"CTLD70220", "CTLD70201", "CTLD70202"})
    for (QWidget* w : visibleWindows(name)) w->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPushButton* button(QWidget* window, const char* name) {
  auto* b = window->findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

std::string titleOf(QWidget* browser) { return browser->findChild<QLabel*>("otitle")->text().toStdString(); }

SharedSegmentTable sharedFixture(const std::string& name) {
  return std::make_shared<const SegmentTable>(qvtest::loadX12Fixture(name));
}

class WindowRules : public ::testing::Test {
 protected:
  void SetUp() override { closeAll(); }
  void TearDown() override {
    closeAll();
    state().RunMode = qv::RunMode::Interactive;
  }
  ScriptedUi sui;
  UiScope scope{sui};
};

TEST_F(WindowRules, BrowserFromASelectorTakesClicksWhileItWaitsAndOutlivesIt) {
  sui.answerYes();  // the sets one by one
  std::string titleWhileWaiting;
  QPoint selectorAt, browserAt;
  ModalScript script;
  script.then("CTLD70224", [&](QWidget* selector) {
    button(selector, "View Data")->click();
    std::vector<QWidget*> browsers = visibleWindows("CTLD70220");
    ASSERT_EQ(browsers.size(), 1u);
    QApplication::processEvents();
    // A click as the window system delivers it: a window that the selector
    // blocked would drop it.
    QPushButton* changeView = button(browsers[0], "Change View");
    QTest::mouseClick(browsers[0]->windowHandle(), Qt::LeftButton, {},
                      changeView->mapTo(browsers[0], changeView->rect().center()));
    titleWhileWaiting = titleOf(browsers[0]);
    selectorAt = selector->pos();
    browserAt = browsers[0]->pos();
    button(selector, "Exit")->click();
  });
  EXPECT_EQ(CTLD70200("P", 0, "", qvtest::fixture("x12/two_sets_834.x12").string(), "",
                      ViewerOutputMode::Interactive),
            "");
  EXPECT_TRUE(script.done());
  EXPECT_EQ(titleWhileWaiting, "ID   Segment Error Note");  // the next view's column title
  // Cascaded from the selector, and still open after it closed.
  EXPECT_EQ(browserAt, selectorAt + QPoint(32, 32));
  std::vector<QWidget*> browsers = visibleWindows("CTLD70220");
  ASSERT_EQ(browsers.size(), 1u);
  EXPECT_EQ(browsers[0]->parentWidget(), nullptr);
  EXPECT_EQ(browsers[0]->findChild<QAbstractItemView*>("Line Data")->model()->rowCount(), 34);
}

TEST_F(WindowRules, WindowsOpenedFromOneWindowCascadeAndCloseAlone) {
  SharedSegmentTable table = sharedFixture("837p_two_claims.x12");
  showSegmentBrowser("", "", table, ViewerOutputMode::Interactive);
  std::vector<QWidget*> browsers = visibleWindows("CTLD70220");
  ASSERT_EQ(browsers.size(), 1u);
  QWidget* browser = browsers[0];
  auto* list = browser->findChild<QAbstractItemView*>("Line Data");
  qvtest::setCurrentLine(list, 3);
  button(browser, "Select")->click();
  button(browser, "Select")->click();
  std::vector<QWidget*> segments = visibleWindows("CTLD70201");
  ASSERT_EQ(segments.size(), 2u);
  // The second steps past the first instead of covering it.
  std::sort(segments.begin(), segments.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  EXPECT_EQ(segments[0]->pos(), browser->pos() + QPoint(32, 32));
  EXPECT_EQ(segments[1]->pos(), browser->pos() + QPoint(64, 64));

  // Closing the browser closes only the browser.
  browser->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(visibleWindows("CTLD70220").empty());
  ASSERT_EQ(visibleWindows("CTLD70201").size(), 2u);
  // The segment dialog still works on the shared table.
  QWidget* segment = visibleWindows("CTLD70201")[0];
  button(segment, "Select")->click();
  ASSERT_EQ(visibleWindows("CTLD70202").size(), 1u);
  segment->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(visibleWindows("CTLD70201").size(), 1u);
  EXPECT_EQ(visibleWindows("CTLD70202").size(), 1u);
}

TEST_F(WindowRules, SelectsShareTheBrowsersTableWithoutACopy) {
  SharedSegmentTable table = sharedFixture("837p_two_claims.x12");
  const long before = table.use_count();
  showSegmentBrowser("", "", table, ViewerOutputMode::Interactive);
  QWidget* browser = visibleWindows("CTLD70220").at(0);
  EXPECT_EQ(table.use_count(), before + 1);
  button(browser, "Select")->click();
  button(browser, "Select")->click();
  std::vector<QWidget*> segments = visibleWindows("CTLD70201");
  ASSERT_EQ(segments.size(), 2u);
  // Each dialog holds the one table: two more owners, no second table.
  EXPECT_EQ(table.use_count(), before + 3);
  const auto address = reinterpret_cast<quintptr>(table.get());
  EXPECT_EQ(browser->property("segmentTable").value<quintptr>(), address);
  for (QWidget* s : segments) EXPECT_EQ(s->property("segmentTable").value<quintptr>(), address);
  closeAll();
  EXPECT_EQ(table.use_count(), before);
}

TEST_F(WindowRules, LongValuesCanBeReadWhole) {
  const std::string value80 =
      "PATIENT REPORTS INTERMITTENT PAIN IN LOWER BACK SINCE MARCH REFERRED FOR THERAPY";
  ASSERT_EQ(value80.size(), 80u);
  const Delimiters d{'~', '*', ':', '^'};
  SegmentTable t;
  const std::string text = "NTE*ADD*" + value80;
  loadSegmentTable(t, text + "~SE*2*1~", 2, d, CTL70200AC());
  SharedSegmentTable table = std::make_shared<const SegmentTable>(std::move(t));

  // The element dialog holds the whole value, wrapped inside its width,
  // selectable for copying.
  CTLD70202(2, table, "", "NTE", text, ViewerOutputMode::Interactive);
  QWidget* element = visibleWindows("CTLD70202").at(0);
  auto* shown = element->findChild<QPlainTextEdit*>("ovalue");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->toPlainText().toStdString(), value80);
  EXPECT_TRUE(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(shown->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(shown->document()->size().height(), shown->viewport()->height());

  // The segment dialog wraps a line rather than cutting it.
  CTLD70201(table, "", "NTE", text, ViewerOutputMode::Interactive);
  QWidget* segment = visibleWindows("CTLD70201").at(0);
  auto* lines = segment->findChild<QTreeWidget*>("Line Data");
  ASSERT_EQ(lines->topLevelItemCount(), 2);
  EXPECT_EQ(lines->topLevelItem(1)->text(0).toStdString(), "Element 2 = " + value80);
  const int oneLine = lines->fontMetrics().height();
  EXPECT_GE(lines->visualItemRect(lines->topLevelItem(1)).height(), 2 * oneLine);

  // The browser starts at its documented size, grows with the window and
  // scrolls sideways to the end of its longest line.
  showSegmentBrowser("", "", table, ViewerOutputMode::Interactive);
  QWidget* browser = visibleWindows("CTLD70220").at(0);
  EXPECT_EQ(browser->size(), QSize(600, 400));
  auto* list = browser->findChild<QAbstractItemView*>("Line Data");
  const int listWidth = list->width();
  browser->resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(list->width(), listWidth + 300);
  const int whole = list->fontMetrics().horizontalAdvance(QString::fromStdString(displayLine(
      segmentListLine(*table, 1, SegmentListView::Segment))));
  browser->resize(320, 240);
  QApplication::processEvents();
  EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), whole);
}

// Enter and a double-click open the chosen set, as "Select Set" does.
TEST_F(WindowRules, EnterAndDoubleClickInASelectorOpenTheChosenEntry) {
  using Choose = std::function<void(QTreeWidget*)>;
  const std::pair<const char*, Choose> ways[] = {
      {"Enter", [](QTreeWidget* list) { QTest::keyClick(list, Qt::Key_Return); }},
      {"double-click", [](QTreeWidget* list) {
         const QRect at = list->visualItemRect(list->currentItem());
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
       }}};
  for (const auto& [how, choose] : ways) {
    SCOPED_TRACE(how);
    closeAll();
    sui.answerYes();  // the sets one by one
    ModalScript script;
    script
        .then("CTLD70224",
              [choose = choose](QWidget* selector) {
                auto* list = selector->findChild<QTreeWidget*>("Batch Sets");
                ASSERT_NE(list, nullptr);
                list->setCurrentItem(list->topLevelItem(1));
                list->setFocus();
                choose(list);
                if (selector->isVisible()) button(selector, "Exit")->click();  // nothing was chosen
              })
        .then("CTLD70224", [](QWidget* selector) { button(selector, "Exit")->click(); });
    CTLD70200("P", 0, "", qvtest::fixture("x12/two_sets_834.x12").string(), "", ViewerOutputMode::Interactive);
    std::vector<QWidget*> browsers = visibleWindows("CTLD70220");
    ASSERT_EQ(browsers.size(), 1u);
    auto* lines = browsers[0]->findChild<QAbstractItemView*>("Line Data");
    const QModelIndexList hits =
        lines->model()->match(lines->model()->index(0, 0), Qt::DisplayRole, "ROE*RICHARD", 1, Qt::MatchContains);
    EXPECT_EQ(hits.size(), 1) << "the second set was not the one opened";
  }
}

// After "Select Set" the selector comes back where it stood, and the window
// just opened stays in front of it with the focus instead of being buried.
TEST_F(WindowRules, ASelectorShownAgainNeverBuriesWhatItOpened) {
  sui.answerYes();  // the sets one by one
  QPoint firstAt, secondAt;
  QWidget* activeWhileWaiting = nullptr;
  ModalScript script;
  script
      .then("CTLD70224",
            [&](QWidget* selector) {
              firstAt = selector->pos();
              button(selector, "Select Set")->click();
            })
      .then("CTLD70224", [&](QWidget* selector) {
        secondAt = selector->pos();
        (void)QTest::qWaitFor([] { return !visibleWindows("CTLD70220").empty() &&
                                    QApplication::activeWindow() == visibleWindows("CTLD70220")[0]; },
                        20000);
        activeWhileWaiting = QApplication::activeWindow();
        button(selector, "Exit")->click();
      });
  CTLD70200("P", 0, "", qvtest::fixture("x12/two_sets_834.x12").string(), "", ViewerOutputMode::Interactive);
  EXPECT_TRUE(script.done());
  std::vector<QWidget*> browsers = visibleWindows("CTLD70220");
  ASSERT_EQ(browsers.size(), 1u);
  EXPECT_EQ(secondAt, firstAt);
  EXPECT_EQ(activeWhileWaiting, browsers[0]);
}

}  // namespace
}  // namespace qv
