// The buttons of the viewer screens reach the field selection: opened from
// "View X12 File" in mode 2, each "Export", "Listing" and "Properties"
// opens it with its set type, mode, claim numbering and title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "app/screens/register_screens.h"
#include "base/state.h"
#include "export/field_selection.h"
#include "export/registries_scope.h"
#include "export/screens/export_screens.h"
#include "listings/listing_fixture.h"
#include "platform/kit/scripted_ui.h"
#include "screen_windows.h"
#include "test_support.h"
#include "viewer/modal_script.h"
#include "viewer/selectors.h"
#include "viewer/viewer_hub.h"

namespace qv::exporting {
namespace {

// Fixed ISA header that every interchange built by interchange() begins with.
constexpr const char* kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*P*:~";
// Wraps one set's ST…SE text in the ISA header, a single GS/GE group and the IEA trailer. The GS
// control number 17 is repeated in GE, and the IEA's count of 1 matches the single group, so each
// case only has to supply its set.
std::string interchange(const std::string& set) {
  return std::string(kIsa) + "GS*XX*S*R*20210101*1200*17*X*005010~" + set + "GE*1*17~IEA*1*000000001~";
}

using qvtest::topLevel;
using qvtest::closeAllWindows;

// Each case loads a file in the viewer, finds that case's window, clicks its button and checks the
// FieldSelection the click produced against the case's set type, mode, numbering, title and file.
TEST(ExportButtons, EachScreenOpensTheFieldSelection) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  std::shared_ptr<FieldSelection> shown;
  // Instead of showing a window, the registered callback stores the selection in `shown`. It is
  // unregistered at the end with an empty function, so later tests never write to this local after
  // it is gone.
  registerFieldSelectionWindow([&](std::shared_ptr<FieldSelection> s) { shown = std::move(s); });
  ScriptedUi ui;
  UiScope scope(ui);
  struct Case {
    const char* file;
    std::string bytes;  // "" for a fixture
    const char* window;
    const char* button;
    const char* setType;
    FieldSelectionMode mode;
    ClaimNumbering numbering;
    const char* title;
  } cases[] = {
      {"export/two_claims.835", "", "oKVT70207", "Listing", "835", FieldSelectionMode::PrintLayout,
       ClaimNumbering::Set, "Print Field Select"},
      {"export/two_claims.835", "", "oKVT70207", "Export", "835", FieldSelectionMode::Export, ClaimNumbering::Set,
       "Export Data to CSV"},
      {"status.277",
       interchange("ST*277*0001~BHT*0010*08~HL*1**20*1~HL*2*1*22*0~NM1*IL*1*DOE*JOHN*Q***MI*M1~TRN*2*T1~"
                   "STC*F3F:12:QC*20210105**250*100~SE*8*0001~"),
       "oKVT70210", "Export", "277", FieldSelectionMode::Export, ClaimNumbering::File, "Export Data to CSV"},
      {"elig.271",
       interchange("ST*271*0001~BHT*0022*11~HL*1**20*1~HL*2*1*21*1~NM1*1P*1*SMITH*JOHN~HL*3*2*22*0~"
                   "NM1*IL*1*DOE*JOHN****MI*M1~EB*1*IND*30~SE*9*0001~"),
       "oKVT70212", "Export", "271", FieldSelectionMode::Export, ClaimNumbering::File, "Export Data to CSV"},
      {"listings/837p_two_clms.x12", "", "CTLD70206", "Export", "837", FieldSelectionMode::Export,
       ClaimNumbering::File, "Export Data to CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.button);
    std::filesystem::path file = qvtest::fixture(c.file);
    if (!c.bytes.empty()) {
      file = dir / c.file;
      qvtest::writeFile(file, c.bytes);
    }
    viewX12File("", 0, "", file, dir.path(), ViewerOutputMode::InteractiveWithOutputs, dir.path(), true);
    QWidget* window = topLevel(c.window);
    ASSERT_NE(window, nullptr);
    QPushButton* button = nullptr;
    // A button matches by its visible text or its object name; if several match, the last one
    // found is used.
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == c.button || b->objectName() == c.button) button = b;
    ASSERT_NE(button, nullptr);
    // Clearing the captured selection and the recorded prompts before the click keeps the previous
    // case's results from passing this one.
    shown.reset();
    ui.clear();
    {
      // The format chooser, where the format is asked: "CSV".
      qvtest::ModalScript script;
      // Only the Export buttons ask for a format. The script answers the chooser window by
      // clicking its "CSV" button, while print-layout buttons get no scripted step.
      if (c.mode == FieldSelectionMode::Export)
        script.then("CTLD70217", [](QWidget* chooser) { chooser->findChild<QPushButton*>("CSV")->click(); });
      button->click();
      // Handles the events posted by the click while the script is still in scope to answer any
      // modal window they open.
      QApplication::processEvents();
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->call.setType, c.setType);
    EXPECT_EQ(shown->call.selectionMode, c.mode);
    EXPECT_EQ(shown->call.numbering, c.numbering);
    EXPECT_EQ(shown->title, c.title);
    EXPECT_EQ(shown->call.file, file);
    // The streamed text is evaluated only when the check fails, and then at least one alert
    // exists, so at(0) is in range.
    EXPECT_TRUE(ui.promptsOf("alert").empty()) << ui.promptsOf("alert").at(0).text;
    closeAllWindows();
  }
  // Puts the shared state back for later tests: no selection callback and an exit status of 0.
  registerFieldSelectionWindow({});
  state().exitStatus = 0;
}

// The interchange selector's "Listing" on a two-interchange 835 sample:
// the print layout over the whole file, which prints every claim.
TEST(ExportButtons, InterchangeSelectorListingPrintsTheWholeFile) {
  const std::filesystem::path file = qvtest::sharedDir() / "samples/x12/Inteligenz_X12Parser/tests/"
                                     "OopFactory.X12.Tests.Unit/Parsing/_SampleEdiFiles/INS/_835/_5010/FromNth/"
                                     "835_WithMultipleInterchanges.txt";
  // The sample lives outside the repository, so the test is skipped rather than failed when it is
  // absent.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared samples";
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::ExportRegistriesScope registries(qvtest::ExportRegistriesScope::Start::WithScreens);
  std::shared_ptr<FieldSelection> shown;
  registerFieldSelectionWindow([&](std::shared_ptr<FieldSelection> s) { shown = std::move(s); });
  ScriptedUi ui;
  UiScope scope(ui);
  {
    qvtest::ModalScript script;
    // The selector opens as a modal window. Clicking "Listing" captures the selection, and "Exit"
    // then closes the selector so viewX12File can return.
    script.then("CTLD70205", [](QWidget* selector) {
      selector->findChild<QPushButton*>("Listing")->click();
      selector->findChild<QPushButton*>("Exit")->click();
    });
    viewX12File("", 0, "", file, dir.path(), ViewerOutputMode::InteractiveWithOutputs, dir.path(), true);
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->call.setType, "835");
  EXPECT_EQ(shown->call.selectionMode, FieldSelectionMode::PrintLayout);
  EXPECT_EQ(shown->title, "Print Field Select");
  shown->selection = {"CLAIMPATCTL"};
  // The answer is queued before printSelection asks where to send the listing, so the output lands
  // on the clipboard.
  ui.answerChoice(2);  // Clipboard
  printSelection(*shown, PrintLayoutFunction::Listing);
  const std::string text = ui.clipboardText();
  std::size_t lines = 0;
  // Counts CRLF pairs. Resuming the search two characters after each match means no pair is
  // counted twice.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  // One line per CLP of both interchanges, and the closing empty line.
  std::size_t claims = 0;
  // Counts CLP rows of the shared table, starting at row 1. With 4 CLP rows, for example, the
  // listing must hold 5 CRLF-terminated lines.
  for (std::size_t k = 1; k < shown->call.sharedTable->rowCount(); ++k) claims += shown->call.sharedTable->id(k) == "CLP";
  EXPECT_GT(claims, 1u);
  EXPECT_EQ(lines, claims + 1);
  registerFieldSelectionWindow({});
  closeAllWindows();
  state().exitStatus = 0;
}

// Builds the call straight from a selector context with no window involved. The set type is taken
// from the table's first ST, and an empty table gives an empty set type.
TEST(ExportButtons, SelectorListingTakesTheFilesFirstSetType) {
  const SegmentTable table = qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("export/two_claims.835")));
  SelectorContext context;
  context.file = "two.835";
  context.mode = ViewerOutputMode::InteractiveWithOutputs;
  const FieldSelectionCall call = fieldSelectionCallOf(context, std::make_shared<SegmentTable>(table));
  EXPECT_EQ(call.setType, "835");
  EXPECT_EQ(call.selectionMode, FieldSelectionMode::PrintLayout);
  EXPECT_EQ(call.file, "two.835");
  EXPECT_EQ(firstSetType(qvtest::loadSet("ST*277*0001~SE*2*0001~")), "277");
  EXPECT_EQ(firstSetType(SegmentTable{}), "");
}

}  // namespace
}  // namespace qv::exporting
