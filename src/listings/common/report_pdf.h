// PDF pages of the reports, built in the core and written by the kit's PDF
// output (a Qt screen registers the writer at start-up). Positions are in
// points on a Letter page, measured from the bottom edge upwards as the
// report layouts give them; columns are points from the left edge.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "base/slot.h"

namespace qv::listings {

struct PdfText {
  double y = 0;  // points from the bottom edge
  double x = 0;  // points from the left edge
  std::string text;  // Windows-1252 bytes
  bool bold = false;
};

struct PdfPage {
  std::vector<PdfText> texts;
  // The page's font; an empty family keeps the reports' own font.
  std::string fontFamily;
  double fontPoints = 0;
};

// The pages of one PDF file as the report draws them.
class PdfDocument {
 public:
  // Begins a new Letter page in portrait.
  void newPage() { pages_.emplace_back(); }
  // Begins a new page whose texts are in this font and size.
  void newPage(std::string fontFamily, double fontPoints) {
    pages_.push_back(PdfPage{{}, std::move(fontFamily), fontPoints});
  }
  // Places a text on the current page (a page is begun when there is none).
  void placeText(double y, double x, std::string text, bool bold);
  // The lines of a listing from the top of a page down, 12 points apart,
  // in bold at column 20: a new page at 750 whenever the position falls
  // below 40; a line longer than kPdfLineCharacters is wrapped. The
  // position continues from where it stands.
  void placeLines(const std::vector<std::string>& lines, double& y);

  const std::vector<PdfPage>& pages() const { return pages_; }
  bool empty() const { return pages_.empty(); }

 private:
  std::vector<PdfPage> pages_;
};

inline constexpr double kPdfTopLine = 750;
inline constexpr double kPdfLowestLine = 40;
inline constexpr double kPdfLineStep = 12;
inline constexpr double kPdfColumn = 20;
// Characters of a listing line that fit between the column and the page's
// right edge (8-point monospace, 4.8 points a character).
inline constexpr std::size_t kPdfLineCharacters = 112;

// Writes the pages to a file; false with a reason when it cannot.
using PdfWriter = Slot<bool(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error)>;
// Registers the writer (the Qt screens do; empty removes it).
void registerPdfWriter(PdfWriter writer);
// Writes through the registered writer; without one, false and the reason.
bool writePdfFile(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error);

}  // namespace qv::listings
