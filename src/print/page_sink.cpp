#include "print/page_sink.h"

namespace qv::print {

namespace {

PrinterSinkMaker& printerSinkMaker() {
  static PrinterSinkMaker maker;
  return maker;
}

PdfFileSinkMaker& pdfFileSinkMaker() {
  static PdfFileSinkMaker maker;
  return maker;
}

}  // namespace

void registerPdfFileSink(PdfFileSinkMaker maker) { pdfFileSinkMaker() = std::move(maker); }

std::unique_ptr<PageSink> makePdfFileSink(const std::filesystem::path& file) {
  const PdfFileSinkMaker& maker = pdfFileSinkMaker();
  return maker ? maker(file) : nullptr;
}

void registerPrinterSink(PrinterSinkMaker maker) { printerSinkMaker() = std::move(maker); }

std::unique_ptr<PageSink> makePrinterSink() {
  const PrinterSinkMaker& maker = printerSinkMaker();
  return maker ? maker() : nullptr;
}

}  // namespace qv::print
