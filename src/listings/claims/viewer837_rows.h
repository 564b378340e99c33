// The standalone 837 viewer ("View X12 837"): the file it opens, its claim
// rows and its segment lines. It reads the file with the program's loader.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "x12/segment_table.h"

namespace qv::listings {

// The file loaded with the delimiters of its ISA; nothing when the file
// cannot be read or holds no segment terminator.
std::optional<SegmentTable> loadStandaloneViewerFile(const std::filesystem::path& file);

struct StandaloneViewerRows {
  std::size_t claimCount = 0;          // claim units (HL with HL03 "22") of every set, numbered through the file
  std::vector<std::string> claims;     // "CLM01 NM103 CLM02", or "No Claims Detected"
  std::vector<std::string> segments;   // rows 1..rowCount-1 in the segment view
};
StandaloneViewerRows standaloneViewerRows(const SegmentTable& table);

// The claim unit that row n (from 1) of the claim rows shows; 0 when the
// rows hold no claim.
std::size_t claimOfStandaloneRow(const StandaloneViewerRows& rows, std::size_t n);

}  // namespace qv::listings
