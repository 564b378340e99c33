// The names that the claim list, the claim text views, the export
// catalogues and the claim form ask for: each must fall into a group of the
// dictionary, or stand on the reviewed list (audit_names.h) with the reason why it
// has none. Over every 837 sample file each name must answer for every
// claim without failing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audit_names.h"
#include "claim_fixture.h"
#include "claims/claim_fields.h"

namespace {

using qv::claims::ClaimFieldGroup;

using qvtest::auditNames;
using qvtest::namesWithReviewed;
using qvtest::reviewedNames;

TEST(NameAudit, EveryNameFallsIntoAGroupOrIsReviewed) {
  const qv::claims::UserExportFields none;
  for (const std::string& name : auditNames())
    EXPECT_NE(qv::claims::fieldGroupOf(name, none), ClaimFieldGroup::Unknown) << name << " has no group";
  for (const auto& [name, reason] : reviewedNames())
    EXPECT_EQ(qv::claims::fieldGroupOf(name, none), ClaimFieldGroup::Unknown)
        << name << " now has a group; take it off the reviewed list";
}

// Every 837 of the shared samples: each name for every claim and two
// occurrences, through the getter that answers it.
TEST(NameAudit, EverySampleAnswersEveryNameForEveryClaim) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared sample folder";
  const std::filesystem::path folder = qvtest::sharedDir() / "samples" / "x12";
  const std::vector<std::string> names = namesWithReviewed();
  const qv::claims::UserExportFields none;
  int files = 0;
  for (const auto& [path, type] : qvtest::samplePathsOfTypes({"837"})) {
    ++files;
    const qv::SegmentTable table = qvtest::loadClaimBytes(qvtest::readFile(folder / path));
    const qv::ClaimStartIndex starts = qvtest::claimStartsBySet(table);
    std::size_t answered = 0;
    for (int claim = 0; claim <= static_cast<int>(starts.count()) + 1; ++claim)
      for (int occurrence = 1; occurrence <= 2; ++occurrence)
        for (const std::string& name : names) {
          const qv::claims::ClaimRef ref{table, starts, claim, occurrence};
          answered += qv::claims::fieldValue(ref, name, none).size();
        }
    // A file with claims answers some names (guards against a loader that read nothing).
    if (starts.count() > 1) {
      EXPECT_GT(answered, 0u) << path;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
