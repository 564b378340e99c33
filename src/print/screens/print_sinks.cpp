#include "print/screens/print_sinks.h"

#include <QApplication>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/files/files.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "print/screens/page_painter.h"

namespace qv::print {

namespace {

QPointer<PrintPreview>& lastPreview() {
  static QPointer<PrintPreview> preview;
  return preview;
}

}  // namespace

PrintPreview* lastPrintPreview() { return lastPreview(); }

PrinterPreviewSink::PrinterPreviewSink() : PageRecorder(kPrintResolution, kPrintResolution) {
  printerName_ = QPrinterInfo::defaultPrinter().printerName().toStdString();
}

bool PrinterPreviewSink::endDocument(std::string& error) {
  PageRecorder::endDocument(error);
  return openPreview(std::make_shared<const RecordedPages>(takePages()), error);
}

bool PrinterPreviewSink::endDocumentWith(std::shared_ptr<const PageSource> pages, std::string& error) {
  PageRecorder::endDocument(error);
  return openPreview(std::move(pages), error);
}

bool PrinterPreviewSink::openPreview(std::shared_ptr<const PageSource> pages, std::string& error) {
  // The printer and the pages belong to the preview from now on: it draws
  // the pages in view, and prints or saves them all when asked.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  const PageOrientation orientation = pages->empty() ? PageOrientation::Portrait : pages->orientation(0);
  preparePrinter(*printer, orientation);
  printer->setDocName(kit::toQt(documentName()));
  if (!printer->isValid()) {
    error = "the printer cannot be used";
    return false;
  }
  QWidget* opener = QApplication::activeWindow();
  auto* preview = new PrintPreview(printer, pages, documentName());
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowModality(Qt::NonModal);
  preview->resize(900, 760);
  kit::cascadeFrom(preview, opener);
  preview->show();
  preview_ = preview;
  lastPreview() = preview;
  return true;
}

PdfFileSink::PdfFileSink(std::filesystem::path file)
    : PageRecorder(kPrintResolution, kPrintResolution), file_(std::move(file)) {}

bool PdfFileSink::endDocument(std::string& error) {
  PageRecorder::endDocument(error);
  return writePdfFile(file_, documentName(), RecordedPagesView(pages()), error);
}

namespace {

// The PDF writer's output, gathered in large pieces and written to a
// temporary file that takes the file's name only when every page is in it.
class ReplacingDevice : public QIODevice {
 public:
  bool begin(const std::filesystem::path& file, std::error_code& ec) {
    if (!file_.open(file, ec)) return false;
    return QIODevice::open(QIODevice::WriteOnly);
  }
  bool commit(std::error_code& ec) {
    if (ec_) {
      ec = ec_;
      return false;
    }
    return flushPending(ec) && file_.commit(ec);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    if (ec_) return -1;
    pending_.append(data, static_cast<std::size_t>(length));
    if (pending_.size() >= kPiece && !flushPending(ec_)) return -1;
    return length;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  bool flushPending(std::error_code& ec) {
    if (pending_.empty()) return true;
    const bool written = file_.write(pending_, ec);
    pending_.clear();
    return written;
  }
  ReplacingFile file_;
  std::string pending_;
  std::error_code ec_;
};

}  // namespace

bool writePdfFile(const std::filesystem::path& file, const std::string& title, const PageSource& pages,
                  std::string& error, const PaintProgress& progress) {
  // A save that fails or is stopped half way leaves no half file behind,
  // and a file of that name from before stays as it was.
  ReplacingDevice device;
  std::error_code ec;
  if (!device.begin(file, ec)) {
    error = ec.message();
    return false;
  }
  bool painted = false;
  {
    QPdfWriter writer(&device);
    writer.setResolution(kPrintResolution);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(kit::toQt(title));
    writer.setCreator(QStringLiteral("Quorvane"));
    painted = paintPages(writer, pages, error, std::nullopt, progress);
  }
  if (!painted) return false;
  if (!device.commit(ec)) {
    error = ec.message();
    return false;
  }
  return true;
}

}  // namespace qv::print
