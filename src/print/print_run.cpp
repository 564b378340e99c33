/*
 * Shared steps of a print run: opening the printer, fixing the print time, formatting page
 * numbers, writing the destination file and showing the passing notice.
 */
#include "print/print_run.h"

#include <cstdio>
#include <system_error>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::print {

std::unique_ptr<PageSink> openPrinterFor(const std::string& what) {
  std::unique_ptr<PageSink> printer = makePrinterSink();
  // A zero or negative resolution on either axis is treated like a missing printer, since
  // printGrid would give an empty grid for it.
  if (!printer || printer->dotsPerInchY() <= 0 || printer->dotsPerInchX() <= 0) {
    ui().alert("No printer can be used to print " + what + ".");
    return nullptr;
  }
  return printer;
}

std::tm printTimeOf(const std::optional<std::tm>& given) {
  if (given) return *given;
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  // localtime_r fills the caller's struct rather than shared static storage.
  localtime_r(&now, &when);
  return when;
}

std::string pageNumberText(int page) {
  char buffer[16];
  // Page 7 gives "  7". Numbers above three digits are not cut and come out wider.
  std::snprintf(buffer, sizeof buffer, "%3d", page);
  return buffer;
}

void writeDestinationFile(const std::string& file, std::string text) {
  if (file.empty()) return;
  // The 0x1A byte is added only after the empty-name check, so a cancelled dialog writes nothing.
  text += '\x1a';
  std::error_code ec;
  if (!replaceFile(resolveUserPath(file), text, ec)) ui().alert(file + " cannot be written: " + ec.message() + ".");
}

void announcePrinting(const std::string& title, const std::string& text) { ui().noticeInPassing(title, text, 2000); }

}  // namespace qv::print
