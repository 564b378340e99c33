// The 835 field dictionaries over a hand-made remittance (edge.835): four
// claims (CLP02 19, 21, 22 and 4), a claim without claim-level CAS, a CAS
// run of three, service lines with AMT T2 before AMT T, a patient
// responsibility in the second pair, two PLB segments and a payee without
// a REF. Expected values are read off the fixture by hand.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "remit_fixture.h"
#include "remits/entry_points.h"
#include "remits/remit_fields.h"
#include "x12/table_cuts.h"

namespace {

using qv::remits::claimFieldValue;
using qv::remits::headerFieldValue;
using qv::remits::serviceFieldValue;

struct ClaimCase {
  int claim;
  const char* name;
  const char* expected;
};

TEST(RemitClaimFields, GoldenTable) {
  const qvtest::LoadedRemits r("edge.835");
  const ClaimCase cases[] = {
      // Names match by their beginning, longer names listed first.
      {1, "CLAIMSTATUSCODE", "19"},
      {1, "CLAIMSTATUSCODE2", "19"},
      {1, "CLAIMSTATUSX", "Processed as Primary, Forwarded to Additional Payer(s)"},
      {1, "CLAIMPATCTL", "PCN001"},
      {1, "FILINDDESC", "Preferred Provider Organization (PPO)"},
      {1, "FILIND", "12"},
      {1, "PAYERCLAIMCODE", "PAYERCLM1"},
      {1, "XOVERCARRIER", "CROSSOVER PLAN"},
      {1, "CLAIMDATEREC", "20240120"},
      {1, "PATIDQUALCODE", "MI"},
      {1, "PATIDQUAL", "Member Identification Number"},
      {1, "PATLNAME", "DOE"},
      {1, "PATFNAME", "JOHN"},
      {1, "PATMI", "Q"},
      {1, "NOSUCHFIELD", ""},
      // PRIMARY, SECONDARY and TERTIARY by CLP02, compared whole.
      {1, "PRIMARYCLAIMTOTALPAID", "70.00"},
      {1, "SECONDARYCLAIMTOTALPAID", ""},
      {2, "TERTIARYCLAIMTOTALPAID", "200.00"},
      {2, "TERTIARYFILINDDESC", "Medicaid"},
      {2, "SECONDARYCLAIMTOTALPAID", ""},
      {3, "PRIMARYCLAIMTOTALCHARGE", ""},
      {3, "SECONDARYCLAIMTOTALCHARGE", ""},
      {3, "TERTIARYCLAIMTOTALCHARGE", ""},
      // The exact CAS names read the claim's first CAS even on a service
      // line; the numbered ones only the claim-level run.
      {1, "CLMADJCODE", "45"},
      {1, "CLMADJAMT", "10.00"},
      {1, "CLMADJCODE1", ""},
      {2, "CLMADJCODE", "45"},
      {2, "CLMADJCODE1", "45"},
      {2, "CLMADJCODE2", "1"},
      {2, "CLMADJGRPCODE3", "OA"},
      {2, "CLMADJGRPDESC", "Contractual Obligations"},
      {2, "CLMADJGRPDESC2", "Patient Responsibility"},
      {2, "CLMADJCODE4", ""},
      {2, "XCLMADJAMT2", "15.50"},
      {2, "XCLMADJAMT3", ""},
      {2, "XCLMADJQTY1", "1"},
      // Claim remark: the claim's first LQ, which stands on a service line.
      {1, "CLMREMARKCODE", "N130"},
      {1, "CLMCODELISTQUALIFIER", "HE"},
      {2, "SUBLNAME", "SMITH"},
      {2, "SUBIDQUAL", "Medicaid Recipient Identification Number"},  // the last code of its list
      {2, "GROUPPOLICYNUMBER", "GRP77"},
      {2, "CLAIMSUPPLEMENTALAMTT2", "3.00"},
      {3, "SUBIDQUAL", ""},  // NM1*IL without NM108
      {3, "SUBMI", "Z"},
      {1, "MOAMIATYPE", "N"},
      // A claim beyond the index, and claim 0, answer nothing.
      {5, "CLAIMPATCTL", ""},
      {0, "CLAIMPATCTL", ""},
  };
  for (const ClaimCase& c : cases)
    EXPECT_EQ(claimFieldValue(r.claim(c.claim), c.name), c.expected) << "claim " << c.claim << " " << c.name;
}

struct LineCase {
  int claim;
  const char* name;
  int line;
  const char* expected;
};

TEST(RemitServiceFields, GoldenTable) {
  const qvtest::LoadedRemits r("edge.835");
  const LineCase cases[] = {
      {1, "PROCBILLEDAMT", 1, "100"},
      {1, "PROCEDURE", 1, "99214"},
      {1, "PROCEDURECODE", 1, "99214"},
      {1, "PROCEDUREMODA", 1, "25"},
      {1, "PROCEDUREMODB", 1, "GT"},
      {1, "PROCEDUREMODC", 1, ""},
      {1, "PROCALLOWEDAMT", 1, "90.00"},
      {1, "PROCCOADJAMT", 1, "10.00"},
      {1, "PROCCOPAYAMT", 1, "20.00"},
      {1, "PROCDEDUCTAMT", 1, ""},
      {1, "PROCCTLNUMBER", 1, "LINE0001"},
      {1, "DATEOFSERVICE", 1, "20240115"},
      {1, "PROCREMARKCODE1", 0, "N130"},
      {1, "PROCREMARKCODE", 1, ""},  // a number is required
      // AMT*T is found although AMT*T2 stands before it.
      {2, "PROCTAXAMT", 1, "1.11"},
      {2, "PROCTOTALBEFORETAXESAMT", 1, "9.99"},
      {2, "SERVICEDATEFROM", 1, "20240110"},
      // The number behind the name names the line.
      {3, "PROCUNITS3", 1, "5"},
      {3, "PROCUNITSPAID3", 9, "3"},
      {3, "PROCREVENUECODE", 1, "0450"},
      // A reason in the second pair: CAS06.
      {3, "PROCDEDUCTAMT3", 1, "7.00"},
      {3, "PROCCOINSAMT", 1, "2.00"},
      {3, "PROCPROTHERAMT3", 1, "4.00"},
      {3, "PROCADJAMT2.1.2", 1, "2.00"},
      {3, "PROCADJAMT2.1", 1, "1.00"},
      {3, "PROCADJCODE2.1.2", 1, "42"},
      {3, "PROCADJGRPCODE3", 1, "PR"},
      {3, "XPROCADJAMT2", 1, "3.00"},
      {3, "PROCEDURE", 4, ""},
      {5, "PROCEDURE", 1, ""},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(serviceFieldValue(r.claim(c.claim), c.name, c.line), c.expected)
        << "claim " << c.claim << " " << c.name << " line " << c.line;
}

TEST(RemitHeaderFields, GoldenTable) {
  const qvtest::LoadedRemits r("edge.835");
  const std::pair<const char*, const char*> cases[] = {
      {"PROVADJAMTB2", "3.00"},
      {"PROVADJAMT2", "-2.00"},
      {"PROVADJAMTB", ""},
      {"PROVADJAMTA1", "15.00"},
      {"PROVADJREASONCODEA2", "CS"},
      {"PROVADJREASONIDB2", "REF3"},
      {"PROVADJREASONCODE2", "L6"},
      {"PROVADJREASONID1", "REF1"},
      {"PROVADJREFID2", "1234567893"},
      {"PROVADJPERIOD", "20241231"},
      {"PROVADJREFID3", ""},
      {"SETCONTROLNUMBER", "0001"},
      {"TRANSHANDCODE", "Remittance Information Only"},
      {"TRANSTOTALPAYAMT", "70.00"},
      {"TRANSDC", "Credit"},
      {"TRANSPAYMETHOD", "Check"},
      {"TRANSDATE", "20240201"},
      {"TRACEREFID", "CHK0012345"},
      {"TRACEREFRENCEID", "SUPP77"},
      {"RECEIVERID", "RECV01"},
      {"PRODDATE", "20240202"},
      {"PAYERNAME", "EXAMPLE HEALTH PLAN"},
      {"PAYERADDRESS2", "SUITE 9"},
      {"PAYERZIPCODE", "60601"},
      {"PAYEEIDQUAL", "Health Care Financing Administration National"},
      {"PAYEEID", "1234567893"},
      {"PAYEECITY", "SPRINGFIELD"},
      // The payee has no REF: the claims' REFs are not taken for it.
      {"PAYEEADID", ""},
      {"PAYEEADIDQUAL", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(headerFieldValue(r.table, 1, name), expected) << name;
  EXPECT_EQ(headerFieldValue(r.table, r.table.rowCount(), "PAYERNAME"), "");
}

TEST(RemitServiceMatch, PassesOverLinesWithoutTheField) {
  const qvtest::LoadedRemits r("edge.835");
  // Line 2 of claim 3 has no revenue code; line 3's "0300" still matches.
  EXPECT_EQ(qv::remits::serviceLineMatch(r.claim(3), "PROCREVENUECODE", "03"), "0300");
  EXPECT_EQ(qv::remits::serviceLineMatch(r.claim(3), "PROCREVENUECODE", " 04 "), "0450");
  EXPECT_EQ(qv::remits::serviceLineMatch(r.claim(3), "PROCREVENUECODE", "99"), "");
  EXPECT_EQ(qv::remits::serviceLineMatch(r.claim(3), "PROCEDURE", ""), "0450");
  EXPECT_EQ(qv::remits::serviceLineMatch(r.claim(2), "PROCREVENUECODE", ""), "");
}

// The export catalogue's names (and the map generator's PROCPROTHERAM) read
// the values the getters give under their own names, and the audit's
// predicates know every getter's names.
TEST(RemitCatalogueNames, ReadTheValuesOfTheGettersNames) {
  const qvtest::LoadedRemits r("edge.835");
  const std::pair<const char*, const char*> claimNames[] = {
      {"MRIN", "MEDICALRECORDIDNUMBER"},   {"GRPPOLNO", "GROUPPOLICYNUMBER"},
      {"MEMIDNO", "MEMBERIDNUMBER"},       {"REPCLMREFNO", "REPRICECLAIMREFNUMBER"},
      {"ADJREPCLMNO", "ADJREPRICECLAIMREFNUMBER"}, {"EIN", "EMPLOYEEIDNUMBER"},
      {"AUTHNUM", "AUTHORIZATIONNUMBER"},  {"COCCODE", "CLASSCONTRACTCODE"},
      {"ORIGINALREFNO", "ORIGINALREFNUMBER"}, {"PRIORAUTHNUM", "PRIORAUTHORIZATIONMUMBER"},
      {"BENIDNUM", "BENEFITIDNUMBER"},     {"INSPOLNUM", "INSURANCEPOLICYNUMBER"},
      {"EXPIRATIONDATE", "CLAIMDATEEXP"},  {"RECEIVEDDATE", "CLAIMDATEREC"},
      {"PAYABLEAMOUNT", "MOAMOUNTPAYABLE"}, {"DRGAMOUNT", "MIADRGAMT"}};
  const std::pair<const char*, const char*> lineNames[] = {
      {"LINECHARGEAMT", "PROCBILLEDAMT"}, {"LINEPAYAMT", "PROCPAYAMT"},     {"REVENUECODE", "PROCREVENUECODE"},
      {"LINEQTY", "PROCUNITSPAID"},       {"PROCPERDAYLIMIT", "PROCPERDAYLIMITAMT"},
      {"PROCNETBILLED", "PROCNETBILLEDAMT"}, {"PROCTAX", "PROCTAXAMT"},    {"PROCTOTBT", "PROCTOTALBEFORETAXESAMT"},
      {"PROCPROTHERAM", "PROCPROTHERAMT"}};
  for (int k = 1; k <= 4; ++k) {
    for (const auto& [catalogue, getter] : claimNames) {
      EXPECT_EQ(claimFieldValue(r.claim(k), catalogue), claimFieldValue(r.claim(k), getter)) << k << " " << catalogue;
      EXPECT_TRUE(qv::remits::knowsClaimFieldName(catalogue) && qv::remits::knowsClaimFieldName(getter)) << catalogue;
    }
    for (const auto& [catalogue, getter] : lineNames)
      for (int line = 1; line <= 3; ++line) {
        const std::string n = "0" + std::to_string(line);
        EXPECT_EQ(serviceFieldValue(r.claim(k), catalogue + n, 0), serviceFieldValue(r.claim(k), getter + n, 0))
            << k << " " << catalogue << n;
        EXPECT_TRUE(qv::remits::knowsServiceFieldName(catalogue + n)) << catalogue;
      }
  }
  EXPECT_EQ(claimFieldValue(r.claim(1), "RECEIVEDDATE"), "20240120");
  EXPECT_EQ(serviceFieldValue(r.claim(1), "LINECHARGEAMT01", 0), "100");
  EXPECT_EQ(serviceFieldValue(r.claim(3), "PROCPROTHERAM3", 1), "4.00");

  // Name suffixes and the payment mandate categories, which edge.835 lacks.
  const qv::SegmentTable t = qvtest::loadRemitBytes(
      "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~"
      "GS*HP*PAYER01*SUBMITTER01*20240201*0900*201*X*005010X221A1~ST*835*0001~BPR*I*5*C*CHK~TRN*1*C1*1~"
      "N1*PR*PLAN~N1*PE*CLINIC*XX*1~LX*1~CLP*P1*1*10*5**12*PC1~NM1*QC*1*DOE*JOHN****MI*M1~"
      "NM1*IL*1*DOE*JANE***III*MI*M2~SVC*HC:99213*10*5**1~AMT*ZK*1.25~QTY*ZO*2~SE*12*0001~GE*1*201~"
      "IEA*1*000000201~");
  const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::File);
  const qv::remits::RemitClaim claim{t, starts, qv::ClaimNumbering::File, 1};
  EXPECT_EQ(claimFieldValue(claim, "SUBNAMESUFIX"), "III");
  EXPECT_EQ(claimFieldValue(claim, "PATNAMESUFIX"), "");
  EXPECT_EQ(serviceFieldValue(claim, "PROCFMMPMCAMTA01", 0), "1.25");
  EXPECT_EQ(serviceFieldValue(claim, "PROCFMMPMCQTYE01", 0), "2");
  EXPECT_EQ(serviceFieldValue(claim, "PROCFMMPMCAMTB01", 0), "");
  EXPECT_FALSE(qv::remits::knowsRemitFieldName("NOSUCHFIELD"));
  EXPECT_FALSE(qv::remits::knowsRemitFieldName("PRIMARYNOSUCHFIELD"));
}

TEST(RemitServiceFieldNames, WholeNamesOnly) {
  EXPECT_TRUE(qv::remits::CTL70207AO("PROCEDURECODE"));
  EXPECT_TRUE(qv::remits::CTL70207AO("ICLAIMPATCTLSEQSERVLINE"));
  EXPECT_FALSE(qv::remits::CTL70207AO("PROCEDURE"));
  EXPECT_FALSE(qv::remits::CTL70207AO("PROCEDURECODE2"));
}

// The line a claim row's service value comes from, told by the name alone:
// an export skips names numbered past a claim's last line, so a line that
// holds a value must never be told as another.
TEST(RemitServiceFieldNames, TheLineANameReads) {
  const std::pair<const char*, int> cases[] = {
      {"PROCBILLEDAMT3", 3},   {"LINECHARGEAMT01", 1},  {"PROCUNITS3", 3},        {"PROCDEDUCTAMT3", 3},
      {"PROCEDUREMODA12", 12}, {"PROCEDURE2", 2},       {"DATEOFSERVICE2", 2},    {"PROCCTLNUMBER1", 1},
      {"PROCADJAMT2.1.2", 2},  {"PROCADJGRPCODE3", 3},  {"XPROCADJAMT4", 4},      {"PROCREMARKCODE1", 1},
      {"PROCADJCODEA3", 0},    {"PROCREMARKCODE", 0},   {"PROCBILLEDAMT", 0},     {"CLAIMPATCTL", 0},
  };
  const qvtest::LoadedRemits r("edge.835");
  for (const auto& [name, line] : cases) {
    EXPECT_EQ(qv::remits::serviceLineReadBy(name), line) << name;
    for (int k = 1; k <= 5; ++k)
      if (!serviceFieldValue(r.claim(k), name, 0).empty()) {
        EXPECT_GE(line, 1) << name << " claim " << k;
        EXPECT_LE(line, qv::remits::serviceLineCount(r.claim(k))) << name << " claim " << k;
      }
  }
}

TEST(RemitClaims, OneNumberingForEveryLookup) {
  // Two sets in one table, numbered through the file as the hub numbers a
  // merged file: claim 2 is the second set's claim and reads its own data.
  const std::string isa = "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~\n";
  const std::string bytes = isa + "GS*HP*A*B*20240201*0900*201*X*005010X221A1~\nST*835*0001~\nCLP*FIRST*1*1*1*0~\nSE*3*0001~\n"
                            "ST*835*0002~\nCLP*SECOND*1*2*2*0~\nSE*3*0002~\nGE*2*201~\nIEA*1*000000201~\n";
  const qv::SegmentTable t = qvtest::loadRemitBytes(bytes);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::File);
  ASSERT_EQ(starts.count(), 2u);
  EXPECT_EQ(qv::remits::numberingOfIndex(t, starts), qv::ClaimNumbering::File);
  EXPECT_EQ(claimFieldValue({t, starts, qv::ClaimNumbering::File, 2}, "CLAIMPATCTL"), "SECOND");
  EXPECT_EQ(claimFieldValue({t, starts, qv::ClaimNumbering::File, 3}, "CLAIMPATCTL"), "");
  // A picked set, numbered by set as the hub numbers it: its claim 1 is
  // the set's own claim, and the index tells which numbering it follows.
  const qv::SegmentTable second = qv::transactionSetTable(t, 2);
  const qv::ClaimStartIndex setStarts = qv::findClaimStarts(second, qv::ClaimNumbering::Set);
  const qv::ClaimNumbering numbering = qv::remits::numberingOfIndex(second, setStarts);
  EXPECT_EQ(claimFieldValue({second, setStarts, numbering, 1}, "CLAIMPATCTL"), "SECOND");
  EXPECT_EQ(claimFieldValue({second, setStarts, numbering, 1}, "CLAIMTOTALCHARGE"), "2");
  // A table without claims has an index of one row that is no claim.
  const qv::SegmentTable none = qvtest::loadRemitBytes(isa + "GS*HP*A*B*1*1*1*X*1~\nST*835*1~\nSE*2*1~\nGE*1*1~\nIEA*1*000000201~\n");
  const qv::ClaimStartIndex noStarts = qv::findClaimStarts(none, qv::ClaimNumbering::File);
  EXPECT_EQ(claimFieldValue({none, noStarts, qv::ClaimNumbering::File, 1}, "CLAIMPATCTL"), "");
}

TEST(DecimalSum, ExactDecimals) {
  qv::remits::DecimalSum s;
  s.add("0.10");
  s.add("0.20");
  EXPECT_EQ(s.text(), "0.30");
  EXPECT_EQ(s.cents(), 30);
  qv::remits::DecimalSum t;
  t.add("1");
  t.add(" 2 ");
  t.add("");
  EXPECT_EQ(t.text(), "3");
  qv::remits::DecimalSum u;
  u.add("-5.5");
  EXPECT_EQ(u.text(), "-5.5");
  EXPECT_EQ(qv::remits::centsText(-5), "-0.05");
  // Many amounts of thirteen digits: the sum is held at the largest amount
  // of its sign instead of overflowing (and wrapping to the other sign).
  for (const char* sign : {"", "-"}) {
    qv::remits::DecimalSum huge;
    for (int i = 1; i <= 20; ++i) {
      huge.add(std::string(sign) + "9999999999999.99");
      EXPECT_EQ(huge.cents() > 0, *sign == '\0') << i << " amounts: " << huge.text();
      EXPECT_EQ(huge.text().starts_with('-'), *sign == '-') << i << " amounts: " << huge.text();
    }
  }
}

// Blanks between a segment id and its separator: the claim's rows are read
// by the id the loader reads, as every other reader of the file does.
TEST(RemitClaims, BlanksAfterAnIdKeepTheSegment) {
  const std::string isa = "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000201*0*T*:~\n";
  const std::string bytes = isa + "GS*HP*A*B*20240201*0900*201*X*005010X221A1~\nST \t*835*0001~\nBPR  *I*100*C~\n"
                            "CLP \t*PCN002*1*150*100*0~\nSVC  *HC:99213*150*100~\nSE*5*0001~\nGE*1*201~\n"
                            "IEA*1*000000201~\n";
  const qv::SegmentTable t = qvtest::loadRemitBytes(bytes);
  const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::File);
  ASSERT_EQ(starts.count(), 1u);
  const qv::remits::RemitClaim claim{t, starts, qv::ClaimNumbering::File, 1};
  EXPECT_EQ(claimFieldValue(claim, "CLAIMPATCTL"), "PCN002");
  EXPECT_EQ(claimFieldValue(claim, "CLAIMTOTALCHARGE"), "150");
  EXPECT_EQ(qv::remits::serviceLineCount(claim), 1);
  EXPECT_EQ(qv::remits::serviceFieldValue(claim, "PROCEDURE1", 0), "99213");
  const qv::remits::RemitSets sets(t);
  EXPECT_EQ(headerFieldValue(t, sets.of(claim), "SETCONTROLNUMBER"), "0001");
  EXPECT_EQ(headerFieldValue(t, sets.of(claim), "TRANSTOTALPAYAMT"), "100");
}

}  // namespace

namespace {

// two_payments.835: two sets (BPR 155.00 and 777.00) each with its own
// payer and trace; claim A1 has a copay in the third pair of its CAS*PR;
// claim A2's line carries CO (two pairs), PR, OA and CR.
TEST(RemitAdjustments, EveryPairOfEveryGroup) {
  const qvtest::LoadedRemits r("two_payments.835");
  EXPECT_EQ(serviceFieldValue(r.claim(1), "PROCDEDUCTAMT", 1), "10.00");
  EXPECT_EQ(serviceFieldValue(r.claim(1), "PROCCOINSAMT", 1), "5.00");
  EXPECT_EQ(serviceFieldValue(r.claim(1), "PROCCOPAYAMT", 1), "5.00");
  const std::vector<qv::remits::Adjustment> line = qv::remits::lineAdjustments(r.claim(2), 1);
  const char* const expected[][3] = {
      {"CO", "45", "50.00"}, {"CO", "253", "10.00"}, {"PR", "3", "20.00"}, {"OA", "23", "30.00"}, {"CR", "18", "10.00"}};
  ASSERT_EQ(line.size(), std::size(expected));
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].group, expected[i][0]) << i;
    EXPECT_EQ(line[i].reason, expected[i][1]) << i;
    EXPECT_EQ(line[i].amount, expected[i][2]) << i;
  }
  EXPECT_TRUE(qv::remits::claimLevelAdjustments(r.claim(2)).empty());
  EXPECT_TRUE(qv::remits::lineAdjustments(r.claim(2), 2).empty());
}

TEST(RemitAdjustments, EachClaimReadsItsOwnSetsHeader) {
  const qvtest::LoadedRemits r("two_payments.835");
  struct Case {
    int claim;
    const char* name;
    const char* expected;
  } cases[] = {
      {1, "TRANSTOTALPAYAMT", "155.00"}, {1, "TRACEREFID", "TRACE1"}, {1, "PAYERNAME", "PAYER ONE"},
      {1, "PROVADJAMTA1", "30.00"},      {1, "PROVADJAMT2", "-5.00"},  {3, "TRANSTOTALPAYAMT", "777.00"},
      {3, "TRACEREFID", "TRACE2"},       {3, "PAYERNAME", "PAYER TWO"}, {3, "PAYERCITY", ""},
      {3, "PAYEENAME", "CLINIC B"},      {3, "PROVADJAMTA1", ""},      {3, "PROVADJREFID", ""},
  };
  for (const Case& c : cases) {
    const qv::remits::RemitSetRows set = qv::remits::remitSetOf(r.claim(c.claim));
    EXPECT_EQ(headerFieldValue(r.table, set, c.name), c.expected) << c.claim << " " << c.name;
  }
}

}  // namespace

// The rows cache answers every claim's rows, claim level, lines and values
// as a plain read does, whether the claim asked is the cached one or not,
// over the hand-made 835s and every 835 sample.
TEST(RemitRowsCache, AnswersAreTheSameWithOrWithoutIt) {
  std::vector<std::string> texts;
  for (const char* name : {"edge.835", "one_plb.835", "two_payments.835", "plb_only.835"})
    texts.push_back(qvtest::readFile(qvtest::fixture(std::string("remits/") + name)));
  if (qvtest::haveSharedSamples())
    for (const auto& entry : std::filesystem::directory_iterator(qvtest::sharedDir() / "samples/x12")) {
      std::string bytes = qvtest::readFile(entry.path());
      if (bytes.find("ST*835*") != std::string::npos) texts.push_back(std::move(bytes));
    }
  // Plain, qualified (NM1, REF, DTM), numbered and adjustment names.
  const char* names[] = {"CLAIMPATCTL", "CLAIMTOTALCHARGE", "PROCEDURE", "PROCEDURE2", "PROCCHARGEAMT",
                         "PROCADJAMT1", "CLMADJAMT", "XCLMADJAMT2", "PROCREMARKCODE1", "PATLNAME",
                         "SUBID", "CLAIMMSTATEMENTPERIODSTART", "MEMBERIDNUMBER", "DATEOFSERVICE",
                         "PROCCTLNUMBER", "SERVICEPROVIDERID"};
  // Every adjustment of the claim level and of each line, as one text.
  const auto adjustments = [](const qv::remits::RemitClaim& claim, int lines) {
    std::string out;
    for (int s = 0; s <= lines; ++s)
      for (const qv::remits::Adjustment& a :
           s == 0 ? qv::remits::claimLevelAdjustments(claim) : qv::remits::lineAdjustments(claim, s))
        out += std::to_string(s) + ":" + a.group + "," + a.reason + "," + a.amount + "," + a.quantity + ";";
    return out;
  };
  int claimsSeen = 0;
  for (const std::string& bytes : texts) {
    const qv::SegmentTable t = qvtest::loadRemitBytes(bytes);
    const qv::ClaimStartIndex starts = qv::findClaimStarts(t, qv::ClaimNumbering::File);
    const int claims = static_cast<int>(starts.count());
    qv::remits::RemitRowsCache cache;
    // Forwards and back, as a reader walks the claims; each claim is also
    // asked while another claim is the cached one.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 1; i <= claims; ++i) {
        const int k = pass == 0 ? i : claims + 1 - i;
        const qv::remits::RemitClaim claim{t, starts, qv::ClaimNumbering::File, k};
        const qv::remits::RemitClaim other{t, starts, qv::ClaimNumbering::File, k == 1 ? claims : 1};
        const qv::remits::Rows rows = qv::remits::claimRows(claim);
        const qv::remits::Rows level = qv::remits::claimLevelRows(claim);
        const int lines = qv::remits::serviceLineCount(claim);
        std::vector<std::pair<std::size_t, std::size_t>> lineRows;
        for (int s = 0; s <= lines + 1; ++s) {
          const qv::remits::Rows r = qv::remits::serviceLineRows(claim, s);
          lineRows.emplace_back(r.first, r.end);
        }
        std::vector<std::string> values;
        for (const char* name : names) values.push_back(qv::remits::serviceFieldValue(claim, name, 0));
        for (const char* name : names) values.push_back(qv::remits::claimFieldValue(claim, name));
        const std::string claimAdjustments = adjustments(claim, lines);
        for (const qv::remits::RemitClaim& cached : {claim, other}) {
          const auto scope = cache.use(cached);
          SCOPED_TRACE("claim " + std::to_string(k) + " with claim " + std::to_string(cached.claim) + " cached");
          EXPECT_EQ(qv::remits::claimRows(claim).first, rows.first);
          EXPECT_EQ(qv::remits::claimRows(claim).end, rows.end);
          EXPECT_EQ(qv::remits::claimLevelRows(claim).end, level.end);
          EXPECT_EQ(qv::remits::serviceLineCount(claim), lines);
          for (int s = 0; s <= lines + 1; ++s) {
            const qv::remits::Rows r = qv::remits::serviceLineRows(claim, s);
            EXPECT_EQ(std::make_pair(r.first, r.end), lineRows[static_cast<std::size_t>(s)]) << "line " << s;
          }
          std::size_t v = 0;
          for (const char* name : names) EXPECT_EQ(qv::remits::serviceFieldValue(claim, name, 0), values[v++]) << name;
          for (const char* name : names) EXPECT_EQ(qv::remits::claimFieldValue(claim, name), values[v++]) << name;
          EXPECT_EQ(adjustments(claim, lines), claimAdjustments);
        }
        ++claimsSeen;
      }
  }
  EXPECT_GT(claimsSeen, 10);

  // A scope of the cache opened while another of its scopes is still open
  // (a value that asks another claim's value): when it ends, the outer
  // claim still reads its own rows.
  const qvtest::LoadedRemits r("two_payments.835");
  const qv::remits::RemitClaim first = r.claim(1), second = r.claim(2);
  const qv::remits::Rows firstRows = qv::remits::claimRows(first);
  const std::string firstId = qv::remits::claimFieldValue(first, "CLAIMPATCTL");
  qv::remits::RemitRowsCache cache;
  const auto outer = cache.use(first);
  {
    const auto inner = cache.use(second);
    EXPECT_NE(qv::remits::claimFieldValue(second, "CLAIMPATCTL"), firstId);
  }
  EXPECT_EQ(qv::remits::claimRows(first).first, firstRows.first);
  EXPECT_EQ(qv::remits::claimRows(first).end, firstRows.end);
  EXPECT_EQ(qv::remits::claimFieldValue(first, "CLAIMPATCTL"), firstId);
}

// A claim that no set holds (no ST before it, or no rows: a claim the index
// lacks reads the whole table) takes the rows a walk from the claim finds:
// back to an ST or the first row, on to an SE or ST, and the PLBs between.
// The sets found once for a whole rendering give it the same rows and PLBs.
TEST(RemitSets, ClaimsOutsideEverySetReadAsTheWalkFindsThem) {
  const std::string isa = "ISA*00*          *00*          *ZZ*PAYER01        *ZZ*SUBMITTER01    *240201*0900*^*00501*000000301*0*T*:~\n"
                          "GS*HP*A*B*20240201*0900*301*X*005010X221A1~\n";
  const std::string end = "GE*1*301~\nIEA*1*000000301~\n";
  const std::string claims = "CLP*A1*1*100*80*20~\nPLB*P1*20241231*WO:1*5~\nCLP*A2*1*50*50*0~\nSVC*HC:99213*50*50~\n";
  const std::string set = "ST*835*0001~\nBPR*I*130*C~\nCLP*B1*1*10*10*0~\nPLB*P2*20241231*WO:2*7~\nSE*5*0001~\n";
  const std::string cases[] = {isa + claims + end, isa + claims + set + end, isa + set + claims + set + end};
  std::size_t compared = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const qv::SegmentTable t = qvtest::loadRemitBytes(cases[i]);
    const qv::remits::RemitSets sets(t);
    for (const qv::ClaimNumbering numbering : {qv::ClaimNumbering::File, qv::ClaimNumbering::Set}) {
      const qv::ClaimStartIndex starts = qv::findClaimStarts(t, numbering);
      // One past the last claim too.
      for (int c = 1; c <= static_cast<int>(starts.count()) + 1; ++c) {
        const qv::remits::RemitClaim claim{t, starts, numbering, c};
        const qv::remits::Rows rows = qv::remits::claimRows(claim);
        bool stBefore = false;
        for (std::size_t k = 1; !rows.empty() && k <= rows.first; ++k) stBefore = stBefore || t.id(k) == "ST";
        if (stBefore) continue;
        const qv::remits::RemitSetRows walked = qv::remits::remitSetOf(claim), found = sets.of(claim);
        SCOPED_TRACE("case " + std::to_string(i) + " claim " + std::to_string(c));
        EXPECT_EQ(found.rows.first, walked.rows.first);
        EXPECT_EQ(found.rows.end, walked.rows.end);
        EXPECT_EQ(found.plbRows, walked.plbRows);
        EXPECT_FALSE(found.plbRows.empty());
        EXPECT_EQ(found.ownRows, nullptr);
        ++compared;
      }
    }
  }
  EXPECT_GE(compared, 6u);
}
