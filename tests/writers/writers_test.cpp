// The X12 writers against goldens written by hand (a fixed clock, the
// small fixtures of tests/fixtures/writers), the [X12] settings and their
// refusals, and every output read back by the independent strict reader.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/settings.h"
#include "platform/kit/scripted_ui.h"
#include "remits/remit_scan.h"
#include "test_support.h"
#include "writers/entry_points.h"
#include "x12/claim_copy.h"
#include "x12/delimiters.h"
#include "x12/envelope.h"
#include "x12/segment_table.h"

namespace {

using namespace qv;
using namespace qv::writers;

struct Loaded {
  SegmentTable table;
  ClaimStartIndex starts;
};

Loaded loadBytes(std::string bytes, ClaimNumbering numbering = ClaimNumbering::Set) {
  const InterchangeStart start = locateInterchange(bytes);
  Loaded out;
  const std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  loadSegmentTable(out.table, std::move(bytes), count, start.delimiters, standardLoopList(),
                   start.isaOffset.value_or(0));
  out.starts = findClaimStarts(out.table, numbering);
  return out;
}

Loaded load(const std::string& name, ClaimNumbering numbering = ClaimNumbering::Set) {
  return loadBytes(qvtest::readFile(qvtest::fixture("writers/" + name)), numbering);
}

// A golden stored one segment a line, as the writer's one line.
std::string golden(const std::string& name) {
  std::stringstream lines(qvtest::readFile(qvtest::fixture("writers/" + name)));
  std::string out, line;
  while (std::getline(lines, line)) out += line;
  return out;
}

// 2024-03-05 09:07 for every envelope of the test.
class FixedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setEnvelopeClock([] {
      std::tm t{};
      t.tm_year = 124;
      t.tm_mon = 2;
      t.tm_mday = 5;
      t.tm_hour = 9;
      t.tm_min = 7;
      return t;
    });
  }
  void TearDown() override { setEnvelopeClock({}); }
  ScriptedUi ui;
  UiScope scope{ui};
  const claims::UserExportFields noUserFields{};
  const SettingsFile noSettings{};
};

using ClaimWriters = FixedClock;
using RemittanceWriter = FixedClock;

void expectStrictlyValid(const std::string& text, const std::string& controlNumbers) {
  if (!qvtest::haveStrictX12Reader()) return;
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "out.x12", text);
  const auto [ok, out] = qvtest::strictX12Read(dir / "out.x12");
  ASSERT_TRUE(ok) << out << "\n" << text;
  EXPECT_NE(out.find(controlNumbers), std::string::npos) << out;
}

// All claims: the third claim hangs under its own provider (HL 6).
TEST_F(ClaimWriters, RequestsOfAllClaimsAndOfOneClaimOfTheSecondProvider) {
  const Loaded f = load("two_providers.837");
  const std::string all = claimStatusRequest({f.table, f.starts, 3, 0, noUserFields}, noSettings);
  EXPECT_EQ(all, golden("two_providers.all.276.txt"));
  expectStrictlyValid(all, "ISA13=1\nIEA=1,1\nGS06=1001\nGE=1,1001\nST02=101\nSE=33,101\n");
  // One claim of the second provider names its own payer and provider.
  const std::string third = claimStatusRequest({f.table, f.starts, 3, 3, noUserFields}, noSettings);
  EXPECT_EQ(third, golden("two_providers.claim3.276.txt"));
  expectStrictlyValid(third, "SE=16,101\n");
}

// Edits of the plain fixture (one segment a line).
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
// A claim's service dates go into one RD8 range (a single date as the range
// of that day, a range as it stands); a claim without a service date or a
// birth date leaves that optional segment out rather than write an empty
// date ("RD8*-", a bare "DMG*D8").
TEST_F(ClaimWriters, RequestDatesAreWholeOrLeftOut) {
  std::string bytes = qvtest::readFile(qvtest::fixture("writers/two_providers.837"));
  bytes = replacedAll(bytes, "DTP*472*D8*20240110~", "DTP*472*RD8*20240110-20240112~");  // claim 1: a range
  bytes = replacedAll(bytes, "DTP*472*D8*20240111~\n", "");                              // claim 2: no date
  bytes = replacedAll(bytes, "DMG*D8*19900303*F~\n", "");                                // claim 3: no birth date
  bytes = replacedAll(bytes, "SE*47*", "SE*45*");
  const Loaded f = loadBytes(bytes);
  ASSERT_EQ(f.starts.count(), 3u);
  const std::string all = claimStatusRequest({f.table, f.starts, 3, 0, noUserFields}, noSettings);
  struct Case {
    int claim;
    const char* part;  // from the claim's HL to the next HL or the SE
  };
  for (const Case& c : {
           Case{1, "HL*4*3*22*0~DMG*D8*19700101*F~NM1*QC*1*ALPHA*ANN*B***MI*M001~TRN*1*C001~REF*BLT*111~"
                   "REF*EA*MR001~AMT*T3*100~DTP*232*RD8*20240110-20240112~"},
           Case{2, "HL*5*3*22*0~DMG*D8*19800202*M~NM1*QC*1*BRAVO*BOB****MI*M002~TRN*1*C002~REF*BLT*211~"
                   "AMT*T3*200~"},
           Case{3, "HL*7*6*22*0~NM1*QC*1*CHARLIE*CAT****MI*M003~TRN*1*C003~REF*BLT*111~AMT*T3*300~"
                   "DTP*232*RD8*20240112-20240112~"},
       }) {
    const std::size_t at = all.find(std::string("HL*") + std::to_string(c.claim == 3 ? 7 : c.claim + 3) + "*");
    ASSERT_NE(at, std::string::npos) << c.claim;
    const std::size_t end = std::min(all.find("HL*", at + 1), all.find("SE*", at));
    EXPECT_EQ(all.substr(at, end - at), c.part) << c.claim;
  }
  EXPECT_EQ(all.find("RD8*-"), std::string::npos);
  EXPECT_NE(all.find("~BHT*0010*13*000000001*20240305~"), std::string::npos) << all;
  expectStrictlyValid(all, "SE=31,101\n");
}

// The HL segments of a text, in order.
std::string hlSegments(const std::string& text) {
  std::string out;
  for (std::size_t at = text.find("~HL*"); at != std::string::npos; at = text.find("~HL*", at + 1))
    out += text.substr(at + 1, text.find('~', at + 1) - at);
  return out;
}

// "Create 837" of one claim numbers the copy's HL tree from 1: each parent
// the copied HL it hangs under, HL04 "1" exactly where an HL hangs below
// (the source's numbers, 4 and 5 under 1, are no tree of the copy).
TEST_F(ClaimWriters, ClaimCopiesNumberTheirHierarchyFromOne) {
  std::string bytes = qvtest::readFile(qvtest::fixture("writers/two_providers.837"));
  // Claim 2 is the patient's (a dependent) under its subscriber; the second
  // provider's HLs move on by one.
  bytes = replacedAll(bytes, "HL*5*4*22*0~", "HL*6*5*22*0~");
  bytes = replacedAll(bytes, "HL*4**20*1~", "HL*5**20*1~");
  bytes = replacedAll(bytes, "HL*3*1*22*0~", "HL*3*1*22*1~");
  bytes = replacedAll(bytes, "NM1*PR*2*PLAN ONE*****PI*P001~\nCLM*C002",
                      "NM1*PR*2*PLAN ONE*****PI*P001~\nHL*4*3*23*0~\nPAT*19~\nNM1*QC*1*BRAVO*BOBBY~\nCLM*C002");
  bytes = replacedAll(bytes, "SE*47*", "SE*50*");
  const Loaded f = loadBytes(bytes);
  ASSERT_EQ(f.starts.count(), 3u);
  struct Case {
    int claim;
    const char* hls;
  };
  for (const Case& c : {Case{1, "HL*1**20*1~HL*2*1*22*0~"}, Case{2, "HL*1**20*1~HL*2*1*22*1~HL*3*2*23*0~"},
                        Case{3, "HL*1**20*1~HL*2*1*22*0~"}}) {
    const std::string copy = CTL702CONVF(f.table, f.starts, ClaimNumbering::Set, c.claim);
    EXPECT_EQ(hlSegments(copy), c.hls) << c.claim;
    expectStrictlyValid(copy, "GE=1,77\n");
  }
  // The whole file keeps its own tree.
  EXPECT_EQ(hlSegments(CTL702CONVF(f.table, f.starts, ClaimNumbering::Set, 0)),
            "HL*1**20*1~HL*2*1*22*0~HL*3*1*22*1~HL*4*3*23*0~HL*5**20*1~HL*6*5*22*0~");
}

TEST_F(ClaimWriters, SingleClaimCopiesCarryTheirOwnProviderLoop) {
  const Loaded f = load("two_providers.837");
  struct Case {
    int claim;
    const char* golden;
  };
  for (const Case& c : {Case{2, "two_providers.claim2.837.txt"}, Case{3, "two_providers.claim3.837.txt"}}) {
    // Kind 2 (no settings) and "Create 837" give the same copy.
    const std::string copy = claimFile837({f.table, f.starts, 3, c.claim, noUserFields}, noSettings);
    EXPECT_EQ(copy, golden(c.golden)) << c.claim;
    EXPECT_EQ(CTL702CONVF(f.table, f.starts, ClaimNumbering::Set, c.claim), copy);
    expectStrictlyValid(copy, "ISA13=777\nIEA=1,777\nGS06=77\nGE=1,77\nST02=0101\nSE=21,0101\n");
  }
  // All claims: every row, the SE recounted, the group and interchange
  // closed once.
  const std::string whole = claimFile837({f.table, f.starts, 3, 0, noUserFields}, noSettings);
  EXPECT_EQ(whole, golden("two_providers.all.837.txt"));
  expectStrictlyValid(whole, "SE=47,0101\n");
  EXPECT_EQ(claimFile837({f.table, f.starts, 3, 4, noUserFields}, noSettings), "");
}

// `blank` before the id of every segment after the first.
std::string blankBeforeEveryId(const std::string& text, const std::string& blank) {
  return replacedAll(text, "~\n", "~\n" + blank);
}
// `blank` between the id and the first separator of every segment after
// the ISA.
std::string blankAfterEveryId(const std::string& text, const std::string& blank) {
  std::string out;
  std::stringstream lines(text);
  std::string line;
  for (bool first = true; std::getline(lines, line); first = false) {
    if (!first) line.insert(line.find('*'), blank);
    out += line + "\n";
  }
  return out;
}

// Blanks, tabs, CR and LF around a segment's id are not part of it, as the
// program reads a file: the copies write each segment from the id it read
// on, so every copy and request of the file equals the plain file's, and a
// strict reader meets the same sets (before, a blank before "SE" or "ST"
// left the copy with a set the recount had closed or never opened). A form
// feed or vertical tab is part of the id: such a row stays a segment of its
// set, kept and counted as it stands.
TEST_F(ClaimWriters, BlanksAroundSegmentIdsAreNotCopied) {
  qvtest::TempDir dir;  // no settings file: the row copy
  qvtest::CurrentDir here(dir.path());
  const std::string plain = qvtest::readFile(qvtest::fixture("writers/two_providers.837"));
  const std::string longRun = std::string(300, ' ') + "\r\n" + std::string(200, '\t');
  struct Case {
    const char* name;
    std::string file;
    std::string n3, n4;  // what the copies hold before the ids N3 and N4
  };
  const Case cases[] = {
      {"tab", blankBeforeEveryId(plain, "\t"), "", ""},
      {"CR only", replacedAll(plain, "\n", "\r"), "", ""},
      {"long run", "\r\n \t" + blankBeforeEveryId(plain, longRun), "", ""},
      {"blanks after the id", blankAfterEveryId(plain, " \t "), "", ""},
      {"form feed and vertical tab", replacedAll(replacedAll(plain, "\nN3*", "\n\fN3*"), "\nN4*", "\n\r\v N4*"), "\f",
       "\v "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded f = loadBytes(c.file);
    ASSERT_EQ(f.starts.count(), 3u);
    auto kept = [&](const std::string& text) {
      return replacedAll(replacedAll(text, "~N3*", "~" + c.n3 + "N3*"), "~N4*", "~" + c.n4 + "N4*");
    };
    // "Create 837" of one claim, and the copy of every claim.
    const std::string claim2 = CTL702CONVF(f.table, f.starts, ClaimNumbering::Set, 2);
    EXPECT_EQ(claim2, kept(golden("two_providers.claim2.837.txt")));
    expectStrictlyValid(claim2, "SE=21,0101\n");
    EXPECT_EQ(CTL702CONVB({f.table, f.starts, 3, 3, noUserFields}), kept(golden("two_providers.claim3.837.txt")));
    const std::string all = CTL702CONVB({f.table, f.starts, 3, 0, noUserFields});
    EXPECT_EQ(all, kept(golden("two_providers.all.837.txt")));
    expectStrictlyValid(all, "ISA13=777\nIEA=1,777\nGS06=77\nGE=1,77\nST02=0101\nSE=47,0101\n");
    // "Create 276" of every claim reads the same values.
    EXPECT_EQ(CTL702CONVA({f.table, f.starts, 3, 0, noUserFields}), golden("two_providers.all.276.txt"));
  }
}

TEST_F(ClaimWriters, KindOneWritesTheRequestFormUnderAn837Envelope) {
  const Loaded f = load("two_providers.837");
  const SettingsFile kindOne = SettingsFile::fromBytes("[X12]\r\nCONVERSIONTYPE=1\r\n");
  const std::string text = claimFile837({f.table, f.starts, 3, 3, noUserFields}, kindOne);
  std::string expected = golden("two_providers.claim3.276.txt");
  expected.replace(expected.find("GS*HR"), 5, "GS*HC");
  expected.replace(expected.find("005010X212"), 10, "005010X222A2");
  expected.replace(expected.find("ST*276"), 6, "ST*837");
  EXPECT_EQ(text, expected);
  expectStrictlyValid(text, "SE=16,101\n");
  // 0, empty or a word behave as kind 2.
  for (const char* value : {"0", "", "ONE"}) {
    const SettingsFile kind = SettingsFile::fromBytes(std::string("[X12]\r\nCONVERSIONTYPE=") + value + "\r\n");
    EXPECT_EQ(conversionTypeOf(kind), ConversionType::RowCopy) << value;
  }
}

TEST_F(ClaimWriters, X12SettingsFillTheEnvelope) {
  const Loaded f = load("two_providers.837");
  const SettingsFile settings = SettingsFile::fromBytes(qvtest::readFile(qvtest::fixture("writers/settings_x12.ini")));
  EXPECT_EQ(x12Setting(X12Key::Isa06, settings), "MYSENDER");
  EXPECT_EQ(x12Setting(X12Key::Isa13, settings), "42");  // the first line wins
  EXPECT_EQ(x12Setting(X12Key::St2, settings), "");      // another section's line
  EXPECT_EQ(x12Setting(0, settings), "");
  EXPECT_EQ(x12KeyName(65), "PER08.1.1000A=");
  EXPECT_EQ(x12KeyName(57), "SEGMENTDELIMITER=");
  const std::string text = claimStatusRequest({f.table, f.starts, 3, 1, noUserFields}, settings);
  // ISA06 padded to 15, ISA13 zero-padded, a two-letter ISA15 not used.
  EXPECT_EQ(text.substr(0, 106),
            "ISA*00*          *00*          *ZZ*MYSENDER       *ZZ*RECEIVER01     *240305*0907*^*00501*000000042*1*P*:~");
  EXPECT_NE(text.find("~GS*HR*SENDAPP*RECVAPP*20240305*0907*55*X*005010X212~ST*276*101~"), std::string::npos);
  EXPECT_NE(text.find("~GE*1*55~IEA*1*000000042~"), std::string::npos);
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST_F(ClaimWriters, AnX12ValueThatCannotBeWrittenIsRefused) {
  const Loaded f = load("two_providers.837");
  struct Case {
    const char* line;
    const char* named;
  };
  for (const Case& c : {Case{"ISA06=A*B", "ISA06="}, Case{"ISA08=1234567890123456", "ISA08="},
                        Case{"GS6=1~2", "GS6="}, Case{"ISA13=1234567890", "ISA13="}, Case{"ISA15=:", "ISA15="},
                        Case{"ST2=A^B", "ST2="}}) {
    ScriptedUi local;
    UiScope localScope{local};
    const SettingsFile settings = SettingsFile::fromBytes(std::string("[X12]\r\n") + c.line + "\r\n");
    EXPECT_EQ(claimStatusRequest({f.table, f.starts, 3, 0, noUserFields}, settings), "") << c.line;
    ASSERT_EQ(local.promptsOf("alert").size(), 1u) << c.line;
    EXPECT_NE(local.promptsOf("alert")[0].text.find(c.named), std::string::npos) << local.promptsOf("alert")[0].text;
  }
}

TEST_F(ClaimWriters, MessageAndFragment) {
  const Loaded f = load("two_providers.837");
  EXPECT_EQ(claimMessage({f.table, f.starts, 3, 0, noUserFields}), "MSH~*:\r\nPID*1\r\n~PID*2\r\n~PID*3\r\n~");
  EXPECT_EQ(claimMessage({f.table, f.starts, 3, 2, noUserFields}), "MSH~*:\r\nPID*1\r\n~");
  EXPECT_EQ(CTL702CONVC(), "");
  EXPECT_EQ(CTL702AMAP(f.table, f.starts),
            "NM1*PR*2******PI" "NM1*41*2*SUBMITTER CO*****46*SUB01" "NM1*1P*2*FIRST CLINIC*****XX*1111111111"
            "DMG*D8" "NM1*QC*1******MI" "TRN*1" "AMT*T3" "DTP*232*RD8*-");
}

TEST_F(RemittanceWriter, FilterChoosesTheClaims) {
  const Loaded f = load("three_claims.835");
  auto run = [&](const std::string& options) {
    return filteredRemittance({f.table, f.starts, ClaimNumbering::Set, 3, 0}, readRemittanceWriterFilter(options),
                              noSettings);
  };
  const std::string status1 = run("SL,FILTER=claimstatuscode,1,OW");
  EXPECT_EQ(status1, golden("three_claims.status1.835.txt"));
  expectStrictlyValid(status1, "ISA13=1\nIEA=1,1\nGS06=1001\nGE=1,1001\nST02=101\nSE=13,101\nCLP=C001,C002\n");
  // No claim passes: BPR, TRN and the trailer still.
  const std::string none = run("FILTER=CLAIMSTATUSCODE,9,");
  EXPECT_NE(none.find("~ST*835*101~BPR*I*0*C*CHK************20240201~TRN*1*CHK001*1999999999~SE*4*101~"), std::string::npos) << none;
  expectStrictlyValid(none, "SE=4,101\nCLP=\n");
  struct Case {
    const char* options;
    const char* clps;
  };
  for (const Case& c : {Case{"FILTER=CLAIMSTATUSCODE,#1:1:2,", "CLP=C003\n"},
                        Case{"FILTER=CLAIMSTATUSCODE,>2,", "CLP=C001,C002\n"},
                        Case{"FILTER=CLAIMSTATUSCODE,<1,", "CLP=C002,C003\n"}, Case{"IC,OW", "CLP=C001,C002,C003\n"}})
    expectStrictlyValid(run(c.options), c.clps);
  // One claim alone, without the meter.
  const std::string second =
      filteredRemittance({f.table, f.starts, ClaimNumbering::Set, 3, 2}, readRemittanceWriterFilter(""), noSettings);
  EXPECT_NE(second.find("~LX*1~CLP*C002*19*"), std::string::npos) << second;
  EXPECT_EQ(second.find("C001"), std::string::npos);
}

// The batch copy of the claims a filter keeps (whole claims) balances: its
// BPR02 is what the kept claims were paid (CLP04) less the provider
// adjustments kept; a PLB pair naming a claim left out goes with it, a
// provider group left without claims is left out, and so is a PLB left
// without pairs.
TEST_F(RemittanceWriter, ABatchCopyOfSomeClaimsBalances) {
  std::string bytes = qvtest::readFile(qvtest::fixture("writers/three_claims.835"));
  bytes = replacedAll(bytes, "BPR*I*350*", "BPR*I*351*");
  bytes = replacedAll(bytes, "SE*20*0001~", "PLB*1111111111*20241231*L6:C003*2*CS*-3~\nSE*21*0001~");
  const Loaded f = loadBytes(bytes);
  const std::string envelope =
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*CLINIC01       *240201*0900*^*00501*000000301*0*P*:~"
      "GS*HP*PAYAPP*CLINAPP*20240201*0900*301*X*005010X221A1~ST*835*0001~";
  const std::string header = "TRN*1*CHK001*1999999999~N1*PR*PLAN ONE~N1*PE*FIRST CLINIC*XX*1111111111~";
  const std::string trailer = "GE*1*301~IEA*1*000000301~";
  struct Case {
    const char* what;
    std::function<bool(int)> keep;
    std::string copy;
  };
  const Case cases[] = {
      {"claims 1 and 2", [](int k) { return k != 3; },
       envelope + "BPR*I*253*C*CHK************20240201~" + header +
           "LX*1~CLP*C001*1*100*80*20*12*PCLM1*11*1~CAS*PR*2*20~NM1*QC*1*ALPHA*ANN*B***MI*M001~DTM*232*20240110~"
           "SVC*HC:99213*100*80**1~CLP*C002*19*200*170*30*12*PCLM2*11*1~NM1*QC*1*BRAVO*BOB~"
           "NM1*IL*1*BRAVO*BETTY****MI*M002~SVC*HC:99214*200*170**1~PLB*1111111111*20241231*CS*-3~SE*17*0001~" +
           trailer},
      {"no claim", [](int) { return false; },
       envelope + "BPR*I*3*C*CHK************20240201~" + header + "PLB*1111111111*20241231*CS*-3~SE*7*0001~" +
           trailer},
  };
  for (const Case& c : cases) {
    const std::string copy = copyChosenClaimsAsInterchange(f.table, ClaimNumbering::Set, c.keep);
    EXPECT_EQ(copy, c.copy) << c.what;
    expectStrictlyValid(copy, "IEA=1,301\n");
  }
  // Every claim kept: the file as it stands.
  EXPECT_NE(copyChosenClaimsAsInterchange(f.table, ClaimNumbering::Set, [](int) { return true; })
                .find("BPR*I*351*C*CHK************20240201~"),
            std::string::npos);
}

// The set's BPR is found as the program reads ids: blanks around "BPR" do
// not hide the payment.
TEST_F(RemittanceWriter, BlanksAroundThePaymentIdAreNotPartOfIt) {
  const std::string plain = qvtest::readFile(qvtest::fixture("writers/three_claims.835"));
  const Loaded f = loadBytes(replacedAll(plain, "\nBPR*", "\n \tBPR \t*"));
  EXPECT_EQ(filteredRemittance({f.table, f.starts, ClaimNumbering::Set, 3, 0},
                               readRemittanceWriterFilter("SL,FILTER=claimstatuscode,1,OW"), noSettings),
            golden("three_claims.status1.835.txt"));
}

}  // namespace
