/*
 * Renders a segment table for the report modes or opens the raw browser dialog, and supplies the
 * browser's search, go-to and status line and the segment dialog's element lines. Both
 * showSegmentBrowser overloads do nothing while the run mode is Parsing, and ask browserRendering
 * whether the mode gives a rendering; only when it gives none does the dialog open. Element counts
 * and lines come from SegmentView, with a separator closing a segment or element not opening a
 * piece.
 */
#include "viewer/raw_browser.h"

#include <optional>

#include "base/state.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

// CR and LF are removed anywhere in the line, so a segment holding line breaks still renders as
// one line.
std::string displayLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string renderSegmentLines(const SegmentTable& table, ReportFormat format) {
  const char* after = nullptr;
  switch (format) {
    case ReportFormat::Text: after = "\r\n"; break;
    case ReportFormat::Html: after = "<BR>"; break;
    case ReportFormat::Rtf: after = "\\par \r\n"; break;
    case ReportFormat::Pdf:    // PDF pages come with printing
    case ReportFormat::Lines: return {};
  }
  // Only a format value outside the named ones leaves after unset.
  if (!after) return {};
  std::string out;
  // Row 0 is not rendered; rows start at 1.
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    out += displayLine(segmentListLine(table, k, SegmentListView::Segment));
    out += after;
  }
  return out;
}

namespace {

// The rendering of a report mode; nullopt for the modes that open the window.
std::optional<std::string> browserRendering(const SegmentTable& table, ViewerOutputMode mode) {
  switch (mode) {
    case ViewerOutputMode::Text: return renderSegmentLines(table, ReportFormat::Text);
    case ViewerOutputMode::Html: return renderSegmentLines(table, ReportFormat::Html);
    case ViewerOutputMode::Rtf: return renderSegmentLines(table, ReportFormat::Rtf);
    case ViewerOutputMode::Pdf:  // PDF pages come with printing
    // Pdf and Export give an empty rendering, so no dialog opens for them.
    case ViewerOutputMode::Export: return std::string();
    default: return std::nullopt;
  }
}

}  // namespace

std::string showSegmentBrowser(const std::string& flag, const std::filesystem::path& file,
                               const SharedSegmentTable& table, ViewerOutputMode mode) {
  // A null shared table returns empty without opening the dialog.
  if (state().RunMode == qv::RunMode::Parsing || !table) return {};
  if (auto rendering = browserRendering(*table, mode)) return *rendering;
  openRawBrowserDialog(flag, file, table);
  return {};
}

std::string showSegmentBrowser(const std::string& flag, const std::filesystem::path& file, const SegmentTable& table,
                               ViewerOutputMode mode) {
  if (state().RunMode == qv::RunMode::Parsing) return {};
  if (auto rendering = browserRendering(table, mode)) return *rendering;
  // The table is copied into a new shared table that the dialog holds.
  openRawBrowserDialog(flag, file, std::make_shared<const SegmentTable>(table));
  return {};
}

std::size_t findSegmentRow(const SegmentTable& table, const std::string& text, std::size_t startRow) {
  if (text.empty()) return startRow;
  std::string wanted = toUpper(text);
  for (std::size_t r = startRow; r < table.rowCount(); ++r) {
    // The search begins after startRow and never matches row 0, and it does not wrap: with
    // startRow 5, rows 6 onward are tried.
    if (r == startRow || r == 0) continue;
    std::string_view t = table.text(r);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (toUpper(t).find(wanted) != std::string::npos) return r;
  }
  // When nothing matches, a notice is shown and the position stays at startRow.
  ui().notice("", text + " Not Found", 2000);
  return startRow;
}

std::string browserStatusText(std::size_t rowCount, const Delimiters& d) {
  // Delimiters show as decimal codes: 12 rows with '~', '*' and ':' give "12
  // Segments\r\nST=CHR(126) DS=CHR(42) SS=CHR(58) ".
  auto code = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
  return std::to_string(rowCount) + " Segments\r\nST=CHR(" + code(d.terminator) + ") DS=CHR(" + code(d.element) +
         ") SS=CHR(" + code(d.subElement) + ") ";
}

std::size_t goToRow(const SegmentTable& table, std::size_t current, long target) {
  // With 10 rows, target 10 moves to row 10, while target 1 or 11 keeps the current row.
  if (target > 1 && static_cast<std::size_t>(target) <= table.rowCount()) return static_cast<std::size_t>(target);
  return current;
}

namespace {

// The text without its last character: a separator there (a segment or
// element closed by one) opens no further piece.
std::string_view withoutLastCharacter(std::string_view text) {
  // The last character is dropped whatever it is; empty text stays empty.
  return text.empty() ? text : text.substr(0, text.size() - 1);
}

std::string elementLine(int n, std::string_view element, char subElement) {
  std::string line = "Element " + std::to_string(n) + " = ";
  const int parts = componentCount(element, subElement);
  // The subelement count appears only when an element has more than one component.
  if (parts > 1) line += std::to_string(parts) + " Subelements ";
  line += element;
  return line;
}

}  // namespace

int segmentElementCount(std::string_view text, char elementSeparator) {
  return static_cast<int>(SegmentView(withoutLastCharacter(text), elementSeparator).elementCount());
}

int componentCount(std::string_view element, char subElement) {
  return static_cast<int>(SegmentView::pieceCount(withoutLastCharacter(element), subElement));
}

std::string segmentDialogLine(std::string_view text, int n, const Delimiters& d) {
  return elementLine(n, SegmentView(text, d.element).elementOrBlankTail(n), d.subElement);
}

std::vector<std::string> segmentDialogLines(std::string_view text, const Delimiters& d) {
  const SegmentView segment(text, d.element);
  // As segmentElementCount, from the one cut.
  const bool closedBySeparator = !text.empty() && text.back() == d.element;
  // A trailing element separator closes the segment without opening an element, so it is not
  // counted.
  const std::size_t count = segment.elementCount() - (closedBySeparator ? 1 : 0);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t n = 1; n <= count; ++n) {
    const int element = static_cast<int>(n);
    lines.push_back(elementLine(element, segment.elementOrBlankTail(element), d.subElement));
  }
  return lines;
}

}  // namespace qv
