// The 270/271 eligibility fields, reject lines, rows and detail lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "listings/listing_fixture.h"
#include "listings/eligibility/eligibility_fields.h"

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// A receiver named both as provider (1P) and as plan sponsor (P5); item 1
// with four benefits, item 2 with a ZZ id and a dependent, item 3 with an
// SSN.
const std::string k271 =
    "ST*271*0001*005010X279A1~BHT*0022*11*1*20210101*1200~HL*1**20*1~NM1*PR*2*PAYER*****PI*999~"
    "HL*2*1*21*1~NM1*1P*1*SMITH*JOHN*A***XX*1234567893~NM1*P5*2*PLAN SPONSOR*****FI*987654321~"
    "HL*3*2*22*0~NM1*IL*1*DOE*JOHN*Q***MI*M123~N3*1 MAIN ST~N4*TOWN*CA*90210~DMG*D8*19800101*M~"
    "DTP*307*D8*20210101~EB*1*IND*30*HM*GOLD PLAN~EB*C*IND*30***23*0~EB*B*IND*98***27*150~EB*A~"
    "HL*4*2*22*1~NM1*IL*1*ROE*ANN****ZZ*Z9~HL*5*4*23*0~NM1*03*1*ROE*TIM*B~EB*6~"
    "HL*6*2*22*0~NM1*IL*1*POE*AL****34*123456789~SE*24*0001~";

TEST(Eligibility, ResponseDetail) {
  const SegmentTable t = qvtest::loadSet(k271);
  // With set numbering, items 1, 2 and 3 are the three subscriber loops of k271 (DOE, ROE and
  // POE), the order the later tests rely on.
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  // The receiver shown is the P5 plan sponsor with its FI number, not the 1P provider that comes
  // first; names read last, middle initial with a point, then first; the bare EB*A gives only its
  // heading and a blank line.
  EXPECT_EQ(eligibilityDetailLines(t, starts, 1, EligibilitySet::Response),
            (Lines{
                "Response",
                "Subscriber:",
                "     DOE Q. JOHN",
                "     1 MAIN ST",
                "     TOWN, CA 90210",
                "          Member Number : M123",
                "          Date of Birth : 19800101",
                "          Gender : Male",
                "",
                "Information Receiver  : PLAN SPONSOR",
                "       Federal Taxpayer Identification Number : 987654321",
                "",
                " Eligibility Date : 20210101",
                "",
                "",
                "Benefit Eligability Information :Active Coverage",
                "Coverage Level  : Individual",
                "Service Type  : Health Benefit Plan Coverage",
                "Service Type Code : 30",
                "Insurance Type  : Health Maintenance Organization",
                "Plan Description : GOLD PLAN",
                "",
                "Benefit Eligability Information :Deductable",
                "Coverage Level  : Individual",
                "Service Type  : Health Benefit Plan Coverage",
                "Service Type Code : 30",
                "Time Period : Calendar Year",
                "",
                "Benefit Eligability Information :Co-Payment",
                "Coverage Level  : Individual",
                "Service Type  : Professional Physician Visit Office",
                "Service Type Code : 98",
                "Time Period : Visit",
                "Monetary Amount : 150",
                "",
                "Benefit Eligability Information :Co-Insurance",
                "",
            }));
}

TEST(Eligibility, SubscriberIdLabelsAndDependent) {
  const SegmentTable t = qvtest::loadSet(k271);
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  // The ROE and POE subscribers have no N3, N4 or DMG, so the member id is the fourth line:
  // "Response", "Subscriber:", the name, then the id.
  const Lines second = eligibilityDetailLines(t, starts, 2, EligibilitySet::Response);
  // The ZZ qualifier labels the id "Mutually Defined"; the dependent's lines follow it directly.
  EXPECT_EQ(second[3], "          Mutually Defined : Z9");
  EXPECT_EQ(second[4], "Dependent:");
  EXPECT_EQ(second[5], "     ROE B. TIM");
  const Lines third = eligibilityDetailLines(t, starts, 3, EligibilitySet::Response);
  // Qualifier 34 is labelled plainly "ID".
  EXPECT_EQ(third[3], "          ID : 123456789");
}

// The dependent's address is the N3 and N4 after the dependent's NM1, never
// the subscriber's.
TEST(Eligibility, DependentAddress) {
  // Subscriber ANN has a two-element N3 and dependent TIM a one-element N3, so the dependent's
  // second address line stays empty instead of taking "APT 2"; the second dependent, BO, has no N3
  // at all.
  const SegmentTable t = qvtest::loadSet(
      "ST*271*0001*005010X279A1~HL*1**20*1~NM1*PR*2*PAYER*****PI*999~HL*2*1*21*1~NM1*1P*1*SMITH~"
      "HL*3*2*22*1~NM1*IL*1*ROE*ANN****MI*M1~N3*1 MAIN ST*APT 2~N4*TOWN*CA*90210~"
      "HL*4*3*23*0~NM1*03*1*ROE*TIM~N3*9 ELM RD~N4*CITY*NV*89501~EB*1~"
      "HL*5*2*22*1~NM1*IL*1*POE*AL****MI*M2~N3*5 OAK ST~HL*6*5*23*0~NM1*03*1*POE*BO~EB*1~SE*19*0001~");
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  // Each case is the item, the field name and the value expected; item 2's DEPADDR1 is empty even
  // though its subscriber has "5 OAK ST".
  const std::tuple<std::size_t, const char*, const char*> cases[] = {
      {1, "DEPADDR1", "9 ELM RD"}, {1, "DEPADDR2", ""}, {1, "DEPCITY", "CITY"}, {1, "DEPST", "NV"},
      {1, "DEPZIP", "89501"},      {1, "SUBADDR2", "APT 2"}, {2, "DEPADDR1", ""}, {2, "SUBADDR1", "5 OAK ST"},
  };
  for (const auto& [item, name, want] : cases) EXPECT_EQ(eligibilityField(t, starts, item, name), want) << item << name;
  // Numbered names such as BENEFIT3 are known as well as plain ones.
  for (const char* name : {"DEPZIP", "INFORMATIONRECEIVERNAME", "BENEFIT3", "SUBFNAME"})
    EXPECT_TRUE(knowsEligibilityFieldName(name)) << name;
  EXPECT_FALSE(knowsEligibilityFieldName("NOSUCHFIELD"));
}

// The k-th EB answers for itself: what it lacks is empty.
TEST(Eligibility, BenefitFieldsOfTheirOwnSegment) {
  const SegmentTable t = qvtest::loadSet(k271);
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  struct Case {
    std::size_t k;
    const char* name;
    const char* want;
  };
  // AMOUNT is EB07 and TIMEPERIOD EB06: EB*C*IND*30***23*0 gives amount "0". Benefit 4 (EB*A) has
  // no coverage code, and benefit 5 does not exist; both give empty text.
  const Case cases[] = {
      {1, "BENEFITCODE", "1"}, {1, "BENEFIT", "Active Coverage"}, {1, "TIMEPERIOD", ""}, {1, "AMOUNT", ""},
      {2, "AMOUNT", "0"},      {3, "AMOUNT", "150"},              {4, "COVERAGECODE", ""}, {5, "BENEFIT", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eligibilityBenefitField(t, starts, 1, c.name, c.k), c.want) << c.k << " " << c.name;
  // "AMOUNT3" is split into the field AMOUNT and benefit 3; a name without a trailing number gives
  // empty text.
  EXPECT_EQ(eligibilityNumberedBenefitField(t, starts, 1, "AMOUNT3"), "150");
  EXPECT_EQ(eligibilityNumberedBenefitField(t, starts, 1, "AMOUNT"), "");
  EXPECT_EQ(eligibilityBenefitCount(t, 1), 4u);
  // Item 2's only EB is EB*6, under its dependent's loop, so benefit 1 of item 2 reads "Inactive".
  EXPECT_EQ(eligibilityBenefitField(t, starts, 2, "BENEFIT", 1), "Inactive");
}

TEST(Eligibility, ReceiverFields) {
  const SegmentTable t = qvtest::loadSet(k271);
  // With both 1P and P5 present, the P5 name is the receiver.
  EXPECT_EQ(eligibilityReceiverField(t, "INFORMATIONRECEIVERNAME"), "PLAN SPONSOR");
  // LINE is a rule of 90 dashes.
  EXPECT_EQ(eligibilityReceiverField(t, "LINE"), std::string(90, '-'));
  const SegmentTable provider =
      qvtest::loadSet("ST*271*0001~HL*1**20*1~HL*2*1*21*0~NM1*1P*1*SMITH*JOHN*A***QQ*77~SE*5*0001~");
  // With only a 1P, its name is NM103, NM104 and NM105 joined by blanks; the id code keeps a
  // trailing blank, and an unknown qualifier such as QQ is shown as "Code Error = QQ ".
  EXPECT_EQ(eligibilityReceiverField(provider, "INFORMATIONRECEIVERNAME"), "SMITH JOHN A");
  EXPECT_EQ(eligibilityReceiverField(provider, "INFORMATIONRECEIVERIDCODE"), "77 ");
  EXPECT_EQ(eligibilityReceiverField(provider, "INFORMATIONRECEIVERIDTYPEDESC"), "Code Error = QQ ");
}

TEST(Eligibility, RowsAndRejectLines) {
  const SegmentTable t = qvtest::loadSet(k271);
  const EligibilityRows rows = eligibilityRows(t, EligibilitySet::Response);
  // Rows are NM103 and NM104 of each subscriber, without the middle name.
  EXPECT_EQ(rows.rows, (Lines{"DOE JOHN", "ROE ANN", "POE AL"}));
  // The shown row is prefixed with its 1-based number and a blank.
  EXPECT_EQ(displayedEligibilityRow(rows, 2), "2 ROE ANN");

  // An AAA with no subscriber loop turns the rows into reject lines: the reason code, then its
  // text indented by two blanks.
  const SegmentTable rejected = qvtest::loadSet(
      "ST*271*0001~BHT*0022*11~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~NM1*1P*1*SMITH*JOHN~AAA*N**43*C~"
      "SE*8*0001~");
  const EligibilityRows reject = eligibilityRows(rejected, EligibilitySet::Response);
  EXPECT_TRUE(reject.rejectLines);
  EXPECT_EQ(reject.rows, (Lines{"Reject Reason = 43", "  Service Provider Number invalid"}));
  // A reject line is shown with two leading blanks instead of a row number.
  EXPECT_EQ(displayedEligibilityRow(reject, 1), "  Reject Reason = 43");

  // A set with neither subscribers nor AAA gives a blank-reason pair for a response, but "No
  // Requests Detected" for a request.
  const SegmentTable blank = qvtest::loadSet("ST*271*0001~HL*1**20*1~SE*3*0001~");
  EXPECT_EQ(eligibilityRows(blank, EligibilitySet::Response).rows, (Lines{"Reject Reason Code Blank ", ""}));
  EXPECT_EQ(eligibilityRows(blank, EligibilitySet::Request).rows, Lines{"No Requests Detected"});
}

TEST(Eligibility, RequestDetail) {
  const SegmentTable t = qvtest::loadSet(
      "ST*270*0001~BHT*0022*13*1*20210101~HL*1**20*1~NM1*PR*2*PAYER~HL*2*1*21*1~NM1*1P*2*CLINIC*****XX*12~"
      "HL*3*2*22*0~TRN*1*93175*9877281234~NM1*IL*1*DOE*JOHN****MI*M1~DTP*291*D8*20210101~EQ*30~SE*12*0001~");
  EXPECT_EQ(eligibilityRows(t, EligibilitySet::Request).rows, Lines{"DOE JOHN"});
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  const Lines lines = eligibilityDetailLines(t, starts, 1, EligibilitySet::Request);
  EXPECT_EQ(lines[0], "Request");
  // An XX id in a 270 is shown as the National Provider Identifier with a trailing blank; EQ01
  // gives both the inquiry code and its description, and TRN03 the trace id.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "       National Provider Identifier : 12 "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " Eligibility Benefit Inqury Code  : 30"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " Eligibility Benefit Inqury Description  : Health Benefit Plan Coverage"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Trace Original ID  : 9877281234"), lines.end());
  // The request detail ends with an empty line.
  EXPECT_EQ(lines.back(), "");
}

}  // namespace

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// A benefit for two service types (EB03 repeated), with a coinsurance
// percent (EB08) and in network (EB12).
TEST(Eligibility, RepeatedServiceTypesPercentAndNetwork) {
  // The repetition separator here is "^", from kTestIsa's ISA11, so EB03 holds three service
  // types.
  const SegmentTable t = qvtest::loadSet(
      "ST*271*0001*005010X279A1~BHT*0022*11*1*20210101*1200~HL*1**20*1~NM1*PR*2*PAYER*****PI*999~"
      "HL*2*1*21*1~NM1*1P*2*CLINIC*****XX*1234567893~HL*3*2*22*0~NM1*IL*1*DOE*JOHN****MI*M123~"
      "EB*A*IND*1^35^33*HM****0.2****Y~SE*10*0001~");
  const ClaimStartIndex starts = findClaimStarts(t, ClaimNumbering::Set);
  const Lines detail = eligibilityDetailLines(t, starts, 1, EligibilitySet::Response);
  // count tallies detail lines that begin with the prefix; has looks for an exact line.
  auto count = [&](std::string_view prefix) {
    return std::count_if(detail.begin(), detail.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  };
  auto has = [&](const std::string& line) { return std::find(detail.begin(), detail.end(), line) != detail.end(); };
  // Each repeated service type gets its own pair of "Service Type" and "Service Type Code" lines.
  EXPECT_EQ(count("Service Type  : "), 3) << ::testing::PrintToString(detail);
  EXPECT_TRUE(has("Service Type  : Medical Care"));
  EXPECT_TRUE(has("Service Type Code : 1"));
  EXPECT_TRUE(has("Service Type  : Dental Care"));
  EXPECT_TRUE(has("Service Type Code : 35"));
  EXPECT_TRUE(has("Service Type Code : 33"));
  // EB08 is shown as Percent and EB12 "Y" as "In Plan Network : Yes".
  EXPECT_TRUE(has("Percent : 0.2"));
  EXPECT_TRUE(has("In Plan Network : Yes"));
  // SERVICECODE returns the raw element with its separators kept.
  EXPECT_EQ(eligibilityBenefitField(t, starts, 1, "SERVICECODE", 1, ClaimNumbering::Set), "1^35^33");
  EXPECT_EQ(eligibilityBenefitField(t, starts, 1, "SERVICETYPE", 1, ClaimNumbering::Set), "Medical Care; Dental Care");
}

}  // namespace
