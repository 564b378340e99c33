#include "print/segment_dump.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "print/print_run.h"
#include "x12/segment_access.h"

namespace qv::print {

namespace {

constexpr std::size_t kPieceBytes = 80;  // counted bytes that end a piece
constexpr double kPageTopRow = 3;        // the running row a page begins at
constexpr double kFirstLineRow = 6;      // ... and the one below its header
constexpr double kLastLineRow = 58;      // a piece and its notes past it end the page
constexpr const char* kFilePrintedText = "Printing X12 File ....";
constexpr const char* kFilePrintedTitle = "Print X12 File....";

const std::string kRule(80, '=');

// The notes a piece shows: those of table row k - 1, read for pieces 4 to
// nRows - 3 (marks from piece 5). A piece past the table's rows reads none.
class PieceNotes {
 public:
  explicit PieceNotes(const SegmentDump& dump) : dump_(dump) {
    const SegmentTable* table = dump.table;
    any_ = table && (!table->notes()->segment.empty() || !table->notes()->element.empty());
  }

  bool readsNotes(std::size_t k) const {
    return any_ && k >= 4 && k + 2 < dump_.rowCount && k - 1 <= dump_.table->rowCount();
  }
  static bool marks(std::size_t k) { return k >= 5; }  // within the notes' range

  // The row's note when it counts, else "".
  std::string segmentNote(std::size_t k) const { return counted(dump_.table->segmentNote(k - 1)); }
  std::string elementNote(std::size_t k) const { return counted(dump_.table->elementNote(k - 1)); }

 private:
  static std::string counted(std::string note) { return noteCounts(note) ? note : std::string(); }
  const SegmentDump& dump_;
  bool any_ = false;
};

// Cuts the bytes into pieces and hands each line to the output: line() for
// every piece and note line, endOfPiece() after a piece's notes.
template <typename Output>
void cutIntoLines(std::string_view bytes, const SegmentDump& dump, Output& out) {
  const PieceNotes notes(dump);
  const char terminator = dump.terminator;
  std::string piece;
  std::string line;
  piece.reserve(kPieceBytes + 1);
  line.reserve(kPieceBytes + 32);
  std::size_t k = 0;        // pieces emitted
  std::size_t counted = 0;  // bytes read since the last piece ended, dropped ones too

  auto emitPiece = [&] {
    ++k;
    std::string segmentNote;
    std::string elementNote;
    if (notes.readsNotes(k)) {
      segmentNote = notes.segmentNote(k);
      elementNote = notes.elementNote(k);
    }
    line.clear();
    if (k <= 3) {
      line = "    > ";
    } else {
      if (PieceNotes::marks(k)) {
        if (!segmentNote.empty()) line += '*';
        if (!elementNote.empty()) line += '*';
      }
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, k - 3);
      line.append(digits, written.ptr);
      line += "> ";
    }
    line += piece;
    out.line(line);
    if (!segmentNote.empty()) out.line(std::string(10, ' ') + "- Segment Error : " + segmentNote);
    if (!elementNote.empty()) out.line(std::string(15, ' ') + "- Element Error : " + elementNote);
    out.endOfPiece();
    piece.clear();
    counted = 0;
  };

  // PERF: one pass; the ordinary bytes up to the next terminator, CR or LF
  // (a table lookup) or the piece's end are copied as one run, so the loop
  // turns once per piece on most segments. The terminator is tested first,
  // so a CR or LF terminator is kept.
  bool special[256] = {};
  special[static_cast<unsigned char>('\r')] = true;
  special[static_cast<unsigned char>('\n')] = true;
  special[static_cast<unsigned char>(terminator)] = true;
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    // Ordinary bytes while the piece has room (after dropped bytes ran the
    // count to 80, the next ordinary byte still joins and ends it).
    const std::size_t room = counted < kPieceBytes ? kPieceBytes - counted : 1;
    const std::size_t runEnd = std::min(size, at + room);
    std::size_t runStop = at;
    while (runStop < runEnd && !special[static_cast<unsigned char>(data[runStop])]) ++runStop;
    if (runStop > at) {
      piece.append(data + at, runStop - at);
      counted += runStop - at;
      at = runStop;
      if (counted >= kPieceBytes) {
        emitPiece();
        continue;
      }
    }
    if (at == size || !special[static_cast<unsigned char>(data[at])]) continue;
    const char byte = data[at++];
    ++counted;
    if (byte == terminator) {
      piece += byte;
      emitPiece();
    }
    // Any other CR or LF is dropped; it still counts.
  }
  if (counted > 0) emitPiece();
}

struct DumpText {
  std::string text;
  void line(const std::string& l) {
    text += l;
    text += "\r\n";
  }
  void endOfPiece() {}
};

class DumpPages {
 public:
  DumpPages(PageSink& sink, const SegmentDump& dump)
      : sink_(sink),
        grid_(printGrid(sink.dotsPerInchX(), sink.dotsPerInchY(), PageOrientation::Portrait)),
        file_(dump.file.string()),
        printedAt_(printTimeOf(dump.printedAt)) {}

  void begin() {
    sink_.beginDocument("Preview X12 File.");
    beginPage();
  }
  void line(const std::string& l) {
    sink_.text(row_, 0, grid_.font, l);
    row_ += 1;
  }
  void endOfPiece() {
    if (row_ <= kLastLineRow) return;
    sink_.text(59, 0, grid_.font, kRule);
    sink_.text(60, 50, grid_.font, "Continued on next page.");
    sink_.endPage();
    ++page_;
    beginPage();
  }
  void end() {
    sink_.text(55, 0, grid_.font, kRule);
    sink_.text(56, 50, grid_.font, "End of X12 File Printing.");
    sink_.endPage();
    std::string error;
    if (!sink_.endDocument(error)) ui().alert("Printing X12 File failed: " + error + ".");
  }
  int pages() const { return page_; }

 private:
  void beginPage() {
    sink_.beginPage(grid_);
    row_ = kPageTopRow;
    printSegmentDumpHeader(sink_, grid_, page_, file_, printedAt_, PrintDestination::Printer);
    row_ = kFirstLineRow;
  }

  PageSink& sink_;
  PrintGrid grid_;
  std::string file_;
  std::tm printedAt_;
  double row_ = kPageTopRow;
  int page_ = 1;
};

std::string readDumpedFile(const std::filesystem::path& file) {
  std::vector<std::string> alerts;
  std::string bytes = readX12Bytes(file, &alerts);
  for (const std::string& alert : alerts) ui().alert(alert);
  return bytes;
}

}  // namespace

void printSegmentDumpHeader(PageSink& sink, const PrintGrid& grid, int page, const std::string& file,
                            const std::tm& printedAt, PrintDestination destination) {
  if (destination != PrintDestination::Printer) return;
  const double t = grid.headerOffset;
  sink.text(t, 0, grid.font, kSegmentDumpTitle);
  sink.text(t + 1, 52, grid.font, "      Page :" + pageNumberText(page));
  sink.text(t + 2, 0, grid.font, "  File : " + file);
  sink.text(t + 2, 52, grid.font, "Print Time : " + headerTime(printedAt));
  sink.text(t + 3, 52, grid.font, "Print Date : " + headerDate(printedAt));
  sink.text(t + 4, 0, grid.font, kRule);
}

int writeSegmentDumpPages(PageSink& sink, const SegmentDump& dump, std::string_view bytes) {
  DumpPages pages(sink, dump);
  pages.begin();
  cutIntoLines(bytes, dump, pages);
  pages.end();
  return pages.pages();
}

std::string segmentDumpText(const SegmentDump& dump, std::string_view bytes) {
  DumpText out;
  // Each piece gains its number and its line end: some ten bytes, which
  // on short segments is near half their size again.
  out.text.reserve(bytes.size() + bytes.size() / 2 + 64);
  cutIntoLines(bytes, dump, out);
  return std::move(out.text);
}

void printSegmentDump(const SegmentDump& dump) {
  const PrintDestination destination = askPrintDestination();
  if (!destinationOutputs(destination)) return;
  std::string file;
  if (destination == PrintDestination::File) {
    file = ui().pickSaveFile(kDestinationFileTitle, "", kDestinationFileName, kDestinationFileName);
    // A cancelled file dialog: nothing written, nothing said.
    if (file.empty()) return;
  }
  std::unique_ptr<PageSink> printer;
  if (destination == PrintDestination::Printer) {
    printer = openPrinterFor("X12 File");
    if (!printer) return;
  }
  announcePrinting(kFilePrintedTitle, kFilePrintedText);
  const std::string bytes = readDumpedFile(dump.file);
  switch (destination) {
    case PrintDestination::Printer:
      writeSegmentDumpPages(*printer, dump, bytes);
      return;
    case PrintDestination::File:
      writeDestinationFile(file, segmentDumpText(dump, bytes));
      return;
    case PrintDestination::Clipboard:
      ui().setClipboardText(segmentDumpText(dump, bytes));
      return;
    default:
      return;
  }
}

}  // namespace qv::print
