#include "viewer/raw_browser.h"

#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "platform/files/files.h"
#include "base/state.h"
#include "x12/segment_access.h"

namespace qv {

std::string displayLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string renderSegmentLines(const SegmentTable& table, int mode) {
  const char* after = mode == 100 ? "\r\n" : mode == 101 ? "<BR>" : mode == 102 ? "\\par \r\n" : nullptr;
  if (!after) return {};
  std::string out;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    out += displayLine(segmentListLine(table, k, SegmentListView::Segment));
    out += after;
  }
  return out;
}

std::string CTLD70220(const std::string& flag, const std::filesystem::path& file, const std::string&,
                      const SegmentTable& table, const LoopList&, const CheckTable&, int mode,
                      const ClaimStartIndex&) {
  if (state().RunMode == 1) return {};
  switch (mode) {
    case 100:
    case 101:
    case 102: return renderSegmentLines(table, mode);
    case 103:  // PDF pages come with printing
    case 109: return {};
    default: openRawBrowserDialog(flag, file, table); return {};
  }
}

std::size_t CTL70220A(const SegmentTable& table, const std::string& text, std::size_t startRow) {
  if (text.empty()) return startRow;
  std::string wanted = toUpper(text);
  for (std::size_t r = startRow; r < table.rowCount(); ++r) {
    if (r == startRow || r == 0) continue;
    std::string_view t = table.text(r);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (toUpper(t).find(wanted) != std::string::npos) return r;
  }
  ui().notice("", text + " Not Found", 2000);
  return startRow;
}

std::string CTL70220B(std::size_t rowCount, const Delimiters& d) {
  auto code = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
  return std::to_string(rowCount) + " Segments\r\nST=CHR(" + code(d.terminator) + ") DS=CHR(" + code(d.element) +
         ") SS=CHR(" + code(d.subElement) + ") ";
}

std::size_t CTL70220C(const SegmentTable& table, std::size_t current, long target) {
  if (target > 1 && static_cast<std::size_t>(target) <= table.rowCount()) return static_cast<std::size_t>(target);
  return current;
}

int segmentElementCount(std::string_view text, char elementSeparator) {
  int n = 1;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == elementSeparator;
  return n - 1;
}

int CTL70201B(std::string_view element, char subElement) {
  int n = 1;
  for (std::size_t i = 0; i + 1 < element.size(); ++i) n += element[i] == subElement;
  return n;
}

std::string CTL70201A(std::string_view text, int n, const Delimiters& d) {
  std::string element(SegmentView::elementOrBlankTail(text, d.element, n));
  std::string line = "Element " + std::to_string(n) + " = ";
  int parts = CTL70201B(element, d.subElement);
  if (parts > 1) line += std::to_string(parts) + " Subelements ";
  return line + element;
}

}  // namespace qv
