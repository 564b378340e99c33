// Loads a hand-made 837 fixture of tests/fixtures/claims and numbers its
// claims by set, as the claim list does.
#pragma once

#include <string>

#include "claims/claim_scan.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"
#include "x12/table_cuts.h"

namespace qvtest {

inline qv::SegmentTable loadClaimBytes(std::string bytes) {
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable t;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(t, std::move(bytes), count, start.delimiters, qv::LoopList{}, start.isaOffset.value_or(0));
  return t;
}

inline qv::SegmentTable loadClaimFixture(const std::string& name) {
  return loadClaimBytes(readFile(fixture("claims/" + name)));
}

// The first row of every claim by the set numbering (column 8), as the
// claim list numbers them.
inline qv::ClaimStartIndex claimStartsBySet(const qv::SegmentTable& t) {
  return qv::findClaimStarts(t, qv::ClaimNumbering::Set);
}

// A loaded fixture with its claim index.
struct LoadedClaims {
  explicit LoadedClaims(const std::string& name) : table(loadClaimFixture(name)), starts(claimStartsBySet(table)) {}
  qv::claims::ClaimRef claim(int n, int occurrence = 1) const { return {table, starts, n, occurrence}; }
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
};

// A file as the claim screens hold it when its sets are shown together:
// the sets merged into one table, the claims numbered through the file.
struct ShownClaims {
  explicit ShownClaims(std::string bytes) : table(loadClaimBytes(std::move(bytes))) {
    std::size_t sets = 0;
    for (std::size_t k = 1; k < table.rowCount(); ++k) sets += table.id(k) == "ST" ? 1u : 0u;
    qv::mergeSetsInPlace(table, sets);
    starts = qv::findClaimStarts(table, qv::ClaimNumbering::File);
  }
  qv::claims::ClaimRef claim(int n, int occurrence = 1) const { return {table, starts, n, occurrence}; }
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
};

}  // namespace qvtest
