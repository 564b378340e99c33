// The buttons that reach the segment dump and the sheets, pressed as a user
// meets them after "View X12 File": the raw browser's "Print", the
// acknowledgement and message viewers' "Print", and the 835 listing's
// "Print All" and "EOB All".
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "codelists/code_text_files.h"
#include "listings/screens/listing_screens.h"
#include "platform/kit/scripted_ui.h"
#include "print/print_test_support.h"
#include "print/screens/send_to_dialog.h"
#include "print/screens/window_test_support.h"
#include "print/segment_dump.h"
#include "test_support.h"
#include "viewer/screens/viewer_screens.h"
#include "viewer/viewer_hub.h"

namespace {

using namespace qv;
using namespace qv::print;
using qvtest::click;
using qvtest::closeAll;
using qvtest::topLevel;
namespace fs = std::filesystem;

class ListingPrints : public ::testing::Test {
 protected:
  void SetUp() override {
    registerViewerScreens();
    listings::registerListingScreens();
    registerPrintScreens();
    saved_ = codeListFolder();
    setCodeListFolder(qvtest::fixture("remits/codelists"));
  }
  void TearDown() override {
    closeAll();
    setCodeListFolder(saved_);
    registerPrinterSink({});
  }
  // The file's window, as "View X12 File" opens it.
  QWidget* view(const fs::path& file, const char* window) {
    viewX12File("", 0, "", file, file.parent_path(), ViewerOutputMode::InteractiveWithOutputs, dir.path(), true);
    return topLevel(window);
  }
  qvtest::TempDir dir;
  qvtest::CurrentDir here{dir.path()};
  fs::path saved_;
};

}  // namespace

// The raw browser's "Print" dumps the file it shows, read again from disk,
// with the notes of its table: to the clipboard and to a file.
TEST_F(ListingPrints, RawBrowserPrintDumpsItsFile) {
  ScriptedUi ui;
  UiScope scope(ui);
  const fs::path file = qvtest::fixture("listings/837p_list.x12");
  QWidget* list = view(file, "CTLD70206");
  ASSERT_NE(list, nullptr);
  click(list, "View Data");
  QWidget* browser = topLevel("CTLD70220");
  ASSERT_NE(browser, nullptr);

  const SegmentTable table = qvtest::loadX12Fixture(file);
  const std::string expected =
      segmentDumpText({file, table.delimiters().terminator, &table, table.rowCount(), {}}, qvtest::readFile(file));
  ASSERT_FALSE(expected.empty());
  ui.answerChoice(2);
  click(browser, "Print");
  EXPECT_EQ(ui.clipboardText(), expected);
  ui.answerChoice(1);
  ui.answerText((dir / "x12data.txt").string());
  click(browser, "Print");
  EXPECT_EQ(qvtest::readFile(dir / "x12data.txt"), expected + '\x1a');
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // The browser stays open after printing.
  EXPECT_TRUE(browser->isVisible());
}

// Each listing button prints its sheet on the printer: its document, its
// pages, its paper.
TEST_F(ListingPrints, ListingButtonsPrintTheirSheets) {
  struct Case {
    const char* file;
    const char* window;
    const char* button;
    const char* document;
    std::size_t pages;
    PageOrientation paper;
  };
  const std::vector<Case> cases = {
      {"print/ack-30.997", "oKVT70208", "Print", "Preview X12 997 Data Sheet.", 2, PageOrientation::Portrait},
      {"print/ack-ta1.999", "oKVT70208", "Print", "Preview X12 997 Data Sheet.", 1, PageOrientation::Portrait},
      {"print/msg-60.864", "oKVT70209", "Print", "Preview X12 864 Report", 2, PageOrientation::Landscape},
      {"x12/835_two_claims.x12", "oKVT70207", "Print All", "Preview Remittance Data Sheet.", 2,
       PageOrientation::Portrait},
      {"x12/835_two_claims.x12", "oKVT70207", "EOB All", "Preview EOB.", 2, PageOrientation::Landscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.button);
    ScriptedUi ui;
    UiScope scope(ui);
    PageRecorder recorder;
    qvtest::RecordingPrinter printer(recorder);
    QWidget* window = view(qvtest::fixture(c.file), c.window);
    ASSERT_NE(window, nullptr);
    click(window, c.button);
    EXPECT_EQ(printer.made, 1);
    EXPECT_TRUE(recorder.ended());
    EXPECT_EQ(recorder.documentName(), c.document);
    ASSERT_EQ(recorder.pages().size(), c.pages);
    for (const RecordedPage& page : recorder.pages()) EXPECT_EQ(page.grid.orientation, c.paper);
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    window->close();
  }
}
