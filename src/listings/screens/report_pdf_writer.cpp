// The PDF output of the reports on Qt: Letter pages in portrait at 72 units
// an inch, so that the report's positions (points from the bottom edge)
// place directly.
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "listings/common/report_pdf.h"
#include "listings/screens/claim_screens.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::listings {

bool writePdfWithQt(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error) {
  const QString name = kit::pathToQt(file.string());
  {
    QPdfWriter writer(name);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("X12 Report"));
    QPainter painter;
    if (!painter.begin(&writer)) {
      error = "the file cannot be created";
      return false;
    }
    const double pageHeight = QPageSize(QPageSize::Letter).sizePoints().height();
    QFont font = kit::standardQFont(1);
    font.setPointSizeF(8);
    bool first = true;
    const std::vector<PdfPage> pages = pdf.empty() ? std::vector<PdfPage>(1) : pdf.pages();
    for (const PdfPage& page : pages) {
      if (!first) writer.newPage();
      first = false;
      QFont pageFont = font;
      if (!page.fontFamily.empty()) {
        pageFont = QFont(kit::toQt(page.fontFamily));
        pageFont.setStyleHint(QFont::TypeWriter);
        pageFont.setPointSizeF(page.fontPoints > 0 ? page.fontPoints : 8);
      }
      for (const PdfText& text : page.texts) {
        pageFont.setBold(text.bold);
        painter.setFont(pageFont);
        painter.drawText(QPointF(text.x, pageHeight - text.y), kit::toQt(text.text));
      }
    }
    if (!painter.end()) {
      error = "the file could not be finished";
      return false;
    }
  }
  if (!QFile::exists(name) || QFile(name).size() == 0) {
    error = "the file was not written";
    return false;
  }
  return true;
}

}  // namespace qv::listings
