// The 837 claim list: its lines, summary, configured columns, search, the
// acknowledgement view, the modes without a window and the writer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "claims/claim_fixture.h"
#include "claims/claim_fields.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "platform/kit/scripted_ui.h"
#include "listings/common/report_work_thread.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace {

using namespace qv;
using namespace qv::listings;

SegmentTable loadListingFixture(const std::string& name) {
  std::string bytes = qvtest::readFile(qvtest::fixture("listings/" + name));
  const InterchangeStart start = locateInterchange(bytes);
  SegmentTable t;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(t, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
  return t;
}

// The three-CLM fixture: claim 1 (SMITHERS) holds two CLMs of 100.00 and
// 150.00, claim 2 (LI) one CLM of "100".
struct ListFixture {
  ListFixture() : table(loadListingFixture("837p_list.x12")), starts(findClaimStarts(table, ClaimNumbering::Set)) {}
  ClaimListCall call(ViewerOutputMode mode, const std::string& options = "") const {
    ClaimListCall c;
    c.table = &table;
    c.claimStarts = starts;
    c.file = qvtest::fixture("listings/837p_list.x12");
    c.mode = mode;
    c.request = ParseRequest{};
    c.request->options = options;
    return c;
  }
  SegmentTable table;
  ClaimStartIndex starts;
  claims::UserExportFields noUserFields;
};

// Restores the registered services after a test that replaces them.
struct ServicesScope {
  ServicesScope() : saved(claimListServices()) {}
  ~ServicesScope() { registerClaimListServices(saved); }
  ClaimListServices saved;
};

TEST(ClaimList, DefaultLinesAndSummary) {
  ListFixture f;
  const ClaimList list = buildClaimList(f.table, f.starts, ViewerFieldLists{}, f.noUserFields);
  // Names at occurrence 1 padded to position 32; a unit of two CLMs shows
  // its total, a single CLM its amount (".00" added) at 32 and its id at 42.
  const std::vector<std::string> expected = {
      "P SMITHERS JOHN A.              Total 2 Claims $250.00",
      "S LI MARY                       100.00    PCN0003",
  };
  EXPECT_EQ(list.lines, expected);
  EXPECT_EQ(list.summary, "3 claims with a total of $350.00");
  EXPECT_EQ(list.claimCount, 2);
  EXPECT_EQ(displayedClaimLine(list.lines, 2), "2     S LI MARY                       100.00    PCN0003");
  EXPECT_EQ(displayedClaimLine(list.lines, 12345), "12345 ");
}

TEST(ClaimList, SummaryWordsAndAmounts) {
  EXPECT_EQ(claimSummary(1, 12550), "1 claim with a total of $125.50");
  EXPECT_EQ(claimSummary(2, 5), "2 claims with a total of $0.05");
  EXPECT_EQ(claimSummary(0, 0), "0 claims with a total of $0.00");
  struct Case {
    const char* text;
    const char* shown;
    long long cents;
  };
  for (const Case& c : {Case{"100", "100.00", 10000}, Case{"125.5", "125.5", 12550}, Case{"0.99", "0.99", 99},
                        Case{"-12.25", "-12.25", -1225}, Case{"", ".00", 0}, Case{"abc", "abc.00", 0}}) {
    EXPECT_EQ(listAmountText(c.text), c.shown) << c.text;
    EXPECT_EQ(amountCents(c.text), c.cents) << c.text;
  }
  EXPECT_EQ(centsText(-1225), "-12.25");
}

TEST(ClaimList, ConfiguredColumnsFromSettings) {
  ListFixture f;
  const SettingsFile settings =
      SettingsFile::fromBytes(qvtest::readFile(qvtest::fixture("listings/v7.ini")));
  const ViewerFieldLists lists = readViewerFieldLists(settings);
  ASSERT_TRUE(hasConfiguredColumns(lists));
  const ClaimList list = buildClaimList(f.table, f.starts, lists, f.noUserFields);
  // Width 5 cuts SMITHERS to five letters and a blank, pads LI with three
  // blanks and none after; width 0 gives the value and a blank. The claim
  // id is read at the claim's last CLM.
  const std::vector<std::string> expected = {"SMITH PCN0002 JOHN  ", "LI   PCN0003 MARY  "};
  EXPECT_EQ(list.lines, expected);
  EXPECT_EQ(list.summary, "3 claims with a total of $350.00");
  EXPECT_FALSE(hasConfiguredColumns(ViewerFieldLists{}));
}

TEST(ClaimList, SetWithoutClaims) {
  SegmentTable t = loadListingFixture("tiny.x12");
  const ClaimList list = buildClaimList(t, findClaimStarts(t, ClaimNumbering::Set), ViewerFieldLists{}, {});
  EXPECT_EQ(list.lines, std::vector<std::string>{"No Claims Detected"});
  EXPECT_EQ(list.summary, "");
}

// One 837P set of n claims, each a subscriber DOEi with one CLM PCNi of i
// dollars.
SegmentTable manyClaims(int n) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1200*^*00501*000000001*0*P*:~"
      "GS*HC*SENDER*RECEIVER*20240115*1200*1*X*005010X222A1~ST*837*0001*005010X222A1~"
      "BHT*0019*00*B1*20240115*1200*CH~HL*1**20*1~NM1*85*2*CLINIC*****XX*1234567893~";
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(i);
    x12 += "HL*" + std::to_string(i + 1) + "*1*22*0~SBR*P*18*******CI~NM1*IL*1*DOE" + id + "*JOHN*Q***MI*S" + id +
           "~CLM*PCN" + id + "*" + id + "***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99213*" + id + "*UN*1***1~";
  }
  x12 += "SE*1*0001~GE*1*1~IEA*1*000000001~";
  const InterchangeStart start = locateInterchange(x12);
  SegmentTable t;
  const std::size_t count = countTerminators(x12, start.delimiters.terminator);
  loadSegmentTable(t, std::move(x12), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
  return t;
}

TEST(ClaimList, ALargeListKeepsEveryClaimInOrderWithItsTotals) {
  // Large enough to be built in blocks on several threads, in several
  // rounds: every line sits at its claim's place, the lines at the blocks'
  // edges included, and the totals count every claim once.
  constexpr int n = 20'000;
  const SegmentTable t = manyClaims(n);
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  const ClaimList list = buildClaimList(t, starts, ViewerFieldLists{}, {});
  ASSERT_EQ(list.lines.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(list.claimCount, n);
  EXPECT_EQ(list.summary, "20000 claims with a total of $200010000.00");  // 1 + 2 + ... + 20000 dollars
  EXPECT_EQ(list.lines[0], "P DOE1 JOHN Q.                  1.00      PCN1");
  EXPECT_EQ(list.lines[4095], "P DOE4096 JOHN Q.               4096.00   PCN4096");
  EXPECT_EQ(list.lines[4096], "P DOE4097 JOHN Q.               4097.00   PCN4097");
  EXPECT_EQ(list.lines[16384], "P DOE16385 JOHN Q.              16385.00  PCN16385");
  EXPECT_EQ(list.lines[n - 1], "P DOE20000 JOHN Q.              20000.00  PCN20000");
  for (int k = 1; k <= n; k += 97)
    ASSERT_EQ(list.lines[static_cast<std::size_t>(k - 1)], claimListLine(t, starts, k, ClaimLineKind::Default, {})) << k;
  EXPECT_EQ(displayedClaimLine(list.lines, 20000), "20000 P DOE20000 JOHN Q.              20000.00  PCN20000");
  // The packed lines read back as the strings they were built from.
  EXPECT_EQ(ClaimLines(list.lines.toStrings()), list.lines);
  EXPECT_EQ(ClaimLines({"a", "", "bc"}).toStrings(), (std::vector<std::string>{"a", "", "bc"}));
}

TEST(ClaimList, OptionsOfTheRequest) {
  struct Case {
    const char* options;
    bool ic, ow;
    int claim;
  };
  for (const Case& c : {Case{"", false, false, 0}, Case{"IC,OW", true, true, 0}, Case{"ic,ow", false, false, 0},
                        Case{"OW,claim=12x", false, true, 12}, Case{"CLAIM=", false, false, 0},
                        Case{"CLAIM=x", false, false, 0}, Case{"ICX,CLAIM=3", true, false, 3}}) {
    const ClaimListOptions o = readClaimListOptions(c.options);
    EXPECT_EQ(o.filePerClaim, c.ic) << c.options;
    EXPECT_EQ(o.overwrite, c.ow) << c.options;
    EXPECT_EQ(o.selectedClaim, c.claim) << c.options;
  }
}

TEST(ClaimList, SearchCoversEveryLineButTheCurrentOne) {
  ScriptedUi ui;
  UiScope scope{ui};
  const std::vector<std::string> lines = {"P DOE JOHN    125.50    PCN0001", "P ROE MARY    80.00    PCN0002  ",
                                          "S LI ANN      10.00    PCN0003"};
  struct Case {
    std::size_t current;
    const char* text;
    std::size_t found;
  };
  for (const Case& c : {Case{1, "pcn0002", 2}, Case{1, "PCN0003", 3} /* the last line is searched */,
                        Case{2, "ROE", 2} /* only the current line holds it */, Case{1, "", 1},
                        Case{3, "DOE", 3} /* no wrap to the top */, Case{1, "0002  ", 1}}) {
    EXPECT_EQ(searchClaimLines(lines, c.current, c.text), c.found) << c.text;
  }
  std::vector<std::string> notices;
  for (const auto& p : ui.promptsOf("notice")) notices.push_back(p.text);
  EXPECT_EQ(notices, (std::vector<std::string>{"ROE Not Found", "DOE Not Found", "0002   Not Found"}));
}

TEST(ClaimList, AcknowledgementNotesShowInTheErrorView) {
  ScriptedUi ui;
  UiScope scope{ui};
  ListFixture f;
  ClaimList list = buildClaimList(f.table, f.starts, ViewerFieldLists{}, f.noUserFields);
  applyAcknowledgement(list, qvtest::fixture("listings/999_rejects_second_claim.x12"), f.table, f.starts,
                       f.noUserFields);
  const std::vector<std::string> expected = {
      "P SMITHERS JOHN A.              No Errors Noted ",
      "S LI MARY                       Segment Error Unexpected segment",
  };
  EXPECT_EQ(list.lines, expected);
  EXPECT_EQ(list.summary, "One or more segments in error");
  // The notes live in the shared store: a table cut over the same rows
  // sees them too.
  SegmentTable copy = f.table;
  EXPECT_EQ(claimListLine(copy, f.starts, 2, ClaimLineKind::Errors, f.noUserFields), expected[1]);
  f.table.setElementNote(23, "Data element too long");
  EXPECT_EQ(claimListLine(f.table, f.starts, 2, ClaimLineKind::Errors, f.noUserFields),
            "S LI MARY                       Segment/Element Error ");
}


// The segment and element notes of a table's rows, as (row, segment note,
// element note) for every row that has one.
struct RowNote {
  std::size_t row;
  std::string segment, element;
  bool operator==(const RowNote&) const = default;
};
std::vector<RowNote> notesOf(const SegmentTable& table) {
  std::vector<RowNote> out;
  for (std::size_t row = 1; row <= table.rowCount(); ++row)
    if (!table.segmentNote(row).empty() || !table.elementNote(row).empty())
      out.push_back({row, table.segmentNote(row), table.elementNote(row)});
  return out;
}
void PrintTo(const RowNote& n, std::ostream* os) { *os << n.row << " [" << n.segment << "] [" << n.element << "]"; }

// A 999 of two AK1s: the other group's notes are left out; ours note an
// NM1 (claim 1's first noted row), an SV1 with context and an element, and
// claim 2's CLM with an element note only. The last AK5 gives the summary.
TEST(ClaimList, LoadingA999OffTheCallersThreadWritesItsNotesAndTheErrorView) {
  ScriptedUi ui;
  UiScope scope{ui};
  qvtest::ReportWorkOnAThread runner;
  ListFixture f;
  ClaimList list = buildClaimList(f.table, f.starts, ViewerFieldLists{}, f.noUserFields);
  EXPECT_TRUE(applyAcknowledgement(list, qvtest::fixture("listings/999_notes_both_claims.x12"), f.table, f.starts,
                                   f.noUserFields));
  EXPECT_EQ(runner.runs, 1);
  const std::vector<RowNote> expectedNotes = {
      {11, "Segment has data element errors", ""},
      {15, "Segment has data element errors CLM01 PCN0001", "Invalid code value"},
      {23, "", "Data element too long"},
  };
  EXPECT_EQ(notesOf(f.table), expectedNotes);
  const std::vector<std::string> expectedLines = {
      "P SMITHERS JOHN A.              Segment Error Segment has data element errors",
      "S LI MARY                       Element Error Data element too long",
  };
  EXPECT_EQ(list.lines, expectedLines);
  EXPECT_EQ(list.summary, "One or more segments in error");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // The meter went up to the end with the lines and closed.
  std::vector<std::string> ops;
  for (const ScriptedUi::MeterEvent& e : ui.meterEvents()) ops.push_back(e.op);
  EXPECT_EQ(ops.front(), "open");
  EXPECT_EQ(ops.back(), "close");
  double last = -1;
  for (const ScriptedUi::MeterEvent& e : ui.meterEvents())
    if (e.op == "value") last = e.value;
  EXPECT_EQ(last, 100);
}

// Cancel on the meter leaves the list and the table's notes as they were,
// those of an acknowledgement loaded before included.
TEST(ClaimList, ACancelledAcknowledgementChangesNothing) {
  ScriptedUi ui;
  UiScope scope{ui};
  qvtest::ReportWorkOnAThread runner;
  ListFixture f;
  ClaimList list = buildClaimList(f.table, f.starts, ViewerFieldLists{}, f.noUserFields);
  ASSERT_TRUE(applyAcknowledgement(list, qvtest::fixture("listings/999_rejects_second_claim.x12"), f.table,
                                   f.starts, f.noUserFields));
  const std::vector<std::string> linesBefore = list.lines.toStrings();
  const std::vector<RowNote> notesBefore = notesOf(f.table);
  ASSERT_EQ(notesBefore, (std::vector<RowNote>{{23, "Unexpected segment", ""}}));
  ui.cancelMeters();
  EXPECT_FALSE(applyAcknowledgement(list, qvtest::fixture("listings/999_notes_both_claims.x12"), f.table, f.starts,
                                    f.noUserFields));
  EXPECT_EQ(list.lines, linesBefore);
  EXPECT_EQ(list.summary, "One or more segments in error");
  EXPECT_EQ(notesOf(f.table), notesBefore);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

// A file that is no X12 is reported once (it is read once), and the list
// shows the error view without notes, as before.
TEST(ClaimList, AnUnreadableAcknowledgementIsReportedOnce) {
  ScriptedUi ui;
  UiScope scope{ui};
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "not.999", "no interchange here");
  ListFixture f;
  ClaimList list = buildClaimList(f.table, f.starts, ViewerFieldLists{}, f.noUserFields);
  EXPECT_TRUE(applyAcknowledgement(list, dir / "not.999", f.table, f.starts, f.noUserFields));
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(list.lines, (std::vector<std::string>{"P SMITHERS JOHN A.              No Errors Noted ",
                                                  "S LI MARY                       No Errors Noted "}));
  EXPECT_EQ(list.summary, "");
  EXPECT_TRUE(notesOf(f.table).empty());
}

TEST(ClaimList, OrderCodeLines) {
  ListFixture f;
  EXPECT_EQ(orderCodeLines(f.table, f.starts, "ALL", f.noUserFields).size(), 2u);
  const auto secondary = orderCodeLines(f.table, f.starts, "S", f.noUserFields);
  ASSERT_EQ(secondary.size(), 1u);
  EXPECT_EQ(secondary[0], "S LI MARY                       100.00    PCN0003");
  EXPECT_TRUE(orderCodeLines(f.table, f.starts, "T", f.noUserFields).empty());
}

TEST(ClaimList, ListLinesModeOpensNothing) {
  ScriptedUi ui;
  UiScope scope{ui};
  ListFixture f;
  EXPECT_EQ(showClaimList(f.call(ViewerOutputMode::ListLines)),
            "P SMITHERS JOHN A.              Total 2 Claims $250.00\r\n"
            "S LI MARY                       100.00    PCN0003\r\n");
  EXPECT_TRUE(ui.prompts().empty());
}

TEST(ClaimList, ModesOfLaterPartsAnswerNotAvailable) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  registerClaimListServices({});
  ListFixture f;
  for (int mode : {105, 106, 107, 108, 109, 1}) {
    EXPECT_EQ(showClaimList(f.call(static_cast<ViewerOutputMode>(mode))), "") << mode;
  }
  const auto alerts = ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 6u);
  for (const auto& a : alerts) EXPECT_EQ(a.text, "Not available in this build.");
}

TEST(ClaimList, ReportTextHoldsEveryClaimsDataText) {
  ListFixture f;
  ClaimListCall call = f.call(ViewerOutputMode::Text);
  auto claimText = [&](int k, ClaimDataOutput output) {
    ClaimDataCall c;
    c.table = &f.table;
    c.claimStarts = f.starts;
    c.claim = k;
    c.output = output;
    return showClaimData(c);
  };
  EXPECT_EQ(showClaimList(call), "X12 837 Claims Report.\r\n\r\nClaim # :1\r\n" +
                                     claimText(1, ClaimDataOutput::Text) + "\r\nClaim # :2\r\n" +
                                     claimText(2, ClaimDataOutput::Text) + "\r\n");
  call.mode = ViewerOutputMode::Rtf;
  EXPECT_EQ(showClaimList(call), "Claim # :1\\par\r\n" + claimText(1, ClaimDataOutput::Rtf) +
                                     "\\par \\par\r\nClaim # :2\\par\r\n" + claimText(2, ClaimDataOutput::Rtf) +
                                     "\\par \\par\r\n");
  call.mode = ViewerOutputMode::Html;
  const std::string html = showClaimList(call);
  EXPECT_TRUE(html.starts_with("<A name=0000><H2>837 PROFESSIONAL Claims Data.</H2><HR>Claims in file=         2"
                               // Every CLM counts: 100.00 + 150.00 + 100 (claim 1 holds two).
                               "<BR>Total claims amount=$       350.00<BR><A HREF=\"#9999\"> [Segment Data]</A><HR>"
                               "<A HREF=\"#1\"><I>Claim 1 -  </I>JOHN A. SMITHERS<BR> - Claim ID PCN0002<BR>"
                               " - Amount $150.00</A><BR><BR>"))
      << html;
  EXPECT_NE(html.find("<H3>Claim # :2</H3><A name=2><A HREF=\"#0000\"> [TOP] - </A>" +
                      claimText(2, ClaimDataOutput::Html) + "<BR><HR>"),
            std::string::npos);
  EXPECT_TRUE(html.ends_with("<A name=9999><A HREF=\"#0000\"> [TOP]</A><H3>Segment Data</H3>File=" +
                             call.file.string() + "<BR><BR>"));
}

// A writer that answers for some claims only.
std::vector<ClaimWriterOutput> gWriterCalls;
std::string fakeWriter(ClaimWriterOutput output, const ClaimWriterCall& call) {
  gWriterCalls.push_back(output);
  if (call.claim == 2 && output == ClaimWriterOutput::Claim837) return "";  // nothing for claim 2
  switch (output) {
    case ClaimWriterOutput::Hl7Header: return "MSH|HEADER";
    case ClaimWriterOutput::Hl7Trailer: return "TRAILER";
    case ClaimWriterOutput::Ack997Header:
    case ClaimWriterOutput::Ack997Trailer: return "";
    default: return "TEXT " + std::to_string(call.claim) + "@" + std::to_string(call.occurrence) + "~";
  }
}

TEST(ClaimList, WriterRunsWriteWhatTheWritersGiveAndTellWhatWasSkipped) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  ClaimListServices services;
  services.writeClaim = fakeWriter;
  registerClaimListServices(services);
  qvtest::TempDir dir;
  ListFixture f;
  ClaimListCall call = f.call(ViewerOutputMode::WriterFirst);
  call.request->slot3 = dir.path().string();

  // 110: one file per claim, named by the claim id at occurrence 1 and
  // written at the claim's last CLM; claim 2's writer has nothing.
  showClaimList(call);
  EXPECT_EQ(qvtest::readFile(dir / "PCN0001.837"), "TEXT 1@2~\r\n\x1A");
  EXPECT_FALSE(std::filesystem::exists(dir / "PCN0003.837"));
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("PCN0003.837: nothing to write, no file written"), std::string::npos);
  ASSERT_FALSE(ui.meterEvents().empty());
  EXPECT_EQ(ui.meterEvents().front().text, "Please Stand By..|Creating 837 files |");
  EXPECT_EQ(ui.meterEvents().back().op, "close");

  // 111 without IC: one request of every claim (one writer call, claim 0),
  // so the file is one interchange with one control number.
  call.mode = static_cast<ViewerOutputMode>(111);
  showClaimList(call);
  EXPECT_EQ(qvtest::readFile(dir / "Claims.276"), "TEXT 0@1~\x1A");

  // 114: one message of every claim, in the file named by the source.
  call.mode = ViewerOutputMode::WriterLast;
  call.request->source = (dir / "claims.in.x12").string();
  call.request->slot3.clear();
  showClaimList(call);
  EXPECT_EQ(qvtest::readFile(dir / "claims.hl7"), "TEXT 0@1~\x1A");
  std::string lastMeter;
  for (const auto& event : ui.meterEvents())
    if (event.op == "open") lastMeter = event.text;
  EXPECT_EQ(lastMeter, "Please Stand By..|Creating message files |");
}

TEST(ClaimList, RunsWhoseWriterYieldsNothingWriteNoFile) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  registerClaimListServices({});
  qvtest::TempDir dir;
  ListFixture f;
  for (const char* options : {"IC,OW", ""}) {
    for (int mode : {112, 113, 99999}) {
      ClaimListCall call = f.call(static_cast<ViewerOutputMode>(mode), options);
      call.request->slot3 = dir.path().string();
      showClaimList(call);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  const auto alerts = ui.promptsOf("alert");
  ASSERT_EQ(alerts.size(), 6u);
  EXPECT_NE(alerts[0].text.find("PCN0001.835: nothing to write"), std::string::npos);
  EXPECT_NE(alerts[5].text.find(".997: nothing to write"), std::string::npos);
}

TEST(ClaimList, PerClaimFilesRespectOverwriteAndStayInTheirFolder) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  ClaimListServices services;
  services.writeClaim = fakeWriter;
  registerClaimListServices(services);
  qvtest::TempDir dir;
  ListFixture f;
  // Create 276 for all claims: each claim's own claim id names its file;
  // an existing file is kept when the answer is No, and the user is told.
  qvtest::writeFile(dir / "PCN0003.276", "old");
  ClaimListCall call = f.call(ViewerOutputMode::Test);
  call.workingFolder = dir.path();
  ui.answerNo();
  createClaimStatusFiles(call, 0, 1);
  EXPECT_EQ(qvtest::readFile(dir / "PCN0001.276"), "TEXT 1@1~\x1A");
  EXPECT_EQ(qvtest::readFile(dir / "PCN0003.276"), "old");
  ASSERT_EQ(ui.promptsOf("yesno").size(), 1u);
  EXPECT_EQ(ui.promptsOf("yesno")[0].title, "Overwite Files?");
  EXPECT_NE(ui.promptsOf("alert").at(0).text.find("PCN0003.276: already exists, not replaced"), std::string::npos);

  struct Case {
    const char* id;
    const char* name;
  };
  for (const Case& c : {Case{"../../etc/passwd", "_._.._etc_passwd"}, Case{"A B/C", "A_B_C"},
                        Case{" PCN 7 ", "PCN_7"}, Case{"", ""}, Case{"..", "_."}})
    EXPECT_EQ(safeFileName(c.id), c.name) << c.id;
}

TEST(ClaimList, SameClaimIdsGetUniqueFilesAndFailedWritesAreTold) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  ClaimListServices services;
  services.writeClaim = [](ClaimWriterOutput, const ClaimWriterCall& call) {
    return "TEXT " + std::to_string(call.claim);
  };
  registerClaimListServices(services);
  qvtest::TempDir dir;
  // Both claims carry the claim id PCN0001.
  std::string bytes = qvtest::readFile(qvtest::fixture("listings/837p_list.x12"));
  bytes.replace(bytes.find("PCN0003"), 7, "PCN0001");
  const InterchangeStart start = locateInterchange(bytes);
  SegmentTable table;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(table, std::move(bytes), count, start.delimiters, LoopList{}, start.isaOffset.value_or(0));
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  call.mode = ViewerOutputMode::WriterFirst;
  call.request = ParseRequest{};
  call.request->slot3 = dir.path().string();
  showClaimList(call);
  EXPECT_EQ(qvtest::readFile(dir / "PCN0001.837"), "TEXT 1\r\n\x1A");
  EXPECT_EQ(qvtest::readFile(dir / "PCN0001_2.837"), "TEXT 2\r\n\x1A");
  EXPECT_TRUE(ui.promptsOf("alert").empty());
  // A single output file in a folder that does not exist: told, not silent.
  call.mode = ViewerOutputMode::WriterLast;
  call.request->slot3 = (dir / "missing" / "out.hl7").string();
  showClaimList(call);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_NE(ui.promptsOf("alert")[0].text.find("out.hl7: could not be written"), std::string::npos);
}

TEST(ClaimList, CreateOneClaimFileAsksForTheName) {
  ScriptedUi ui;
  UiScope scope{ui};
  ServicesScope keep;
  ClaimListServices services;
  services.writeClaim = fakeWriter;
  registerClaimListServices(services);
  qvtest::TempDir dir;
  ListFixture f;
  ClaimListCall call = f.call(ViewerOutputMode::Test);
  call.startFolder = dir.path();
  qvtest::writeFile(dir / "one.837", "old");
  ui.answerText((dir / "one.837").string());
  ui.answerNo();
  createSingleClaimFile(call, 1);
  EXPECT_EQ(qvtest::readFile(dir / "one.837"), "old");
  ui.answerText((dir / "one.837").string());
  ui.answerYes();
  createSingleClaimFile(call, 1);
  EXPECT_EQ(qvtest::readFile(dir / "one.837"), "TEXT 1@2~\x1A");
  const auto saves = ui.promptsOf("save");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].title, "Create a 837 Claims File");
  EXPECT_EQ(ui.promptsOf("yesno")[0].text, (dir / "one.837").string() + " already exists. Overwrite it?");
}

}  // namespace

namespace {

// Every real 837 sample gives one line per claim, a summary and its report
// renderings without a window or a question.
TEST(SharedSamples, Every837GivesItsClaimList) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  using namespace qv;
  using namespace qv::listings;
  ScriptedUi ui;
  UiScope scope{ui};
  const auto folder = qvtest::sharedDir() / "samples" / "x12";
  int shown = 0;
  for (const std::vector<std::string>& cols : qvtest::sampleIndexRows()) {
    // A row with any column after the path that starts with 837.
    if (cols.empty() || std::none_of(cols.begin() + 1, cols.end(),
                                     [](const std::string& c) { return c.starts_with("837"); }))
      continue;
    const std::string& path = cols[0];
    SCOPED_TRACE(path);
    std::string bytes = qvtest::readFile(folder / path);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;
    SegmentTable table;
    const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(table, std::move(bytes), count, start.delimiters, LoopList{}, *start.isaOffset);
    ClaimListCall call;
    call.table = &table;
    call.claimStarts = findClaimStarts(table, ClaimNumbering::Interchange);
    call.mode = ViewerOutputMode::ListLines;
    const ClaimList list = buildClaimList(table, call.claimStarts, call.fieldLists, call.userFields);
    const int claims = claimCountOf(table);
    EXPECT_EQ(list.lines.size(), static_cast<std::size_t>(std::max(claims, 1)));
    if (claims > 0) {
      EXPECT_TRUE(list.summary.find(" with a total of $") != std::string::npos) << list.summary;
    }
    for (ViewerOutputMode mode : {ViewerOutputMode::ListLines, ViewerOutputMode::Text, ViewerOutputMode::Html,
                                  ViewerOutputMode::Rtf}) {
      call.mode = mode;
      EXPECT_FALSE(showClaimList(call).empty());
    }
    ++shown;
  }
  EXPECT_GT(shown, 10);
  EXPECT_TRUE(ui.prompts().empty());
}

}  // namespace

namespace {

// An 837P of `perGroup` claims under each of two billing providers, FIRST
// CLINIC and SECOND CLINIC, each claim with its own subscriber and amount.
std::string twoBillingGroups(int perGroup) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*0*T*:~"
      "GS*HC*SUBMITTER01*RECEIVER01*20240115*1230*101*X*005010X222A1~ST*837*0001*005010X222A1~"
      "BHT*0019*00*BATCH0001*20240115*1230*CH~NM1*41*2*EXAMPLE BILLING SERVICE*****46*SUB12345~"
      "NM1*40*2*EXAMPLE HEALTH PLAN*****46*PAYER01~";
  int hl = 0;
  int claim = 0;
  for (const char* provider : {"FIRST CLINIC", "SECOND CLINIC"}) {
    const int parent = ++hl;
    x12 += "HL*" + std::to_string(parent) + "**20*1~NM1*85*2*" + provider + "*****XX*1234567893~N3*" + provider +
           " ST~N4*SPRINGFIELD*IL*62701~REF*EI*12345678" + std::to_string(parent) + "~";
    for (int i = 0; i < perGroup; ++i) {
      ++claim;
      const std::string n = std::to_string(claim);
      x12 += "HL*" + std::to_string(++hl) + "*" + std::to_string(parent) + "*22*0~SBR*P*18*******CI~NM1*IL*1*DOE" + n +
             "*JOHN****MI*M" + n + "~NM1*PR*2*PLAN*****PI*PAYER01~CLM*PCN" + n + "*" + std::to_string(claim % 97 + 1) +
             ".50***11:B:1*Y*A*Y*Y~HI*ABK:J069~LX*1~SV1*HC:99213*" + std::to_string(claim % 97 + 1) +
             ".50*UN*1***1~DTP*472*D8*20240101~";
    }
  }
  x12 += "SE*0*0001~GE*1*101~IEA*1*000000101~";
  return x12;
}

}  // namespace

// Every claim's part of the text, RTF and HTML reports of the call's
// table, as the claim data entry point answers each claim alone, in claim
// order. `check(k, text)` looks at claim k's text.
template <class Check>
void expectEveryClaimsPartIsItsOwnText(const ClaimListCall& call, int claimCount, const Check& check) {
  struct Case {
    ReportFormat format;
    ClaimDataOutput output;
    std::string opening, before, afterHeading, afterClaim;
  };
  for (const Case& c :
       {Case{ReportFormat::Text, ClaimDataOutput::Text, "X12 837 Claims Report.\r\n\r\n", "Claim # :", "\r\n", "\r\n"},
        Case{ReportFormat::Rtf, ClaimDataOutput::Rtf, "", "Claim # :", "\\par\r\n", "\\par \\par\r\n"},
        Case{ReportFormat::Html, ClaimDataOutput::Html, "", "<H3>Claim # :", "", "<BR><HR>"}}) {
    ClaimDataCall one;
    one.table = call.table;
    one.claimStarts = call.claimStarts;
    one.claimCount = claimCount;
    one.output = c.output;
    std::string expected = c.opening;
    for (int k = 1; k <= claimCount; ++k) {
      one.claim = k;
      const std::string text = showClaimData(one);
      if (c.output == ClaimDataOutput::Text) check(k, text);
      const std::string number = std::to_string(k);
      const std::string heading = c.format == ReportFormat::Html
                                      ? number + "</H3><A name=" + number + "><A HREF=\"#0000\"> [TOP] - </A>"
                                      : number + c.afterHeading;
      expected += c.before + heading + text + c.afterClaim;
    }
    const std::string report = claimsReportText(call, c.format);
    if (c.format == ReportFormat::Html) {
      // The claims' parts stand between the index and the segment data.
      EXPECT_NE(report.find(expected), std::string::npos);
      continue;
    }
    ASSERT_EQ(report.size(), expected.size()) << static_cast<int>(c.format);
    EXPECT_TRUE(report == expected) << static_cast<int>(c.format);
  }
}

// The reports write their claims in blocks on several threads, keeping
// what claim after claim share (the providers of the file's first block and
// of each billing-provider group): whichever group and block a claim falls
// in, its part is its own text.
TEST(ClaimListReport, EveryClaimsPartIsItsOwnTextInOrder) {
  const SegmentTable table = qvtest::loadClaimBytes(twoBillingGroups(1500));
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Set);
  ASSERT_EQ(claimCountOf(table), 3000);
  expectEveryClaimsPartIsItsOwnText(call, 3000, [](int k, const std::string& text) {
    if (k == 1) {
      EXPECT_NE(text.find("FIRST CLINIC"), std::string::npos) << text;
    }
    if (k == 3000) {
      EXPECT_NE(text.find("SECOND CLINIC"), std::string::npos) << text;
    }
  });
}

// Numbered by interchange, two interchanges of two claims each give two
// claim starts for four subscriber loops: claims 3 and 4 read the last
// claim start's claim, and their parts are its text (written once, then
// repeated), not another claim's or an empty one.
TEST(ClaimListReport, ClaimsPastTheLastClaimStartRepeatItsText) {
  const std::string one = qvtest::readFile(qvtest::fixture("x12/837p_two_claims.x12"));
  const SegmentTable table = qvtest::loadClaimBytes(one + one);
  ClaimListCall call;
  call.table = &table;
  call.claimStarts = findClaimStarts(table, ClaimNumbering::Interchange);
  ASSERT_EQ(claimCountOf(table), 4);
  ASSERT_EQ(call.claimStarts.count(), 2U);
  std::string second;
  expectEveryClaimsPartIsItsOwnText(call, 4, [&second](int k, const std::string& text) {
    EXPECT_NE(text.find(k == 1 ? "PCN0001" : "PCN0002"), std::string::npos) << k << text;
    if (k == 2) second = text;
    if (k > 2) {
      EXPECT_EQ(text, second) << k;
    }
  });
}
