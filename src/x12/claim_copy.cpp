#include "x12/claim_copy.h"

#include <optional>
#include <vector>

#include "x12/segment_view.h"

namespace qv {

namespace {

std::string_view cleanText(const SegmentTable& table, std::size_t k) {
  std::string_view text = table.text(k);
  const std::size_t start = text.find_first_not_of("\r\n \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view cleanId(const SegmentTable& table, std::size_t k) {
  std::string_view id = table.id(k);
  const std::size_t start = id.find_first_not_of("\r\n \t");
  return start == std::string_view::npos ? std::string_view() : id.substr(start);
}

int numberOf(const SegmentRow& row, ClaimNumbering numbering) {
  const int value = numbering == ClaimNumbering::File  ? row.fileClaim
                    : numbering == ClaimNumbering::Set ? row.setClaim
                                                       : row.interchangeClaim;
  return value < 0 ? 0 : value;
}

std::string elementText(const SegmentTable& table, std::size_t k, int element) {
  return std::string(SegmentView::piece(cleanText(table, k), table.delimiters().element, element + 1));
}

// Builds the output segment by segment and counts the segments of the
// open set.
class InterchangeText {
 public:
  explicit InterchangeText(const Delimiters& d) : d_(d) {}
  void write(std::string_view segment, std::string_view id) {
    out_.append(segment);
    out_ += d_.terminator;
    if (id == "ST") setSegments_ = 0;
    ++setSegments_;
  }
  // SE with the segments from ST to SE counted.
  void closeSet(std::string_view controlNumber) {
    ++setSegments_;
    out_ += "SE" + sep() + std::to_string(setSegments_) + sep() + std::string(controlNumber) + d_.terminator;
  }
  void writeTrailer(std::string_view id, std::string_view controlNumber) {
    out_ += std::string(id) + sep() + "1" + sep() + std::string(controlNumber) + d_.terminator;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string sep() const { return std::string(1, d_.element); }
  Delimiters d_;
  std::string out_;
  int setSegments_ = 0;
};

std::string copyWholeTable(const SegmentTable& table) {
  InterchangeText out(table.delimiters());
  std::string control;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    const std::string_view id = cleanId(table, k);
    if (id == "ST") control = elementText(table, k, 2);
    if (id == "SE") {
      out.closeSet(control);
      continue;
    }
    out.write(cleanText(table, k), id);
  }
  return out.take();
}

}  // namespace

std::string copyClaimAsInterchange(const SegmentTable& table, ClaimNumbering numbering, int claim) {
  if (claim == 0) return copyWholeTable(table);
  const std::size_t last = table.rowCount();
  std::size_t first = 0;
  for (std::size_t k = 1; k < last && first == 0; ++k)
    if (numberOf(table.row(k), numbering) == claim) first = k;
  if (first == 0) return {};

  // The envelope and set the claim stands in.
  std::size_t isa = 0, gs = 0, st = 0, lx = 0;
  for (std::size_t k = first; k >= 1; --k) {
    const std::string_view id = cleanId(table, k);
    if (id == "LX" && lx == 0 && st == 0) lx = k;
    if (id == "ST" && st == 0) st = k;
    if (id == "GS" && gs == 0) gs = k;
    if (id == "ISA") {
      isa = k;
      break;
    }
  }
  std::size_t se = 0;
  for (std::size_t k = first; k <= last && se == 0; ++k)
    if (cleanId(table, k) == "SE") se = k;
  if (isa == 0 || gs == 0 || st == 0) return {};

  InterchangeText out(table.delimiters());
  out.write(cleanText(table, isa), "ISA");
  out.write(cleanText(table, gs), "GS");
  const std::size_t end = se != 0 ? se : last + 1;
  for (std::size_t k = st; k < end; ++k) {
    const int number = numberOf(table.row(k), numbering);
    const bool ours = number == claim || number == 0 || k == lx;
    if (ours) out.write(cleanText(table, k), cleanId(table, k));
  }
  out.closeSet(elementText(table, st, 2));
  out.writeTrailer("GE", elementText(table, gs, 6));
  out.writeTrailer("IEA", elementText(table, isa, 13));
  return out.take();
}

}  // namespace qv
