// The named lookup shapes over the one scanner, each on a value of the
// 837P fixture that only the right shape finds.
#include <gtest/gtest.h>

#include "claim_fixture.h"
#include "claims/entry_points.h"

namespace {

using qv::claims::SegmentLookup;

TEST(LookupPrimitives, ClaimShapes) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  const auto c1 = p.claim(1);
  EXPECT_EQ(qv::claims::CTL70206C(c1, {0, "REF", "EA", 3}), "MRN42");
  EXPECT_EQ(qv::claims::CTL70206C(c1, {0, "NM1", "IL", 4, "DMG", ""}), "M");
  // Codes compare whole: AMT*D8 comes first and is not AMT*D.
  EXPECT_EQ(qv::claims::CTL70206C(c1, {0, "AMT", "D", 3}), "40.00");
  EXPECT_EQ(qv::claims::CTL70206D(c1, {0, "CLM", "", 6}, 1), "11");
  EXPECT_EQ(qv::claims::CTL70206DS(c1, {0, "HI", "BF", 2}, 2), "BF:V700");
  EXPECT_EQ(qv::claims::CTL70206DT(c1, {0, "HI", "BF", 2}, 1, 2), "4019");
  EXPECT_EQ(qv::claims::CTL70206H(c1, {0, "NM1", "82", 3, "REF"}, 2), "456");
  EXPECT_EQ(qv::claims::CTL70206H(c1, {0, "NM1", "82", 3, "REF"}, 3), "");
  EXPECT_EQ(qv::claims::CTL70206CM(c1, {0, "LX", "2", 3, "SV1"}), "25.50");
  EXPECT_EQ(qv::claims::CTL70206CM(c1, {0, "LX", "02", 3, "SV1"}), "25.50");
  EXPECT_EQ(qv::claims::CTL70206CL(c1, {0, "LX", "1", 2, "SV1"}, 2), "99213");
  EXPECT_EQ(qv::claims::CTL70206CK(c1, {0, "SBR", "S", 2, "NM1", "PR"}, "N3"), "2 SECOND PAYER RD");
  // The k-th CLM: claim 2's second line 1 belongs to its second CLM.
  EXPECT_EQ(qv::claims::CTL70206CM(p.claim(2, 2), {0, "LX", "1", 3, "SV1"}), "25.50");
  EXPECT_EQ(qv::claims::CTL70206C(p.claim(2, 2), {0, "DTP", "431", 4}), "20240105");
  EXPECT_EQ(qv::claims::CTL70206C(p.claim(2, 1), {0, "DTP", "431", 4}), "");
}

TEST(LookupPrimitives, HeaderAndGroupShapes) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  EXPECT_EQ(qv::claims::CTL70206Q(p.table, {0, "NM1", "41", 4}, 1), "EXAMPLE BILLING SERVICE");
  EXPECT_EQ(qv::claims::CTL70206Q(p.table, {0, "NM1", "85", 4}, 1), "");
  EXPECT_EQ(qv::claims::CTL70206Q(p.table, {0, "NM1", "85", 4}, 2), "FIRST CLINIC");
  EXPECT_EQ(qv::claims::CTL70206W(p.table, {0, "NM1", "85", 3, "REF"}, 1), "PROV123");
  EXPECT_EQ(qv::claims::CTL70206W(p.table, {0, "NM1", "85", 4, "REF"}, 0), "FIRST CLINIC");
  EXPECT_EQ(qv::claims::CTL70206W(p.table, {0, "NM1", "85", 3, "REF"}, 3), "");
  const auto c3 = p.claim(3);
  EXPECT_EQ(qv::claims::CTL70206CX(c3, {0, "HL", "04", 4, "NM1", "85"}), "SECOND CLINIC");
  EXPECT_EQ(qv::claims::CTL70206CW(c3, {0, "HL", "", 2, "NM1", "87"}, "N3"), "PO BOX 900");
  EXPECT_EQ(qv::claims::CTL70206CV(c3, {0, "NM1", "85", 3, "REF"}, 2), "987654321");
}

TEST(LookupPrimitives, Counters) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  const struct {
    int claim;
    int clms;
    int lines;
  } cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 2, 2}, {3, 1, 1}, {7, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(qv::claims::CTL70206CO(p.table, p.starts, c.claim), c.clms) << c.claim;
    EXPECT_EQ(qv::claims::CTL70206DW(p.table, p.starts, c.claim), c.lines) << c.claim;
  }
}

}  // namespace

namespace {

// The resolver entry points answer their group's names without the
// dictionary, and nothing outside their group.
TEST(GroupResolvers, AnswerTheirOwnNames) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  const auto c1 = p.claim(1);
  EXPECT_EQ(qv::claims::CTL70206AO(c1, "CLAIMID"), "PCN0001");
  EXPECT_EQ(qv::claims::CTL70206AK(c1, "SUBMITTERNAME"), "EXAMPLE BILLING SERVICE");
  EXPECT_EQ(qv::claims::CTL70206BZ(c1, "BILLINGPROVIDERCITY"), "SPRINGFIELD");
  EXPECT_EQ(qv::claims::CTL70206BD(c1, "SUBLNAME"), "DOE");
  EXPECT_EQ(qv::claims::CTL70206DH(c1, "OTHERDXB01"), "V700");
  EXPECT_EQ(qv::claims::CTL70206BQ(c1, "PROC2"), "87880");
  EXPECT_EQ(qv::claims::CTL70206CR(p.claim(3), "HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1"), "EI");
  EXPECT_EQ(qv::claims::CTL70206BJ(c1, "REFLNAME"), "");
}

}  // namespace

namespace {

// The 837P fixture's claims are all primary; claim 3's SBR has no
// relationship but still SBR01 P. A second code finds none.
TEST(OrderCodeFilter, PicksClaimsByPayerResponsibility) {
  const qvtest::LoadedClaims p("837p_5010.x12");
  EXPECT_EQ(qv::claims::CTL70206DD(p.table, p.starts, "P"), 3);
  EXPECT_EQ(qv::claims::CTL70206DD(p.table, p.starts, "S"), 0);
  EXPECT_EQ(qv::claims::CTL70206DF(p.table, p.starts, "P", 2), 2);
  EXPECT_EQ(qv::claims::CTL70206DF(p.table, p.starts, "S", 1), 0);
  EXPECT_EQ(qv::claims::CTL70206DE(p.table, p.starts, "S", 1), 3);
  EXPECT_EQ(qv::claims::CTL70206DC({"a", "b", "c"}, p.table, p.starts, "P"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(qv::claims::CTL70206DC({"a"}, p.table, p.starts, "P"), std::vector<std::string>{"a"});
}

}  // namespace
