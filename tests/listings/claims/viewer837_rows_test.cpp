// The standalone 837 viewer's claim rows and segment lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings/listing_fixture.h"
#include "listings/claims/viewer837_rows.h"
#include "test_support.h"

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// A set whose two patient loops each hold a CLM; each claim row joins CLM01, the NM1*IL last name
// and CLM02 as written, so 80.5 is kept unchanged.
TEST(StandaloneViewer, ClaimRowsAndSegmentLines) {
  const SegmentTable t = qvtest::loadSet(
      "ST*837*0001~BHT*0019*00*1*20210101~HL*1**20*1~NM1*85*2*CLINIC~HL*2*1*22*0~SBR*P*18~"
      "NM1*IL*1*DOE*JOHN~CLM*PAT1*125~HL*3*1*22*0~NM1*IL*1*ROE*ANN~CLM*PAT2*80.5~SE*12*0001~");
  const StandaloneViewerRows rows = standaloneViewerRows(t);
  EXPECT_EQ(rows.claimCount, 2u);
  EXPECT_EQ(rows.claims, (Lines{"PAT1 DOE 125", "PAT2 ROE 80.5"}));
  ASSERT_EQ(rows.segments.size(), t.rowCount() - 1);
  EXPECT_EQ(rows.segments[2], "     1> - ST*837*0001");
  EXPECT_EQ(claimOfStandaloneRow(rows, 2), 2u);

  // A set with no CLM still gets one claims row, the placeholder text, and claimOfStandaloneRow
  // answers 0 for it.
  const StandaloneViewerRows none = standaloneViewerRows(qvtest::loadSet("ST*837*0001~BHT*0019~SE*3*0001~"));
  EXPECT_EQ(none.claims, Lines{"No Claims Detected"});
  EXPECT_EQ(claimOfStandaloneRow(none, 1), 0u);
}

// loadStandaloneViewerFile gives an empty result both for a path that does not exist and for a
// file with no segments in it.
TEST(StandaloneViewer, FileThatCannotBeShown) {
  qvtest::TempDir dir;
  EXPECT_FALSE(loadStandaloneViewerFile(dir / "missing.x12"));
  qvtest::writeFile(dir / "plain.txt", "no segments here");
  EXPECT_FALSE(loadStandaloneViewerFile(dir / "plain.txt"));
  // A full ISA to IEA envelope loads, and the table reads ST back as the id at index 3.
  qvtest::writeFile(dir / "claim.x12", qvtest::kTestIsa + "GS*HC*S*R*20210101*1200*1*X*005010~ST*837*1~SE*2*1~GE*1*1~IEA*1*1~");
  const auto loaded = loadStandaloneViewerFile(dir / "claim.x12");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->id(3), "ST");
}

}  // namespace

namespace {

using namespace qv;
using namespace qv::listings;
using Lines = std::vector<std::string>;

// Two sets in one file: the claims of both are listed.
TEST(StandaloneViewer, EverySetOfTheFileIsListed) {
  // Two ST sets under one GS: the first holds one claim, the second holds two.
  const SegmentTable t = qvtest::loadX12Text(
      qvtest::kTestIsa + "GS*HC*S*R*20210101*1200*17*X*005010~"
      "ST*837*0001~BHT*0019*00*1*20210101~HL*1**20*1~HL*2*1*22*0~NM1*IL*1*DOE*JOHN~CLM*PAT1*125~SE*6*0001~"
      "ST*837*0002~BHT*0019*00*2*20210101~HL*1**20*1~HL*2*1*22*0~NM1*IL*1*ROE*ANN~CLM*PAT2*80~"
      "HL*3*1*22*0~NM1*IL*1*POE*AL~CLM*PAT3*10~SE*9*0002~GE*2*17~IEA*1*000000001~");
  const StandaloneViewerRows rows = standaloneViewerRows(t);
  // Claims are counted and listed across both sets, in file order.
  EXPECT_EQ(rows.claimCount, 3u);
  EXPECT_EQ(rows.claims, (Lines{"PAT1 DOE 125", "PAT2 ROE 80", "PAT3 POE 10"}));
}

}  // namespace
