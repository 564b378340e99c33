// The export reads an 837 claim's values from the claim's kept rows: their
// ids, their elements cut once, and the rows of each id, so a lookup jumps
// to its segment instead of walking the claim. On every real 837 sample,
// every name of the catalogue at every CLM of every claim must read the
// same through those rows as through the plain scans of the table, and the
// same again when the name was worked out once for the run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "claims/claim_fields.h"
#include "export/fields/field_catalogue.h"
#include "test_support.h"
#include "x12/delimiters.h"

namespace qv::exporting {
namespace {

std::vector<std::string> claimSamples() {
  std::vector<std::string> out;
  for (const auto& [path, type] : qvtest::samplePathsOfTypes({"837"})) out.push_back(path);
  return out;
}

TEST(ExportClaimIndex, EveryValueOfEverySampleReadsAsThePlainScan) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  qvtest::TempDir dir;
  std::size_t compared = 0, differing = 0;
  for (const std::string& path : claimSamples()) {
    SCOPED_TRACE(path);
    std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / path);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;
    SegmentTable table;
    const std::size_t terminators = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(table, std::move(bytes), terminators, start.delimiters, LoopList{}, *start.isaOffset);
    const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::File);
    const std::vector<std::string> names =
        namesOf(fullCatalogue({"837", claimTypeOfFirstClaim(table, starts), false, dir.path()}));
    // Each name worked out once, as the export's field list is.
    std::vector<claims::ResolvedFieldName> resolved;
    for (const std::string& name : names) resolved.push_back(claims::resolveFieldName(name, {}));
    // One cache walked over the claims in order, as the export keeps it.
    claims::ClaimMemoCache cache;
    for (int claim = 1; claim <= static_cast<int>(starts.count()); ++claim) {
      const int clms = std::max(1, claims::clmCount(table, starts, claim));
      for (int occurrence = 1; occurrence <= clms; ++occurrence) {
        const claims::ClaimRef ref{table, starts, claim, occurrence};
        for (std::size_t i = 0; i < names.size(); ++i) {
          const std::string& name = names[i];
          const std::string plain = claims::fieldValue(ref, name, {});
          const std::string plainClaim = claims::claimFieldValue(ref, name, {});
          const auto kept = cache.use(table, starts, claim);
          const std::string indexed = claims::fieldValue(ref, name, {});
          const std::string byResolvedName = claims::claimFieldValue(ref, resolved[i], {});
          const std::string headerByName = claims::headerFieldValue(ref, name, {});
          const std::string headerByResolvedName = claims::headerFieldValue(ref, resolved[i], {});
          compared += 3;
          if (indexed != plain && ++differing <= 20)
            ADD_FAILURE() << "claim " << claim << "." << occurrence << " " << name << ": \"" << indexed
                          << "\", plain scan \"" << plain << "\"";
          if (byResolvedName != plainClaim && ++differing <= 20)
            ADD_FAILURE() << "claim " << claim << "." << occurrence << " " << name << " worked out once: \""
                          << byResolvedName << "\", plain scan \"" << plainClaim << "\"";
          if (headerByResolvedName != headerByName && ++differing <= 20)
            ADD_FAILURE() << "claim " << claim << "." << occurrence << " " << name << " header, worked out once: \""
                          << headerByResolvedName << "\", by name \"" << headerByName << "\"";
        }
      }
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << compared;
  EXPECT_GT(compared, 100000u);
}

}  // namespace
}  // namespace qv::exporting
