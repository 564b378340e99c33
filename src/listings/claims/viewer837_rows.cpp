/*
 * Loads an X12 file as a segment table for the standalone 837 viewer and builds that viewer's
 * claim rows and segment lines. loadStandaloneViewerFile yields nothing for an unusable file or
 * empty table. standaloneViewerRows scans the table twice: first for the highest claim number on
 * any row, then to fill each claim's CLM01, CLM02 and insured name by that number.
 * claimOfStandaloneRow maps a claim row back to its unit.
 */
#include "listings/claims/viewer837_rows.h"

#include <algorithm>

#include "x12/delimiters.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv::listings {

std::optional<SegmentTable> loadStandaloneViewerFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload does not throw; a missing path simply reads as not a regular file.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const InterchangeStart start = readInterchangeStart(file);
  if (countTerminatorsInFile(file, start.delimiters.terminator) == 0) return std::nullopt;
  // Without an ISA offset the load starts at byte 0.
  SegmentTable table = loadX12File(file, start.delimiters, start.isaOffset.value_or(0));
  if (table.rowCount() == 0) return std::nullopt;
  return table;
}

StandaloneViewerRows standaloneViewerRows(const SegmentTable& table) {
  StandaloneViewerRows out;
  const char s = table.delimiters().element;
  // Row 0 is skipped here and in each loop below.
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.packedRow(k).fileClaim > 0) out.claimCount = std::max(out.claimCount, static_cast<std::size_t>(table.packedRow(k).fileClaim));
  std::vector<std::string> clm01(out.claimCount), clm02(out.claimCount), insured(out.claimCount);
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    // Claims are numbered through the file, so every set of a file of
    // several sets is listed.
    const int unit = table.packedRow(k).fileClaim;
    if (unit <= 0) continue;
    // Claim numbers start at 1, so unit 3 fills index 2.
    const auto i = static_cast<std::size_t>(unit - 1);
    const SegmentView v(table.text(k), s);
    // The last such row of the claim answers.
    if (table.id(k) == "CLM") {
      clm01[i] = std::string(v.element(1));
      clm02[i] = std::string(v.element(2));
    } else if (table.id(k) == "NM1" && v.element(1) == "IL") {
      insured[i] = std::string(v.element(3));
    }
  }
  // Claim A1 with insured DOE and charge 100 reads "A1 DOE 100"; a part never seen stays empty
  // between its spaces.
  for (std::size_t i = 0; i < out.claimCount; ++i) out.claims.push_back(clm01[i] + " " + insured[i] + " " + clm02[i]);
  if (out.claims.empty()) out.claims.push_back("No Claims Detected");
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    out.segments.push_back(segmentListLine(table, k, SegmentListView::Segment));
  return out;
}

std::size_t claimOfStandaloneRow(const StandaloneViewerRows& rows, std::size_t n) {
  // With 3 claims, n 2 gives 2 while n 0 or 4 gives 0.
  return n >= 1 && n <= rows.claimCount ? n : 0;
}

}  // namespace qv::listings
