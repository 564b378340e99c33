// A numbered HI family read in one pass (OTHERDX01 .. OTHERDX13 and the
// like) gives each member the value the getter gives the member's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claim_fixture.h"
#include "claims/claim_fields.h"

namespace {

// One claim unit of two CLMs, each with HI rows of its own: the first reads
// the ICD-9 qualifiers (BF, BO), the second both ICD-10 and ICD-9 (ABF
// before BF), where an element the ABF row lacks is read from the BF row.
const std::string kTwoClms =
    "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*P*:~"
    "GS*HC*SUBMITTER*RECEIVER*20240101*1200*1*X*005010X223A2~ST*837*0001*005010X223A2~"
    "BHT*0019*00*1*20240101*1200*CH~NM1*41*2*SUBMITTER*****46*S1~NM1*40*2*RECEIVER*****46*R1~"
    "HL*1**20*1~NM1*85*2*HOSPITAL*****XX*1234567893~"
    "HL*2*1*22*0~SBR*P*18*GRP******CI~NM1*IL*1*DOE*JOHN****MI*M123~NM1*PR*2*PAYER*****PI*P1~"
    "CLM*A1*500***11:A:1**A*Y*Y~HI*ABK:I10~HI*BF:4019*BF:25000~HI*BO:0DB64Z3:D8:20240102~"
    "HI*BH:11:D8:20240101~HI*BE:01:::1500.00:2~LX*1~SV2*0450*HC:99283*500*UN*1~"
    "CLM*A2*300***11:A:1**A*Y*Y~HI*ABF:E119~HI*BF:V700*BF:2724~HI*BBQ:0DT70ZZ:D8:20240105~HI*BG:17*BG:39~"
    "LX*1~SV2*0300*HC:80053*300*UN*1~"
    "SE*1*0001~GE*1*1~IEA*1*000000001~";

struct Member {
  int occurrence;
  const char* base;
  int n;
  const char* expected;
};

TEST(NumberedClaimValues, ReadsEachMemberFromItsClmsHiRows) {
  const qvtest::ShownClaims f(kTwoClms);
  const qv::claims::UserExportFields none;
  const Member members[] = {
      {1, "OTHERDX", 1, "4019"},         {1, "OTHERDX", 2, "25000"},       {1, "OTHERDX", 3, ""},
      {1, "OTHERPROC", 1, "0DB64Z3"},    {1, "OTHERPROCDATE", 1, "20240102"},
      {1, "OCCURRENCECODE", 1, "11"},    {1, "OCCURRENCEDATE", 1, "20240101"},
      {1, "VALUECODE", 1, "01"},         {1, "VALUEAMOUNT", 1, "1500.00"}, {1, "VALUEQTY", 1, "2"},
      {1, "CONDITIONCODE", 1, ""},       {2, "OTHERDX", 1, "E119"},        {2, "OTHERDX", 2, "2724"},
      {2, "OTHERPROC", 1, "0DT70ZZ"},    {2, "OTHERPROCDATE", 1, "20240105"},
      {2, "CONDITIONCODE", 2, "39"},     {2, "OCCURRENCECODE", 1, ""},     {2, "VALUECODE", 1, ""},
  };
  for (const Member& m : members) {
    const std::vector<std::string> values = qv::claims::numberedClaimValues(f.claim(1, m.occurrence), m.base, 12, none);
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values[static_cast<std::size_t>(m.n - 1)], m.expected)
        << m.base << " " << m.n << " occurrence " << m.occurrence;
  }
}

// Every family the claim views ask, and names that take the getter's own
// way (a lower-case base, a letter form, names of no HI family), read
// alike at every occurrence, none and one past the last included.
TEST(NumberedClaimValues, TheSameAsTheGetterForEveryName) {
  struct Family {
    const char* base;
    int last;
  };
  const Family families[] = {{"OTHERDX", 13},       {"OTHERPROC", 12},      {"OTHERPROCDATE", 12},
                             {"OCCURRENCESPAN", 12}, {"OCCURRENCECODE", 12}, {"OCCURRENCEDATE", 12},
                             {"VALUECODE", 12},      {"VALUEAMOUNT", 12},    {"VALUEQTY", 12},
                             {"CONDITIONCODE", 12},  {"CONDITIONDATE", 12},  {"TREATMENTCODE", 12},
                             {"otherdx", 3},         {"OTHERDXB", 2},        {"PROC", 2},
                             {"DX", 4},              {"CLAIMID", 1},         {"NOSUCHNAME", 2}};
  const qvtest::ShownClaims shown(kTwoClms);
  const qvtest::LoadedClaims sample("837i_5010.x12");
  const qv::claims::UserExportFields none;
  std::size_t found = 0;
  for (const qv::claims::ClaimRef& first : {shown.claim(1), sample.claim(1)})
    for (int occurrence = 0; occurrence <= 3; ++occurrence)
      for (const Family& family : families) {
        const qv::claims::ClaimRef claim{first.table, first.starts, first.claim, occurrence};
        const std::vector<std::string> values = qv::claims::numberedClaimValues(claim, family.base, family.last, none);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(family.last));
        for (int n = 1; n <= family.last; ++n) {
          const std::string name = std::string(family.base) + (n < 10 ? "0" : "") + std::to_string(n);
          EXPECT_EQ(values[static_cast<std::size_t>(n - 1)], qv::claims::claimFieldValue(claim, name, none))
              << name << " occurrence " << occurrence;
          found += values[static_cast<std::size_t>(n - 1)].empty() ? 0u : 1u;
        }
      }
  EXPECT_GT(found, 30u);
}

}  // namespace
