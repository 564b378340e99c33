// 835 remittances back to X12: every payment (check) comes back as its own
// balanced set with its claims, every CAS group at claim and line level, its
// provider adjustments, header-number loop and payer and payee loops. The
// files written are compared with the source through a reading of our own
// that shares no code with the program (remit_reading.py) and checked by
// the strict reader (x12_strict_check.js: counts, required segments,
// balance of each set).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/state.h"
#include "parse/engine/engine_helpers.h"
#include "maps/default_map.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "x12/envelope.h"

namespace {

namespace fs = std::filesystem;

struct CommandOutput {
  bool ok = false;
  std::string text;
};

std::optional<CommandOutput> run(const std::string& command) {
  CommandOutput out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
  out.ok = pclose(pipe) == 0;
  return out;
}

// The payments, claims, adjustments and provider adjustments of an 835
// file as the independent reading gives them; flat: only what one row of
// the default map holds. nullopt without python3.
std::optional<std::string> remitReading(const fs::path& file, bool flat) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return std::nullopt;
  const fs::path script = fs::path(QV_SOURCE_DIR) / "tests/parse/convert/remit_reading.py";
  const auto out = run("python3 '" + script.string() + "' '" + file.string() + "'" + (flat ? " --flat" : "") + " 2>&1");
  if (!out || !out->ok) return std::nullopt;
  return out->text;
}

// The strict reader's lines for a file; nullopt without node or node-x12.
std::optional<CommandOutput> strictRead(const fs::path& file) {
  const fs::path modules = fs::path(QV_SOURCE_DIR) / ".node/node_modules";
  if (!fs::exists(modules / "node-x12/package.json") || std::system("command -v node >/dev/null 2>&1") != 0)
    return std::nullopt;
  const fs::path script = fs::path(QV_SOURCE_DIR) / "tests/parse/convert/x12_strict_check.js";
  return run("NODE_PATH='" + modules.string() + "' node '" + script.string() + "' '" + file.string() + "' 2>&1");
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// "ok" or "UNBALANCED" for each set, from the strict reader's balance lines
// or the independent reading's SET lines.
std::vector<std::string> balanceOfSets(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : linesStartingWith(text, "835 balance "))
    out.push_back(line.find(" ok ") != std::string::npos ? "ok" : "UNBALANCED");
  for (const std::string& line : linesStartingWith(text, "SET "))
    out.push_back(line.find(" balanced") != std::string::npos ? "ok" : "UNBALANCED");
  return out;
}

struct RemitFolder : ::testing::Test {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  std::string map5010, map4010;

  void SetUp() override {
    // An office's own sender and receiver: a CSV carries no ISA06/ISA08.
    qvtest::writeFile(dir / "v7.ini", "[X12]\r\nISA06=OFFICE\r\nISA08=PAYER\r\nCOMMAND=0\r\n");
    map5010 = qv::createDefaultMap("005010X221A1.cfg");
    map4010 = qv::createDefaultMap("004010X091A1.cfg");
    ASSERT_FALSE(map5010.empty());
    ASSERT_FALSE(map4010.empty());
  }
  void TearDown() override { qv::state().exitStatus = 0; }

  std::string convert(const std::string& type, const std::string& source, const std::string& destination,
                      const std::string& map) {
    return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, source, destination, "map=" + map + ",ow"),
                           dir.path(), dir.path(), qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
  }
  // X12 to CSV or XML and back; the file written back (empty path when
  // none was written) and the logs of both runs.
  std::pair<fs::path, std::string> roundTrip(const std::string& name, const std::string& kind, const std::string& map) {
    const std::string folder = name + kind;
    std::string log = convert("X12," + kind, name + ".x12", folder, map);
    const std::string middle = folder + "/" + name + (kind == "CSV" ? ".csv" : ".xml");
    log += convert(kind + ",X12", middle, folder + "/back", map);
    const fs::path back = dir / folder / "back" / (name + ".x12");
    return {fs::exists(back) ? back : fs::path(), log};
  }
};

// One interchange of one payment, as a payer sends a check.
std::string onePaymentInterchange(const std::string& control) {
  const std::string body =
      "ST*835*1740~BPR*I*40.00*C*CHK************20260305~TRN*1*CHK1002*1512345678~"
      "N1*PR*ACME HEALTH PLAN*XV*ACME01~N3*100 MAIN ST~N4*SPRINGFIELD*IL*62701~PER*BL*EDI DESK*TE*8005551212~"
      "N1*PE*VALLEY CLINIC*XX*1234567893~LX*1~CLP*CLAIM-B1*2*90.00*40.00*10.00*12*PAYERREF-B1*11*1~"
      "CAS*CO*45*40.00~CAS*PR*2*10.00~NM1*QC*1*POE*EDGAR****MI*W333~SE*14*1740~";
  return "ISA*00*          *00*          *ZZ*PAYERSENDER    *ZZ*PROVIDERRECV   *260305*1200*^*00501*" + control +
         "*0*T*:~GS*HP*PAYERSENDER*PROVIDERRECV*20260305*1200*7*X*005010X221A1~" + body + "GE*1*7~IEA*1*" + control +
         "~\n";
}

TEST_F(RemitFolder, EveryPaymentComesBackAsItsOwnBalancedSet) {
  struct Case {
    std::string name;
    std::string x12;
    std::vector<std::string> written;  // segments the output holds, as the source wrote them
    int sets;
  };
  const std::vector<Case> cases = {
      {"two checks, every CAS group, a PLB",
       qvtest::readFile(qvtest::fixture("parse/remit/two_checks.835")),
       {"~ST*835*0001~BPR*I*130.00*C*ACH*CCP*01*999999999*DA*123456*1512345678**01*999988880*DA*98765*20260301~"
        "TRN*1*CHK1001*1512345678~",
        "~N1*PR*ACME HEALTH PLAN*XV*ACME01~N3*100 MAIN ST~N4*SPRINGFIELD*IL*62701~PER*BL*EDI DESK*TE*8005551212~"
        "N1*PE*VALLEY CLINIC*XX*1234567893~N3*200 OAK AVE~N4*SPRINGFIELD*IL*62702~REF*TJ*371234567~LX*1~"
        "TS3*1234567893*11*20261231*2*380.00~TS2*1000.00*200.00~CLP*CLAIM-A1*1*280.00*100.00*20.00*12*PAYERREF-A1*11*1~"
        "CAS*OA*23*50.00~CAS*PI*45*30.00~NM1*QC*1*DOE*JANE****MI*W111~NM1*74*1*DOE*JANET****C*W111A~",
        "~AMT*AU*180.00~QTY*CA*2~SVC*HC:99213*120.00*60.00**1~",
        "~CAS*PR*1*20.00~CAS*CO*45*40.00~SVC*HC:81002*80.00*40.00**1~DTM*472*20260210~CAS*PI*94*30.00~"
        "CAS*CR*18*10.00~CLP*CLAIM-A2*1*100.00*25.00*0*12*PAYERREF-A2*11*1~CAS*CR*45*75.00~",
        "~PLB*1234567893*20261231*L6:INTEREST*-5.00~SE*",
        "~ST*835*0002~BPR*I*40.00*C*CHK************20260305~TRN*1*CHK1002*1512345678~",
        "~CLP*CLAIM-B1*2*90.00*40.00*10.00*12*PAYERREF-B1*11*1~CAS*PR*2*10.00~CAS*CO*45*40.00~",
        "~GE*2*"},
       2},
      // The same check sent twice (a file that gathers a payer's
      // interchanges): two payments, two sets.
      {"one check sent twice",
       onePaymentInterchange("000000301") + onePaymentInterchange("000000301"),
       {"~ST*835*1740~BPR*I*40.00*", "~ST*835*1741~BPR*I*40.00*", "~GE*2*"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::writeFile(dir / "remit.x12", c.x12);
    const std::optional<std::string> expected = remitReading(dir / "remit.x12", false);
    for (const std::string kind : {"CSV", "XML"}) {
      SCOPED_TRACE(kind);
      const auto [back, log] = roundTrip("remit", kind, map5010);
      ASSERT_FALSE(back.empty()) << log;
      const std::string x12 = qvtest::readFile(back);
      for (const std::string& segments : c.written) EXPECT_NE(x12.find(segments), std::string::npos) << segments << "\n" << x12;
      EXPECT_EQ(x12.find("ST*835*0001*"), std::string::npos) << "ST03 written: " << x12;
      EXPECT_EQ(log.find("does not balance"), std::string::npos) << log;
      if (expected) {
        const std::optional<std::string> written = remitReading(back, false);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, *expected);
      }
      if (const auto strict = strictRead(back)) {
        EXPECT_TRUE(strict->ok) << strict->text;
        EXPECT_EQ(balanceOfSets(strict->text), std::vector<std::string>(static_cast<std::size_t>(c.sets), "ok"))
            << strict->text;
      }
      qv::state().exitStatus = 0;
    }
  }
}

// A CSV made by hand, with the columns named in its first line: one
// payment whose claims do not add up to the check, and no header-number
// column. The set is written with LX 1, and the log names the payment that
// does not balance.
TEST_F(RemitFolder, HandMadeCsvGetsItsLoopAndAnUnbalancedPaymentIsTold) {
  qvtest::writeFile(dir / "hand.csv",
                    "TRACETYPE,TRACEREFID,TRACEOCID,TRANSACTIONHANDLINGCODE,TRANSACTIONAMOUNT,TRANSACTIONDC,"
                    "TRANSACTIONPAYMENTMETHOD,TRANSACTIONDATE,PAYERNAME,PAYEENAME,PAYEEIDQUAL,PAYEEID,CLAIMID,"
                    "CLAIMSTATUS,CLAIMTOTALCHARGE,CLAIMTOTALPAID,FILINGINDICATO\r\n"
                    "1,CHK9,1512345678,I,50.00,C,CHK,20260301,ACME,CLINIC,XX,1234567893,C1,1,100,30,12\r\n"
                    "1,CHK9,1512345678,I,50.00,C,CHK,20260301,ACME,CLINIC,XX,1234567893,C2,1,50,10,12\r\n");
  const std::string log = convert("CSV,X12", "hand.csv", "out", map5010);
  const std::string x12 = qvtest::readFile(dir / "out/hand.x12");
  ASSERT_FALSE(x12.empty()) << log;
  EXPECT_NE(x12.find("~N1*PE*CLINIC*XX*1234567893~LX*1~CLP*C1*1*100*30**12~CLP*C2*1*50*10**12~SE*"), std::string::npos)
      << x12;
  EXPECT_NE(log.find("WARNING : The payment of set 0001 (trace CHK9) does not balance : BPR02 50.00, claims paid 40.00, "
                     "provider adjustments 0.00"),
            std::string::npos)
      << log;
}

// Every 835 sample of the shared folder through CSV and XML and back: the
// same payments (count, trace, payer, amount), claims, CAS and PLB values
// as an independent reading of the source finds in what one row can hold,
// each set balanced where the source's was, no required segment missing
// and no required element empty that the source had.
TEST_F(RemitFolder, SharedSamplesKeepTheirPayments) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no sample folder";
  const fs::path samples = qvtest::sharedDir() / "samples" / "x12";
  int n = 0;
  for (const std::vector<std::string>& columns : qvtest::sampleIndexRows()) {
    if (columns.size() < 13 || columns[3] != "835" || columns[12].find("MALFORMED") != std::string::npos) continue;
    SCOPED_TRACE(columns[0]);
    const std::string name = "r" + std::to_string(++n);
    fs::copy_file(samples / columns[0], dir / (name + ".x12"));
    const std::optional<std::string> expected = remitReading(dir / (name + ".x12"), true);
    if (!expected) GTEST_SKIP() << "python3 is not installed";
    const std::vector<std::string> sourceBalance = balanceOfSets(*expected);
    const auto sourceStrict = strictRead(dir / (name + ".x12"));
    const std::string map = columns[5].rfind("004010", 0) == 0 ? map4010 : map5010;
    for (const std::string kind : {"CSV", "XML"}) {
      SCOPED_TRACE(kind);
      const auto [back, log] = roundTrip(name, kind, map);
      ASSERT_FALSE(back.empty()) << log;
      const std::optional<std::string> written = remitReading(back, true);
      ASSERT_TRUE(written);
      EXPECT_EQ(*written, *expected);
      if (const auto strict = strictRead(back)) {
        EXPECT_TRUE(strict->ok) << strict->text;
        EXPECT_EQ(balanceOfSets(strict->text), sourceBalance) << strict->text;
        if (sourceStrict && sourceStrict->ok) {
          for (const std::string& empty : linesStartingWith(strict->text, "835 empty ")) {
            EXPECT_NE(sourceStrict->text.find(empty), std::string::npos) << empty << " only in the output";
          }
        }
      }
      qv::state().exitStatus = 0;
    }
  }
  EXPECT_GE(n, 12);
}

}  // namespace
