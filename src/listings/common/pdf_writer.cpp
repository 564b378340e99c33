#include "listings/common/pdf_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/files.h"

namespace qv::listings {

namespace {

// The standard fonts a page can name, in the order of their resource
// names /F1../F6.
constexpr std::array<std::string_view, 6> kFonts = {"Courier",     "Courier-Bold", "Helvetica",
                                                    "Helvetica-Bold", "Times-Roman", "Times-Bold"};

bool holdsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < word.size() && lower(text[at + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// Index of the font in kFonts: its family's pair, then plain or bold.
std::size_t fontIndex(std::string_view family, bool bold) {
  std::size_t pair = 1;  // Helvetica
  if (family.empty())
    pair = 0;
  else {
    for (std::string_view mono : {"courier", "mono", "consol", "fixed", "typewriter"})
      if (holdsIgnoringCase(family, mono)) pair = 0;
    if (pair != 0 && !holdsIgnoringCase(family, "sans"))
      for (std::string_view serif : {"times", "serif", "roman", "georgia", "garamond"})
        if (holdsIgnoringCase(family, serif)) pair = 2;
  }
  return pair * 2 + (bold ? 1 : 0);
}

// A number as PDF writes it: no exponent, at most two decimals, no
// trailing zeros, whatever the locale.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const double rounded = std::round(value * 100) / 100;
  std::to_chars_result r{};
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15)
    r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(rounded));
  else
    r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2);
  char* end = r.ptr;
  if (std::string_view(buffer, static_cast<std::size_t>(end - buffer)).find('.') != std::string_view::npos) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  out.append(buffer, end);
}

// A literal string: \ ( ) escaped, and bytes below 0x20 as octal so no
// reader turns a CR into a line end; every other byte as it is.
void appendString(std::string& out, std::string_view text) {
  out += '(';
  std::size_t from = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 0x20 && c != '\\' && c != '(' && c != ')') continue;
    out.append(text.substr(from, k - from));
    if (c < 0x20) {
      const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
      out.append(octal, sizeof octal);
    } else {
      out += '\\';
      out += static_cast<char>(c);
    }
    from = k + 1;
  }
  out.append(text.substr(from));
  out += ')';
}

// The page's content: one text object, the font set only where it changes.
// PERF: a report page is lines 12 points apart in one column, so a text
// right below the one before goes in as `(text) '` (next line, then show)
// with the leading set to that step, and an empty one as `T*`; any other
// text is placed by its own matrix. A page is then little more than its
// characters, which keeps a long report's file near the size of its text.
void appendContent(std::string& out, const PdfPage& page) {
  if (page.texts.empty()) return;
  const double points = page.fontPoints > 0 ? page.fontPoints : 8;
  std::size_t current = kFonts.size();
  out += "BT\n";
  appendNumber(out, kPdfLineStep);
  out += " TL\n";
  bool placed = false;  // a line start was set by a matrix
  double x = 0, y = 0;  // the current line start
  for (const PdfText& text : page.texts) {
    const std::size_t font = fontIndex(page.fontFamily, text.bold);
    const bool next = placed && text.x == x && text.y == y - kPdfLineStep;
    if (text.text.empty() && next) {
      out += "T*\n";
      y = text.y;
      continue;
    }
    if (text.text.empty()) continue;  // draws nothing
    if (font != current) {
      current = font;
      out += "/F";
      out += static_cast<char>('1' + font);
      out += ' ';
      appendNumber(out, points);
      out += " Tf\n";
    }
    if (next) {
      appendString(out, text.text);
      out += " '\n";
    } else {
      out += "1 0 0 1 ";
      appendNumber(out, text.x);
      out += ' ';
      appendNumber(out, text.y);
      out += " Tm ";
      appendString(out, text.text);
      out += " Tj\n";
      placed = true;
    }
    x = text.x;
    y = text.y;
  }
  out += "ET\n";
}

// Object numbers fixed before the pages: the catalog, the page tree (written
// last, when its pages are known), the document information, the fonts and
// the resources every page shares. Each page then takes two: its content
// and the page itself.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kInfo = 3;
constexpr int kFirstFont = 4;
constexpr int kResources = kFirstFont + static_cast<int>(kFonts.size());
constexpr int kFirstPage = kResources + 1;

class PdfFileStream : public PdfPageStream {
 public:
  explicit PdfFileStream(PdfBytes bytes) : bytes_(std::move(bytes)) {
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    object(kInfo, "<< /Title (X12 Report) >>");
    for (std::size_t k = 0; k < kFonts.size(); ++k)
      object(kFirstFont + static_cast<int>(k), "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(kFonts[k]) +
                                                   " /Encoding /WinAnsiEncoding >>");
    std::string resources = "<< /Font <<";
    for (std::size_t k = 0; k < kFonts.size(); ++k)
      resources += " /F" + std::to_string(k + 1) + ' ' + std::to_string(kFirstFont + static_cast<int>(k)) + " 0 R";
    object(kResources, resources + " >> >>");
  }

  // PERF: the content goes straight into the block being filled, its
  // length written afterwards into blanks left for it, so a page's bytes
  // are made once and never copied on the way.
  void page(const PdfPage& page) override {
    const int contents = kFirstPage + 2 * pages_;
    begin(contents);
    const std::size_t start = out_.size();
    out_ += "<< /Length ";
    const std::size_t length = out_.size();
    out_ += "           >>\nstream\n";  // room for any length
    const std::size_t from = out_.size();
    if (page.content.empty())
      appendContent(out_, page);
    else
      out_ += page.content;
    const std::string digits = std::to_string(out_.size() - from);
    out_.replace(length, digits.size(), digits);
    at_ += out_.size() - start;
    put("\nendstream\nendobj\n");
    object(contents + 1, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(contents) + " 0 R >>");
    ++pages_;
  }

  bool finish(std::string& error) override {
    if (pages_ == 0) page(PdfPage{});
    // The cross-reference table holds offsets of ten digits; the page tree
    // is the last object.
    if (at_ >= kLargestOffset) {
      error = "the report is too large for a PDF file";
      return false;
    }
    // The page tree: Letter (612 x 792 points) and the shared resources are
    // inherited by every page.
    begin(kPageTree);
    put("<< /Type /Pages /MediaBox [0 0 612 792] /Resources " + std::to_string(kResources) + " 0 R /Count " +
        std::to_string(pages_) + "\n/Kids [");
    std::string kids;
    for (int k = 0; k < pages_; ++k) {
      kids += std::to_string(kFirstPage + 2 * k + 1);
      kids += (k + 1) % 8 == 0 ? " 0 R\n" : " 0 R ";
      if (kids.size() >= 65536) {
        put(kids);
        kids.clear();
      }
    }
    put(kids + "] >>\nendobj\n");
    writeCrossReference();
    return true;
  }

 private:
  // PERF: the bytes are handed on in blocks of kBlock, not a call for each
  // piece of a page, so a file write is made for many pages at once.
  static constexpr std::size_t kBlock = 1 << 20;
  void put(std::string_view bytes) {
    out_.append(bytes);
    at_ += bytes.size();
    if (out_.size() >= kBlock) handOn();
  }
  void handOn() {
    if (!out_.empty()) bytes_(out_);
    out_.clear();
  }
  void begin(int number) {
    const auto index = static_cast<std::size_t>(number);
    if (offsets_.size() <= index) offsets_.resize(index + 1, 0);
    offsets_[index] = at_;
    put(std::to_string(number) + " 0 obj\n");
  }
  void object(int number, std::string_view body) {
    begin(number);
    put(body);
    put("\nendobj\n");
  }
  // Every object's offset, 20 bytes an entry, then the trailer.
  void writeCrossReference() {
    const std::uint64_t start = at_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t k = 1; k < offsets_.size(); ++k) {
      char entry[21];
      std::uint64_t offset = offsets_[k];
      for (int d = 9; d >= 0; --d) {
        entry[d] = static_cast<char>('0' + offset % 10);
        offset /= 10;
      }
      std::string_view tail = " 00000 n \n";
      tail.copy(entry + 10, tail.size());
      table.append(entry, 20);
      if (table.size() >= 65536) {
        put(table);
        table.clear();
      }
    }
    put(table);
    put("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
        std::to_string(start) + "\n%%EOF\n");
    handOn();
  }

  static constexpr std::uint64_t kLargestOffset = 10'000'000'000;  // the page tree's offset must fit
  PdfBytes bytes_;
  std::uint64_t at_ = 0;                // bytes gone out so far
  std::vector<std::uint64_t> offsets_;  // by object number; 0 is the free entry
  std::string out_;                     // bytes not yet handed on
  int pages_ = 0;
};

}  // namespace

std::unique_ptr<PdfPageStream> openPdfFileStream(PdfBytes bytes) {
  return std::make_unique<PdfFileStream>(std::move(bytes));
}

bool writePdfDocument(const std::filesystem::path& file, const PdfDocument& pdf, std::string& error) {
  ReplacingFile out;
  std::error_code ec;
  if (!out.open(file, ec)) {
    error = "the file cannot be created (" + ec.message() + ")";
    return false;
  }
  std::unique_ptr<PdfPageStream> stream = openPdfFileStream([&](std::string_view bytes) {
    if (!ec) out.write(bytes, ec);
  });
  for (const PdfPage& page : pdf.pages()) stream->page(page);
  if (!stream->finish(error)) return false;
  if (ec || !out.commit(ec)) {
    error = "the file could not be written (" + ec.message() + ")";
    return false;
  }
  return true;
}

void preparePdfContent(PdfPage& page) {
  page.content.clear();
  appendContent(page.content, page);
}

std::string_view standardPdfFont(std::string_view family, bool bold) { return kFonts[fontIndex(family, bold)]; }

}  // namespace qv::listings
