// Loads a hand-made 835 fixture of tests/fixtures/remits with the claim
// index the viewer hub builds for a file of one interchange.
#pragma once

#include <string>

#include "remits/remit_scan.h"
#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qvtest {

inline qv::SegmentTable loadRemitBytes(std::string bytes) {
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable t;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(t, std::move(bytes), count, start.delimiters, qv::LoopList{}, start.isaOffset.value_or(0));
  return t;
}

struct LoadedRemits {
  explicit LoadedRemits(const std::string& name, qv::ClaimNumbering n = qv::ClaimNumbering::File)
      : table(loadRemitBytes(readFile(fixture("remits/" + name)))), starts(qv::findClaimStarts(table, n)),
        numbering(n) {}
  qv::remits::RemitClaim claim(int k) const { return {table, starts, numbering, k}; }
  qv::SegmentTable table;
  qv::ClaimStartIndex starts;
  qv::ClaimNumbering numbering;
};

}  // namespace qvtest
