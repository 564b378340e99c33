// Names taken from data (a claim id, a patient control number) made safe
// to use as a file name in a folder the program chose.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Letters, digits, '-', '_' and '.' kept, anything else '_' (so no folder
// separator can remain); surrounding blanks dropped; a leading '.' becomes
// '_', so the name is never "." or ".." nor hidden. "" stays "".
std::string safeFileName(std::string_view name);

}  // namespace qv
