// What a print run draws on: pages of text and pictures placed at rows and
// columns of the page model (print_grid.h). The Qt screens provide the
// printer (recorded, then shown in the print preview) and PDF files; tests
// use PageRecorder (page_recorder.h).
//
//   sink.beginDocument("Preview Claims.");
//   sink.beginPage(grid);
//   sink.text(5, 2, grid.font, "first line");
//   sink.endPage();
//   if (!sink.endDocument(error)) ui().alert(error);
//
// A document is either ended (shown or written) or discarded; nothing of a
// discarded document reaches the user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/slot.h"
#include "print/print_grid.h"

namespace qv::print {

class PageSource;

// A rectangle of the page in rows and columns.
struct CellRect {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

class PageSink {
 public:
  virtual ~PageSink() = default;

  // The device's resolution in dots per inch; 0 when the device cannot
  // paint at all.
  virtual double dotsPerInchX() const = 0;
  virtual double dotsPerInchY() const = 0;

  virtual void beginDocument(const std::string& name) = 0;
  // Begins a page in the grid's orientation; its rows and columns are the
  // grid's.
  virtual void beginPage(const PrintGrid& grid) = 0;
  // Text (Windows-1252 bytes) with the top of its cell at the row and its
  // first character at the column.
  virtual void text(double row, double column, const PrintFont& font, const std::string& text) = 0;
  // A picture file stretched over the cells.
  virtual void image(const CellRect& cells, const std::filesystem::path& file) = 0;
  // The outline of a rectangle of the page (a line when it has no height or
  // no width), drawn with a pen penPoints wide (1/72 inch): the boxes of the
  // claim forms' own pictures. A sink that draws no rules leaves it out.
  virtual void frame(const CellRect& cells, double penPoints) {
    (void)cells;
    (void)penPoints;
  }
  virtual void endPage() = 0;
  // Ends the document: the printer's preview opens, a file is written.
  // False with a reason when that cannot be done.
  virtual bool endDocument(std::string& error) = 0;
  // Drops the document begun.
  virtual void discard() = 0;
  // Ends the document begun with pages that draw themselves in place of
  // pages drawn on the sink: a sink that can read them when it needs them
  // (the printer's preview) keeps the source; others have every page
  // drawn on them, then end as endDocument.
  virtual bool endDocumentWith(std::shared_ptr<const PageSource> pages, std::string& error);
  // Whether endDocumentWith takes pages still being counted (the preview
  // shows them as they come); others must be handed a finished count.
  virtual bool readsPagesWhileCounted() const { return false; }
};

// The default printer. The Qt screens register it at start-up; without it
// (tests, batch runs) there is no printer.
using PrinterSinkMaker = Slot<std::unique_ptr<PageSink>()>;
void registerPrinterSink(PrinterSinkMaker maker);
// A new sink on the default printer, nullptr when none is registered.
std::unique_ptr<PageSink> makePrinterSink();

// A PDF file of Letter pages written when the document ends. The Qt
// screens register it; without it (batch runs without Qt's painting, some
// tests) there is none.
using PdfFileSinkMaker = Slot<std::unique_ptr<PageSink>(const std::filesystem::path& file)>;
void registerPdfFileSink(PdfFileSinkMaker maker);
// A new sink writing the file, nullptr when none is registered.
std::unique_ptr<PageSink> makePdfFileSink(const std::filesystem::path& file);

}  // namespace qv::print
