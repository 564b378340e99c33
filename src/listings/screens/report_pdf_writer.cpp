// The PDF output of the reports on Qt: Letter pages in portrait at 72 units
// an inch, so that the report's positions (points from the bottom edge)
// place directly.
#include <QFile>
#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

#include "listings/common/report_pdf.h"
#include "listings/screens/claim_screens.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::listings {

namespace {

// Sets Letter, portrait, zero margins and 72 dots an inch. With these settings one device unit is
// one point, measured from the page's corner.
void setUpWriter(QPdfWriter& writer) {
  writer.setPageSize(QPageSize(QPageSize::Letter));
  writer.setPageOrientation(QPageLayout::Portrait);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  writer.setTitle(QStringLiteral("X12 Report"));
}

// The reports' own font: the standard monospace at 8 points.
QFont reportFont() {
  QFont font = kit::standardQFont(1);
  font.setPointSizeF(8);
  return font;
}

void paintPage(QPainter& painter, const PdfPage& page, const QFont& reportFont) {
  // Report positions count up from the bottom edge and Qt's count down from the top, so y is
  // flipped against the Letter height of 792 points. For example, a text at y = 72 is drawn 720
  // points down the page.
  const double pageHeight = QPageSize(QPageSize::Letter).sizePoints().height();
  QFont pageFont = reportFont;
  // A page that names a font family gets that family with a typewriter style hint, at its own
  // point size or at 8 when fontPoints is zero or less. Other pages use the report font.
  if (!page.fontFamily.empty()) {
    pageFont = QFont(kit::toQt(page.fontFamily));
    pageFont.setStyleHint(QFont::TypeWriter);
    pageFont.setPointSizeF(page.fontPoints > 0 ? page.fontPoints : 8);
  }
  for (const PdfText& text : page.texts) {
    // Boldness can change from one text to the next, so the font is set again before each draw.
    pageFont.setBold(text.bold);
    painter.setFont(pageFont);
    painter.drawText(QPointF(text.x, pageHeight - text.y), kit::toQt(text.text));
  }
}

// The PDF writer's bytes handed on as they come.
class ForwardingDevice : public QIODevice {
 public:
  // The device is opened write-only as it is built, so the writer can write to it at once. Reads
  // fail with -1.
  explicit ForwardingDevice(PdfBytes bytes) : bytes_(std::move(bytes)) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Each chunk is passed to the callback whole and reported as fully written.
  qint64 writeData(const char* data, qint64 length) override {
    bytes_(std::string_view(data, static_cast<std::size_t>(length)));
    return length;
  }

 private:
  PdfBytes bytes_;
};

// Sends the pages to a byte callback as they are painted. begin() must succeed before any page()
// call. page() starts a new sheet before every page but the first. finish() ends the painter,
// which completes the document; the destructor ends a painter that is still active.
class QtPdfPageStream : public PdfPageStream {
 public:
  // device_ is declared before writer_, so the device exists when the writer is built on it.
  // painter_ is destroyed before writer_.
  explicit QtPdfPageStream(PdfBytes bytes) : device_(std::move(bytes)), writer_(&device_), font_(reportFont()) {
    setUpWriter(writer_);
  }
  ~QtPdfPageStream() override {
    if (painter_.isActive()) painter_.end();
  }
  bool begin() { return painter_.begin(&writer_); }
  void page(const PdfPage& page) override {
    if (pages_++ > 0) writer_.newPage();
    paintPage(painter_, page, font_);
  }
  bool finish(std::string& error) override {
    if (!painter_.end()) {
      error = "the file could not be finished";
      return false;
    }
    return true;
  }

 private:
  ForwardingDevice device_;
  QPdfWriter writer_;
  QPainter painter_;
  QFont font_;
  long long pages_ = 0;
};

}  // namespace

// Writes every page of the document to the file; an empty document still gets one blank page. The
// inner scope destroys the writer before the file is checked.
bool writePdfWithQt(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error) {
  const QString name = kit::pathToQt(file.string());
  {
    QPdfWriter writer(name);
    setUpWriter(writer);
    QPainter painter;
    if (!painter.begin(&writer)) {
      error = "the file cannot be created";
      return false;
    }
    const QFont font = reportFont();
    bool first = true;
    // One default PdfPage: it has no texts and uses the report font.
    static const std::vector<PdfPage> blankPage(1);
    const std::vector<PdfPage>& pages = pdf.empty() ? blankPage : pdf.pages();
    for (const PdfPage& page : pages) {
      if (!first) writer.newPage();
      first = false;
      paintPage(painter, page, font);
    }
    if (!painter.end()) {
      error = "the file could not be finished";
      return false;
    }
  }
  // A file that exists but is zero bytes long still counts as a failure.
  if (!QFile::exists(name) || QFile(name).size() == 0) {
    error = "the file was not written";
    return false;
  }
  return true;
}

// Returns nullptr, with error set, when the painter cannot begin on the writer.
std::unique_ptr<PdfPageStream> openPdfStreamWithQt(PdfBytes bytes, std::string& error) {
  auto stream = std::make_unique<QtPdfPageStream>(std::move(bytes));
  if (!stream->begin()) {
    error = "the file cannot be created";
    return nullptr;
  }
  return stream;
}

}  // namespace qv::listings
