#include "print/page_sink.h"

namespace qv::print {

namespace {

PrinterSinkMaker& printerSinkMaker() {
  static PrinterSinkMaker maker;
  return maker;
}

}  // namespace

void registerPrinterSink(PrinterSinkMaker maker) { printerSinkMaker() = std::move(maker); }

std::unique_ptr<PageSink> makePrinterSink() {
  const PrinterSinkMaker& maker = printerSinkMaker();
  return maker ? maker() : nullptr;
}

}  // namespace qv::print
