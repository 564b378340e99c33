/*
 * Holds the pages of a PdfDocument and routes finished files and page streams to a writer. Drawing
 * always goes to the last entry of pages_. beginPage first calls handOver, which passes that page
 * to the sink and keeps it as spare_ so its storage is reused. The writers live in function-local
 * statics that the register functions replace; an empty Slot falls back to the program's own
 * writer.
 */
#include "listings/common/report_pdf.h"

#include "listings/common/pdf_writer.h"

namespace qv::listings {

namespace {

PdfWriter& registeredWriter() {
  static PdfWriter writer;
  return writer;
}

PdfStreamWriter& registeredStreamWriter() {
  static PdfStreamWriter writer;
  return writer;
}

}  // namespace

void PdfDocument::handOver() {
  // Without a sink nothing happens, so every page stays in pages_ for pages() and takePages.
  if (!sink_ || pages_.empty()) return;
  sink_->page(pages_.back());
  spare_ = std::move(pages_.back());
  pages_.clear();
  handedOver_ = true;
}

void PdfDocument::beginPage(std::string fontFamily, double fontPoints) {
  handOver();
  spare_.texts.clear();
  spare_.content.clear();
  spare_.fontFamily = std::move(fontFamily);
  spare_.fontPoints = fontPoints;
  pages_.push_back(std::move(spare_));
}

void PdfDocument::addPages(std::vector<PdfPage>&& pages) {
  for (PdfPage& page : pages) {
    handOver();
    pages_.push_back(std::move(page));
  }
}

void PdfDocument::finish() {
  if (!sink_) return;
  if (pages_.empty() && !handedOver_) pages_.emplace_back();
  handOver();
}

void PdfDocument::placeText(double y, double x, std::string text, bool bold) {
  if (pages_.empty()) newPage();
  pages_.back().texts.push_back({y, x, std::move(text), bold});
}

void PdfDocument::placeLines(const std::vector<std::string>& lines, double& y) {
  for (const std::string& line : lines) placeLine(line, y);
}

void PdfDocument::placeLine(std::string_view line, double& y) {
  // A line wider than the page goes on over as many lines as it needs,
  // so nothing is cut at the page's edge.
  std::size_t at = 0;
  // The do-while places an empty line as well, using one line step. Example: a 250-character line
  // from y 750 goes at 738, 726 and 714 in pieces of 112, 112 and 26 characters. From y 46 the
  // step gives 34, below 40, so a new page begins and the piece goes at 750.
  do {
    y -= kPdfLineStep;
    if (y < kPdfLowestLine) {
      y = kPdfTopLine;
      newPage();
    }
    placeText(y, kPdfColumn, std::string(line.substr(at, kPdfLineCharacters)), true);
    at += kPdfLineCharacters;
  } while (at < line.size());
}

void registerPdfWriter(PdfWriter writer) { registeredWriter() = std::move(writer); }

bool writePdfFile(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error) {
  if (!registeredWriter()) return writePdfDocument(file, pdf, error);
  return registeredWriter()(file, pdf, error);
}

void registerPdfStreamWriter(PdfStreamWriter writer) { registeredStreamWriter() = std::move(writer); }

std::unique_ptr<PdfPageStream> openPdfStream(PdfBytes bytes, std::string& error) {
  if (!registeredStreamWriter()) return openPdfFileStream(std::move(bytes));
  return registeredStreamWriter()(std::move(bytes), error);
}

}  // namespace qv::listings
