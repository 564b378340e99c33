// The viewer hub on good and bad files, its report rendering, the viewer
// settings, and every shared sample file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/kit/launcher.h"

#include "platform/kit/scripted_ui.h"
#include "base/state.h"
#include "test_support.h"
#include "viewer/entry_points.h"
#include "viewer/raw_browser.h"
#include "viewer/screen_registry.h"
#include "viewer/viewer_hub.h"
#include "viewer/viewer_settings.h"
#include "x12/entry_points.h"
#include "x12/segment_view.h"

namespace qv {
namespace {

std::string fx(const std::string& name) { return qvtest::fixture("x12/" + name).string(); }

TEST(ViewerHub, ASetWithARegisteredScreenGoesToIt) {
  ScriptedUi sui;
  UiScope scope(sui);
  std::size_t rows = 0, claims = 0;
  std::filesystem::path seenFile;
  registerSetScreen("835", [&](const SetScreenCall& call) {
    rows = call.table->rowCount();
    claims = call.claimStarts.starts.size();
    seenFile = call.file;
    return std::string("listing");
  });
  const std::string result = CTLD70200("P", 0, "", fx("835_two_claims.x12"), "", ViewerOutputMode::Interactive);
  registerSetScreen("835", nullptr);
  EXPECT_EQ(result, "listing");
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(claims, 2u);
  EXPECT_EQ(seenFile, std::filesystem::path(fx("835_two_claims.x12")));
  EXPECT_EQ(setScreenFor("835"), nullptr);
}

TEST(ViewerHub, NoToSeparateSetsHandsTheClaimScreenTheMergedSets) {
  ScriptedUi sui;
  UiScope scope(sui);
  sui.answerNo();
  std::vector<std::string> ids;
  std::size_t claims = 0;
  bool shared = false;
  registerSetScreen("837", [&](const SetScreenCall& call) {
    for (std::size_t k = 1; k <= call.table->rowCount(); ++k) ids.emplace_back(call.table->id(k));
    claims = call.claimStarts.starts.size();
    shared = call.sharedTable && call.sharedTable.get() == call.table;
    return std::string();
  });
  CTLD70200("P", 0, "", fx("two_sets.x12"), "", ViewerOutputMode::Interactive);
  registerSetScreen("837", nullptr);
  // One ST: the second set's ST and header rows are left out, its claim rows
  // follow the first set's SE; both claims are numbered through, and the
  // IEA closes the merged interchange.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "ST"), 1);
  ASSERT_EQ(ids.size(), 21u);
  EXPECT_EQ(ids[11], "SE");
  EXPECT_EQ(ids[12], "HL");
  EXPECT_EQ(ids[19], "GE");
  EXPECT_EQ(ids[20], "IEA");
  EXPECT_EQ(claims, 2u);
  EXPECT_TRUE(shared);
  // The merge went with a meter of its own, after the question.
  bool mergeMeter = false;
  for (const auto& e : sui.meterEvents())
    mergeMeter = mergeMeter || (e.op == "open" && e.text.find("Merging the sets of ") != std::string::npos);
  EXPECT_TRUE(mergeMeter);
  state().RunMode = qv::RunMode::Interactive;
}

TEST(ViewerHub, ReportModeTextListsEveryRowButTheLast) {
  ScriptedUi sui;
  UiScope scope(sui);
  std::string text = CTLD70200("P", 0, "", fx("two_sets.x12"), "", ViewerOutputMode::Text);
  std::string want =
      "        - ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000102*0*T*:\r\n"
      "        - GS*HC*SUBMITTER01*RECEIVER01*20240115*1230*102*X*005010X222A1\r\n"
      "     1> - ST*837*0001*005010X222A1\r\n";
  EXPECT_EQ(text.substr(0, want.size()), want);
  // The merge serves the claim screens only: the segment lines are those of
  // the whole file, the second set's ST and header rows included, all but
  // the file's last row (its IEA).
  EXPECT_NE(text.find("    10> - SE*9*0001\r\n    11> - ST*837*0002*005010X222A1\r\n"), std::string::npos);
  EXPECT_NE(text.find("    20> - SE*9*0002\r\n    21> - GE*2*102\r\n"), std::string::npos);
  EXPECT_EQ(text.find("IEA*"), std::string::npos);
  // The merge's RunMode lasts only while the hub works: left at 1 it would
  // silence every raw browser opened afterwards.
  EXPECT_EQ(state().RunMode, qv::RunMode::Interactive);
  EXPECT_TRUE(sui.promptsOf("alert").empty());
}

TEST(ViewerHub, HtmlAndRtfRenderings) {
  SegmentTable t;
  loadSegmentTable(t, "ST*1~A*1~SE*1~", 3, Delimiters{}, CTL70200AC());
  EXPECT_EQ(renderSegmentLines(t, ReportFormat::Html), "     1> - ST*1<BR>     2> - A*1<BR>");
  EXPECT_EQ(renderSegmentLines(t, ReportFormat::Rtf), "     1> - ST*1\\par \r\n     2> - A*1\\par \r\n");
  EXPECT_EQ(CTLD70220("", "", t, ViewerOutputMode::Export), "");
  state().RunMode = qv::RunMode::Parsing;
  EXPECT_EQ(CTLD70220("", "", t, ViewerOutputMode::Text), "");
  state().RunMode = qv::RunMode::Interactive;
  EXPECT_EQ(CTL70220B(42, Delimiters{'~', '*', '>', 0}), "42 Segments\r\nST=CHR(126) DS=CHR(42) SS=CHR(62) ");
  EXPECT_EQ(CTL70201A("CLM*A*1*2*3*11>B>1", 5, Delimiters{'~', '*', '>', 0}), "Element 5 = 3 Subelements 11>B>1");
  EXPECT_EQ(CTL70201A("NM1*85", 1, Delimiters{}), "Element 1 = 85");
  EXPECT_EQ(CTL70201B("A>B>", '>'), 2);
  EXPECT_EQ(segmentElementCount("NOSEP", '*'), 0);
  EXPECT_EQ(CTL70220C(t, 2, 3), 3u);
  EXPECT_EQ(CTL70220C(t, 2, 4), 2u);
  EXPECT_EQ(CTL70220C(t, 2, 1), 2u);
}

TEST(ViewerHub, BadFilesGiveMessagesNotCrashes) {
  qvtest::TempDir dir;
  const std::string isa =
      "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*1*T*:~";
  struct Case {
    const char* name;
    std::string bytes;
    std::string wantAlert;  // the start of the first alert
  };
  const std::vector<Case> cases = {
      {"noisa.x12", "HELLO WORLD~", " ISA segment is unreadable"},
      {"short.x12", "ISA*00*   *00~GS*1~", ""},
      {"empty.x12", "", " ISA segment is unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::writeFile(dir / c.name, c.bytes);
    ScriptedUi sui;
    UiScope scope(sui);
    std::string result = CTLD70200("P", 0, "", (dir / c.name).string(), "", ViewerOutputMode::Text, "", true);
    EXPECT_FALSE(result.empty());
    sui.answerYes();  // continue reading
    sui.answerNo();   // no text editor
    CTLD70200("P", 0, "", (dir / c.name).string(), "", ViewerOutputMode::Text);
    auto alerts = sui.promptsOf("alert");
    ASSERT_FALSE(alerts.empty());
    if (!c.wantAlert.empty()) {
      EXPECT_NE(alerts[0].text.find(c.wantAlert), std::string::npos) << alerts[0].text;
    }
  }
  // A file that ends inside a segment is shown with a warning.
  qvtest::writeFile(dir / "cut.x12", isa + "GS*HC*A*B~ST*837*1~CLM*PCN1*15");
  ScriptedUi sui;
  UiScope scope(sui);
  std::string text = CTLD70200("P", 0, "", (dir / "cut.x12").string(), "", ViewerOutputMode::Text);
  ASSERT_EQ(sui.promptsOf("alert").size(), 1u);
  EXPECT_NE(sui.promptsOf("alert")[0].text.find("ends inside a segment"), std::string::npos);
  EXPECT_NE(text.find("ST*837*1"), std::string::npos);
  // A byte-order mark before ISA is no reason for a warning.
  qvtest::writeFile(dir / "bom.x12", "\xEF\xBB\xBF" + isa + "GS*HC~IEA*1~");
  ScriptedUi bomUi;
  UiScope bomScope(bomUi);
  EXPECT_NE(CTLD70200("P", 0, "", (dir / "bom.x12").string(), "", ViewerOutputMode::Text).find("GS*HC"),
            std::string::npos);
  EXPECT_TRUE(bomUi.prompts().empty());
  state().RunMode = qv::RunMode::Interactive;
}

// The file's start decides whether a file holds an ISA: a large file that
// is not X12 is refused from its first megabyte, without being read whole,
// and says so; an ISA within that start is still found and loaded.
TEST(ViewerHub, AFileWithoutAnIsaInItsStartIsRefusedFromThatStart) {
  qvtest::TempDir dir;
  const std::string isa =
      "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*1*T*:~";
  const std::string body = "GS*HC*A*B~ST*837*1~SE*2*1~GE*1*1~IEA*1*1~";
  struct Case {
    const char* name;
    std::size_t junkBytes;  // lines of text before the ISA
    const char* wantAlert;  // "" when the file loads
  };
  const std::vector<Case> cases = {
      {"late.x12", 2u << 20, " holds no ISA segment in its first 1 MB. It cannot be read as an X12 file."},
      {"early.x12", 500'000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string junk;
    while (junk.size() < c.junkBytes) junk += "NOT AN INTERCHANGE, JUST TEXT\n";
    const std::string file = (dir / c.name).string();
    qvtest::writeFile(file, junk + isa + body);
    ScriptedUi sui;
    UiScope scope(sui);
    sui.answerYes();  // continue reading
    sui.answerNo();   // no text editor
    const std::string text = CTLD70200("P", 0, "", file, "", ViewerOutputMode::Text);
    const auto alerts = sui.promptsOf("alert");
    if (*c.wantAlert != '\0') {
      ASSERT_EQ(alerts.size(), 2u);  // not standard, then the stop
      EXPECT_EQ(alerts[1].text, file + c.wantAlert);
      EXPECT_EQ(text.find("GS*HC"), std::string::npos);
    } else {
      EXPECT_NE(text.find("GS*HC*A*B"), std::string::npos);
    }
    state().RunMode = qv::RunMode::Interactive;
  }
}

TEST(ViewerHub, AnswersOnAFileThatIsNotStandard) {
  qvtest::TempDir dir;
  const std::string isa =
      "ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER01     *240115*1230*^*00501*000000101*1*T*:~";
  const std::string file = (dir / "blankline.x12").string();
  qvtest::writeFile(file, "\r\n" + isa + "GS*HC*A*B~ST*837*1~SE*2*1~GE*1*1~IEA*1*1~");

  // Yes to Notepad: the file goes to the text editor through the launcher
  // and nothing is loaded.
  {
    ScriptedUi sui;
    UiScope scope(sui);
    LaunchRecorder launches;
    sui.answerYes();
    sui.answerYes();
    const std::string result = CTLD70200("P", 0, "", file, "", ViewerOutputMode::Text);
    EXPECT_EQ(result, file + " ISA segment is unreadable. This may not be a standard X12 file.");
    ASSERT_EQ(launches.launches().size(), 1u);
    EXPECT_EQ(launches.launches()[0], (std::vector<std::string>{"xdg-open", file}));
    EXPECT_EQ(sui.promptsOf("yesno").size(), 2u);
    EXPECT_EQ(sui.promptsOf("alert").size(), 1u);
  }
  // The editor cannot be started: an alert names the file and the reason.
  {
    ScriptedUi sui;
    UiScope scope(sui);
    LaunchRecorder launches;
    launches.failWith("xdg-open: No such file or directory");
    sui.answerYes();
    sui.answerYes();
    CTLD70200("P", 0, "", file, "", ViewerOutputMode::Text);
    ASSERT_EQ(sui.promptsOf("alert").size(), 2u);
    EXPECT_EQ(sui.promptsOf("alert")[1].text,
              file + " could not be opened in a text editor: xdg-open: No such file or directory");
  }
  // No to Notepad: the file is loaded from its first ISA.
  {
    ScriptedUi sui;
    UiScope scope(sui);
    LaunchRecorder launches;
    sui.answerYes();
    sui.answerNo();
    const std::string text = CTLD70200("P", 0, "", file, "", ViewerOutputMode::Text);
    EXPECT_TRUE(launches.launches().empty());
    EXPECT_NE(text.find("GS*HC*A*B"), std::string::npos);
  }
  state().RunMode = qv::RunMode::Interactive;
}

TEST(ViewerHub, SpaceDelimitedIsaGoesOnAfterTheWarningAndStopsNameTheFile) {
  qvtest::TempDir dir;
  // Blanks for separators: the ISA's fixed positions still give the
  // delimiters (element separator blank, sub-element ">", terminator "~").
  std::string isa =
      "ISA 00            00            ZZ SUBMITTER01     ZZ RECEIVER01      240115 1230 ^ 00501 000000101 1 T >~";
  ASSERT_EQ(isa.size(), 106u);
  const std::string file = (dir / "blanks.x12").string();
  qvtest::writeFile(file, isa + "GS HC A B~ST 837 1~SE 2 1~GE 1 1~IEA 1 1~");
  ScriptedUi sui;
  UiScope scope(sui);
  const std::string text = CTLD70200("P", 0, "", file, "", ViewerOutputMode::Text);
  ASSERT_EQ(sui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(sui.promptsOf("alert")[0].text, "MEDCO file warning error. File is missing delimiters.");
  EXPECT_NE(text.find("     1> - ST 837 1\r\n"), std::string::npos) << text;

  // An ISA cut short stops the load, with a message that names the file.
  const std::string shortFile = (dir / "short.x12").string();
  qvtest::writeFile(shortFile, "ISA*00*   *00~GS*1~");
  ScriptedUi shortUi;
  UiScope shortScope(shortUi);
  const std::string stop = CTLD70200("P", 0, "", shortFile, "", ViewerOutputMode::Text);
  ASSERT_EQ(shortUi.promptsOf("alert").size(), 1u);
  EXPECT_EQ(shortUi.promptsOf("alert")[0].text.rfind(shortFile + " <ERROR> ISA segment too short", 0), 0u)
      << shortUi.promptsOf("alert")[0].text;
  EXPECT_EQ(stop, shortUi.promptsOf("alert")[0].text);
  state().RunMode = qv::RunMode::Interactive;
}

TEST(ViewerSettings, ListsMaskAndCheckTable) {
  SettingsFile s = SettingsFile::fromBytes(
      "[X12VIEWER]\r\nSETEXTENSION=*.edi\r\n[X12837VIEWER]\r\nFIELD=CLM01,10\r\nFIELD=NM103\r\nCOMMAND=0\r\n"
      "FIELD=IGNORED,1\r\n[X12PARSER]\r\nMERGEST=off\r\nFILEREADBLOCK=12abc\r\n[X12CHECKTABLE]\r\nPAYER=ACME=1\r\n"
      "EMPTY=\r\n");
  EXPECT_EQ(CTL70200L(ViewerSetting::FileMask, s), "*.EDI");
  EXPECT_EQ(viewerFieldList(100, s), (std::vector<std::string>{"CLM01", "NM103"}));
  EXPECT_EQ(viewerFieldList(101, s), (std::vector<std::string>{"10"}));
  EXPECT_EQ(viewerFieldList(102, s), (std::vector<std::string>{""}));
  EXPECT_EQ(CTL70200L(ViewerSetting::SetsKeptApart, s), "1");
  EXPECT_EQ(CTL70200L(ViewerSetting::FileReadBlock, s), "12");
  EXPECT_EQ(CTL70200L(ViewerSetting::StartBlock, s), "0");
  // Digits past a long's range read as the largest long, not a wrapped one.
  const SettingsFile big = SettingsFile::fromBytes("[X12PARSER]\r\nBLOCKCOUNT=99999999999999999999999\r\n"
                                                   "STARTBLOCK=9223372036854775807x\r\n");
  EXPECT_EQ(CTL70200L(ViewerSetting::BlockCount, big), "9223372036854775807");
  EXPECT_EQ(CTL70200L(ViewerSetting::StartBlock, big), "9223372036854775807");
  CheckTable c = CTL70200T(s);
  EXPECT_EQ(c[0], (std::pair<std::string, std::string>{"PAYER", "ACME1"}));
  EXPECT_EQ(c[1].first, "");
  SettingsFile none;
  EXPECT_EQ(CTL70200L(ViewerSetting::FileMask, none), "*.*");
  EXPECT_EQ(CTL70200L(ViewerSetting::SetsKeptApart, none), "0");
  EXPECT_EQ(readViewerFieldLists(none)[111], std::vector<std::string>{""});
  EXPECT_EQ(CTL70200AE("A,B,C", 3), "C");
  EXPECT_EQ(CTL70200AE("A,B,C", 4), "");
  EXPECT_EQ(CTL70200AI("one\r\ntwo"), "\ntwo");
}

// The twelve lists read together: each code takes its own part of its own
// section's lines (the screen's TITLE= lines too), whatever the order of
// the sections, and a section read again later adds its lines.
TEST(ViewerSettings, AllListsTakeTheirPartOfTheirSection) {
  const SettingsFile s = SettingsFile::fromBytes(
      "[X12837FORM]\r\nFIELD=F1,F2,F3,F4\r\n[X12837SCREEN]\r\nTITLE=T1,T2,,T4\r\nFIELD=S1,S2,S3\r\n"
      "[X12837LISTING]\r\nFIELD=L1,L2\r\nTITLE=NOT,LISTED\r\n[X12837VIEWER]\r\nFIELD=V1, V2 \r\n"
      "[X12837FORM]\r\nFIELD=G1\r\nCOMMAND=0\r\nFIELD=OUTSIDE,X\r\n");
  const std::vector<std::vector<std::string>> expected = {
      {"V1"},       {"V2"},                          // 100, 101
      {"L1"},       {"L2"},                          // 102, 103
      {"T1", "S1"}, {"T2", "S2"}, {"S3"}, {"T4"},    // 104 to 107
      {"F1", "G1"}, {"F2"},       {"F3"}, {"F4"}};   // 108 to 111
  const ViewerFieldLists lists = readViewerFieldLists(s);
  for (int code = 100; code <= 111; ++code) {
    EXPECT_EQ(lists[code], expected[static_cast<std::size_t>(code - 100)]) << code;
    EXPECT_EQ(viewerFieldList(code, s), lists[code]) << code;
  }
  EXPECT_EQ(viewerFieldList(99, s), std::vector<std::string>{""});
}

TEST(SharedSamples, EveryFileLoadsOrGivesAMessage) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  auto folder = qvtest::sharedDir() / "samples" / "x12";
  int loaded = 0;
  for (const std::vector<std::string>& row : qvtest::sampleIndexRows()) {
    if (row.empty()) continue;
    const std::string& path = row[0];
    SCOPED_TRACE(path);
    auto file = folder / path;
    std::string bytes = CTL70200AY(file);
    X12FileCheck check = checkX12File(file, bytes, CTL70200AK(file));
    if (!check.isaError.empty()) continue;  // the hub shows the message
    SegmentTable t;
    std::size_t count = countTerminators(bytes, check.delimiters.terminator);
    loadSegmentTable(t, bytes, count, check.delimiters, CTL70200AC(), *check.isaOffset);
    EXPECT_GE(t.rowCount(), count > 0 ? 1u : 0u);
    if (t.rowCount() > 0) {
      CTL70200C(t, ClaimNumbering::File);
      renderSegmentLines(t, ReportFormat::Text);
    }
    ++loaded;
  }
  EXPECT_GT(loaded, 80);
}

// The hub's dispatch by mode and option IC: a set's screen renders first in
// the report modes and the segment lines follow unless IC; IC keeps only
// the browser closed, never the set's screen (a batch 835 run with IC still
// reaches the listing); mode 0 opens the browser only.
TEST(ViewerHub, ScreensBrowserAndOptionIcByMode) {
  ScriptedUi sui;
  UiScope scope(sui);
  std::vector<int> screenModes;
  int browsers = 0;
  registerSetScreen("835", [&](const SetScreenCall& call) {
    screenModes.push_back(static_cast<int>(call.mode));
    return "LISTING" + std::to_string(static_cast<int>(call.mode)) + "|";
  });
  ViewerDialogs& dialogs = viewerDialogs();
  const ViewerDialogs kept = dialogs;
  dialogs.openRawBrowser = [&](const std::string&, const std::filesystem::path&, const SharedSegmentTable&) {
    ++browsers;
  };
  struct Case {
    ViewerOutputMode mode;
    const char* options;
    std::vector<int> screenModes;
    int browsers;
    const char* resultStart;
    bool withSegmentLines;
  };
  const Case cases[] = {
      {ViewerOutputMode::Text, "", {100}, 0, "LISTING100|", true},
      {ViewerOutputMode::Text, "IC", {100}, 0, "LISTING100|", false},
      {ViewerOutputMode::Write835Files, "IC,OW", {113}, 0, "LISTING113|", false},
      {ViewerOutputMode::InteractiveWithOutputs, "IC", {2}, 0, "LISTING2|", false},
      {ViewerOutputMode::BrowserOnly, "", {}, 1, "", false},
      {ViewerOutputMode::BrowserOnly, "IC", {}, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + c.options);
    screenModes.clear();
    browsers = 0;
    ParseRequest request;
    request.options = c.options;
    const std::string result = CTLD70200("P", 0, "", fx("835_two_claims.x12"), "", c.mode, "", true, &request);
    EXPECT_EQ(screenModes, c.screenModes);
    EXPECT_EQ(browsers, c.browsers);
    EXPECT_TRUE(result.starts_with(c.resultStart)) << result;
    EXPECT_EQ(result.find("ST*835") != std::string::npos, c.withSegmentLines) << result;
  }
  registerSetScreen("835", nullptr);
  dialogs = kept;
  state().RunMode = qv::RunMode::Interactive;
}

// A batch run over two interchanges, the first holding two sets, hands the
// listing every set of every interchange, each once and in order.
TEST(ViewerHub, BatchModesReachEverySetOfEveryInterchange) {
  ScriptedUi sui;
  UiScope scope(sui);
  std::vector<std::string> controlNumbers;
  registerSetScreen("835", [&](const SetScreenCall& call) {
    for (std::size_t k = 1; k <= call.table->rowCount(); ++k)
      if (call.table->id(k) == "ST")
        controlNumbers.emplace_back(SegmentView(call.table->text(k), call.table->delimiters().element).element(2));
    return std::string();
  });
  ParseRequest request;
  for (ViewerOutputMode mode : {ViewerOutputMode::Export, ViewerOutputMode::Write835Files}) {
    SCOPED_TRACE(static_cast<int>(mode));
    controlNumbers.clear();
    CTLD70200("P", 0, "", fx("two_interchanges_three_sets.x12"), "", mode, "", true, &request);
    EXPECT_EQ(controlNumbers, (std::vector<std::string>{"0001", "0002", "0003"}));
  }
  registerSetScreen("835", nullptr);
  state().RunMode = qv::RunMode::Interactive;
}

// A CSV run over the sets of an interchange hands each set's part a rebuilt
// option text; a part of a whole interchange keeps the text as given.
TEST(ViewerHub, CsvPartsOfSetsGetTheRebuiltOptions) {
  ScriptedUi sui;
  UiScope scope(sui);
  qvtest::TempDir dir;
  std::vector<std::pair<std::string, std::string>> seen;  // part name, options
  registerSetScreen("835", [&](const SetScreenCall& call) {
    seen.emplace_back(call.request->destination, call.request->options);
    return std::string();
  });
  ParseRequest request;
  request.type = "CSV";
  request.slot3 = dir.path().string();
  request.destination = "out";
  const std::string given = "ic,owSL,MAP=My Map.csv,FILTER=ClaimStatusCode,1,ho,mo,xx,po,SO,FL,mf";
  request.options = given;
  CTLD70200("P", 0, "", fx("two_interchanges_three_sets.x12"), "", ViewerOutputMode::Export, "", true, &request);
  registerSetScreen("835", nullptr);
  state().RunMode = qv::RunMode::Interactive;
  const std::string rebuilt = "OW,HO,FL,PO,SO,MF,SL,MAP=My Map.csv,FILTER=ClaimStatusCode,1,MO,xx,ic";
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"out_ST1", rebuilt}, {"out_ST2", rebuilt}, {"out_ISA2", given}}));

  // Other output types keep the text in every part.
  seen.clear();
  request.type = "XML";
  registerSetScreen("835", [&](const SetScreenCall& call) {
    seen.emplace_back(call.request->destination, call.request->options);
    return std::string();
  });
  CTLD70200("P", 0, "", fx("two_interchanges_three_sets.x12"), "", ViewerOutputMode::Export, "", true, &request);
  registerSetScreen("835", nullptr);
  state().RunMode = qv::RunMode::Interactive;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, given);
}

}  // namespace
}  // namespace qv
