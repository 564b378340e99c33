/*
 * Tests field selection in two layers. The first layer is the plain list operations on an
 * ExportMap. The second is openFieldSelection, which picks a catalogue and a starting selection
 * and then does one of three things: hands a FieldSelection to the registered window hook, runs
 * the registered export engine directly for a batch request, or returns NoClaims or Cancelled. The
 * window hook, export engine and map generator are set through register functions, so Opened
 * installs the window hook and clears all three when it is destroyed. ScriptedUi under UiScope
 * supplies scripted answers and records prompts, which lets tests assert that nothing was asked.
 */
#include "export/field_selection.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/state.h"
#include "export/registries_scope.h"
#include "listings/listing_fixture.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

TEST(FieldSelectionOperations, AddRemoveLinesCursorAndHeader) {
  // Add: an empty first entry is replaced, otherwise the name goes last.
  EXPECT_EQ(addToSelection({""}, "DX1"), (ExportMap{"DX1"}));
  EXPECT_EQ(addToSelection({"DX1"}, "DX2"), (ExportMap{"DX1", "DX2"}));
  EXPECT_EQ(addToSelection({}, "DX1"), (ExportMap{"DX1"}));
  // Remove: the only entry leaves one empty entry; empties close up.
  EXPECT_EQ(removeFromSelection({"DX1"}, 0), (ExportMap{""}));
  // Removing index 2 ("B") also drops the empty entry at index 1, so the result closes up to A, C.
  EXPECT_EQ(removeFromSelection({"A", "", "B", "C"}, 2), (ExportMap{"A", "C"}));
  // An index past the end leaves the selection unchanged.
  EXPECT_EQ(removeFromSelection({"A"}, 5), (ExportMap{"A"}));

  const FieldCatalogue catalogue = {{"DX1", "Diagnosis 1", 7}, {"DX10", "Diagnosis 10", 7}};
  // Each case gives a selection, an index into it and the expected text. After trailing blanks are
  // cut, an exact catalogue name shows its description, any other name shows itself, and an index
  // past the selection shows nothing.
  struct Line {
    ExportMap selection;
    std::size_t index;
    const char* shown;
  } lines[] = {
      {{"DX1"}, 0, "Diagnosis 1"},
      {{"DX1  "}, 0, "Diagnosis 1"},  // trailing blanks cut
      {{"DX"}, 0, "DX"},              // equal length required
      {{"NOTHERE"}, 0, "NOTHERE"},    // a name outside the catalogue is itself
      {{"DX1"}, 1, ""},
  };
  for (const Line& l : lines) EXPECT_EQ(selectionLine(catalogue, l.selection, l.index), l.shown);

  // The cursor moves down one row but stops on the last: with two rows, 0 goes to 1 and 1 stays 1.
  EXPECT_EQ(advanceCursor(catalogue, 0), 1u);
  EXPECT_EQ(advanceCursor(catalogue, 1), 1u);
  // The header flag flips between empty and "HO", and only "HO" reads as ON.
  EXPECT_EQ(toggleHeaderFlag(""), "HO");
  EXPECT_EQ(toggleHeaderFlag("HO"), "");
  EXPECT_EQ(headerLabel(""), "Header in file is OFF");
  EXPECT_EQ(headerLabel("HO"), "Header in file is ON");
}

// Keeps the FieldSelection passed to the window hook so a test can inspect it. A null state means
// no window was opened.
struct Opened {
  std::shared_ptr<FieldSelection> state;
  Opened() {
    registerFieldSelectionWindow([this](std::shared_ptr<FieldSelection> s) { state = std::move(s); });
  }
  ~Opened() {
    registerFieldSelectionWindow({});
    registerExportEngine({});
    registerMapGenerator({});
  }
};

// Copies the table into a shared_ptr and numbers claims by file. Only the fields these tests vary
// are set; the rest keep their defaults.
FieldSelectionCall callOver(const SegmentTable& table, const std::string& setType, FieldSelectionMode mode,
                            const std::filesystem::path& folder) {
  FieldSelectionCall call;
  call.sharedTable = std::make_shared<SegmentTable>(table);
  call.claimStarts = findClaimStarts(table, ClaimNumbering::File);
  call.setType = setType;
  call.selectionMode = mode;
  call.mapFolder = folder;
  return call;
}

SegmentTable remittance() {
  return qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("export/two_claims.835")));
}
SegmentTable professionalClaims() {
  return qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("listings/837p_two_clms.x12")));
}

TEST(FieldSelectionOpening, ClaimsTitlesCatalogueAndSelection) {
  TempDir dir;
  Opened opened;
  ScriptedUi ui;
  UiScope scope(ui);

  // No claim of any kind: nothing opens, nothing is asked.
  const SegmentTable empty = qvtest::loadSet("ST*835*0001~BPR*I*0*C~SE*3*0001~");
  EXPECT_EQ(openFieldSelection(callOver(empty, "835", FieldSelectionMode::PrintLayout, dir.path())),
            FieldSelectionOpening::NoClaims);
  EXPECT_TRUE(ui.prompts().empty());
  EXPECT_FALSE(opened.state);

  // Only CLP claims: the print layout opens on the 835 catalogue.
  EXPECT_EQ(openFieldSelection(callOver(remittance(), "835", FieldSelectionMode::PrintLayout, dir.path())),
            FieldSelectionOpening::Shown);
  ASSERT_TRUE(opened.state);
  EXPECT_EQ(opened.state->title, "Print Field Select");
  EXPECT_EQ(opened.state->catalogue.size(), 3937u);
  // No map: the printed listing starts from the remittance listing's
  // fields, not the catalogue's thousands of names; a saved map is used.
  EXPECT_EQ(opened.state->selection, remittanceListingFields());
  EXPECT_TRUE(ui.prompts().empty());
  // A saved v7835.xml in the map folder makes the next opening start from its names. It is removed
  // again so the openings later in this test do not pick it up.
  qvtest::writeFile(dir / "v7835.xml", xmlMapText({"CLAIMPATCTL", "CLAIMFREQ"}));
  openFieldSelection(callOver(remittance(), "835", FieldSelectionMode::PrintLayout, dir.path()));
  EXPECT_EQ(opened.state->selection, (ExportMap{"CLAIMPATCTL", "CLAIMFREQ"}));
  std::filesystem::remove(dir / "v7835.xml");

  // Export: the format chooser; cancel opens nothing.
  opened.state.reset();
  ui.answerCancel();
  EXPECT_EQ(openFieldSelection(callOver(professionalClaims(), "837", FieldSelectionMode::Export, dir.path())),
            FieldSelectionOpening::Cancelled);
  EXPECT_FALSE(opened.state);
  // Answering choice 1 picks XML, as the title and format checks below confirm. The starting
  // selection of 164 names is smaller than the 231-row catalogue.
  ui.answerChoice(1);
  EXPECT_EQ(openFieldSelection(callOver(professionalClaims(), "837", FieldSelectionMode::Export, dir.path())),
            FieldSelectionOpening::Shown);
  ASSERT_TRUE(opened.state);
  EXPECT_EQ(opened.state->title, "Export Data to XML");
  EXPECT_EQ(opened.state->format, ExportFormat::Xml);
  EXPECT_EQ(opened.state->claimType.substr(0, 12), "PROFESSIONAL");
  EXPECT_EQ(opened.state->catalogue.size(), 231u);
  EXPECT_EQ(opened.state->selection.size(), 164u);
}

TEST(FieldSelectionButtons, AddRemoveSaveGenerateAndBegin) {
  TempDir dir;
  Opened opened;
  ScriptedUi ui;
  UiScope scope(ui);
  openFieldSelection(callOver(remittance(), "835", FieldSelectionMode::PrintLayout, dir.path()));
  ASSERT_TRUE(opened.state);
  FieldSelection& s = *opened.state;
  // Starting from one empty entry, the first add replaces it and the second appends. availableRow
  // advances after each add, from 0 to 2, taking rows 0 and 1.
  s.selection = {""};
  s.availableRow = 0;
  addCurrentField(s);
  addCurrentField(s);
  EXPECT_EQ(s.selection, (ExportMap{"CLAIMPATCTL", "CLAIMSTATUSCODE"}));
  EXPECT_EQ(s.availableRow, 2u);
  s.selectedRow = 1;
  // Removing the last of two entries moves the selected row back to 0.
  removeCurrentField(s);
  EXPECT_EQ(s.selection, (ExportMap{"CLAIMPATCTL"}));
  EXPECT_EQ(s.selectedRow, 0u);
  // The map is saved in the map folder as v7835.xml, the same file an 835 opening reads.
  saveSelection(s);
  EXPECT_EQ(readXmlMap(qvtest::readFile(dir / "v7835.xml")), (ExportMap{"CLAIMPATCTL"}));

  // Generate Map on an 837: whatever the generator wrote, the selection is
  // the claim type's default map.
  openFieldSelection(callOver(professionalClaims(), "837", FieldSelectionMode::PrintLayout, dir.path()));
  FieldSelection& claims = *opened.state;
  claims.selection = {"X"};
  std::filesystem::path generatedIn;
  // The generator is handed the call's map folder, which is checked through generatedIn below.
  registerMapGenerator([&](const std::filesystem::path& folder) {
    generatedIn = folder;
    qvtest::writeFile(folder / "v7837p.xml", xmlMapText({"ONLY"}));
  });
  generateMapAndReload(claims);
  EXPECT_EQ(generatedIn, dir.path());
  EXPECT_EQ(claims.selection, professionalDefaultMap());

  // Begin without an export engine answers the notice and fails the run.
  state().exitStatus = 0;
  EXPECT_FALSE(beginExport(claims));
  EXPECT_EQ(ui.promptsOf("alert").back().text, "Not available in this build.");
  int ran = 0;
  qvtest::ExportRegistriesScope registries;
  registerExportEngine([&](const FieldSelection&, ClaimNumbering) { ++ran; });
  EXPECT_TRUE(beginExport(claims));
  EXPECT_EQ(ran, 1);
  state().exitStatus = 0;
}

// A call in Export viewer mode with a parse request opens no window and asks nothing. The
// request's first field picks the format, and "XML,X" still means XML. An unknown type such as XYZ
// returns Batch without running the engine. The engine gets Interchange numbering even though
// callOver found starts by file, and it gets the full 3937-row 835 catalogue, not the short list.
TEST(FieldSelectionBatch, FunctionCode109RunsTheEngineByTheRequestType) {
  struct Case {
    const char* type;
    ExportFormat format;  // None: the engine does not run
  } cases[] = {{"CSV", ExportFormat::Csv},  {"XML,X", ExportFormat::Xml}, {"DBF", ExportFormat::Dbf},
               {"ODBC", ExportFormat::Odbc}, {"835", ExportFormat::X835}, {"XYZ", ExportFormat::None}};
  for (const Case& c : cases) {
    TempDir dir;
    // Fresh folder, hooks and scripted UI per case, so registrations and recorded prompts do not
    // carry over from the previous type.
    Opened opened;
    ScriptedUi ui;
    UiScope scope(ui);
    std::vector<std::pair<ExportFormat, ClaimNumbering>> runs;
    std::size_t catalogueSize = 0;
    registerExportEngine([&](const FieldSelection& s, ClaimNumbering n) {
      runs.push_back({s.format, n});
      catalogueSize = s.catalogue.size();
    });
    FieldSelectionCall call = callOver(remittance(), "835", FieldSelectionMode::Export, dir.path());
    call.mode = ViewerOutputMode::Export;
    call.request = ParseRequest{c.type, "", "", "", "", ""};
    EXPECT_EQ(openFieldSelection(call), FieldSelectionOpening::Batch);
    EXPECT_FALSE(opened.state);
    EXPECT_TRUE(ui.prompts().empty()) << c.type;
    if (c.format == ExportFormat::None) {
      EXPECT_TRUE(runs.empty()) << c.type;
    } else {
      ASSERT_EQ(runs.size(), 1u) << c.type;
      EXPECT_EQ(runs[0].first, c.format);
      EXPECT_EQ(runs[0].second, ClaimNumbering::Interchange);
      EXPECT_EQ(catalogueSize, 3937u);
    }
  }
}

}  // namespace
}  // namespace qv::exporting
