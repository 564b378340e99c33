// Loads a hand-made X12 fixture into a SegmentTable with the delimiters of
// its own ISA, as the viewers do.
#pragma once

#include <string>

#include "x12/delimiters.h"
#include "x12/entry_points.h"
#include "test_support.h"
#include "x12/segment_table.h"

namespace qvtest {

inline qv::SegmentTable loadX12Fixture(const std::string& name) {
  std::string bytes = readFile(fixture("x12/" + name));
  qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable t;
  std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(t, std::move(bytes), count, start.delimiters, qv::CTL70200AC(), start.isaOffset.value_or(0));
  return t;
}

}  // namespace qvtest
