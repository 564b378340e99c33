// The Qt page sinks: the default printer, shown in a print preview that
// can print or save a PDF, and PDF files. Both record the pages and paint
// them at the end with paintPages, so they place every text alike.
#pragma once

#include <QPointer>
#include <QPrintPreviewDialog>
#include <filesystem>
#include <memory>
#include <string>

#include "print/page_recorder.h"



namespace qv::print {

// The default printer (Qt's PDF output when the system names none). The
// document ends in a non-modal preview window, cascaded from the window
// that was active, which lives until the user closes it.
class PrinterPreviewSink : public PageRecorder {
 public:
  PrinterPreviewSink();
  bool endDocument(std::string& error) override;
  // The preview the document ended in (tests).
  QPrintPreviewDialog* preview() const { return preview_; }
  // The default printer's name ("" when there is none).
  const std::string& printerName() const { return printerName_; }

 private:
  std::string printerName_;
  QPointer<QPrintPreviewDialog> preview_;
};

// A PDF file of Letter pages.
class PdfFileSink : public PageRecorder {
 public:
  explicit PdfFileSink(std::filesystem::path file);
  bool endDocument(std::string& error) override;

 private:
  std::filesystem::path file_;
};

// The preview last opened by a printer sink (tests look at it).
QPrintPreviewDialog* lastPrintPreview();

}  // namespace qv::print
