// PDF pages of the reports, built in the core and written by the program's
// own PDF writer (pdf_writer.h). Positions are in
// points on a Letter page, measured from the bottom edge upwards as the
// report layouts give them; columns are points from the left edge.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"

namespace qv::listings {

struct PdfText {
  double y = 0;  // points from the bottom edge
  double x = 0;  // points from the left edge
  std::string text;  // Windows-1252 bytes
  bool bold = false;
};

struct PdfPage {
  std::vector<PdfText> texts;
  // The page's font; an empty family keeps the reports' own font.
  std::string fontFamily;
  double fontPoints = 0;
  // The texts already written as the PDF file's page content (see
  // preparePdfContent), or "" for the writer to write them.
  std::string content;
};

// Where a document's pages go one by one as each is finished, so that a
// report of a large file is never held whole.
class PdfPageSink {
 public:
  virtual ~PdfPageSink() = default;
  virtual void page(const PdfPage& page) = 0;
};

// The pages of one PDF file as the report draws them. With a sink, a page
// goes to it when the next is begun (and the last at finish), and the
// document holds only the page being drawn.
class PdfDocument {
 public:
  PdfDocument() = default;
  explicit PdfDocument(PdfPageSink& sink) : sink_(&sink) {}
  // Begins a new Letter page in portrait.
  void newPage() { beginPage({}, 0); }
  // Begins a new page whose texts are in this font and size.
  void newPage(std::string fontFamily, double fontPoints) { beginPage(std::move(fontFamily), fontPoints); }
  // With a sink: hands over the last page; a document that drew nothing
  // hands over one blank page, as a written file always has a page.
  void finish();
  // Places a text on the current page (a page is begun when there is none).
  void placeText(double y, double x, std::string text, bool bold);
  // The lines of a listing from the top of a page down, 12 points apart,
  // in bold at column 20: a new page at 750 whenever the position falls
  // below 40; a line longer than kPdfLineCharacters is wrapped. The
  // position continues from where it stands.
  void placeLines(const std::vector<std::string>& lines, double& y);
  // One such line.
  void placeLine(std::string_view line, double& y);

  // Pages drawn elsewhere (on another thread, into a document of their
  // own), in order after the current one; the last becomes the current page.
  void addPages(std::vector<PdfPage>&& pages);
  // A document without a sink gives its pages away; it is empty after.
  std::vector<PdfPage> takePages() { return std::exchange(pages_, {}); }

  // Without a sink, every page; with one, the page being drawn.
  const std::vector<PdfPage>& pages() const { return pages_; }
  bool empty() const { return pages_.empty(); }

 private:
  void handOver();
  void beginPage(std::string fontFamily, double fontPoints);
  std::vector<PdfPage> pages_;
  // PERF: with a sink, the page handed over is kept and drawn on again, so
  // a long report does not grow a new list of texts for every page.
  PdfPage spare_;
  PdfPageSink* sink_ = nullptr;
  bool handedOver_ = false;  // a page went to the sink
};

inline constexpr double kPdfTopLine = 750;
inline constexpr double kPdfLowestLine = 40;
inline constexpr double kPdfLineStep = 12;
inline constexpr double kPdfColumn = 20;
// Characters of a listing line that fit between the column and the page's
// right edge (8-point monospace, 4.8 points a character).
inline constexpr std::size_t kPdfLineCharacters = 112;

// Writes the pages to a file; false with a reason when it cannot.
using PdfWriter = Slot<bool(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error)>;
// Puts another writer in place of the program's own (tests do, to see a
// writer fail; empty restores the own one).
void registerPdfWriter(PdfWriter writer);
// Writes through the registered writer, or the program's own.
bool writePdfFile(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error);

// A PDF written page by page: each page handed to it is drawn and its bytes
// go out at once. finish ends the file (false with a reason when it
// cannot); a stream dropped without finish ends it unfinished.
class PdfPageStream : public PdfPageSink {
 public:
  virtual bool finish(std::string& error) = 0;
};
// Where a page stream's bytes go, in order, as they are made.
using PdfBytes = std::function<void(std::string_view bytes)>;
// Opens a page stream in place of the program's own (tests register one;
// empty restores the own one).
using PdfStreamWriter = Slot<std::unique_ptr<PdfPageStream>(PdfBytes bytes, std::string& error)>;
void registerPdfStreamWriter(PdfStreamWriter writer);
// A stream from the registered writer, or the program's own (which always
// opens); null with the reason when a registered one cannot.
std::unique_ptr<PdfPageStream> openPdfStream(PdfBytes bytes, std::string& error);

}  // namespace qv::listings
