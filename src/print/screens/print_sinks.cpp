#include "print/screens/print_sinks.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "print/screens/page_painter.h"

namespace qv::print {

namespace {

QPointer<QPrintPreviewDialog>& lastPreview() {
  static QPointer<QPrintPreviewDialog> preview;
  return preview;
}

}  // namespace

QPrintPreviewDialog* lastPrintPreview() { return lastPreview(); }

PrinterPreviewSink::PrinterPreviewSink() : PageRecorder(kPrintResolution, kPrintResolution) {
  printerName_ = QPrinterInfo::defaultPrinter().printerName().toStdString();
}

bool PrinterPreviewSink::endDocument(std::string& error) {
  PageRecorder::endDocument(error);
  // The printer and the pages belong to the preview from now on: the
  // preview paints them again whenever it needs to (zoom, page set-up,
  // printing).
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  const PageOrientation orientation = pages().empty() ? PageOrientation::Portrait : pages().front().grid.orientation;
  preparePrinter(*printer, orientation);
  printer->setDocName(kit::toQt(documentName()));
  if (!printer->isValid()) {
    error = "the printer cannot be used";
    return false;
  }
  auto pages = std::make_shared<const std::vector<RecordedPage>>(this->pages());
  QWidget* opener = QApplication::activeWindow();
  auto* preview = new QPrintPreviewDialog(printer.get(), nullptr);
  preview->setObjectName(QStringLiteral("PrintPreview"));
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowModality(Qt::NonModal);
  preview->setWindowTitle(kit::toQt(documentName()));
  QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [printer, pages](QPrinter* target) {
    std::string paintError;
    paintPages(*target, *pages, paintError);
  });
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
  const QString name = kit::pathToQt(file_.string());
  {
    QFile probe(name);
    if (!probe.open(QIODevice::WriteOnly)) {
      error = probe.errorString().toStdString();
      return false;
    }
  }
  QPdfWriter writer(name);
  writer.setResolution(kPrintResolution);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(kit::toQt(documentName()));
  writer.setCreator(QStringLiteral("Quorvane"));
  return paintPages(writer, pages(), error);
}

}  // namespace qv::print
