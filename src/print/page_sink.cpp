/*
 * Holds the default replay of a PageSource onto any sink, and the two process-wide maker slots.
 * Each slot is a function-local static created on first use. A make call returns nullptr while its
 * slot is empty.
 */
#include "print/page_sink.h"

#include "print/page_source.h"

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

bool PageSink::endDocumentWith(std::shared_ptr<const PageSource> pages, std::string& error) {
  // A null source draws no pages and only ends the document. Each page is fetched by value and
  // replayed item by item in recorded order.
  for (std::size_t i = 0; pages && i < pages->pageCount(); ++i) {
    const RecordedPage page = pages->page(i);
    beginPage(page.grid);
    for (const RecordedItem& item : page.items) {
      switch (item.kind) {
        case RecordedItem::Kind::Text: text(item.row, item.column, item.font, item.text); break;
        // Image items carry their file path in the text field.
        case RecordedItem::Kind::Image: image(item.cells, item.text); break;
        case RecordedItem::Kind::Frame: frame(item.cells, item.penPoints); break;
      }
    }
    endPage();
  }
  return endDocument(error);
}

void registerPdfFileSink(PdfFileSinkMaker maker) { pdfFileSinkMaker() = std::move(maker); }

std::unique_ptr<PageSink> makePdfFileSink(const std::filesystem::path& file) {
  const PdfFileSinkMaker& maker = pdfFileSinkMaker();
  // An empty slot tests false, so callers must handle nullptr.
  return maker ? maker(file) : nullptr;
}

void registerPrinterSink(PrinterSinkMaker maker) { printerSinkMaker() = std::move(maker); }

std::unique_ptr<PageSink> makePrinterSink() {
  const PrinterSinkMaker& maker = printerSinkMaker();
  return maker ? maker() : nullptr;
}

}  // namespace qv::print
