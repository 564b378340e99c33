// Template lines whose reading columns were mended: each case parses a small
// X12 file with the map the catalogue writes and checks the field that the
// line as first written left empty or filled with the wrong value.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "map_records.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "parse/engine/engine.h"
#include "test_support.h"

namespace {

using Record = qvtest::MapRecord;

// Checks single catalogue template lines by parsing a small fixture under maps/template_fixes/
// with the expanded map and comparing chosen fields. Each FixCase pairs a set of answers and a
// fixture with FieldCase expectations, each naming a record index, a field, its value, and a
// reason shown in the failure trace. answersFor gives the baseline answers (one service line);
// fixCases adds the per-case options, builds the list, and the single test runs it. The cases
// cover other-payer loops told apart by SBR01, the element that holds a name or an id in NM1 and
// EB, fields that wait for an earlier key such as a subscriber or member id, claim-level versus
// line-level segments in 835, and fields read only inside their own loop, such as a billing
// provider's address, or carried onto every record.
std::vector<Record> parseWithCatalogueMap(const qv::MapGenerationAnswers& answers, const std::string& x12Fixture) {
  return qvtest::parseWithCatalogueMap(answers, qvtest::fixture("maps/template_fixes/" + x12Fixture));
}

qv::MapGenerationAnswers answersFor(qv::TransactionIndex transaction, qv::VersionOption version) {
  qv::MapGenerationAnswers a;
  a.transaction = transaction;
  a.version = version;
  // One service line by default, so line fields end in 01 unless a case raises the count.
  a.serviceLineCount = 1;
  return a;
}

struct FieldCase {
  const char* why;
  // Zero-based index into the records the engine wrote for the fixture, one per record key
  // occurrence.
  std::size_t record;
  // Field name as the map writes it in its FIELD= line, which is the key parseWithMapLines gives
  // the column.
  const char* field;
  // An empty string means the field must exist but carry no value for that record.
  const char* expected;
};

struct FixCase {
  const char* name;
  qv::MapGenerationAnswers answers;
  const char* fixture;
  std::vector<FieldCase> fields;
};

std::vector<FixCase> fixCases() {
  using T = qv::TransactionIndex;
  using V = qv::VersionOption;
  std::vector<FixCase> cases;

  qv::MapGenerationAnswers institutional = answersFor(T::Institutional837, V::Version5010);
  institutional.includeSubscriber = true;
  // Coverage is turned on so the map holds the primary, secondary and tertiary payer fields that
  // the SBR cases read.
  institutional.includeCoverage = true;
  // Every field here is in record 0, whose fixture has SBR segments with P, S and T as the payer
  // sequence.
  cases.push_back({"837I other payers", institutional, "institutional_other_payers.x12",
                   {
                       {"primary group stays read from SBR*P", 0, "PRIMARYGRPPOLNUM", "GRPP001"},
                       {"secondary lines test SBR*S", 0, "SECONDARYGRPPOLNUM", "GRPS002"},
                       {"secondary lines test SBR*S", 0, "SECONDARYGRPNAME", "SECOND GROUP"},
                       {"secondary lines test SBR*S", 0, "SECONDARYINSTYPE", "MB"},
                       {"secondary lines test SBR*S", 0, "SECONDARYCFI", "MC"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYGRPPOLNUM", "GRPT003"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYGRPNAME", "THIRD GROUP"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYINSTYPE", "MC"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYCFI", "CI"},
                   }});

  qv::MapGenerationAnswers professional = answersFor(T::Professional837, V::Version5010);
  professional.includeSubscriber = true;
  professional.includeCoverage = true;
  // The professional set reuses the institutional fixture, since both read the same SBR payer
  // loops.
  cases.push_back({"837P other payers", professional, "institutional_other_payers.x12",
                   {
                       {"secondary lines test SBR*S", 0, "SECONDARYGRPPOLNUM", "GRPS002"},
                       {"secondary lines test SBR*S", 0, "SECONDARYCFI", "MC"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYGRPNAME", "THIRD GROUP"},
                       {"tertiary lines test SBR*T", 0, "TERTIARYINSTYPE", "MC"},
                   }});

  qv::MapGenerationAnswers payment = answersFor(T::PaymentOrder820, V::Version4010);
  // With two value codes the map holds VALUEAMOUNT01_1 and VALUEAMOUNT02_1, which the cases read
  // from HI01 and HI02 of a 4010 map.
  payment.valueCodeCount = 2;
  cases.push_back({"820 claim fields", payment, "institutional_other_payers.x12",
                   {
                       {"first value amount from HI01", 0, "VALUEAMOUNT01_1", "100.00"},
                       {"second value amount from HI02", 0, "VALUEAMOUNT02_1", "200.00"},
                   }});

  // Both sets get the same patient name checks: NM1*QC element 3 is the last name and element 4
  // the first.
  for (auto [name, transaction, fixture] :
       {std::tuple{"276 patient name", T::ClaimStatusInquiry276, "276_dependent_patient.x12"},
        std::tuple{"278 patient name", T::ReviewRequest278, "278_dependent_patient.x12"}}) {
    cases.push_back({name, answersFor(transaction, V::Version5010), fixture,
                     {
                         {"NM1*QC element 3 is the last name", 0, "PATLNAME", "ROE"},
                         {"NM1*QC element 4 is the first name", 0, "PATFNAME", "JANE"},
                     }});
  }

  cases.push_back({"270 dependent name", answersFor(T::EligibilityInquiry270, V::Version5010),
                   "270_dependent_patient.x12",
                   {
                       {"NM1*QC element 3 is the last name", 0, "DEPLNAME", "ROE"},
                       {"NM1*QC element 4 is the first name", 0, "DEPFNAME", "JANE"},
                   }});
  // Only a response carries EB segments, so the inquiry's benefit lines are
  // shown on one.
  qv::MapGenerationAnswers inquiry = answersFor(T::EligibilityInquiry270, V::Version5010);
  // Two benefit lines give the map BENEFIT01 and BENEFIT02 slots, each filled from its own EB
  // segment in order.
  inquiry.serviceLineCount = 2;
  cases.push_back({"270 benefit lines", inquiry, "eligibility_benefits.x12",
                   {
                       {"EB01 of the first line", 0, "BENEFIT01", "1"},
                       {"EB02 of the first line", 0, "COVERAGELEVEL01", "IND"},
                       {"EB03 of the first line", 0, "SERVICETYPE01", "30"},
                       {"EB05 of the first line", 0, "DESCRIPTION01", "GOLD PLAN"},
                       {"EB01 of the second line", 0, "BENEFIT02", "C"},
                       {"EB06 of the second line", 0, "TIMEPERIOD02", "23"},
                       {"EB07 of the second line", 0, "AMOUNT02", "500"},
                   }});
  // The 277 subscriber name comes from NM1*IL elements 3 and 4 of a fixture that also has a
  // dependent patient.
  cases.push_back({"277 subscriber name", answersFor(T::ClaimStatusResponse277, V::Version5010),
                   "277_dependent_patient.x12",
                   {
                       {"NM1*IL element 3 is the last name", 0, "SUBLNAME", "SMITH"},
                       {"NM1*IL element 4 is the first name", 0, "SUBFNAME", "JOHN"},
                   }});

  qv::MapGenerationAnswers response = answersFor(T::EligibilityResponse271, V::Version5010);
  response.serviceLineCount = 2;
  // The 271 subscriber id is NM109; the name fields are read only once that id has been read, so
  // both are checked together.
  cases.push_back({"271 subscriber id", response, "271_subscriber.x12",
                   {
                       {"NM1*IL element 9 is the id (8 is its qualifier)", 0, "SUBID", "INS222"},
                       {"the name lines wait for the id", 0, "SUBLNAME", "JONES"},
                   }});

  qv::MapGenerationAnswers dental = answersFor(T::Dental837, V::Version5010);
  // Dental lines read SV3: the procedure from component 2 of element 1, the amount from element 2,
  // the units from element 6.
  dental.serviceLineCount = 2;
  cases.push_back({"837D service lines", dental, "837d_service_lines.x12",
                   {
                       {"the procedure is SV3-01 component 2", 0, "DPROC01", "D0120"},
                       {"the amount is SV3-02", 0, "DAMT01", "50.00"},
                       {"the procedure count is SV3-06", 0, "DUNITS01", "1"},
                       {"second line", 0, "DPROC02", "D1110"},
                       {"second line", 0, "DAMT02", "200.00"},
                   }});
  // Same fixture as the 277 subscriber case, checked apart for the patient trace type, which waits
  // for the patient id.
  cases.push_back({"277 patient trace", answersFor(T::ClaimStatusResponse277, V::Version5010),
                   "277_dependent_patient.x12",
                   {
                       {"the trace type waits for the patient id", 0, "PATTRACETYPE", "1"},
                   }});
  // The 834 fixture gives two records, subscriber first (record 0) and dependent member second
  // (record 1). Member fields stay empty on the subscriber's record and fill only after the member
  // indicator.
  cases.push_back({"834 member address", answersFor(T::Enrollment834, V::Version5010),
                   "enrollment_subscriber_and_dependent.x12",
                   {
                       {"subscriber indicator is INS01", 0, "SUBIND", "Y"},
                       {"subscriber city", 0, "SUBCITY", "SPRINGFIELD"},
                       {"subscriber's record has no member city", 0, "MEMCITY", ""},
                       {"member indicator is INS01", 1, "MEMIND", "N"},
                       {"member city waits for the member indicator", 1, "MEMCITY", "SHELBYVILLE"},
                       {"member state", 1, "MEMST", "IN"},
                   }});
  // The default maps on what 5010 files hold.
  auto defaults = [](qv::TransactionIndex transaction) {
    // defaults() returns the answers defaultMapAnswers gives for a set at 5010, so these cases
    // test the default maps as expanded.
    return qv::defaultMapAnswers(transaction, qv::VersionOption::Version5010);
  };
  // The 837I qualifiers pick HI entries by code list: BH occurrence, BE value, BG condition, TC
  // treatment. The value amount is the fifth component.
  cases.push_back({"837I code qualifiers", defaults(T::Institutional837), "837i_codes.x12",
                   {
                       {"the principal diagnosis keeps all seven characters", 0, "PRINCIPALDX", "S72001A"},
                       {"occurrence codes are BH", 0, "OCCURRENCECODE01", "11"},
                       {"occurrence date", 0, "OCCURRENCEDATE01", "20231230"},
                       {"value codes are BE", 0, "VALUECODE01", "80"},
                       {"value amount is component 5", 0, "VALUEAMOUNT01", "3"},
                       {"condition codes are BG", 0, "CONDITIONCODE01", "01"},
                       {"treatment codes are TC", 0, "TREATMENTCODE01", "AB"},
                       {"the billing provider's own address", 0, "BILLINGPROVIDERADDR1", "1 MAIN STREET"},
                       {"a 5010 pay-to address has no name", 0, "PAYTOPROVIDERADDR1", "PO BOX 9"},
                       {"a 5010 pay-to address has no name", 0, "PAYTOPROVIDERCITY", "CHICAGO"},
                   }});
  // The 271 ids come from NM109, never the NM108 qualifier. A dependent NM1*03 with no id still
  // fills its name, and its DMG follows the name.
  cases.push_back({"271 ids and a dependent without one", defaults(T::EligibilityResponse271),
                   "271_ids_and_dependent.x12",
                   {
                       {"NM1*PR's id is NM109 (NM108 is PI)", 0, "PAYERID", "842610001"},
                       {"NM1*1P's id is NM109, not its qualifier", 0, "PROVIDERID", "PROV77"},
                       {"a dependent NM1*03 without an id", 0, "DEPLNAME", "JONES"},
                       {"a dependent NM1*03 without an id", 0, "DEPFNAME", "KIM"},
                       {"the dependent's DMG waits for its name", 0, "DEPDOB", "20100101"},
                       {"the primary care provider of line 2", 0, "PCPID2", "PCP88"},
                   }});
  cases.push_back({"270 dependent NM1*03", defaults(T::EligibilityInquiry270), "270_dependent_03.x12",
                   {
                       {"NM1*03 element 3", 0, "DEPLNAME", "JONES"},
                       {"NM1*03 element 4", 0, "DEPFNAME", "KIM"},
                       {"the dependent's DMG", 0, "DEPDOB", "20100101"},
                   }});
  // In the 835, a line-level CAS must not fill the claim adjustment fields. Header values such as
  // the production date and receiver id repeat on record 1 as well as record 0.
  cases.push_back({"835 header values and claim adjustments", defaults(T::Remittance835),
                   "835_header_and_adjustments.x12",
                   {
                       {"N103 is the payee's id qualifier", 0, "PAYEEADIDQUAL", "XX"},
                       {"N104 is the payee's id", 0, "PAYEEID", "1234567893"},
                       {"a line's CAS is no claim adjustment", 0, "CLMADJCODE1CO", ""},
                       {"a line's CAS is no claim adjustment", 0, "CLMADJAMT1CO", ""},
                       {"the line's own adjustment", 0, "PROCBILLEDAMT01", "100"},
                       {"a claim's own CAS before its lines", 1, "CLMADJCODE1PR", "1"},
                       {"a claim's own CAS before its lines", 1, "CLMADJAMT1PR", "10"},
                       {"the production date on every claim", 1, "PRODDATE", "20240301"},
                       {"the receiver id on every claim", 1, "RECEIVERID", "RECV01"},
                   }});
  // The billing provider's loops come before any subscriber: nothing there
  // waits for a subscriber id, and every claim of the provider carries them.
  cases.push_back({"837D billing provider", defaults(T::Dental837), "../claim_records/837d.x12",
                   {
                       {"NM1*85 of the billing provider loop", 0, "BILLINGPROVIDERNAME", "CLINIC ONE"},
                       {"the provider's last claim", 5, "BILLINGPROVIDERNAME", "CLINIC ONE"},
                   }});
  // The pay-to provider's loop also precedes the subscribers, so record 5, the provider's last
  // claim, still carries the pay-to id.
  cases.push_back({"837P pay-to provider", defaults(T::Professional837), "../claim_records/837p.x12",
                   {
                       {"NM1*87 of the billing provider loop", 0, "PAYTOPROVIDERNAME", "PAYTO OFFICE"},
                       {"the provider's last claim", 5, "PAYTOPROVIDERID", "2222222222"},
                   }});
  // The billing provider's N3 lines read only the N3 that follows NM1*85: a
  // later loop's second address line (pay-to, subscriber) is not its own.
  cases.push_back({"837P billing provider address", defaults(T::Professional837), "837p_billing_address.x12",
                   {
                       {"the provider's one address line", 0, "BILLINGPROVIDERADDR1", "1 MAIN ST"},
                       {"no second line: neither the pay-to's nor the subscriber's", 0, "BILLINGPROVIDERADDR2", ""},
                       {"the pay-to keeps its own lines", 0, "PAYTOPROVIDERADDR2", "SUITE 200"},
                       {"the next provider's own two lines", 1, "BILLINGPROVIDERADDR1", "9 ELM ST"},
                       {"the next provider's own two lines", 1, "BILLINGPROVIDERADDR2", "FLOOR 2"},
                   }});
  // For 837I, the billing provider's second address line must stay empty even when the subscriber
  // that follows has one.
  cases.push_back({"837I billing provider address", defaults(T::Institutional837), "837i_billing_address.x12",
                   {
                       {"the provider's one address line", 0, "BILLINGPROVIDERADDR1", "100 MAIN ST"},
                       {"no second line: the subscriber's is not taken", 0, "BILLINGPROVIDERADDR2", ""},
                       {"the subscriber keeps its own lines", 0, "SUBADDR2", "APT 3"},
                   }});
  // Payer name and id are read once and must appear on both claims, while the subscriber name
  // belongs to each claim.
  cases.push_back({"277 payer on every claim", defaults(T::ClaimStatusResponse277), "277_two_claims.x12",
                   {
                       {"first claim", 0, "PAYERNAME", "PLAN CO"},
                       {"second claim", 1, "PAYERNAME", "PLAN CO"},
                       {"second claim", 1, "PAYERID", "842610001"},
                       {"second claim's own subscriber", 1, "SUBLNAME", "ROE"},
                   }});
  // Cases are built fresh on each call, since the test calls fixCases once and walks the list in
  // order.
  return cases;
}

TEST(TemplateFixes, MendedLinesFillTheirFieldsFromASmallFile) {
  for (const FixCase& c : fixCases()) {
    SCOPED_TRACE(c.name);
    // Each case's map is expanded and parsed once, and all of its field checks read the same
    // records.
    std::vector<Record> records = parseWithCatalogueMap(c.answers, c.fixture);
    for (const FieldCase& f : c.fields) {
      SCOPED_TRACE(f.why);
      // An ASSERT here returns from the whole test, so a record index out of range also stops
      // every later case.
      ASSERT_LT(f.record, records.size());
      const Record& r = records[f.record];
      auto it = r.find(f.field);
      // A name missing from the map is reported apart from a wrong value; find is used so no empty
      // entry is inserted.
      ASSERT_NE(it, r.end()) << "the map has no field " << f.field;
      EXPECT_EQ(it->second, f.expected) << f.field;
    }
  }
}

}  // namespace
