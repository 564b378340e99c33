// The listings' buttons that reach above their layer: opened from "View X12
// File" in mode 2, each button answers the notice while its slot is empty
// and, once filled, hands the slot its listing; the request of a batch run
// handed to the hub reaches the claim list and the set listings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/screens/register_screens.h"
#include "base/state.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/listing_services.h"
#include "listings/common/report_formatter.h"
#include "listings/screens/status_screens.h"
#include "platform/kit/launcher.h"
#include "platform/kit/scripted_ui.h"
#include "screen_windows.h"
#include "test_support.h"
#include "viewer/viewer_hub.h"
#include "x12/delimiters.h"

namespace {

using namespace qv;
using namespace qv::listings;

// A fixed-width ISA with '*' between elements and '~' ending each segment; every set written by
// these tests is appended to it, so the listings find the same separators at the same offsets.
constexpr const char* kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*P*:~";

// Wraps one set in a functional group and the interchange trailers; GS and GE share control number
// 17, and IEA repeats the ISA's control number so the envelope matches.
std::string interchange(const std::string& set) {
  return std::string(kIsa) + "GS*XX*S*R*20210101*1200*17*X*005010~" + set + "GE*1*17~IEA*1*000000001~";
}
// An acknowledgement whose AK5 and AK9 carry R; its SE count of 8 covers ST, AK1, AK2, AK3, AK4,
// AK5, AK9 and SE. It is written as ack.997 and opens window oKVT70208.
const std::string kAck997 =
    interchange("ST*997*0001~AK1*HC*17~AK2*837*0001~AK3*NM1*5*2010BA*8~AK4*3*66*10~AK5*R*5~AK9*R*1*1*0~SE*8*0001~");
// A message set of five segments (ST, BMG, MIT, MSG, SE), which matches its SE count; it is
// written as msg.864.
const std::string kMessage864 =
    interchange("ST*864*0001~BMG*00*TEXT~MIT*R1*BATCH REJECTED~MSG*FIRST LINE~SE*5*0001~");
// A status response for subscriber DOE JOHN with one STC; eight segments from ST to SE. The Format
// test looks for "<H3>DOE JOHN" in its report.
const std::string kStatus277 = interchange(
    "ST*277*0001~BHT*0010*08~HL*1**20*1~HL*2*1*22*0~NM1*IL*1*DOE*JOHN*Q***MI*M1~TRN*2*T1~"
    "STC*F3F:12:QC*20210105**250*100~SE*8*0001~");
// An eligibility response of nine segments whose subscriber NM1 names DOE JOHN; its HTML rendering
// is expected to start "<B>DOE JOHN</B><BR>".
const std::string kEligibility271 = interchange(
    "ST*271*0001~BHT*0022*11~HL*1**20*1~HL*2*1*21*1~NM1*1P*1*SMITH*JOHN~HL*3*2*22*0~"
    "NM1*IL*1*DOE*JOHN****MI*M1~EB*1*IND*30~SE*9*0001~");

using qvtest::topLevel;
using qvtest::closeAllWindows;

// Short labels for the recording slots, so that a recorded call reads as "export 1 835 edge.835";
// "?" covers a value outside the switch.
const char* kindName(ListingKind kind) {
  switch (kind) {
    case ListingKind::Remittance835: return "835";
    case ListingKind::Acknowledgement: return "ack";
    case ListingKind::Message: return "message";
    case ListingKind::ClaimStatus: return "277";
    case ListingKind::Eligibility: return "271";
    case ListingKind::Viewer837: return "viewer837";
  }
  return "?";
}

// The service slots are process-wide, and the recording lambdas capture this; SetUp keeps the
// slots and empties them, and TearDown puts them back, so no slot points into a fixture that no
// longer exists.
class ListingServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerScreens();
    keptListing = listingServices();
    keptClaims = claimListServices();
    emptyServiceSlots();
    // The "not available" notice sets exitStatus to 2, so each test starts and ends at 0.
    state().exitStatus = 0;
  }
  void TearDown() override {
    closeAllWindows();
    listingServices() = keptListing;
    claimListServices() = keptClaims;
    state().exitStatus = 0;
    // Tests that leave another run mode in place would change later tests; TearDown restores
    // Interactive.
    state().RunMode = qv::RunMode::Interactive;
  }
  // The slots the listings' buttons reach (their windows stay).
  void emptyServiceSlots() {
    // With these slots null, the listings' buttons answer "Not available in this build." instead
    // of calling anything.
    ListingServices& s = listingServices();
    s.exportListing = nullptr;
    s.printSheet = nullptr;
    s.formControl = nullptr;
    claimListServices().printLines = nullptr;
    claimListServices().exportClaims = nullptr;
  }
  // Every slot records what it was handed.
  void fillRecordingSlots() {
    ListingServices& s = listingServices();
    // Records the export kind as its number, then the listing kind and file name, and the
    // request's destination when the set carries one, e.g. "export 109 835 edge.835 request out".
    s.exportListing = [this](ListingExport e, const ListingCall& c) {
      std::string line = "export " + std::to_string(static_cast<int>(e)) + " " + kindName(c.kind) + " " +
                         c.set.file.filename().string();
      if (c.set.request) line += " request " + c.set.request->destination;
      calls.push_back(line);
      return std::string();
    };
    s.printSheet = [this](ListingSheet sheet, const ListingCall& c) {
      calls.push_back("sheet " + std::to_string(static_cast<int>(sheet)) + " " + kindName(c.kind) + " " +
                      c.set.file.filename().string());
    };
    s.formControl = [this](int value) { calls.push_back("form control " + std::to_string(value)); };
    // Whatever the printer slot takes after the title is passed over.
    claimListServices().printLines = [this](const std::vector<std::string>& lines, std::size_t count,
                                            const std::string& title, auto&&...) {
      calls.push_back("print " + title + " " + std::to_string(count) + "/" + std::to_string(lines.size()));
    };
    // Records the mode number, the batch request's destination and the working folder's last name,
    // e.g. "export claims 837p_list.x12 mode 109 request out in work".
    claimListServices().exportClaims = [this](const ClaimListCall& c) {
      calls.push_back("export claims " + c.file.filename().string() + " mode " +
                      std::to_string(static_cast<int>(c.mode)) + " request " + c.batchRequest().destination + " in " +
                      c.workingFolder.filename().string());
    };
  }
  // Writes the bytes under the temporary folder and returns the path, so each case gets a file
  // with the extension its set screen is looked up by.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = dir / name;
    qvtest::writeFile(file, bytes);
    return file;
  }
  ScriptedUi ui;
  // Members are built in declaration order: ui must exist before the scope that installs it.
  UiScope scope{ui};
  qvtest::TempDir dir;
  // Declared after dir, so dir.path() already names a folder when the current directory moves into
  // it.
  qvtest::CurrentDir cd{dir.path()};
  ListingServices keptListing;
  ClaimListServices keptClaims;
  std::vector<std::string> calls;
};

TEST_F(ListingServicesTest, EveryWaitingButtonAnswersTheNoticeThenReachesItsSlot) {
  struct Case {
    const char* file;
    std::string bytes;                // "" for the 835 fixture
    std::vector<std::string> path;    // windows and the button that opens the next
    const char* button;
    const char* call;                 // what the filled slot records
  };
  // Each path starts with a window name and then alternates button and window; "Print" on the last
  // window is pressed twice, once with the slots empty and once with them filled.
  const Case cases[] = {
      {"edge.835", "", {"oKVT70207"}, "Listing", "export 2 835 edge.835"},
      {"edge.835", "", {"oKVT70207"}, "Export", "export 1 835 edge.835"},
      {"edge.835", "", {"oKVT70207"}, "Print All", "sheet 0 835 edge.835"},
      {"edge.835", "", {"oKVT70207"}, "EOB All", "sheet 1 835 edge.835"},
      {"edge.835", "", {"oKVT70207", "Select", "oKVT70213"}, "Print", "print X12 835 Reittance "},
      {"edge.835", "", {"oKVT70207", "Select", "oKVT70213", "EOB", "EOB"}, "Print", "print EOB "},
      {"ack.997", kAck997, {"oKVT70208"}, "Print", "sheet 2 ack ack.997"},
      {"msg.864", kMessage864, {"oKVT70209"}, "Print", "sheet 3 message msg.864"},
      {"status.277", kStatus277, {"oKVT70210"}, "Export", "export 1 277 status.277"},
      {"status.277", kStatus277, {"oKVT70210", "Select", "oKVT70225"}, "Print", "print X12 277 Response Data "},
      {"elig.271", kEligibility271, {"oKVT70212"}, "Export", "export 1 271 elig.271"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.path.back() + " " + c.button);
    const std::filesystem::path file =
        c.bytes.empty() ? qvtest::fixture(std::string("remits/") + c.file) : write(c.file, c.bytes);
    viewX12File("", 0, "", file, dir.path(), ViewerOutputMode::InteractiveWithOutputs, dir.path(), true);
    QWidget* window = topLevel(c.path[0]);
    // Walks the path two entries at a time: clicks path[k] in the current window and takes
    // path[k+1] as the next one; for {"oKVT70207","Select","oKVT70213","EOB","EOB"} it clicks
    // Select, then EOB, and ends on the window named "EOB". k + 1 < size keeps a window after each
    // button.
    for (std::size_t k = 1; window && k + 1 < c.path.size(); k += 2) {
      auto* next = window->findChild<QPushButton*>(QString::fromStdString(c.path[k]));
      ASSERT_NE(next, nullptr) << c.path[k];
      next->click();
      QApplication::processEvents();
      window = topLevel(c.path[k + 1]);
    }
    ASSERT_NE(window, nullptr);
    auto* button = window->findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr);  // shown in mode 2
    // Clears prompts and calls here, so that only the two clicks below are counted.
    ui.clear();
    calls.clear();
    button->click();
    // An empty slot gives exactly one alert and sets exitStatus to 2; the status is reset before
    // the second click.
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
    EXPECT_EQ(ui.promptsOf("alert")[0].text, "Not available in this build.");
    EXPECT_EQ(state().exitStatus, 2);
    state().exitStatus = 0;
    fillRecordingSlots();
    button->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].starts_with(c.call)) << calls[0];
    // Still one alert after the second click, so a filled slot raises no further notice.
    EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
    // The slots are emptied again, so the next case's first click meets the notice as well.
    emptyServiceSlots();
    closeAllWindows();
  }
}

TEST_F(ListingServicesTest, StandaloneViewerPropertiesAndFormControlReachTheirSlots) {
  // The smallest 837 the standalone viewer is opened with: one billing provider, one subscriber,
  // one CLM; nine segments from ST to SE, matching SE01.
  const std::filesystem::path file = write(
      "claims.837", std::string(kIsa) +
                        "GS*HC*S*R*20210101*1200*1*X*005010X222A1~ST*837*0001*005010X222A1~BHT*0019*00*1*20210101~"
                        "HL*1**20*1~NM1*85*2*CLINIC~HL*2*1*22*0~SBR*P*18~NM1*IL*1*DOE*JOHN~CLM*PAT1*125~"
                        "SE*9*0001~GE*1*1~IEA*1*000000001~");
  fillRecordingSlots();
  QWidget* viewer = openStandalone837Viewer(file, dir.path());
  ASSERT_NE(viewer, nullptr);
  // "Properties" reaches the export slot with kind 2 and listing kind viewer837, the first
  // recorded call.
  viewer->findChild<QPushButton*>("Properties")->click();
  // The format chooser's "Form Control" keeps the chooser open.
  QTimer::singleShot(0, [] {
    QWidget* chooser = QApplication::activeModalWidget();
    ASSERT_NE(chooser, nullptr);
    chooser->findChild<QPushButton*>("Form Control")->click();
    EXPECT_TRUE(chooser->isVisible());
    chooser->close();
  });
  // The 7 passed here reaches the form control slot, which records "form control 7".
  chooseFormat(FormatButtonSet::ClaimForm, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"export 2 viewer837 claims.837", "form control 7"}));
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// A batch mode handed to the hub reaches each listing with its request and
// the working folder.
TEST_F(ListingServicesTest, TheHubsRequestReachesTheListings) {
  fillRecordingSlots();
  ParseRequest request;
  request.destination = "out";
  struct Case {
    std::filesystem::path file;
    const char* call;
  };
  const std::filesystem::path work = dir / "work";
  std::filesystem::create_directories(work);
  const Case cases[] = {
      {qvtest::fixture("listings/837p_list.x12"), "export claims 837p_list.x12 mode 109 request out in work"},
      {qvtest::fixture("remits/edge.835"), "export 109 835 edge.835 request out"},
      {write("status.277", kStatus277), "export 109 277 status.277 request out"},
      {write("elig.271", kEligibility271), "export 109 271 elig.271 request out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    calls.clear();
    // In Export mode each set hands its request and working folder to its slot; the recorded
    // strings show the mode as 109.
    viewX12File("P", 0, "", c.file, dir.path(), ViewerOutputMode::Export, work, true, &request);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.call);
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// Mode 113 through the hub writes the 835 files the request names (before,
// the listing got no request and wrote nothing).
TEST_F(ListingServicesTest, BatchRemittanceFilesAreWrittenThroughTheHub) {
  const std::filesystem::path out = dir / "out";
  std::filesystem::create_directories(out);
  ParseRequest request;
  request.source = qvtest::fixture("remits/edge.835").string();
  // slot3 names the folder the 835 files are written into and destination gives their name, so the
  // listing is expected to write out/all.835.
  request.slot3 = out.string();
  request.destination = "all";
  viewX12File("P", 0, "", request.source, dir.path(), ViewerOutputMode::Write835Files, dir.path(), true, &request);
  ASSERT_TRUE(std::filesystem::exists(out / "all.835"));
  EXPECT_NE(qvtest::readFile(out / "all.835").find("CLP*"), std::string::npos);
}

}  // namespace

namespace {

// Each set's entry renders the report modes itself and opens its window in
// the interactive modes, through the window slot. The eligibility listing
// has an HTML rendering only: its text, RTF and PDF modes open the window.
TEST_F(ListingServicesTest, SetEntriesRenderReportsAndOpenWindowsThroughTheSlot) {
  std::vector<std::string> windows;
  // Records the listing kind and mode number of each window the entry would open; Text, Rtf and
  // Pdf appear as 100, 102 and 103.
  listingServices().openListingWindow = [&](const ListingCall& c) {
    windows.push_back(std::string(kindName(c.kind)) + " mode " + std::to_string(static_cast<int>(c.set.mode)));
  };
  struct Case {
    std::filesystem::path file;
    ViewerOutputMode mode;
    const char* window;        // "" when none opens
    const char* renderingStart;
  };
  const std::filesystem::path elig = write("elig.271", kEligibility271);
  const std::filesystem::path status = write("status.277", kStatus277);
  const std::filesystem::path ack = write("ack.997", kAck997);
  const Case cases[] = {
      {elig, ViewerOutputMode::Text, "271 mode 100", ""},
      {elig, ViewerOutputMode::Rtf, "271 mode 102", ""},
      {elig, ViewerOutputMode::Pdf, "271 mode 103", ""},
      {elig, ViewerOutputMode::Lines, "", ""},
      {elig, ViewerOutputMode::Html, "", "<B>DOE JOHN</B><BR>"},
      {elig, ViewerOutputMode::InteractiveWithOutputs, "271 mode 2", ""},
      {status, ViewerOutputMode::Text, "", "<H3>"},
      {status, ViewerOutputMode::Interactive, "277 mode 1", ""},
      {ack, ViewerOutputMode::InteractiveWithOutputs, "ack mode 2", ""},
      {qvtest::fixture("remits/edge.835"), ViewerOutputMode::InteractiveWithOutputs, "835 mode 2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string() + " mode " + std::to_string(static_cast<int>(c.mode)));
    windows.clear();
    // The set's registered entry, handed the loaded set as the hub hands it.
    std::string bytes = qvtest::readFile(c.file);
    const InterchangeStart start = locateInterchange(bytes);
    auto table = std::make_shared<SegmentTable>();
    const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(*table, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
    SetScreenCall call;
    call.table = table.get();
    call.sharedTable = table;
    call.claimStarts = findClaimStarts(*table, ClaimNumbering::Set);
    call.file = c.file;
    call.mode = c.mode;
    // Entries are keyed by the extension without its dot: ".271" becomes "271".
    const SetScreen* entry = setScreenFor(c.file.extension().string().substr(1));
    ASSERT_NE(entry, nullptr);
    const std::string rendering = (*entry)(call);
    EXPECT_TRUE(rendering.starts_with(c.renderingStart)) << rendering;
    // An empty start matches any rendering, so here the rendering must itself be empty.
    if (!*c.renderingStart) {
      EXPECT_EQ(rendering, "");
    }
    // An empty window name means that no window opened at all.
    EXPECT_EQ(windows, *c.window ? std::vector<std::string>{c.window} : std::vector<std::string>{});
  }
}

}  // namespace

namespace {

// Mode 1 keeps the export, claim-form, format and create buttons hidden;
// mode 2 shows them, on every listing that has them.
TEST_F(ListingServicesTest, ModeOneHidesTheOutputButtonsModeTwoShowsThem) {
  struct Case {
    std::filesystem::path file;
    const char* window;
    std::vector<const char*> buttons;
  };
  const Case cases[] = {
      {qvtest::fixture("listings/837p_list.x12"), "CTLD70206", {"Export", "CMS-1500", "Format", "Create 276"}},
      {qvtest::fixture("remits/edge.835"), "oKVT70207", {"Export"}},
      {write("status.277", kStatus277), "oKVT70210", {"Export", "Format"}},
      {write("elig.271", kEligibility271), "oKVT70212", {"Export"}},
  };
  for (const Case& c : cases) {
    for (ViewerOutputMode mode : {ViewerOutputMode::Interactive, ViewerOutputMode::InteractiveWithOutputs}) {
      SCOPED_TRACE(c.file.filename().string() + " mode " + std::to_string(static_cast<int>(mode)));
      viewX12File("", 0, "", c.file, dir.path(), mode, dir.path(), true);
      QWidget* window = topLevel(c.window);
      ASSERT_NE(window, nullptr);
      // Each output button exists only in mode 2; in mode 1 it is absent, not only disabled.
      for (const char* b : c.buttons)
        EXPECT_EQ(window->findChild<QPushButton*>(b) != nullptr, mode == ViewerOutputMode::InteractiveWithOutputs)
            << b;
      closeAllWindows();
    }
  }
}

}  // namespace

namespace {

// The 277 listing's "Format" writes the report of its rows and the segment
// lines through the report formatter.
TEST_F(ListingServicesTest, ClaimStatusFormatWritesItsReport) {
  LaunchRecorder launches;
  // With no chooser registered, the format choice comes from the scripted Ui's answers.
  registerFormatChooser({});  // the choice comes from the scripted Ui
  const std::filesystem::path file = write("status.277", kStatus277);
  viewX12File("", 0, "", file, dir.path(), ViewerOutputMode::InteractiveWithOutputs, dir.path(), true);
  QWidget* window = topLevel("oKVT70210");
  ASSERT_NE(window, nullptr);
  const std::filesystem::path out = dir / "status.txt";
  // Choice 0 is Text; the next text answer is the file the report is written to.
  ui.answerChoice(0);  // Text
  ui.answerText(out.string());
  window->findChild<QPushButton*>("Format")->click();
  const std::string report = qvtest::readFile(out);
  ASSERT_TRUE(report.starts_with("X12 Report\r\n")) << report;
  const std::size_t row = report.find("<H3>DOE JOHN");
  ASSERT_NE(row, std::string::npos) << report;
  // Searching from the row's position checks that the segment lines come after the rows, not only
  // that they exist.
  EXPECT_NE(report.find("ST*277", row), std::string::npos) << report;  // the segment lines follow the rows
  // Writing the report starts exactly one launch, recorded by the LaunchRecorder.
  EXPECT_EQ(launches.launches().size(), 1u);
}

}  // namespace
