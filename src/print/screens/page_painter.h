// One painting code for the printer and for PDF files: recorded pages
// (print/page_recorder.h) drawn on a Qt paged device.
//
// Pages are Letter, in the orientation of each page. The page model's
// origin stands a small printer's margin in from the paper's corner, and a
// device whose printable area is narrower than the widest line the model
// places (column 2 plus 80 columns upright, the header's page number to
// column 153 across), or a page with a longer line, gets the whole page
// scaled down to fit. "Courier New"
// is found through fontconfig (Liberation Mono) and its characters are
// spaced to the column width exactly, so a line of n characters spans n
// columns.
#pragma once

#include <QFont>
#include <QImage>
#include <cstddef>
#include <functional>
#include <map>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "print/page_recorder.h"
#include "print/page_source.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace qv::print {

// The resolution both Qt sinks are set to (PDF pages are vector drawings:
// it only sets the units). The page header starts 100 device units down and
// its rule stands four lines below that; the first report line stands at
// line 5. At 600 dots per inch the rule would run through the first line
// (and at 1200 still touch it across the page); at 2400 it keeps most of a
// line clear in both orientations.
inline constexpr int kPrintResolution = 2400;

// The distance of the page model's origin from the paper's top left corner,
// in inches.
inline constexpr double kPageOriginInches = 0.125;

// Paints recorded pages one at a time, keeping the fonts and pictures it
// made for the next page. One painter serves one thread.
class PagePainter {
 public:
  // Texts are sized by the metrics of this device (a printer or PDF writer
  // at the print resolution), whatever the page is painted on.
  explicit PagePainter(QPaintDevice* metrics);
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  // Paints the page with its paper's top left corner at the painter's
  // origin, in units of dotsPerInch an inch.
  void paint(QPainter& painter, const RecordedPage& page, double dotsPerInch);

 private:
  const QFont& font(const PrintFont& wanted);
  const QImage& picture(const std::string& file);

  QPaintDevice* metrics_;
  std::map<std::tuple<std::string, double, double, bool>, QFont> fonts_;
  std::map<std::string, QImage> pictures_;
};

// The pages first to last (0-based, both included) of a document.
struct PageSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Told after each page painted how many are done; false stops the run.
using PaintProgress = std::function<bool(std::size_t done)>;

// Paints the pages on the device (the first page's orientation is set
// before painting starts): all of them, or those of span. False with a
// reason when Qt cannot paint on it or progress stopped the run.
bool paintPages(QPagedPaintDevice& device, const PageSource& pages, std::string& error,
                std::optional<PageSpan> span = std::nullopt, const PaintProgress& progress = {});
bool paintPages(QPagedPaintDevice& device, const std::vector<RecordedPage>& pages, std::string& error,
                std::optional<PageSpan> span = std::nullopt, const PaintProgress& progress = {});

// The paper's width in inches for a page of this orientation (Letter).
double paperWidthInches(PageOrientation orientation);
double paperHeightInches(PageOrientation orientation);

// Sets a printer up for a run: Letter, the orientation given, the whole
// paper addressable, the print resolution.
void preparePrinter(QPrinter& printer, PageOrientation orientation);

}  // namespace qv::print
