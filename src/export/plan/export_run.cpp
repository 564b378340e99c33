/*
 * Records values cut to their column's width: fit truncates and calls note, which counts every cut
 * but keeps only the first five places; runTextLine and message report them, both empty when
 * nothing was cut.
 */
#include "export/plan/export_run.h"

namespace qv::exporting {

// For example, "ABCDEFG" at width 5 becomes "ABCDE" and is counted; a value exactly the width is
// left alone.
std::string CutValues::fit(std::string value, std::size_t width, std::string_view field, std::size_t record) {
  if (value.size() > width) {
    value.resize(width);
    note(field, record);
  }
  return value;
}

void CutValues::note(std::string_view field, std::size_t record) {
  // The first few places say where to look; the count says how many.
  constexpr std::size_t kPlacesKept = 5;
  if (places.size() < kPlacesKept) places.push_back(std::string(field) + " in record " + std::to_string(record));
  ++count;
}

std::string CutValues::runTextLine() const {
  return count ? " Values Cut To Their Column = " + std::to_string(count) + "\r\n" : std::string();
}

std::string CutValues::message(const std::filesystem::path& output) const {
  if (count == 0) return {};
  std::string text = std::to_string(count) +
                     (count == 1 ? " value was longer than its column" : " values were longer than their columns") +
                     " and cut to fit in " + output.string() + ": ";
  for (std::size_t i = 0; i < places.size(); ++i) text += (i ? ", " : "") + places[i];
  // With seven cuts, five places are listed and ", ..." marks the two not kept.
  if (count > places.size()) text += ", ...";
  return text + ".";
}

}  // namespace qv::exporting
