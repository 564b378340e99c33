// The 835 windows opened headless: "View X12 File" on an 835 reaches the
// listing through the hub's registry; Select opens the detail, EOB the
// explanation of benefits; every window is non-modal, resizable and
// cascades from its opener. With QV_SCREENSHOT_DIR set (under a display,
// e.g. xvfb-run) the three windows are saved as pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

#include "../../codelists/code_list_folder.h"
#include "../../remits/remit_fixture.h"
#include "../../viewer/modal_script.h"
#include "app/screens/register_screens.h"
#include "listings/common/report_formatter.h"
#include "listings/remits/remit_set_listing.h"
#include "listings/screens/remit_screens.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "list_lines.h"
#include "screen_windows.h"
#include "viewer/viewer_hub.h"

namespace {

using qvtest::topLevel;

// Closes every visible top-level window, then processes events so the closes are delivered before
// the next lookup by name; a window still open would be found by topLevel in the next test.
void closeAll() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->close();
  QApplication::processEvents();
}

// Returns the text of each line in the list titled by list; when listLines finds no such view, the
// loop stops at once and the result is empty.
std::vector<std::string> lines(QWidget* window, const char* list) {
  std::vector<std::string> out;
  const QTreeView* view = qvtest::listLines(window, list);
  for (int i = 0; view && i < qvtest::lineCount(view); ++i) out.push_back(qvtest::lineText(view, i));
  return out;
}

// Clicks the button with this object name; a missing button fails the test and returns from this
// helper without clicking, and the events processed afterwards let any window the click opens show
// up.
void click(QWidget* window, const char* button) {
  auto* b = window->findChild<QPushButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  b->click();
  QApplication::processEvents();
}

// Differing minimum and maximum sizes are read as resizable, since a fixed-size window has both
// equal.
void expectOwnWindow(QWidget* w) {
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isWindow());
  EXPECT_FALSE(w->isModal());
  EXPECT_NE(w->minimumSize(), w->maximumSize());  // resizable
}

TEST(RemitScreens, ViewX12FileOpensTheListingDetailAndEob) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::registerScreens();
  // The fixture is an 835 holding four claims; its folder also serves as the start folder for the
  // viewer.
  const auto file = qvtest::fixture("remits/edge.835");
  // The call is expected to return an empty string and to leave the listing open as a top-level
  // window found by its object name.
  EXPECT_EQ(qv::viewX12File("", 0, "", file, file.parent_path(), qv::ViewerOutputMode::Interactive), "");
  QWidget* listing = topLevel("oKVT70207");
  expectOwnWindow(listing);
  EXPECT_EQ(listing->windowTitle().toStdString(), "View X12 835 Version 00501 \u2014 edge.835, set 0001");
  const auto rows = lines(listing, qv::listings::kListingColumnTitle);
  // Four rows, one per claim, matching the "4 claims" of the summary label; rows[3] is the fourth
  // claim.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], "4                                 40.00      0.00       0.00");
  EXPECT_EQ(listing->findChild<QLabel*>("oSummary")->text().toStdString(), "4 claims  Billed = $340.00   Paid = $220.00");
  EXPECT_EQ(listing->findChild<QPushButton*>("Export"), nullptr);  // not in the interactive mode

  // Search finds the last row.
  {
    // The script answers the dialog CTL702SEEK when Search opens it; it lives in its own block so
    // it ends once the click has returned.
    qvtest::ModalScript script;
    script.then("CTL702SEEK", [](QWidget* d) {
      // Lower-case "richard" reaches the claim whose subscriber is RICHARD Z. ROE, so the search
      // ignores case.
      d->findChild<QLineEdit*>()->setText("richard");
      d->findChild<QPushButton*>("Find")->click();
    });
    click(listing, "Search");
  }
  QTreeView* list = qvtest::listLines(listing, qv::listings::kListingColumnTitle);
  // Row 2 is zero-based, the third line; Select below opens that claim, which the detail's
  // subscriber line confirms.
  EXPECT_EQ(list->currentIndex().row(), 2);

  click(listing, "Select");
  QWidget* detail = topLevel("oKVT70213");
  expectOwnWindow(detail);
  // Both coordinates larger than the listing's: the detail cascades down and right from its
  // opener.
  EXPECT_GT(detail->pos().x(), listing->pos().x());
  EXPECT_GT(detail->pos().y(), listing->pos().y());
  const auto view1 = lines(detail, "Remittance Data Detail");
  ASSERT_GE(view1.size(), 2u);
  EXPECT_EQ(view1[0], "Subscriber:");
  EXPECT_EQ(view1[1], "     RICHARD Z. ROE");
  // Change View swaps the detail's rendering; the new one ends with an empty line and differs from
  // the first view.
  click(detail, "Change View");
  EXPECT_EQ(lines(detail, "Remittance Data Detail").back(), "");
  EXPECT_NE(lines(detail, "Remittance Data Detail"), view1);
  // EOB is clicked on the detail, so the EOB window's position is compared with the detail, its
  // opener.
  click(detail, "EOB");
  QWidget* eob = topLevel("EOB");
  expectOwnWindow(eob);
  EXPECT_EQ(lines(eob, "Explanation of Benefits").front(), "Explanation of Benefits");
  // A step down and right, or back at the corner when that would leave the screen.
  EXPECT_NE(eob->pos(), detail->pos());

  // Closing the detail leaves the listing open.
  detail->close();
  // Lets the close be handled before the listing is looked up again.
  QApplication::processEvents();
  EXPECT_NE(topLevel("oKVT70207"), nullptr);

  // Pictures are taken only when QV_SCREENSHOT_DIR is set and non-empty; grab renders each widget
  // into a pixmap saved as PNG.
  if (const char* out = std::getenv("QV_SCREENSHOT_DIR"); out && *out) {
    // Raising and processing events brings the listing to the front before it is grabbed.
    listing->raise();
    QApplication::processEvents();
    EXPECT_TRUE(listing->grab().save(QString::fromStdString(std::string(out) + "/remit_listing.png")));
    // The detail was closed above, so Select is clicked again to open a fresh one to photograph.
    click(listing, "Select");
    QWidget* again = topLevel("oKVT70213");
    EXPECT_TRUE(again->grab().save(QString::fromStdString(std::string(out) + "/remit_detail.png")));
    // The EOB window is grabbed through its earlier pointer, as closing the detail is expected to
    // have left it open.
    EXPECT_TRUE(eob->grab().save(QString::fromStdString(std::string(out) + "/remit_eob.png")));
  }
  closeAll();
}

// A listing of thousands of claims: the list shows a model over the rows
// (no item per row), every row is there with its number, a long name far
// down is not cut, and Search reaches it and scrolls it into view.
TEST(RemitScreens, AListingOfManyClaimsShowsEveryRowWithoutAnItemPerRow) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::registerScreens();
  qvtest::TempDir dir;
  // claims is the claim count and longOne the one-based number of the claim given the long name,
  // so it sits on zero-based row longOne - 1 = 2998.
  const int claims = 3000, longOne = 2999;
  // The interchange is built in memory: a fixed header and payer/payee segments, then one CLP and
  // one NM1 per claim.
  std::string x12 =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*PAYER01*SUBMITTER01*20240201*0900*201*X*005010X221A1~ST*835*0001~BPR*I*1.00*C*CHK************20240201~"
      "TRN*1*CHK1*1999999999~N1*PR*PLAN~N1*PE*CLINIC*XX*1234567893~LX*1~";
  for (int n = 1; n <= claims; ++n) {
    // Each other claim n gets the last name DOE followed by n, which the row checks below look
    // for.
    const std::string last = n == longOne ? "WOLFESCHLEGELSTEINHAUSENBERGERDORFFWELCHEVORALTERN" : "DOE" + std::to_string(n);
    x12 += "CLP*PCN" + std::to_string(n) + "*1*1.00*1.00*0*12~NM1*QC*1*" + last + "*JOHN~";
  }
  // The SE count grows by 2 * claims for the CLP and NM1 added per claim.
  x12 += "SE*" + std::to_string(8 + 2 * claims) + "*0001~GE*1*201~IEA*1*000000201~";
  const auto file = dir / "many.835";
  qvtest::writeFile(file, x12);
  ASSERT_EQ(qv::viewX12File("", 0, "", file, dir.path(), qv::ViewerOutputMode::Interactive), "");
  QWidget* listing = topLevel("oKVT70207");
  ASSERT_NE(listing, nullptr);
  // No QTreeWidget child at all: the list is a view over a model rather than an item per row.
  EXPECT_EQ(listing->findChild<QTreeWidget*>(), nullptr);
  QTreeView* list = qvtest::listLines(listing, qv::listings::kListingColumnTitle);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(qvtest::columnTitle(list), qv::listings::kListingColumnTitle);
  ASSERT_EQ(qvtest::lineCount(list), claims);
  EXPECT_EQ(list->currentIndex().row(), 0);
  const std::string lastRow = qvtest::lineText(list, claims - 1);
  // The last row, zero-based 2999, is claim 3000 and begins with its number and a space.
  EXPECT_TRUE(lastRow.starts_with("3000 ")) << lastRow;
  EXPECT_NE(lastRow.find("DOE3000"), std::string::npos) << lastRow;
  EXPECT_NE(lastRow.find("1.00"), std::string::npos) << lastRow;
  const std::string longRow = qvtest::lineText(list, longOne - 1);
  ASSERT_NE(longRow.find("WOLFESCHLEGELSTEINHAUSENBERGERDORFFWELCHEVORALTERN"), std::string::npos) << longRow;
  // The column is at least as wide as the long row's full pixel advance, so no part of the name is
  // cut.
  EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QString::fromStdString(longRow)));
  {
    qvtest::ModalScript script;
    script.then("CTL702SEEK", [](QWidget* d) {
      d->findChild<QLineEdit*>()->setText("wolfeschlegel");
      d->findChild<QPushButton*>("Find")->click();
    });
    click(listing, "Search");
  }
  EXPECT_EQ(list->currentIndex().row(), longOne - 1);
  QApplication::processEvents();
  // The current row's rectangle meeting the viewport shows Search scrolled it into view.
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
  // The type-ahead: a line begins with its number, so a letter matches
  // none and the current line stays; a number and the name reach its line.
  {
    // Qt's keyboardSearch appends to the previous text only within keyboardInputInterval; at 1 ms,
    // each 5 ms sleep makes the next call a fresh search, and the old interval is restored
    // afterwards.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    list->keyboardSearch("w");
    EXPECT_EQ(list->currentIndex().row(), longOne - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Matches as a case-insensitive prefix: claim 2998 is zero-based row 2997.
    list->keyboardSearch("2998 john doe2998");
    EXPECT_EQ(list->currentIndex().row(), 2997);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // No line starts with this text, so the current line stays on row 2997.
    list->keyboardSearch("2998 john doe2999");
    EXPECT_EQ(list->currentIndex().row(), 2997);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    list->keyboardSearch("2999 JOHN WOLFE");
    EXPECT_EQ(list->currentIndex().row(), longOne - 1);
    QApplication::setKeyboardInputInterval(interval);
  }
  click(listing, "Select");
  QWidget* detail = topLevel("oKVT70213");
  ASSERT_NE(detail, nullptr);
  const auto shown = lines(detail, "Remittance Data Detail");
  // Some line of the detail carries the long name, so the selected row was the long claim.
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [](const std::string& l) { return l.find("WOLFESCHLEGEL") != std::string::npos; }),
            shown.end());
  closeAll();
}

TEST(RemitScreens, FormatWritesTheReportWithTheSegmentListingOnly) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // The recorder keeps the launches requested during the test, checked after Format.
  qv::LaunchRecorder launches;
  // The chooser answers through the scripted Ui, not the Qt dialog another
  // test may have registered.
  qv::listings::registerFormatChooser({});
  qvtest::TempDir dir;
  const qvtest::LoadedRemits r("one_plb.835");
  // The source is built from the loaded segments and claim starts, with the temporary folder for
  // output.
  const auto source = qv::listings::makeRemittanceSource(r.table, r.starts, "one_plb.835", dir.path());
  // Test mode with no parent; the Export button appears in this mode, unlike the Interactive
  // listing of the first test.
  QWidget* listing = qv::listings::openRemittanceListingWindow(source, qv::ViewerOutputMode::Test, nullptr);
  EXPECT_NE(listing->findChild<QPushButton*>("Export"), nullptr);  // modes above 1 show it
  const std::filesystem::path out = dir / "format.txt";
  // The answers are queued in order: the choice is taken by the format chooser, then the text
  // prompt receives the output path.
  ui.answerChoice(0);  // Text
  ui.answerText(out.string());
  click(listing, "Format");
  const std::string report = qvtest::readFile(out);
  // Header, then straight into the segment listing: an 835 report has no
  // listing rendering of its own.
  const std::string header = "X12 Report\r\n" + std::string(60, '-') + "\r\n\r\n";
  ASSERT_TRUE(report.starts_with(header)) << report;
  // The search for "CLP*" starts after the header, so the match comes from the segment listing.
  EXPECT_NE(report.find("CLP*", header.size()), std::string::npos) << report;
  // Exactly one launch, whose last argument is the written file: the report is opened once it is
  // saved.
  ASSERT_EQ(launches.launches().size(), 1u);
  EXPECT_EQ(launches.launches()[0].back(), out.string());
  closeAll();
}

// No screens are registered and only report modes are used, so each call returns text instead of a
// window.
TEST(RemitScreens, ReportModesRenderWithoutAWindow) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  const qvtest::LoadedRemits r("edge.835");
  qv::SetScreenCall call;
  call.table = &r.table;
  call.claimStarts = r.starts;
  call.file = "edge.835";
  call.startFolder = ".";
  // ListLines returns the rows joined by CRLF; the first line is the first claim's name and
  // amounts.
  call.mode = qv::ViewerOutputMode::ListLines;
  const std::string rows = qv::listings::showRemittanceListingForSet(call);
  EXPECT_EQ(rows.substr(0, rows.find("\r\n")), "JOHN  Q. DOE                    100.00     70.00      20.00");
  call.mode = qv::ViewerOutputMode::Rtf;
  // Only the first 20 characters of the RTF are compared: the remit number paragraph and the start
  // of the next line.
  EXPECT_EQ(qv::listings::showRemittanceListingForSet(call).substr(0, 20), "Remit # :1\\par\r\nPati");
  call.mode = qv::ViewerOutputMode::Html;
  const std::string head =
      "<A NAME=\"0000\"></A><H2>835 Remittance Data.</H2><HR>Remittances in file=         4<BR>"
            "Total charges in file=340.00<BR>Total paid in file=220.00<BR>";
  EXPECT_EQ(qv::listings::showRemittanceListingForSet(call).substr(0, head.size()), head);
  // WriterFirst yields no text and instead prompts that a 276 cannot be made from an 835.
  call.mode = qv::ViewerOutputMode::WriterFirst;
  EXPECT_EQ(qv::listings::showRemittanceListingForSet(call), "");
  ASSERT_FALSE(ui.prompts().empty());
  EXPECT_EQ(ui.prompts().back().text, "276 cannot be created from an 835.");
  // None of the modes above left a listing window open.
  EXPECT_EQ(topLevel("oKVT70207"), nullptr);
}

}  // namespace

// The claim detail shows reason and remark codes: without their texts it
// says once, under the lines, where the texts come from.
TEST(RemitScreens, DetailSaysWhereCodeTextsComeFromWhenTheyAreMissing) {
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  qv::registerScreens();
  qvtest::TempDir lists;
  // Each code list holds a header and one code, written in CRLF lines.
  qvtest::writeFile(lists / "carc.csv", "code,text\r\n45,Charge exceeds fee schedule\r\n");
  qvtest::writeFile(lists / "rarc.csv", "code,text\r\nN1,You may appeal this decision\r\n");
  struct Case {
    const char* name;
    std::filesystem::path folder;
    bool hint;
  } cases[] = {{"no code lists", lists / "none", true}, {"both lists", lists.path(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is set before each view so the detail reads its lists from that case's folder.
    qv::setCodeListFolder(c.folder);
    const auto file = qvtest::fixture("remits/edge.835");
    qv::viewX12File("", 0, "", file, file.parent_path(), qv::ViewerOutputMode::Interactive);
    QWidget* listing = topLevel("oKVT70207");
    ASSERT_NE(listing, nullptr);
    click(listing, "Select");
    QWidget* detail = topLevel("oKVT70213");
    ASSERT_NE(detail, nullptr);
    auto* hint = detail->findChild<QLabel*>("oCodeTextHint");
    // The hint label exists exactly when the lists are missing.
    EXPECT_EQ(hint != nullptr, c.hint);
    if (hint) {
      EXPECT_NE(hint->text().toStdString().find("carc.csv, rarc.csv not found in " + c.folder.string()),
                std::string::npos);
      EXPECT_NE(hint->text().indexOf("CODELISTS= in the [SYSTEM] section of v7.ini"), -1);
    }
    closeAll();
  }
  // Resets the code-list setting so later tests do not read this test's temporary folder.
  qvtest::useNoCodeLists();
}
