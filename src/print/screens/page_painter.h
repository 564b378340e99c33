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

#include <string>
#include <vector>

#include "print/page_recorder.h"

class QPagedPaintDevice;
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

// Paints the pages on the device (the first page's orientation is set
// before painting starts). False with a reason when Qt cannot paint on it.
bool paintPages(QPagedPaintDevice& device, const std::vector<RecordedPage>& pages, std::string& error);

// Sets a printer up for a run: Letter, the orientation given, the whole
// paper addressable, the print resolution.
void preparePrinter(QPrinter& printer, PageOrientation orientation);

}  // namespace qv::print
