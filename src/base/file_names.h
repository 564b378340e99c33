// Names taken from data (a claim id, a patient control number) made safe
// to use as a file name in a folder the program chose.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qv {

// Letters, digits, '-', '_' and '.' kept, anything else '_' (so no folder
// separator can remain); surrounding blanks dropped; a leading '.' becomes
// '_', so the name is never "." or ".." nor hidden. "" stays "".
std::string safeFileName(std::string_view name);

// The names one run writes into one folder. A name asked for a second time
// gets "_2", "_3", ... before its extension, so no output of the run
// replaces another of the same run (two claims with one patient control
// number keep a file each). Names are compared as they are written.
class DistinctFileNames {
 public:
  // stem + extension, or stem + "_" + n + extension when that is taken.
  std::string take(std::string_view stem, std::string_view extension);

 private:
  std::set<std::string> taken_;
};

}  // namespace qv
