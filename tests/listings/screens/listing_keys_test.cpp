// The keys of the listing windows: Enter opens the current entry as
// "Select" does, Escape closes a listing or a detail window (and only it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "app/screens/register_screens.h"
#include "list_lines.h"
#include "listings/remits/remit_listing.h"
#include "platform/kit/scripted_ui.h"
#include "screen_windows.h"
#include "test_support.h"
#include "viewer/viewer_hub.h"

namespace {

using namespace qv;

using qvtest::topLevel;

// The window takes the keys, as the window system's active window does.
void activate(QWidget* window) {
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window, 20000));
}

TEST(ListingKeys, EnterOpensTheCurrentEntryAndEscapeClosesOneWindow) {
  struct Case {
    const char* fixture;
    const char* listing;
    const char* list;
    const char* detail;
  };
  const Case cases[] = {
      {"listings/837p_list.x12", "CTLD70206", "Claim", "CTLD70203"},
      {"remits/edge.835", "oKVT70207", listings::kListingColumnTitle, "oKVT70213"},
  };
  ScriptedUi ui;
  UiScope scope{ui};
  registerScreens();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto file = qvtest::fixture(c.fixture);
    viewX12File("", 0, "", file, file.parent_path(), ViewerOutputMode::Interactive);
    QWidget* listing = topLevel(c.listing);
    ASSERT_NE(listing, nullptr);
    QTreeView* lines = qvtest::listLines(listing, c.list);
    ASSERT_NE(lines, nullptr);
    qvtest::setCurrentLine(lines, 1);
    // The window opens with the keys going to its list.
    activate(listing);
    ASSERT_EQ(QApplication::focusWidget(), lines);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* detail = topLevel(c.detail);
    ASSERT_NE(detail, nullptr) << "Enter did not open the entry";
    EXPECT_EQ(QApplication::topLevelWidgets().count(detail), 1);
    // Escape in the detail closes the detail only.
    activate(detail);
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_EQ(topLevel(c.detail), nullptr);
    EXPECT_NE(topLevel(c.listing), nullptr);
    activate(listing);
    QTest::keyClick(lines, Qt::Key_Escape);
    EXPECT_EQ(topLevel(c.listing), nullptr);
    qvtest::closeAllWindows();
  }
}

}  // namespace
