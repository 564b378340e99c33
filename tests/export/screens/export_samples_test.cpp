// Every real 837, 835, 277 and 271 sample opens the field selection with
// its type's catalogue, and every 835 prints its layout's three pages to
// PDF.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "export/field_selection.h"
#include "export/registries_scope.h"
#include "platform/kit/scripted_ui.h"
#include "print/page_sink.h"
#include "print/screens/print_sinks.h"
#include "test_support.h"
#include "x12/delimiters.h"

namespace qv::exporting {
namespace {

// Pairs a sample's path, relative to the samples/x12 folder under sharedDir(), with the
// transaction set type that samplePathsOfTypes reported for it.
struct Sample {
  std::string path;
  std::string setType;
};

std::vector<Sample> samplesOf(std::initializer_list<std::string_view> types) {
  std::vector<Sample> out;
  for (auto& [path, type] : qvtest::samplePathsOfTypes(types)) out.push_back({std::move(path), std::move(type)});
  return out;
}

// Returns nullptr when no ISA is found, so callers skip files that hold no interchange. Otherwise
// the terminator count is taken before the bytes are moved into loadSegmentTable, and the table is
// loaded with an empty LoopList from the ISA's offset.
std::shared_ptr<SegmentTable> load(const std::filesystem::path& file) {
  std::string bytes = qvtest::readFile(file);
  const InterchangeStart start = locateInterchange(bytes);
  if (!start.isaOffset) return nullptr;
  auto table = std::make_shared<SegmentTable>();
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(*table, std::move(bytes), count, start.delimiters, LoopList{}, *start.isaOffset);
  return table;
}

TEST(SharedSamples, EverySetOpensTheFieldSelectionWithItsCatalogue) {
  qvtest::ExportRegistriesScope registries;
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  qvtest::TempDir dir;
  std::shared_ptr<FieldSelection> shown;
  // The hook captures the prepared state in place of a window. It is reset to an empty function
  // after the loop so that later tests get no capture.
  registerFieldSelectionWindow([&](std::shared_ptr<FieldSelection> s) { shown = std::move(s); });
  // Accepted catalogue sizes per set type. An 837 may match any of three, so the failure message
  // reports the claim type that was found.
  const std::map<std::string, std::vector<std::size_t>> sizes = {
      {"837", {236, 231, 338}}, {"835", {3937}}, {"277", {33}}, {"271", {3}}};
  int opened = 0;
  for (const Sample& sample : samplesOf({"837", "835", "277", "271"})) {
    SCOPED_TRACE(sample.path);
    const auto table = load(qvtest::sharedDir() / "samples/x12" / sample.path);
    if (!table) continue;
    ScriptedUi ui;
    UiScope scope(ui);
    // The first choice prompt is answered with its first option. This is the CSV export, which
    // gives the title checked below.
    ui.answerChoice(0);  // CSV
    FieldSelectionCall call;
    call.sharedTable = table;
    call.claimStarts = findClaimStarts(*table, ClaimNumbering::File);
    call.setType = sample.setType;
    call.mapFolder = dir.path();
    // Cleared for each sample, so a sample that shows nothing cannot pass on the previous sample's
    // state.
    shown.reset();
    const FieldSelectionOpening outcome = openFieldSelection(call);
    // NoClaims is accepted only when the table really holds no claim.
    if (outcome == FieldSelectionOpening::NoClaims) {
      // Only a file without any claim stays closed.
      EXPECT_FALSE(tableHoldsClaims(*table));
      continue;
    }
    ASSERT_EQ(outcome, FieldSelectionOpening::Shown);
    ASSERT_TRUE(shown);
    // at() throws for a set type missing from the map, which fails the test.
    const auto& expected = sizes.at(sample.setType);
    EXPECT_NE(std::find(expected.begin(), expected.end(), shown->catalogue.size()), expected.end())
        << shown->catalogue.size() << " rows, claim type " << shown->claimType;
    EXPECT_EQ(shown->title, "Export Data to CSV");
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    ++opened;
  }
  registerFieldSelectionWindow({});
  // Requires at least 31 opened samples, so a run that skipped nearly every file cannot pass.
  EXPECT_GT(opened, 30);
}

TEST(SharedSamples, Every835PrintsItsLayoutPagesToPdf) {
  qvtest::ExportRegistriesScope registries;
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  qvtest::TempDir dir;
  int printed = 0;
  for (const Sample& sample : samplesOf({"835"})) {
    SCOPED_TRACE(sample.path);
    const auto table = load(qvtest::sharedDir() / "samples/x12" / sample.path);
    // Only interchanges with claims are printed, so prepareFieldSelection is asserted to succeed
    // for each one left.
    if (!table || !tableHoldsClaims(*table)) continue;
    FieldSelectionCall call;
    call.sharedTable = table;
    call.claimStarts = findClaimStarts(*table, ClaimNumbering::Set);
    call.setType = "835";
    call.selectionMode = FieldSelectionMode::PrintLayout;
    call.numbering = ClaimNumbering::Set;
    call.mapFolder = dir.path();
    std::optional<FieldSelection> state = prepareFieldSelection(call);
    ASSERT_TRUE(state);
    state->selection = {"CLAIMPATCTL", "PATFNAME", "PATLNAME", "CLAIMTOTALCHARGE", "CLAIMTOTALPAID",
                        "PATRESPONSIBLE"};
    for (PrintLayoutFunction function :
         {PrintLayoutFunction::Listing, PrintLayoutFunction::Fields, PrintLayoutFunction::Totals}) {
      // One PDF is written per layout function, named by the enum's integer value. It is removed
      // first, so file_size measures only this print.
      const std::filesystem::path pdf = dir / ("page" + std::to_string(static_cast<int>(function)) + ".pdf");
      std::filesystem::remove(pdf);
      print::registerPrinterSink([&] { return std::make_unique<print::PdfFileSink>(pdf); });
      ScriptedUi ui;
      UiScope scope(ui);
      // The printer choice routes output to the PdfFileSink registered just above.
      ui.answerChoice(0);  // Printer
      printSelection(*state, function);
      // gtest evaluates the streamed message only when the expectation fails, that is, when an
      // alert exists, so at(0) has an element.
      EXPECT_TRUE(ui.promptsOf("alert").empty()) << ui.promptsOf("alert").at(0).text;
      EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    }
    ++printed;
  }
  print::registerPrinterSink({});
  EXPECT_GT(printed, 3);
}

}  // namespace
}  // namespace qv::exporting
