// Pieces every print run shares: the default printer taken for a run, the
// print time, the page number's text, and the whole-file write of "File".
//
//   std::unique_ptr<PageSink> printer = openPrinterFor("X12 File");
//   if (!printer) return;          // the user was told
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "print/page_sink.h"

namespace qv::print {

// The default printer for a run printing `what`; nullptr (after an alert
// "No printer can be used to print <what>.") when there is none or it
// cannot paint.
std::unique_ptr<PageSink> openPrinterFor(const std::string& what);

// The time a run prints in its headers: the one given, else now.
std::tm printTimeOf(const std::optional<std::tm>& given);

// The page number right-aligned in three characters.
std::string pageNumberText(int page);

// Writes the text whole to the file the user picked, ending it with one
// 0x1A byte. A cancelled file dialog (no name) writes nothing and says
// nothing; a failed write says so.
void writeDestinationFile(const std::string& file, std::string text);

// The timed notice of a run; the run goes on while it shows.
void announcePrinting(const std::string& title, const std::string& text);

}  // namespace qv::print
