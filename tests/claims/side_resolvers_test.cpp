// Resolvers that no dictionary group reaches: the first block's pay-to
// provider and billing provider references asked directly, and the facility
// read from a chosen NM1 whatever the file's version. Expected values are
// read by hand from the fixtures.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "claim_fixture.h"
#include "claims/claim_fields.h"
#include "claims/claim_scan.h"
#include "claims/entry_points.h"

namespace {

using qv::claims::FacilityEntity;

struct NameCase {
  int claim;
  const char* name;
  const char* expected;
};

// The first block is the same for every claim: claim 3 sits in the second
// billing-provider group (pay-to PO BOX 900, REF*G2*PROV999) yet reads the first.
TEST(FirstBlockPayToProvider, AnswersItsOwnNamesFromTheFirstBlockOnly) {
  const qvtest::LoadedClaims f("837p_5010.x12");
  const NameCase cases[] = {
      {1, "PAYTOPROVIDERADDR1", "PO BOX 500"},
      {1, "PAYTOPROVIDERCITY", "SPRINGFIELD"},
      {1, "paytoproviderzip", "62705"},
      {3, "PAYTOPROVIDERADDR1", "PO BOX 500"},
      {1, "PAYTOPROVIDERNAME", ""},           // NM1*87*2 carries no name
      {1, "PAYTOPROVIDERSECONDARYID1", ""},   // no REF after NM1*87 before the next HL
      {1, "BILLINGPROVIDERNAME", ""},         // another entity's name
      {1, "CLAIMPAYTOPROVIDERADDR1", ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(qv::claims::firstBlockPayToProviderValue(f.claim(c.claim), c.name), c.expected) << c.name;
    EXPECT_EQ(qv::claims::CTL70206AN(f.claim(c.claim), c.name), c.expected) << c.name;
  }
}

TEST(FirstBlockBillingProviderReference, ReadsTheNumberedRefsAfterTheFirstNm185) {
  const qvtest::LoadedClaims f("837p_5010.x12");
  const NameCase cases[] = {
      {1, "BILLINGPROVIDERSECONDARYIDCODE1", "G2"},
      {1, "BILLINGPROVIDERSECONDARYID1", "PROV123"},
      {1, "BILLINGPROVIDERSECONDARYIDCODE2", "EI"},
      {1, "BILLINGPROVIDERSECONDARYID2", "123456789"},
      {1, "BILLINGPROVIDERSECONDARYIDTYPE2", "Employers Identification Number"},
      {3, "BILLINGPROVIDERSECONDARYID1", "PROV123"},  // not the second group's PROV999
      {1, "BILLINGPROVIDERSECONDARYID3", ""},  // the subscriber's REF*SY lies past the next HL
      {1, "BILLINGPROVIDERSECONDARYID", ""},   // a reference needs its number
      {1, "BILLINGPROVIDERNAME", ""},          // not a reference
      {1, "BILLINGPROVIDERID", ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(qv::claims::firstBlockBillingProviderReference(f.claim(c.claim), c.name), c.expected) << c.name;
    EXPECT_EQ(qv::claims::CTL70206CA(f.claim(c.claim), c.name), c.expected) << c.name;
  }
}

TEST(Facility, TheVersionPicksTheEntity) {
  EXPECT_EQ(qv::claims::facilityEntityOf(qvtest::LoadedClaims("837i_4010.x12").table), FacilityEntity::Facility);
  EXPECT_EQ(qv::claims::facilityEntityOf(qvtest::LoadedClaims("837i_5010.x12").table),
            FacilityEntity::ServiceFacilityLocation);
  EXPECT_EQ(qv::claims::facilityEntityOf(qvtest::LoadedClaims("837p_5010.x12").table),
            FacilityEntity::ServiceFacilityLocation);
}

// The 4010 fixture holds both NM1*FA (OLD FACILITY, with an address) and
// NM1*77 (SERVICE SITE, without one): the chosen entity alone decides.
TEST(Facility, AChosenEntityIsReadWhateverTheVersion) {
  const qvtest::LoadedClaims old("837i_4010.x12");
  const qvtest::LoadedClaims current("837i_5010.x12");
  const struct {
    const qvtest::LoadedClaims& file;
    FacilityEntity entity;
    const char* name;
    const char* expected;
  } cases[] = {
      {old, FacilityEntity::Facility, "FACILITYNAME", "OLD FACILITY"},
      {old, FacilityEntity::Facility, "FACILITYADDR1", "7 FACILITY ST"},
      {old, FacilityEntity::Facility, "FACILITYZIP", "11112"},
      {old, FacilityEntity::Facility, "FACILITYIDCODE", "FI"},
      {old, FacilityEntity::Facility, "FACILITYID", "222222222"},
      {old, FacilityEntity::ServiceFacilityLocation, "FACILITYNAME", "SERVICE SITE"},
      {old, FacilityEntity::ServiceFacilityLocation, "FACILITYADDR1", ""},  // never NM1*FA's address
      {current, FacilityEntity::ServiceFacilityLocation, "FACILITYNAME", "ANNEX BUILDING"},
      {current, FacilityEntity::ServiceFacilityLocation, "FACILITYADDR1", "2 ANNEX RD"},
      {current, FacilityEntity::ServiceFacilityLocation, "FACILITYCITY", "CAPITAL"},
      {current, FacilityEntity::ServiceFacilityLocation, "FACILITYID", "9999999999"},
      {current, FacilityEntity::Facility, "FACILITYNAME", ""},  // the 5010 file has no NM1*FA
  };
  for (const auto& c : cases)
    EXPECT_EQ(qv::claims::facilityFieldValue(c.file.claim(1), c.name, c.entity), c.expected) << c.name;

  // The 5010 reader reads NM1*77 even in a 4010 file; the facility resolver
  // keeps choosing by version.
  EXPECT_EQ(qv::claims::CTL70206DG(old.claim(1), "FACILITYNAME"), "SERVICE SITE");
  EXPECT_EQ(qv::claims::CTL70206BK(old.claim(1), "FACILITYNAME"), "OLD FACILITY");
  EXPECT_EQ(qv::claims::CTL70206DG(current.claim(1), "FACILITYNAME"), "ANNEX BUILDING");
}

}  // namespace

namespace {

// 837p_dependents.x12: claim 1 (SMITH) is his own patient; claim 2 (LEE)
// has two dependents, ANN with CLM C2 and BEN with CLM C3; claim 3 (KIM)
// sits under the second billing provider with CLM C4 (its own REF*G1) and
// C5 (none), both with an other payer's REF*G1 9999999999.
TEST(ClaimOwnData, EachOccurrenceReadsItsOwnPatientAndReferences) {
  const qvtest::LoadedClaims f("837p_dependents.x12");
  struct Case {
    int claim, occurrence;
    const char* name;
    const char* expected;
  } cases[] = {
      {2, 1, "PATFNAME", "ANN"},  {2, 1, "PATDOB", "20100303"}, {2, 1, "PATSEX", "F"},
      {2, 2, "PATFNAME", "BEN"},  {2, 2, "PATDOB", "20120404"}, {2, 2, "PATSEX", "M"},
      {2, 2, "PATREL", "Child"},  {2, 2, "CLAIMID", "C3"},      {2, 2, "SUBFNAME", "PAT"},
      // The patient is the subscriber: no patient loop, no patient values.
      {1, 1, "PATFNAME", ""},     {1, 1, "PATREL", ""},         {1, 1, "SUBREL", "Self"},
      // Prior authorization: the claim's own REF, never another payer's.
      {3, 1, "PRIORAUTHORIZATIONNUMBER", "OWNAUTH"}, {3, 2, "PRIORAUTHORIZATIONNUMBER", ""},
      {3, 2, "CLAIMID", "C5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {}), c.expected)
        << c.claim << "." << c.occurrence << " " << c.name;
}

// The claim's own billing provider is that of its billing-provider group.
TEST(ClaimOwnData, BillingProviderOfTheClaimsGroup) {
  const qvtest::LoadedClaims f("837p_dependents.x12");
  struct Case {
    int claim;
    const char* name;
    const char* expected;
  } cases[] = {
      {1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME", "CLINIC A"},
      {3, "HIERARCHIALCLAIMBILLINGPROVIDERNAME", "CLINIC B"},
      {3, "HIERARCHIALCLAIMBILLINGPROVIDERID", "2222222223"},
      {3, "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID1", "222222222"},
      {3, "HIERARCHIALCLAIMBILLINGPROVIDERCITY", "BUFFALO"},
      {3, "BILLINGPROVIDERNAME", "CLINIC A"},  // the header's (first) provider
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::claims::fieldValue(f.claim(c.claim), c.name, {}), c.expected) << c.claim << " " << c.name;
}

}  // namespace

namespace {

// A claim's memo only spares scans: every value reads the same with the
// claim's own memo alive, with another claim's memo alive (a screen's memo
// never answers for another claim), and with none.
TEST(ClaimRowMemo, AnswersAreTheSameWithOrWithoutIt) {
  const qvtest::LoadedClaims f("837p_dependents.x12");
  struct Case {
    int claim, occurrence;
    const char* name;
  } cases[] = {
      {1, 1, "PATFNAME"},  {1, 1, "SUBREL"},   {1, 1, "HIERARCHIALCLAIMBILLINGPROVIDERNAME"},
      {2, 1, "PATFNAME"},  {2, 2, "PATFNAME"}, {2, 2, "PATDOB"},
      {2, 2, "CLAIMID"},   {2, 2, "SUBFNAME"}, {3, 1, "PRIORAUTHORIZATIONNUMBER"},
      {3, 2, "CLAIMID"},   {3, 1, "HIERARCHIALCLAIMBILLINGPROVIDERCITY"},
      {3, 1, "BILLINGPROVIDERNAME"}, {3, 1, "SUBMITTERNAME"}, {3, 2, "CLAIMAMT"},
  };
  for (const Case& c : cases) {
    const std::string plain = qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {});
    {
      const qv::claims::ClaimRowMemo own(f.table, f.starts, c.claim);
      EXPECT_EQ(qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {}), plain)
          << "own memo " << c.claim << "." << c.occurrence << " " << c.name;
    }
    const qv::claims::ClaimRowMemo other(f.table, f.starts, c.claim == 1 ? 3 : 1);
    EXPECT_EQ(qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {}), plain)
        << "other claim's memo " << c.claim << "." << c.occurrence << " " << c.name;
  }
  EXPECT_EQ(qv::claims::fieldValue(f.claim(2, 2), "PATFNAME", {}), "BEN");

  // A cache walked over the claims forwards and back, as an export reads
  // them: each value is the claim's own, never that of the claim before.
  qv::claims::ClaimMemoCache cache;
  const qv::claims::ClaimRowMemo outer(f.table, f.starts, 3);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
      const std::string plain = qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {});
      const auto scope = cache.use(f.table, f.starts, c.claim);
      EXPECT_EQ(qv::claims::fieldValue(f.claim(c.claim, c.occurrence), c.name, {}), plain)
          << "cache, pass " << pass << ", " << c.claim << "." << c.occurrence << " " << c.name;
    }
}

}  // namespace

namespace {

// A subscriber with many CLMs: lookups of one CLM step over the rows of the
// CLMs before it, and lookups that ask for no CLM of their own over many
// rows are kept for the next CLM. Each must give the row the walk over the
// table gives, asked CLM after CLM and lookup after lookup.
TEST(ClaimRowMemo, ManyClmsOfOneSubscriberReadAsTheWalkReadsThem) {
  using qv::claims::ClaimPart;
  using qv::claims::SegmentQuery;
  using qv::claims::Step;
  using qv::claims::StopRule;
  constexpr int kClms = 60;
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*P*:~"
      "GS*HC*SUBMITTER*RECEIVER*20240101*1200*1*X*005010X222A1~ST*837*0001*005010X222A1~"
      "BHT*0019*00*1*20240101*1200*CH~NM1*41*2*SUBMITTER*****46*S1~NM1*40*2*RECEIVER*****46*R1~"
      "HL*1**20*1~NM1*85*2*CLINIC*****XX*1234567893~REF*EI*123456789~"
      "HL*2*1*22*0~SBR*P*18*GRP******CI~NM1*IL*1*DOE*JOHN****MI*M123~NM1*PR*2*PAYER*****PI*P1~";
  for (int n = 1; n <= kClms; ++n) {
    x12 += "CLM*C" + std::to_string(n) + "*100***11:B:1*Y*A*Y*Y~";
    if (n % 7 == 0) x12 += "DTP*431*D8*2024010" + std::to_string(n % 10) + "~REF*G1*AUTH" + std::to_string(n) + "~";
    x12 += "HI*ABK:J069~LX*1~SV1*HC:99213*100*UN*1***1~DTP*472*D8*20240101~";
  }
  x12 += "SE*1*0001~GE*1*1~IEA*1*000000001~";
  const qvtest::ShownClaims f(x12);
  ASSERT_EQ(f.starts.count(), 1u);
  SegmentQuery queries[] = {
      SegmentQuery(Step("REF", "G1"), StopRule::EntityEnd, ClaimPart::Whole),
      SegmentQuery(Step("REF", "ZZ"), StopRule::EntityEnd, ClaimPart::Whole),
      SegmentQuery(Step("NM1", "85"), StopRule::RangeEnd, ClaimPart::Whole),
      SegmentQuery(Step("DTP", "431"), StopRule::EntityEnd, ClaimPart::ClmOnly),
      SegmentQuery(Step("REF", "G1"), StopRule::EntityEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("NM1", "IL"), StopRule::RangeEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("CLM"), StopRule::LineEnd, ClaimPart::ClmOnly),
  };
  queries[2].then[0] = Step("REF", "ZZ");  // absent: the walk runs to the range's end
  queries[5].then[0] = Step("DTP", "431");
  queries[6].then[0] = Step("HI");
  const qv::claims::RowRange ranges[] = {qv::claims::billingGroupRows(f.table, f.starts, 1),
                                         qv::claims::subscriberRows(f.table, f.starts, 1)};
  ASSERT_GE(ranges[0].end - ranges[0].first, 300u);
  std::vector<std::size_t> walked;
  for (int occurrence = 0; occurrence <= kClms + 1; ++occurrence)
    for (const auto& rows : ranges)
      for (const SegmentQuery& q : queries) walked.push_back(qv::claims::findRow(f.table, rows, occurrence, q));
  const qv::claims::ClaimRowMemo memo(f.table, f.starts, 1);
  std::size_t i = 0, found = 0;
  for (int occurrence = 0; occurrence <= kClms + 1; ++occurrence)
    for (const auto& rows : ranges)
      for (const SegmentQuery& q : queries) {
        const std::size_t row = qv::claims::findRow(f.table, rows, occurrence, q);
        EXPECT_EQ(row, walked[i++]) << "rows " << rows.first << "-" << rows.end << " " << q.anchor.id << "*"
                                    << q.anchor.qualifier << " occurrence " << occurrence;
        found += row != 0 ? 1u : 0u;
      }
  EXPECT_GT(found, 200u);
}

// The patient loop of each CLM of a claim unit (a dependent's HL*23 before
// its CLM; none for a CLM of the subscriber's own, or for a second CLM of
// the subscriber after a dependent's), found through the claim's memo, is
// the one the walk over the table finds: every claim, no occurrence, each
// CLM and one past the last.
TEST(ClaimRowMemo, PatientLoopAsTheWalkFindsIt) {
  const qvtest::LoadedClaims f("837p_dependents.x12");
  std::size_t loops = 0;
  for (int claim = 1; claim <= static_cast<int>(f.starts.count()); ++claim)
    for (int occurrence = 0; occurrence <= 3; ++occurrence) {
      const qv::claims::RowRange walked = qv::claims::patientLoopRows(f.table, f.starts, claim, occurrence);
      const qv::claims::ClaimRowMemo memo(f.table, f.starts, claim);
      const qv::claims::RowRange found = qv::claims::patientLoopRows(f.table, f.starts, claim, occurrence);
      EXPECT_EQ(found.first, walked.first) << "claim " << claim << " occurrence " << occurrence;
      EXPECT_EQ(found.end, walked.end) << "claim " << claim << " occurrence " << occurrence;
      if (!walked.empty()) ++loops;
    }
  EXPECT_GE(loops, 3u);  // both dependents of the second subscriber, each CLM of the fixture's patients
}

// A claim's memo finds a query's anchor among the rows of its id, counting
// the CLMs before each from the range's first row, and keeps the last
// anchor found for the next lookup: every range that starts and ends inside
// a claim (after one dependent's CLM, inside a patient loop ...), every part
// and occurrence (none, the claims' own, one past them), asked one after
// another of one memo, with following steps that the stop rules end or let
// pass, must give the row the walk over the table gives. A claim unit with
// two CLMs has the anchor of its second among rows of its first.
TEST(ClaimRowMemo, JumpsToTheAnchorAsTheWalkFindsIt) {
  using qv::claims::ClaimPart;
  using qv::claims::SegmentQuery;
  using qv::claims::Step;
  using qv::claims::StopRule;
  const qvtest::LoadedClaims f("837p_dependents.x12");
  SegmentQuery queries[] = {
      SegmentQuery(Step("NM1", "IL"), StopRule::EntityEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("NM1", "QC"), StopRule::EntityEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("NM1", "QC"), StopRule::EntityEnd, ClaimPart::ClmOnly),
      SegmentQuery(Step("CLM"), StopRule::EntityEnd, ClaimPart::ClmOnly),
      SegmentQuery(Step("DMG"), StopRule::EntityEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("REF", "G1", 2), StopRule::EntityEnd, ClaimPart::Whole),
      SegmentQuery(Step("HL", "23", 1, qv::claims::QualifierMatch::Code, 3), StopRule::EntityEnd, ClaimPart::Whole),
      SegmentQuery(Step("NM1", "QC"), StopRule::EntityEnd, ClaimPart::SharedAndClm),  // then N3, below
      // Following steps that the stop rules end (or let pass), below.
      SegmentQuery(Step("NM1", "IL"), StopRule::EntityEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("SBR"), StopRule::EntityEnd, ClaimPart::Whole),
      SegmentQuery(Step("LX"), StopRule::LineEnd, ClaimPart::ClmOnly),
      SegmentQuery(Step("CLM"), StopRule::LineEnd, ClaimPart::ClmOnly),
      SegmentQuery(Step("NM1", "IL"), StopRule::NextAnchor, ClaimPart::Whole),
      SegmentQuery(Step("HL"), StopRule::RangeEnd, ClaimPart::Whole),
      // Shared anchors whose following steps lie in the asked CLM, past the
      // rows of the CLMs before it.
      SegmentQuery(Step("NM1", "IL"), StopRule::RangeEnd, ClaimPart::SharedAndClm),
      SegmentQuery(Step("HL", "22", 1, qv::claims::QualifierMatch::Code, 3), StopRule::RangeEnd,
                   ClaimPart::SharedAndClm),
  };
  queries[7].then[0] = Step("DMG");
  queries[8].then[0] = Step("REF");           // the subscriber has none: the payer's NM1 ends it
  queries[9].then[0] = Step("NM1", "PR");     // passes OI and other NM1s
  queries[10].then[0] = Step("REF");          // no line has one: the next LX, CLM or HL ends it
  queries[11].then[0] = Step("DTP", "472");   // the line's DTP lies past the LX
  queries[12].then[0] = Step("REF", "G1");    // ends at the next NM1
  queries[13].then[0] = Step("N3");           // then N4: two following steps
  queries[13].then[1] = Step("N4");
  queries[14].then[0] = Step("DTP", "472");
  queries[15].then[0] = Step("SV1");
  queries[15].then[1] = Step("DTP", "472");
  std::size_t compared = 0;
  for (int claim = 1; claim <= static_cast<int>(f.starts.count()); ++claim) {
    const qv::claims::RowRange whole = qv::claims::claimRows(f.table, f.starts, claim);
    // Every lookup of the claim, first by the walk, then through one memo,
    // in four orders: each puts next to each other lookups that differ in
    // one thing only (the query, the occurrence, the range's end, its start).
    struct Lookup {
      qv::claims::RowRange rows;
      const SegmentQuery* query;
      int occurrence;
    };
    std::vector<Lookup> lookups[4];
    for (int occurrence = 0; occurrence <= 3; ++occurrence)
      for (std::size_t first = whole.first; first < whole.end; ++first)
        for (std::size_t end = first + 1; end <= whole.end; ++end)
          for (const SegmentQuery& q : queries) lookups[0].push_back({{first, end}, &q, occurrence});
    for (std::size_t first = whole.first; first < whole.end; ++first)
      for (std::size_t end = first + 1; end <= whole.end; ++end)
        for (const SegmentQuery& q : queries)
          for (int occurrence = 0; occurrence <= 3; ++occurrence) lookups[1].push_back({{first, end}, &q, occurrence});
    for (int occurrence = 0; occurrence <= 3; ++occurrence)
      for (const SegmentQuery& q : queries)
        for (std::size_t first = whole.first; first < whole.end; ++first)
          for (std::size_t end = first + 1; end <= whole.end; ++end) lookups[2].push_back({{first, end}, &q, occurrence});
    for (int occurrence = 0; occurrence <= 3; ++occurrence)
      for (const SegmentQuery& q : queries)
        for (std::size_t end = whole.first + 1; end <= whole.end; ++end)
          for (std::size_t first = whole.first; first < end; ++first) lookups[3].push_back({{first, end}, &q, occurrence});
    for (const auto& order : lookups) {
      std::vector<std::size_t> walked;
      for (const Lookup& l : order) walked.push_back(qv::claims::findRow(f.table, l.rows, l.occurrence, *l.query));
      const qv::claims::ClaimRowMemo memo(f.table, f.starts, claim);
      for (std::size_t i = 0; i < order.size(); ++i) {
        const Lookup& l = order[i];
        EXPECT_EQ(qv::claims::findRow(f.table, l.rows, l.occurrence, *l.query), walked[i])
            << "claim " << claim << " rows " << l.rows.first << "-" << l.rows.end << " " << l.query->anchor.id
            << "*" << l.query->anchor.qualifier << " occurrence " << l.occurrence;
      }
      compared += order.size();
    }
  }
  EXPECT_GT(compared, 1000u);
}

}  // namespace

namespace {

// A service line's row read through the claim's lines found once must be
// the row the walk finds with the n-th LX as anchor (line n is the n-th LX
// of the CLM, whatever its LX01; no number finds none): every range inside
// each claim, both occurrences, lines that exist or not (one written "01"),
// segments present, absent from the line or found only in a later line,
// and the LX itself.
TEST(ClaimRowMemo, LineRowsAsTheWalkFindsThem) {
  using qv::claims::ClaimPart;
  using qv::claims::SegmentQuery;
  using qv::claims::Step;
  using qv::claims::StopRule;
  const Step segments[] = {Step(),           Step("SV1"), Step("DTP", "472"), Step("REF", "6R"),
                           Step("NM1", "82"), Step("SV2"), Step("TOO"),        Step("SE")};
  const std::string_view lines[] = {"1", "2", "01", "3", "9", ""};
  std::size_t compared = 0, found = 0;
  for (const char* fixture : {"837p_5010.x12", "837p_dependents.x12", "837i_5010.x12", "837d_5010.x12"}) {
    const qvtest::LoadedClaims f(fixture);
    for (int claim = 1; claim <= static_cast<int>(f.starts.count()); ++claim) {
      const qv::claims::RowRange whole = qv::claims::claimRows(f.table, f.starts, claim);
      std::vector<std::size_t> walked;
      auto forEachLookup = [&](auto&& ask) {
        for (std::size_t first = whole.first; first < whole.end; ++first)
          for (std::size_t end = first + 1; end <= whole.end; ++end)
            for (int occurrence = 1; occurrence <= 2; ++occurrence)
              for (std::string_view line : lines)
                for (const Step& segment : segments) ask(qv::claims::RowRange{first, end}, occurrence, line, segment);
      };
      forEachLookup([&](qv::claims::RowRange rows, int occurrence, std::string_view line, const Step& segment) {
        const long n = qv::claims::leadingNumber(line);
        SegmentQuery q(Step("LX", "", static_cast<int>(n)), StopRule::LineEnd, ClaimPart::ClmOnly);
        q.then[0] = segment;
        walked.push_back(n < 1 ? 0 : qv::claims::findRow(f.table, rows, occurrence, q));
      });
      const qv::claims::ClaimRowMemo memo(f.table, f.starts, claim);
      std::size_t i = 0;
      forEachLookup([&](qv::claims::RowRange rows, int occurrence, std::string_view line, const Step& segment) {
        const std::size_t row = qv::claims::findLineRow(f.table, rows, occurrence, line, segment);
        EXPECT_EQ(row, walked[i]) << fixture << " claim " << claim << " rows " << rows.first << "-" << rows.end
                                  << " occurrence " << occurrence << " line \"" << line << "\" " << segment.id << "*"
                                  << segment.qualifier;
        found += row != 0 ? 1 : 0;
        ++i;
      });
      compared += i;
    }
  }
  EXPECT_GT(compared, 10000u);
  EXPECT_GT(found, 100u);
}

}  // namespace

namespace {

// A cache that ended leaves its memo's room to the next cache on the
// thread: the next one reads the file it is given, even a file loaded into
// the same table and index objects the ended cache read (values by hand
// from each file's CLM and NM1*IL).
TEST(ClaimMemoCache, TheNextCacheReadsItsOwnFileInTheSameObjects) {
  struct Case {
    const char* fixture;
    const char* claimId;
    const char* amount;
    const char* subscriberLastName;
    const char* billingProvider;  // the file's first block, kept apart from the claim's rows
  } cases[] = {
      {"837p_5010.x12", "PCN0001", "125.50", "DOE", "FIRST CLINIC"},
      {"837d_5010.x12", "DENT0001", "175.00", "BRIGHT", "SMILE DENTAL"},
      {"837i_5010.x12", "INST0001", "1500.00", "SMITH", "GENERAL HOSPITAL"},
      {"837p_5010.x12", "PCN0001", "125.50", "DOE", "FIRST CLINIC"},
  };
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
  for (const Case& c : cases) {
    table = qvtest::loadClaimFixture(c.fixture);
    starts = qvtest::claimStartsBySet(table);
    qv::claims::ClaimMemoCache cache;
    const auto scope = cache.use(table, starts, 1);
    const qv::claims::ClaimRef claim{table, starts, 1, 1};
    EXPECT_EQ(qv::claims::fieldValue(claim, "CLAIMID", {}), c.claimId) << c.fixture;
    EXPECT_EQ(qv::claims::fieldValue(claim, "CLAIMAMT", {}), c.amount) << c.fixture;
    EXPECT_EQ(qv::claims::fieldValue(claim, "SUBLNAME", {}), c.subscriberLastName) << c.fixture;
    EXPECT_EQ(qv::claims::headerFieldValue(claim, "BILLINGPROVIDERNAME", {}), c.billingProvider) << c.fixture;
  }
}

}  // namespace
