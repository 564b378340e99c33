#include "print/screens/page_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <map>

#include "platform/kit/qt/text.h"

namespace qv::print {

namespace {

QPageLayout::Orientation qtOrientation(PageOrientation orientation) {
  return orientation == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// The widest place the line report uses, in columns: a line of the
// orientation's width at column 2 upright; the header's page number
// (column 138 and 15 characters) across.
double widestColumn(PageOrientation orientation) { return orientation == PageOrientation::Portrait ? 82 : 153; }

}  // namespace

double paperWidthInches(PageOrientation orientation) { return orientation == PageOrientation::Portrait ? 8.5 : 11; }
double paperHeightInches(PageOrientation orientation) { return orientation == PageOrientation::Portrait ? 11 : 8.5; }

PagePainter::PagePainter(QPaintDevice* metrics) : metrics_(metrics) {}

// A Qt font for a print font: the family through fontconfig, sized so that
// its cell (ascent and descent) is the font's height, and spaced so that
// every character advances by exactly the font's width.
const QFont& PagePainter::font(const PrintFont& wanted) {
  const auto key = std::make_tuple(wanted.family, wanted.height, wanted.width, wanted.bold);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  QFont font(QString::fromStdString(wanted.family));
  // The claim forms also print in Arial, Times New Roman and the sans
  // serif font; the hint lets fontconfig find a face of the same kind.
  const bool courier = wanted.family.starts_with("Courier");
  const bool serif = wanted.family.starts_with("Times");
  font.setStyleHint(courier ? QFont::TypeWriter : serif ? QFont::Serif : QFont::SansSerif);
  font.setFixedPitch(courier);
  font.setBold(wanted.bold);
  font.setKerning(false);
  const int start = std::max(1, static_cast<int>(wanted.height));
  font.setPixelSize(start);
  const double cell = QFontMetricsF(font, metrics_).height();
  if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(start * wanted.height / cell)));
  const double advance = QFontMetricsF(font, metrics_).horizontalAdvance(QLatin1Char('0'));
  // A percentage of the advance: an absolute spacing is taken in screen
  // pixels, not in the device's.
  if (wanted.width > 0 && advance > 0) font.setLetterSpacing(QFont::PercentageSpacing, 100.0 * wanted.width / advance);
  return fonts_.emplace(key, font).first->second;
}

const QImage& PagePainter::picture(const std::string& file) {
  auto found = pictures_.find(file);
  if (found == pictures_.end()) found = pictures_.emplace(file, QImage(kit::pathToQt(file))).first;
  return found->second;
}

void PagePainter::paint(QPainter& painter, const RecordedPage& page, double dotsPerInch) {
  const PrintGrid& grid = page.grid;
  const double origin = kPageOriginInches * dotsPerInch;
  const double usable = paperWidthInches(grid.orientation) * dotsPerInch - 2 * origin;
  // A text longer than the page's width (a long file name in a header, an
  // acknowledgement text) would run off the paper: the page is scaled
  // down until its widest line fits.
  double widest = widestColumn(grid.cut);
  for (const RecordedItem& item : page.items)
    if (item.kind == RecordedItem::Kind::Text)
      widest = std::max(widest, item.column + static_cast<double>(item.text.size()));
  const double needed = widest * grid.columnWidth;
  const double scale = grid.fitToPaper && needed > usable && needed > 0 ? usable / needed : 1.0;

  painter.save();
  painter.translate(origin, origin);
  painter.scale(scale, scale);
  for (const RecordedItem& item : page.items) {
    if (item.kind == RecordedItem::Kind::Frame) {
      const QRectF box(QPointF(columnToDevice(grid, item.cells.left), rowToDevice(grid, item.cells.top)),
                       QPointF(columnToDevice(grid, item.cells.right), rowToDevice(grid, item.cells.bottom)));
      painter.setPen(QPen(Qt::black, item.penPoints * dotsPerInch / 72.0));
      painter.setBrush(Qt::NoBrush);
      if (box.height() == 0 || box.width() == 0) painter.drawLine(box.topLeft(), box.bottomRight());
      else painter.drawRect(box);
      continue;
    }
    if (item.kind == RecordedItem::Kind::Image) {
      const QRectF target(columnToDevice(grid, item.cells.left), rowToDevice(grid, item.cells.top),
                          columnToDevice(grid, item.cells.right - item.cells.left),
                          rowToDevice(grid, item.cells.bottom - item.cells.top));
      const QImage& image = picture(item.text);
      if (!image.isNull()) painter.drawImage(target, image);
      continue;
    }
    const QFont& textFont = font(item.font);
    painter.setFont(textFont);
    const double ascent = QFontMetricsF(textFont, metrics_).ascent();
    painter.drawText(QPointF(columnToDevice(grid, item.column), rowToDevice(grid, item.row) + ascent),
                     kit::toQt(item.text));
  }
  painter.restore();
}

void preparePrinter(QPrinter& printer, PageOrientation orientation) {
  printer.setResolution(kPrintResolution);
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageOrientation(qtOrientation(orientation));
}

bool paintPages(QPagedPaintDevice& device, const PageSource& pages, std::string& error,
                std::optional<PageSpan> span, const PaintProgress& progress) {
  std::size_t from = 0;
  std::size_t to = pages.empty() ? 0 : pages.pageCount() - 1;
  if (span) {
    from = std::min(span->first, to);
    to = std::clamp(span->last, from, to);
  }
  const PageOrientation first = pages.empty() ? PageOrientation::Portrait : pages.orientation(from);
  device.setPageSize(QPageSize(QPageSize::Letter));
  device.setPageOrientation(qtOrientation(first));
  QPainter painter;
  if (!painter.begin(&device)) {
    error = "the page cannot be painted";
    return false;
  }
  PagePainter pagePainter(&device);
  const double dotsPerInch = device.logicalDpiX();
  for (std::size_t i = from; !pages.empty() && i <= to; ++i) {
    if (i > from) {
      device.setPageOrientation(qtOrientation(pages.orientation(i)));
      if (!device.newPage()) {
        error = "a new page cannot be begun";
        painter.end();
        return false;
      }
    }
    pagePainter.paint(painter, pages.page(i), dotsPerInch);
    if (progress && !progress(i - from + 1)) {
      error = "the printing was stopped";
      // A printer job stopped half way is withdrawn, not sent.
      if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
      painter.end();
      return false;
    }
  }
  if (!painter.end()) {
    error = "the pages could not be finished";
    return false;
  }
  return true;
}

bool paintPages(QPagedPaintDevice& device, const std::vector<RecordedPage>& pages, std::string& error,
                std::optional<PageSpan> span, const PaintProgress& progress) {
  return paintPages(device, RecordedPagesView(pages), error, span, progress);
}

}  // namespace qv::print
