// Small hand-made X12 sets for the listing tests: the set's segments are
// wrapped in an interchange and a group and loaded the way the viewer loads
// a file.
#pragma once

#include <string>

#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qvtest {

// ISA with "*" ":" "~"; exactly 106 bytes.
inline const std::string kTestIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*P*:~";

inline qv::SegmentTable loadX12Text(std::string bytes) {
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  qv::SegmentTable t;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  qv::loadSegmentTable(t, std::move(bytes), count, start.delimiters, qv::LoopList{}, start.isaOffset.value_or(0));
  return t;
}

// The set's segments (each ended by "~") in an interchange and one group.
inline qv::SegmentTable loadSet(const std::string& segments) {
  return loadX12Text(kTestIsa + "GS*XX*S*R*20210101*1200*17*X*005010~" + segments + "GE*1*17~IEA*1*000000001~");
}

}  // namespace qvtest
