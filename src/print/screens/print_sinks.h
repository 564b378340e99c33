// The Qt page sinks: the default printer, shown in a print preview that
// can print or save a PDF, and PDF files. Both record the pages and paint
// them at the end with paintPages, so they place every text alike.
#pragma once

#include <QPointer>
#include <filesystem>
#include <memory>
#include <string>

#include "print/page_recorder.h"
#include "print/screens/page_painter.h"
#include "print/screens/print_preview.h"

namespace qv::print {

// The default printer (Qt's PDF output when the system names none). The
// document ends in a non-modal preview window (print_preview.h), cascaded
// from the window that was active, which lives until the user closes it.
class PrinterPreviewSink : public PageRecorder {
 public:
  PrinterPreviewSink();
  bool endDocument(std::string& error) override;
  // The preview reads the pages from the source as it shows or prints them.
  bool endDocumentWith(std::shared_ptr<const PageSource> pages, std::string& error) override;
  bool readsPagesWhileCounted() const override { return true; }
  // The preview the document ended in (tests).
  PrintPreview* preview() const { return preview_; }
  // The default printer's name ("" when there is none).
  const std::string& printerName() const { return printerName_; }

 private:
  bool openPreview(std::shared_ptr<const PageSource> pages, std::string& error);

  std::string printerName_;
  QPointer<PrintPreview> preview_;
};

// A PDF file of Letter pages.
class PdfFileSink : public PageRecorder {
 public:
  explicit PdfFileSink(std::filesystem::path file);
  bool endDocument(std::string& error) override;

 private:
  std::filesystem::path file_;
};

// Writes the pages to a PDF file of Letter pages named title; false with
// the reason when the file cannot be written. progress as paintPages.
bool writePdfFile(const std::filesystem::path& file, const std::string& title, const PageSource& pages,
                  std::string& error, const PaintProgress& progress = {});

// The preview last opened by a printer sink (tests look at it).
PrintPreview* lastPrintPreview();

}  // namespace qv::print
