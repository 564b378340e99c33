// The PDF file of the report pages, written by the program itself as the
// pages come, so a report of any length streams at the speed of the disk.
//
//   auto stream = openPdfFileStream([&](std::string_view bytes) { out.write(bytes); });
//   stream->page(page);        // each page's bytes go out at once
//   stream->finish(error);     // the page tree, the cross-reference table, the trailer
//
// What the file is: PDF 1.4, Letter pages in portrait, one uncompressed
// content stream a page, the texts in the standard fonts (nothing is
// embedded, so any reader draws them), WinAnsiEncoding so the pages'
// Windows-1252 bytes go in as they are, and "X12 Report" as its title.
// The cross-reference offsets are counted as the bytes go out: the file is
// never read back nor held.
//
// The reports' own font and any monospace family the pages name are
// Courier; a serif family is Times; any other is Helvetica (each in its
// bold form for bold texts). The standard fonts have the metrics of the
// families they stand for, so the columns stay where the layout put them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "listings/common/report_pdf.h"

namespace qv::listings {

// A page stream whose bytes go to `bytes` in order; it cannot fail to open.
std::unique_ptr<PdfPageStream> openPdfFileStream(PdfBytes bytes);

// A whole document written to a file (a temporary file renamed over the
// old one when complete, so a failed write keeps an older file); false
// with a reason when it cannot. A document without pages is one blank page.
bool writePdfDocument(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error);

// Writes the page's texts as its PDF content ahead of the writer, so that
// pages drawn on several threads reach the writing thread ready to copy.
// The texts stay as they are for any other reader of the page.
void preparePdfContent(PdfPage& page);

// The standard font that stands for a page's font family (empty: the
// reports' own), bold or not: "Courier", "Helvetica-Bold", "Times-Roman"...
std::string_view standardPdfFont(std::string_view family, bool bold);

}  // namespace qv::listings
