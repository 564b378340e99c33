// Every template body, written with the default answers, used by the engine
// on a small hand-made X12 file of its set: the record key and a few claim
// and line fields get the values the file holds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "map_records.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "parse/engine/engine.h"
#include "test_support.h"

namespace {

using qv::TransactionIndex;

using Record = qvtest::MapRecord;

// Expands each template body with the default answers for its set at 5010 and runs the engine on a
// small hand-made fixture under maps/bodies/. Each fixture must yield exactly one record whose
// listed fields hold the expected values. defaultBody supplies the map lines, parseWithMap runs
// the engine, and expectFields checks the single record. Three tests cover the claim and
// remittance sets; status, eligibility, review and enrollment; and the payment order plus the
// supply-chain catalogue body. The catalogue body is expanded directly from its body text with
// default-constructed answers rather than through the catalogue's answer-driven expand.
std::vector<Record> parseWithMap(const std::vector<std::string>& mapLines, const std::string& x12Fixture) {
  return qvtest::parseWithMapLines(mapLines, qvtest::fixture("maps/bodies/" + x12Fixture));
}

std::vector<std::string> defaultBody(TransactionIndex transaction) {
  qv::MapTemplateExpansion e =
      qv::MapTemplateCatalogue::expand(qv::defaultMapAnswers(transaction, qv::VersionOption::Version5010));
  // EXPECT, not ASSERT: a failed expansion is reported, and the lines are still returned for the
  // case to use.
  EXPECT_TRUE(e.ok()) << e.error;
  return e.lines;
}

struct BodyCase {
  const char* fixture;
  std::vector<std::string> mapLines;
  std::vector<std::pair<std::string, std::string>> fields;  // field, value in the one record
};

void expectFields(const BodyCase& c) {
  SCOPED_TRACE(c.fixture);
  const std::vector<Record> records = parseWithMap(c.mapLines, c.fixture);
  // Each fixture holds one record, so front() is the only record checked.
  ASSERT_EQ(records.size(), 1u);
  const Record& r = records.front();
  for (const auto& [field, value] : c.fields) {
    // find rather than operator[] keeps a name missing from the map apart from a field that is
    // present but empty; operator[] would insert an empty value and hide the first case.
    auto it = r.find(field);
    ASSERT_NE(it, r.end()) << field << " is not a field of the map";
    EXPECT_EQ(it->second, value) << field;
  }
}

}  // namespace

TEST(TemplateBodies, ClaimBodiesFillTheirKeyClaimAndLineFields) {
  // A field numbered past the fixture's service lines (IREVCODE03, PROC03) is expected to exist
  // and be empty: the map has the slot, but the file has no third line.
  const BodyCase cases[] = {
      {"837i.x12",
       defaultBody(TransactionIndex::Institutional837),
       {{"SUBID", "INS111"},
        {"SUBLNAME", "SMITH"},
        {"BILLINGPROVIDERID", "1112223330"},
        {"CLAIMID", "ICN0001"},
        {"CLAIMAMT", "500.00"},
        {"PRINCIPALDX", "I10"},
        {"IREVCODE01", "0300"},
        {"IPROC01", "80053"},
        {"IAMT01", "200.00"},
        {"IDOS01", "20240215"},
        {"IREVCODE02", "0450"},
        {"IAMT02", "300.00"},
        {"IDOS02", "20240216"},
        {"IREVCODE03", ""}}},
      {"837p.x12",
       defaultBody(TransactionIndex::Professional837),
       {{"SUBID", "INS222"},
        {"SUBLNAME", "JONES"},
        {"CLAIMID", "PCN0101"},
        {"CLAIMAMT", "180.00"},
        {"PROC01", "99213"},
        {"AMT01", "120.00"},
        {"PROC02", "87880"},
        {"AMT02", "60.00"},
        {"PROC03", ""}}},
      {"837d.x12",
       defaultBody(TransactionIndex::Dental837),
       {{"SUBID", "INS333"},
        {"CLAIMID", "DCN0201"},
        {"CLAIMAMT", "250.00"}}},
      {"835.x12",
       defaultBody(TransactionIndex::Remittance835),
       {{"CLAIMID", "PCN0101"},
        {"CLAIMTOTALCHARGE", "180.00"},
        {"CLAIMTOTALPAID", "150.00"},
        {"PATID", "INS222"},
        {"PATLNAME", "JONES"},
        {"PROCEDURE01", "99213"},
        {"PROCEDURE02", "87880"}}},
  };
  for (const BodyCase& c : cases) expectFields(c);
}

TEST(TemplateBodies, StatusEligibilityReviewAndEnrollmentBodiesFillTheirKeyFields) {
  const BodyCase cases[] = {
      {"276.x12",
       defaultBody(TransactionIndex::ClaimStatusInquiry276),
       {{"SUBID", "INS222"}, {"SUBLNAME", "JONES"}, {"SUBFNAME", "BEN"}}},
      {"277.x12",
       defaultBody(TransactionIndex::ClaimStatusResponse277),
       {{"SUBID", "INS222"},
        {"SUBTRACENUMBER", "TRACE0001"},
        {"SUBPAYERCLAIMID", "PAYCLM01"},
        {"CLAIMSTATUSCODE", "20"},
        {"DATEOFSERVICE", "20240220"},
        {"SERVICELINEREVENUECODE01", "99213"},
        {"SERVICELINEAMT01", "120.00"}}},
      {"270.x12",
       defaultBody(TransactionIndex::EligibilityInquiry270),
       {{"SUBID", "INS222"}, {"SUBLNAME", "JONES"}, {"SUBDOB", "19750505"}}},
      {"271.x12",
       defaultBody(TransactionIndex::EligibilityResponse271),
       {{"SUBID", "INS222"}, {"SUBLNAME", "JONES"}, {"BENEFIT01", "1"}, {"COVERAGELEVEL01", "IND"},
        {"BENEFIT02", "C"}}},
      {"278.x12",
       defaultBody(TransactionIndex::ReviewRequest278),
       {{"SUBID", "INS222"}, {"SUBLNAME", "JONES"}, {"SUBDOB", "19750505"}}},
      {"834.x12",
       defaultBody(TransactionIndex::Enrollment834),
       {{"PLANSPOSORNAME", "ACME EMPLOYER"}, {"PLANSPOSORID", "123456789"}, {"INSURERNAME", "PLAN CO"}}},
  };
  for (const BodyCase& c : cases) expectFields(c);
}

TEST(TemplateBodies, PaymentOrderAndCatalogueBodiesFillTheirKeyFields) {
  qv::MapGenerationAnswers paymentOrder;
  paymentOrder.transaction = TransactionIndex::PaymentOrder820;
  paymentOrder.version = qv::VersionOption::Version5010;
  // The chained assignment sets both flags true: the billing provider is included and read at
  // batch level.
  paymentOrder.includeBillingProvider = paymentOrder.billingProviderAtBatchLevel = true;
  paymentOrder.includeSubscriber = true;
  qv::MapTemplateExpansion order = qv::MapTemplateCatalogue::expand(paymentOrder);
  ASSERT_TRUE(order.ok()) << order.error;
  qv::MapTemplateExpansion catalogue =
      qv::expandMapTemplate(qv::MapTemplateCatalogue::supplyChainBody(), qv::MapGenerationAnswers{});
  ASSERT_TRUE(catalogue.ok()) << catalogue.error;
  const BodyCase cases[] = {
      {"820.x12",
       order.lines,
       {{"SUBID", "MBR4444"}, {"SUBLNAME", "GREEN"}, {"BILLINGPROVIDERID", "123456789"}}},
      // The catalogue is one record: BCT-02 the catalogue number (03 its
      // version), DTM-02 the date, N1-04 the party id (03 its qualifier).
      {"832.x12",
       catalogue.lines,
       {{"CATNUM", "CAT2024"}, {"EFFECTIVEDT", "20240301"}, {"SHIPTOID", "SHIP01"}}},
  };
  // The 820 case reads its subscriber and billing-provider fields from the order expansion, and
  // the 832 case reads catalogue fields from the body expansion.
  for (const BodyCase& c : cases) expectFields(c);
}
