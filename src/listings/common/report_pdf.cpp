#include "listings/common/report_pdf.h"

namespace qv::listings {

namespace {

PdfWriter& registeredWriter() {
  static PdfWriter writer;
  return writer;
}

}  // namespace

void PdfDocument::placeText(double y, double x, std::string text, bool bold) {
  if (pages_.empty()) newPage();
  pages_.back().texts.push_back({y, x, std::move(text), bold});
}

void PdfDocument::placeLines(const std::vector<std::string>& lines, double& y) {
  for (const std::string& line : lines) {
    // A line wider than the page goes on over as many lines as it needs,
    // so nothing is cut at the page's edge.
    std::size_t at = 0;
    do {
      y -= kPdfLineStep;
      if (y < kPdfLowestLine) {
        y = kPdfTopLine;
        newPage();
      }
      placeText(y, kPdfColumn, line.substr(at, kPdfLineCharacters), true);
      at += kPdfLineCharacters;
    } while (at < line.size());
  }
}

void registerPdfWriter(PdfWriter writer) { registeredWriter() = std::move(writer); }

bool writePdfFile(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error) {
  if (!registeredWriter()) {
    error = "PDF output is not available in this build.";
    return false;
  }
  return registeredWriter()(file, pdf, error);
}

}  // namespace qv::listings
