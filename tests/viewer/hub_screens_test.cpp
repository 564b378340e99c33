// The viewer hub's interactive paths through the selectors to the raw
// segment browser, headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QAbstractItemView>
#include <QPushButton>

#include "modal_script.h"
#include "platform/kit/scripted_ui.h"
#include "base/state.h"
#include "test_support.h"
#include "viewer/entry_points.h"
#include "viewer/screen_registry.h"
#include "viewer/selectors.h"
#include "viewer/viewer_hub.h"

namespace qv {
namespace {

using qvtest::ModalScript;

// Keeps only visible top-level widgets named "CTLD70220", so a browser that was closed but is
// still listed among the top-level widgets is not counted.
std::vector<QWidget*> openBrowsers() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == "CTLD70220") out.push_back(w);
  return out;
}

void closeBrowsers() {
  for (QWidget* w : openBrowsers()) w->close();
  // Lets the close events run before anything counts browsers again. SetUp and TearDown both call
  // this, so one test's browsers never show up in another test's count.
  QApplication::processEvents();
}

std::vector<std::string> listLines(QWidget* dialog) {
  std::vector<std::string> lines;
  // Reads column 0 of the first item view found in the dialog. The dialog must hold a list, or
  // findChild gives null here.
  auto* model = dialog->findChild<QAbstractItemView*>()->model();
  for (int i = 0; i < model->rowCount(); ++i) lines.push_back(model->index(i, 0).data().toString().toStdString());
  return lines;
}

std::vector<std::string> browserLines(QWidget* browser) {
  std::vector<std::string> lines;
  // Looks the view up by its object name "Line Data" rather than taking the first one, so another
  // view in the browser cannot be read by mistake.
  auto* model = browser->findChild<QAbstractItemView*>("Line Data")->model();
  for (int i = 0; i < model->rowCount(); ++i) lines.push_back(model->index(i, 0).data().toString().toStdString());
  return lines;
}

// Builds a ModalScript step. It copies the list's lines first when items is given, makes row
// current unless row is negative (-1 is used with Exit), then clicks the named button. That click
// has to close the dialog, or ModalScript fails the test.
ModalScript::Step pick(const char* button, int row, std::vector<std::string>* items = nullptr) {
  return [=](QWidget* d) {
    if (items) *items = listLines(d);
    if (row >= 0) qvtest::setCurrentLine(d->findChild<QAbstractItemView*>(), row);
    d->findChild<QPushButton*>(button)->click();
  };
}

class HubScreens : public ::testing::Test {
 protected:
  void SetUp() override { closeBrowsers(); }
  void TearDown() override {
    closeBrowsers();
    // Puts RunMode back even when a test failed part-way, so a changed mode never carries into the
    // next test.
    state().RunMode = qv::RunMode::Interactive;
  }
  std::string view(const std::string& fixture) {
    // Runs the hub in Interactive mode on a fixture under x12/; the interactive paths tested here
    // all expect an empty result.
    return CTLD70200("P", 0, "", qvtest::fixture("x12/" + fixture).string(), "", ViewerOutputMode::Interactive);
  }
  ScriptedUi sui;
  // Members are built in declaration order, so sui exists before scope refers to it and outlives
  // it.
  UiScope scope{sui};
};

TEST_F(HubScreens, YesToSeparateSetsShowsTheSetSelectorOncePerSet) {
  // Queues the answer to the single question on whether to see the sets one by one.
  sui.answerYes();
  std::vector<std::string> items;
  ModalScript script;
  // The selector comes back after each pick. Row 1 is chosen first, and only the first step copies
  // the list.
  script.then("CTLD70224", pick("Select Set", 1, &items))  // the second set first
      .then("CTLD70224", pick("Select Set", 0));
  EXPECT_EQ(view("two_sets.x12"), "");
  EXPECT_TRUE(script.done());

  ASSERT_EQ(sui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(sui.promptsOf("yesno")[0].title, " Multiple Set Batch File.");
  EXPECT_EQ(sui.promptsOf("yesno")[0].text, "Would you like to see the individual batchs?");
  EXPECT_EQ(items, (std::vector<std::string>{"1 837  005010X222A1  SUBMITTER ONE", "2 837  005010X222A1  SUBMITTER TWO"}));

  // One browser per chosen set: ISA, GS, the set, GE, IEA.
  std::vector<QWidget*> browsers = openBrowsers();
  ASSERT_EQ(browsers.size(), 2u);
  std::vector<std::vector<std::string>> shown;
  for (QWidget* b : browsers) shown.push_back(browserLines(b));
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a[2] > b[2]; });
  // 14 rows are ISA and GS unnumbered, then 12 numbered lines: ST through SE as 1> to 10>, then GE
  // as 11> and IEA as 12>.
  ASSERT_EQ(shown[0].size(), 14u);
  EXPECT_EQ(shown[0][2], "     1> - ST*837*0002*005010X222A1");
  EXPECT_EQ(shown[0][4], "     3> - NM1*41*2*SUBMITTER TWO*****46*S2");
  EXPECT_EQ(shown[0][11], "    10> - SE*9*0002");
  EXPECT_EQ(shown[0][12], "    11> - GE*2*102");
  EXPECT_EQ(shown[0][13], "    12> - IEA*1*000000102");
  ASSERT_EQ(shown[1].size(), 14u);
  EXPECT_EQ(shown[1][2], "     1> - ST*837*0001*005010X222A1");
  EXPECT_EQ(shown[1][11], "    10> - SE*9*0001");
  EXPECT_EQ(shown[1][12], "    11> - GE*2*102");
  for (QWidget* b : browsers)
    EXPECT_EQ(b->findChild<QLabel*>("ostatus")->text().toStdString(),
              "14 Segments\r\nST=CHR(126) DS=CHR(42) SS=CHR(58) ");
  // The hub must leave RunMode as it found it.
  EXPECT_EQ(state().RunMode, qv::RunMode::Interactive);
}

TEST_F(HubScreens, LeavingTheSetSelectorShowsNothing) {
  sui.answerYes();
  ModalScript script;
  // Exit with row -1 leaves the choice empty, so no browser is expected.
  script.then("CTLD70224", pick("Exit", -1));
  EXPECT_EQ(view("two_sets.x12"), "");
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(openBrowsers().empty());
}

TEST_F(HubScreens, NoToSeparateSetsListsEverySegmentOfTheFile) {
  // The merged table serves the claim screens only; the browser shows the
  // file: both sets' ST and header rows and the last IEA.
  struct Case {
    const char* fixture;
    std::size_t rows;
    // Counted from 1, so the check reads lines[secondSt - 1]. In two_sets.x12, row 13 is numbered
    // 11> because the two header rows carry no number.
    std::size_t secondSt;  // line of the second set's ST
    const char* secondStLine;
  };
  const Case cases[] = {
      {"two_sets_834.x12", 34, 18, "    16> - ST*834*0002*005010X220A1"},
      {"two_sets.x12", 24, 13, "    11> - ST*837*0002*005010X222A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Runs inside the loop because SetUp closes browsers only once per test, and each case must
    // count just its own browser.
    closeBrowsers();
    // Each view asks the question once, so every case queues its own No.
    sui.answerNo();
    EXPECT_EQ(view(c.fixture), "");
    std::vector<QWidget*> browsers = openBrowsers();
    ASSERT_EQ(browsers.size(), 1u);
    std::vector<std::string> lines = browserLines(browsers[0]);
    ASSERT_EQ(lines.size(), c.rows);
    EXPECT_EQ(lines[c.secondSt - 1], c.secondStLine);
    EXPECT_NE(lines.back().find("IEA*1*"), std::string::npos);
    // 13 characters cover "24 Segments\r\n" and "34 Segments\r\n" (2 digits, 9 for " Segments", 2
    // for the line break); a three-digit count would need a longer prefix.
    EXPECT_EQ(browsers[0]->findChild<QLabel*>("ostatus")->text().toStdString().substr(0, 13),
              std::to_string(c.rows) + " Segments\r\n");
  }
}

TEST_F(HubScreens, TwoInterchangesAskForAnInterchangeFirst) {
  std::vector<std::string> items;
  ModalScript script;
  // The selector reopens after Select Batch, and the second step leaves it with Exit.
  script.then("CTLD70205", pick("Select Batch", 1, &items)).then("CTLD70205", pick("Exit", -1));
  EXPECT_EQ(view("two_interchanges.x12"), "");
  EXPECT_TRUE(script.done());
  // With one set per interchange, no yes/no question is asked; the interchange selector comes
  // first.
  EXPECT_TRUE(sui.promptsOf("yesno").empty());
  EXPECT_EQ(items, (std::vector<std::string>{"1 835  000000301  ", "2 835  000000302  "}));
  std::vector<QWidget*> browsers = openBrowsers();
  ASSERT_EQ(browsers.size(), 1u);
  std::vector<std::string> lines = browserLines(browsers[0]);
  ASSERT_EQ(lines.size(), 15u);  // the last interchange keeps the file's last row, its IEA
  // Row 0 is the chosen second interchange's ISA, which holds PAYER02.
  EXPECT_EQ(lines[0].substr(0, 30), "        - ISA*00*          *00");
  EXPECT_NE(lines[0].find("*PAYER02 "), std::string::npos);
  EXPECT_EQ(lines[2], "     1> - ST*835*0002");
  EXPECT_EQ(lines[13], "    12> - GE*1*302");
  EXPECT_NE(lines[14].find("IEA*1*000000302"), std::string::npos) << lines[14];
}

// The browser's "Print" and the interchange selector's "Listing" reach the
// viewer's slots: empty, each answers the notice; filled, each is handed
// the file and table it was opened over.
TEST_F(HubScreens, PrintAndListingReachTheirSlots) {
  ViewerDialogs& dialogs = viewerDialogs();
  // viewerDialogs hands back a shared reference, so the original handlers are copied here and put
  // back near the end of the test.
  const ViewerDialogs kept = dialogs;
  dialogs.printSegmentDump = nullptr;
  // With null handlers, Listing and Print each answer with the "Not available in this build."
  // alert.
  dialogs.selectListingFields = nullptr;
  std::vector<std::string> calls;
  // Installs handlers that record their arguments into calls instead of opening anything.
  auto fill = [&] {
    dialogs.printSegmentDump = [&](const std::string&, const std::filesystem::path& file,
                                   const SharedSegmentTable& table) {
      calls.push_back("dump " + file.filename().string() + " " + std::to_string(table->rowCount()));
    };
    dialogs.selectListingFields = [&](const SelectorContext& context, const SharedSegmentTable& table) {
      calls.push_back("fields " + context.file.filename().string() + " " + std::to_string(table->rowCount()) +
                      " mode " + std::to_string(static_cast<int>(context.mode)));
    };
  };
  ModalScript script;
  // One step runs both Listing cases: the first click, with no handler, gives the alert; the
  // second is recorded. Select Batch then closes the selector, and no row is made current first.
  script.then("CTLD70205", [&](QWidget* selector) {
    selector->findChild<QPushButton*>("Listing")->click();  // empty: the notice
    fill();
    selector->findChild<QPushButton*>("Listing")->click();
    selector->findChild<QPushButton*>("Select Batch")->click();
  });
  script.then("CTLD70205", pick("Exit", -1));
  // InteractiveWithOutputs is passed through as context.mode, which the recording turns into "mode
  // 2".
  EXPECT_EQ(CTLD70200("P", 0, "", qvtest::fixture("x12/two_interchanges.x12").string(), "",
                      ViewerOutputMode::InteractiveWithOutputs),
            "");
  EXPECT_TRUE(script.done());
  std::vector<QWidget*> browsers = openBrowsers();
  ASSERT_EQ(browsers.size(), 1u);
  // fill() set this handler during the selector step, so it is cleared again to test the empty
  // case of Print.
  dialogs.printSegmentDump = nullptr;
  browsers[0]->findChild<QPushButton*>("Print")->click();  // empty: the notice
  fill();
  browsers[0]->findChild<QPushButton*>("Print")->click();
  // One alert comes from the empty Listing and one from the empty Print.
  ASSERT_EQ(sui.promptsOf("alert").size(), 2u);
  EXPECT_EQ(sui.promptsOf("alert")[0].text, "Not available in this build.");
  EXPECT_EQ(sui.promptsOf("alert")[1].text, "Not available in this build.");
  // The selector hands on the whole file (28 segments); the browser, the
  // first interchange's cut (the 14 of the second and its IEA left out).
  EXPECT_EQ(calls, (std::vector<std::string>{"fields two_interchanges.x12 28 mode 2", "dump two_interchanges.x12 13"}));
  // Restores the shared handlers before calls, which the recording lambdas capture, goes out of
  // scope.
  dialogs = kept;
  state().exitStatus = 0;
}

}  // namespace
}  // namespace qv
