/*
 * Records each drawing call in two forms: as items on the current RecordedPage, kept for replay or
 * painting, and as one text step for describe(). Drawing before any beginPage first opens a
 * portrait page at the recorder's resolutions. endDocument and discard only set a flag and log a
 * step, so the recorded pages stay readable after either.
 */
#include "print/page_recorder.h"

#include <cstdio>

namespace qv::print {

namespace {

// Fixed two decimals keep steps comparable as text, so 5 is written as "5.00" and 47 as "47.00".
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// All four fields must match; only text in a font other than the page grid's gets the font suffix.
bool sameFont(const PrintFont& a, const PrintFont& b) {
  return a.family == b.family && a.height == b.height && a.width == b.width && a.bold == b.bold;
}

}  // namespace

void PageRecorder::beginDocument(const std::string& name) {
  documentName_ = name;
  steps_.push_back("document " + name);
}

void PageRecorder::beginPage(const PrintGrid& grid) {
  pages_.push_back({grid, {}});
  // The number comes from the count after the push, so the first page logs "page 1".
  steps_.push_back("page " + std::to_string(pages_.size()) +
                   (grid.orientation == PageOrientation::Portrait ? " portrait" : " landscape"));
}

void PageRecorder::text(double row, double column, const PrintFont& font, const std::string& text) {
  // The implicit page also logs its own "page 1 portrait" step ahead of this text.
  if (pages_.empty()) beginPage(printGrid(dotsPerInchX_, dotsPerInchY_, PageOrientation::Portrait));
  RecordedPage& page = pages_.back();
  page.items.push_back({RecordedItem::Kind::Text, row, column, font, text, {}});
  std::string step = "text " + number(row) + " " + number(column) + " " + text;
  if (!sameFont(font, page.grid.font))
    step += " [font " + font.family + " " + number(font.height) + "x" + number(font.width) +
            (font.bold ? " bold" : "") + "]";
  steps_.push_back(std::move(step));
}

void PageRecorder::image(const CellRect& cells, const std::filesystem::path& file) {
  if (pages_.empty()) beginPage(printGrid(dotsPerInchX_, dotsPerInchY_, PageOrientation::Portrait));
  // An image keeps its file in the text field and its top-left in row and column; endDocumentWith
  // replays it from item.text.
  pages_.back().items.push_back({RecordedItem::Kind::Image, cells.top, cells.left, {}, file.string(), cells});
  steps_.push_back("image " + number(cells.top) + " " + number(cells.left) + " " + number(cells.bottom) + " " +
                   number(cells.right) + " " + file.string());
}

void PageRecorder::frame(const CellRect& cells, double penPoints) {
  if (pages_.empty()) beginPage(printGrid(dotsPerInchX_, dotsPerInchY_, PageOrientation::Portrait));
  RecordedItem item{RecordedItem::Kind::Frame, cells.top, cells.left, {}, {}, cells};
  // The pen width is set after construction because the brace list stops before penPoints, which
  // would otherwise stay 0.
  item.penPoints = penPoints;
  pages_.back().items.push_back(std::move(item));
  steps_.push_back("frame " + number(cells.top) + " " + number(cells.left) + " " + number(cells.bottom) + " " +
                   number(cells.right) + " " + number(penPoints));
}

// Items already sit on the last page in pages_, so ending a page only logs the step.
void PageRecorder::endPage() { steps_.push_back("end page"); }

// The error is never filled, because a recorder cannot fail to end.
bool PageRecorder::endDocument(std::string&) {
  ended_ = true;
  steps_.push_back("end document");
  return true;
}

void PageRecorder::discard() {
  discarded_ = true;
  steps_.push_back("discarded");
}

std::string PageRecorder::describe() const {
  std::string out;
  for (const std::string& step : steps_) out += step + "\n";
  return out;
}

}  // namespace qv::print
