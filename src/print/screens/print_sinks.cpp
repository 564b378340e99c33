#include "print/screens/print_sinks.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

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
  // The printer and the pages belong to the preview from now on: it draws
  // the pages in view, and prints or saves them all when asked.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  const PageOrientation orientation = pages().empty() ? PageOrientation::Portrait : pages().front().grid.orientation;
  preparePrinter(*printer, orientation);
  printer->setDocName(kit::toQt(documentName()));
  if (!printer->isValid()) {
    error = "the printer cannot be used";
    return false;
  }
  auto pages = std::make_shared<const std::vector<RecordedPage>>(takePages());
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
  return writePdfFile(file_, documentName(), pages(), error);
}

bool writePdfFile(const std::filesystem::path& file, const std::string& title, const std::vector<RecordedPage>& pages,
                  std::string& error, const PaintProgress& progress) {
  const QString name = kit::pathToQt(file.string());
  {
    QFile probe(name);
    if (!probe.open(QIODevice::WriteOnly)) {
      error = probe.errorString().toStdString();
      return false;
    }
  }
  bool painted = false;
  {
    QPdfWriter writer(name);
    writer.setResolution(kPrintResolution);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(kit::toQt(title));
    writer.setCreator(QStringLiteral("Quorvane"));
    painted = paintPages(writer, pages, error, std::nullopt, progress);
  }
  // A run stopped half way leaves no half file behind.
  if (!painted) QFile::remove(name);
  return painted;
}

}  // namespace qv::print
