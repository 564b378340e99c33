// The export resolves each 835 field name once for the run and reads every
// claim through that resolution. For every claim of the 835 fixtures and
// samples, every name of the 835 catalogue (and the rarer forms the getters
// take: numbered and dotted adjustments, payer orders, remark codes) must
// read the same through the resolved name as through the name itself.
#include <gtest/gtest.h>

#include "export/fields/field_catalogue.h"
#include "remits/remit_fields.h"
#include "test_support.h"
#include "x12/delimiters.h"

namespace qv::exporting {
namespace {

std::vector<std::filesystem::path> remitFiles() {
  std::vector<std::filesystem::path> out = {qvtest::fixture("remits/edge.835"),
                                            qvtest::fixture("remits/three_sets_plb.835"),
                                            qvtest::fixture("export/two_claims.835")};
  if (qvtest::haveSharedSamples())
    for (const auto& [path, type] : qvtest::samplePathsOfTypes({"835"}))
      out.push_back(qvtest::sharedDir() / "samples/x12" / path);
  return out;
}

TEST(RemitNameReader, EveryNameReadsAsTheGetterReadsIt) {
  qvtest::TempDir dir;
  std::vector<std::string> names = namesOf(fullCatalogue({"835", "", false, dir.path()}));
  for (const char* extra :
       {"CLMADJCODE", "CLMADJAMT2", "CLMADJGRPDESC1", "XCLMADJAMT1", "XCLMADJQTY2", "PRIMARYCLAIMPATCTL",
        "SECONDARYCLAIMTOTALPAID", "TERTIARYFILIND", "MOAMIATYPE", "CLAIMSTATUSDESC", "PATID", "NOSUCHNAME",
        "PROCADJAMT1.2.2", "PROCADJCODE3", "XPROCADJAMT1", "PROCADJGRPCODE", "PROCREMARKCODE1",
        "PROCCODELISTQUALIFIER1", "PROCREMARKCODE", "PROCDEDUCTAMT1", "PROCCOPAYAMT", "PROCPROTHERAM3",
        "PROCEDUREMODA1", "PROCEDUREDESCRIPTION2", "DATEOFSERVICE", "SERVICEDATETO2", "PROCCTLNUMBER1",
        "LINECHARGEAMT3", "PROCALLOWEDAMT"})
    names.emplace_back(extra);
  using Getter = remits::RemitNameReader::Getter;
  std::vector<remits::RemitNameReader> claimReaders, serviceReaders;
  for (const std::string& name : names) {
    claimReaders.emplace_back(Getter::Claim, name);
    serviceReaders.emplace_back(Getter::Service, name);
  }
  std::size_t compared = 0;
  for (const std::filesystem::path& file : remitFiles()) {
    SCOPED_TRACE(file.string());
    std::string bytes = qvtest::readFile(file);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;
    SegmentTable table;
    const std::size_t terminators = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(table, std::move(bytes), terminators, start.delimiters, LoopList{}, *start.isaOffset);
    for (const ClaimNumbering numbering : {ClaimNumbering::File, ClaimNumbering::Set}) {
      const ClaimStartIndex starts = findClaimStarts(table, numbering);
      for (int n = 1; n <= static_cast<int>(starts.count()); ++n) {
        const remits::RemitClaim claim{table, starts, numbering, n};
        for (std::size_t i = 0; i < names.size(); ++i) {
          SCOPED_TRACE(names[i] + " of claim " + std::to_string(n));
          ASSERT_EQ(claimReaders[i].value(claim), remits::claimFieldValue(claim, names[i]));
          for (const int line : {0, 1, 2})
            ASSERT_EQ(serviceReaders[i].value(claim, line), remits::serviceFieldValue(claim, names[i], line));
          compared += 4;
        }
      }
    }
  }
  EXPECT_GT(compared, 10000u);
}

}  // namespace
}  // namespace qv::exporting
