// The claim data dialog's core: views, occurrences, report joins and the
// writer outputs. The lines themselves come from the claim text renderer
// and are compared with its own output, not with fixed texts.
#include <gtest/gtest.h>

#include "listings/claims/claim_data.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/common/report_pdf.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

using namespace qv;
using namespace qv::listings;

// Loads the two-claim 837P fixture. The table is sized by the number of terminators, read with an
// empty loop list, and claims are numbered by set.
struct Fixture {
  Fixture() {
    std::string bytes = qvtest::readFile(qvtest::fixture("listings/837p_list.x12"));
    const InterchangeStart start = locateInterchange(bytes);
    const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
    // A file with no ISA found loads from offset 0.
    loadSegmentTable(table, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
    starts = findClaimStarts(table, ClaimNumbering::Set);
  }
  // claimCount is fixed at 2, the number of claims in this fixture.
  ClaimDataCall call(int claim, ClaimDataOutput output) const {
    ClaimDataCall c;
    c.table = &table;
    c.claimStarts = starts;
    c.claim = claim;
    c.claimCount = 2;
    c.output = output;
    return c;
  }
  SegmentTable table;
  ClaimStartIndex starts;
  claims::UserExportFields noUserFields;
};

// Claim 1 holds two CLMs. The Narrative view renders at occurrence 2 and keeps it after a full
// cycle, while Loops and Form render at occurrence 1. changeView cycles Narrative, Loops, Form,
// then back to Narrative.
TEST(ClaimData, ViewsCycleAndViewZeroKeepsItsOccurrence) {
  Fixture f;
  ClaimDataView view(f.table, f.starts, 1, f.noUserFields);
  EXPECT_EQ(view.firstOccurrence(), 2);  // the unit's second CLM
  EXPECT_EQ(view.claimType(), "PROFESSIONAL");
  // Expected lines come from the renderer itself, so the test never compares against fixed texts.
  const auto rendered = [&](ClaimTextView v, int occurrence) {
    return claimDataLines({f.table, f.starts, 1, occurrence}, v, f.noUserFields);
  };
  EXPECT_EQ(view.lines(), rendered(ClaimTextView::Narrative, 2));
  view.changeView();
  EXPECT_EQ(view.view(), ClaimTextView::Loops);
  EXPECT_EQ(view.lines(), rendered(ClaimTextView::Loops, 1));
  view.changeView();
  EXPECT_EQ(view.view(), ClaimTextView::Form);
  EXPECT_EQ(view.lines(), rendered(ClaimTextView::Form, 1));
  view.changeView();
  EXPECT_EQ(view.view(), ClaimTextView::Narrative);
  EXPECT_EQ(view.lines(), rendered(ClaimTextView::Narrative, 2));
  EXPECT_FALSE(view.lines().empty());
}

TEST(ClaimData, JoinsLeaveOutTheClosingEmptyLine) {
  // Lines are joined with "\r\n" and the closing empty line is dropped, so an empty or
  // single-blank list gives "".
  EXPECT_EQ(joinedClaimDataLines({"a", "b", ""}), "a\r\nb\r\n");
  EXPECT_EQ(joinedClaimDataLines({""}), "");
  EXPECT_EQ(joinedClaimDataLines({}), "");
  // Lines are numbered from 1; 0 or a number past the end gives empty.
  EXPECT_EQ(claimDataLine({"a", "b"}, 2), "b");
  EXPECT_EQ(claimDataLine({"a", "b"}, 3), "");
  EXPECT_EQ(claimDataLine({"a", "b"}, 0), "");
}

TEST(ClaimData, ReportOutputsJoinTheRenderedLinesEscaped) {
  Fixture f;
  const auto lines = claimDataLines({f.table, f.starts, 2, 1}, ClaimTextView::Narrative, f.noUserFields);
  std::string text, html, rtf;
  // i + 1 < size skips the closing empty line and never runs on an empty list.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    text += lines[i] + "\r\n";
    html += escapeHtml(lines[i]) + "<BR>";
    rtf += escapeRtf(lines[i]) + "\\par\r\n";
  }
  EXPECT_EQ(showClaimData(f.call(2, ClaimDataOutput::Text)), text);
  EXPECT_EQ(showClaimData(f.call(2, ClaimDataOutput::Html)), html);
  EXPECT_EQ(showClaimData(f.call(2, ClaimDataOutput::Rtf)), rtf);
  // The Pdf output returns only the heading it drew.
  EXPECT_EQ(showClaimData(f.call(2, ClaimDataOutput::Pdf)), "Claim # :2");
}

TEST(ClaimData, PdfHeadingAndLines) {
  PdfDocument pdf;
  // Seventy lines plus the closing empty one. Page 1 puts the heading at 750 and lines from 718
  // down to 46 in steps of 12, which is 57 lines. Page 2 takes the remaining 13 lines, starting at
  // 750.
  std::vector<std::string> lines(70, "x");
  lines.push_back("");
  EXPECT_EQ(drawClaimPdf(pdf, 3, lines), "Claim # :3");
  ASSERT_EQ(pdf.pages().size(), 2u);
  const auto& first = pdf.pages()[0].texts;
  EXPECT_EQ(first[0].text, "Claim # :3");
  EXPECT_EQ(first[0].y, 750);
  EXPECT_EQ(first[1].y, 718);
  EXPECT_EQ(first.back().y, 46);
  EXPECT_EQ(first.size(), 1u + 57u);
  EXPECT_EQ(pdf.pages()[1].texts.size(), 13u);  // the closing empty line is left out
  EXPECT_EQ(pdf.pages()[1].texts[0].y, 750);
}

// Records every writer call made by the stub registered below.
std::vector<std::pair<ClaimWriterOutput, int>> gCalls;

TEST(ClaimData, WriterOutputsGoToTheirWriters) {
  ScriptedUi ui;
  UiScope scope{ui};
  const ClaimListServices saved = claimListServices();
  ClaimListServices services;
  services.writeClaim = [](ClaimWriterOutput output, const ClaimWriterCall& call) {
    gCalls.push_back({output, call.occurrence});
    return std::string("W");
  };
  registerClaimListServices(services);
  Fixture f;
  struct Case {
    ClaimDataOutput output;
    const char* text;
  };
  // Only five outputs reach the registered writer. The 835 and 997 outputs answer empty without
  // calling it, as the expected calls show.
  for (const Case& c : {Case{ClaimDataOutput::Claim837, "W"}, Case{ClaimDataOutput::Claim276, "W"},
                        Case{ClaimDataOutput::Claim276InBatch, "W"}, Case{ClaimDataOutput::Hl7Message, "W"},
                        Case{ClaimDataOutput::Hl7InBatch, "W"}, Case{ClaimDataOutput::Claim835, ""},
                        Case{ClaimDataOutput::Claim835InBatch, ""}, Case{ClaimDataOutput::Own835, ""},
                        Case{ClaimDataOutput::Ack997InBatch, ""}})
    EXPECT_EQ(showClaimData(f.call(1, c.output)), c.text);
  // Each writer call uses occurrence 2, the last CLM of claim 1.
  const std::vector<std::pair<ClaimWriterOutput, int>> expected = {
      {ClaimWriterOutput::Claim837, 2}, {ClaimWriterOutput::Claim276, 2}, {ClaimWriterOutput::Claim276InBatch, 2},
      {ClaimWriterOutput::Hl7Message, 2}, {ClaimWriterOutput::Hl7InBatch, 2}};
  EXPECT_EQ(gCalls, expected);
  // Without a recorder the X12 writers answer: the claim's own 837.
  registerClaimListServices({});
  // With empty services, Claim837 still returns X12 text that begins with the ISA.
  EXPECT_EQ(showClaimData(f.call(1, ClaimDataOutput::Claim837)).substr(0, 4), "ISA*");
  // The window without a registered screen tells the user.
  EXPECT_EQ(showClaimData(f.call(1, ClaimDataOutput::Window)), "");
  EXPECT_EQ(ui.promptsOf("alert").at(0).text, "Not available in this build.");
  // Puts back the services saved before the test, so later tests see them unchanged.
  registerClaimListServices(saved);
  EXPECT_EQ(claimDataOutputOf(ViewerOutputMode::Text), ClaimDataOutput::Text);
  // Mode value 112 maps to the Claim835 output.
  EXPECT_EQ(claimDataOutputOf(static_cast<ViewerOutputMode>(112)), ClaimDataOutput::Claim835);
  EXPECT_EQ(claimDataOutputOf(ViewerOutputMode::Interactive), ClaimDataOutput::Window);
}

}  // namespace
