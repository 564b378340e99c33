// The program's own PDF writer, read back by independent readers:
// pdftotext for the texts of each page, pdffonts for the fonts, and the
// cross-reference table checked here against the bytes of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "listings/common/pdf_writer.h"
#include "listings/common/report_pdf.h"
#include "test_support.h"

namespace {

using namespace qv::listings;

std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
  return text;
}

bool hasTool(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0; }

// A page's lines as pdftotext lays them out, blanks around each trimmed and
// empty lines left out.
std::vector<std::string> pageLines(const std::filesystem::path& pdf, int page) {
  const std::string n = std::to_string(page);
  std::istringstream text(commandOutput("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' -"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    const std::size_t first = line.find_first_not_of(" \f");
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
  }
  return lines;
}

// One field of pdfinfo's answer ("Pages", "Title"...), blanks trimmed.
std::string infoField(const std::filesystem::path& pdf, const std::string& name) {
  std::istringstream info(commandOutput("pdfinfo '" + pdf.string() + "'"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind(name + ":", 0) == 0) {
      const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "";
}

// Every in-use entry of the cross-reference table points at "N 0 obj" of
// its own object N, and startxref points at the table.
void expectCrossReferenceExact(const std::string& bytes) {
  const std::size_t startxref = bytes.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  const std::size_t table = std::stoull(bytes.substr(startxref + 10));
  ASSERT_EQ(bytes.compare(table, 5, "xref\n"), 0);
  std::istringstream in(bytes.substr(table + 5));
  std::size_t first = 0, count = 0;
  in >> first >> count;
  ASSERT_EQ(first, 0u);
  ASSERT_GT(count, 1u);
  in.ignore(1);
  for (std::size_t object = 0; object < count; ++object) {
    std::string entry(20, ' ');
    in.read(entry.data(), 20);
    ASSERT_EQ(entry.size(), 20u);
    if (object == 0) {
      EXPECT_EQ(entry, "0000000000 65535 f \n");
      continue;
    }
    ASSERT_EQ(entry.substr(10), " 00000 n \n") << "object " << object;
    const std::size_t offset = std::stoull(entry.substr(0, 10));
    const std::string head = std::to_string(object) + " 0 obj";
    EXPECT_EQ(bytes.compare(offset, head.size(), head), 0) << "object " << object << " at " << offset;
  }
  std::string trailer;
  std::getline(in, trailer);
  EXPECT_EQ(trailer, "trailer");
  EXPECT_NE(bytes.find("/Size " + std::to_string(count) + " ", table), std::string::npos);
}

PdfPage pageOf(std::string family, double points, std::vector<PdfText> texts) {
  return PdfPage{std::move(texts), std::move(family), points, {}};
}

TEST(PdfWriter, PagesReadBackAsTheyWereDrawn) {
  if (!hasTool("pdftotext") || !hasTool("pdffonts") || !hasTool("pdfinfo")) GTEST_SKIP() << "poppler's tools are missing";
  struct Case {
    PdfPage page;
    std::vector<std::string> lines;  // as pdftotext gives them, in UTF-8
  };
  const std::vector<Case> cases = {
      // The reports' own font: bold and plain, the characters a PDF string
      // escapes, Windows-1252 letters (e acute 0xE9, euro 0x80).
      // Lines one below the other, a blank one among them, and texts
      // placed elsewhere.
      {pageOf("", 0,
              {{750, 20, "Claim # :1 (PAID) C:\\CLAIMS\\A.837", true},
               {738, 20, "Caf\xE9 12\x80 ((nested)) \\", false},
               {726, 20, "", true},
               {714, 20, "a)b(c", true},
               {700, 300, "RIGHT", false},
               {688, 300, "NEXT", false}}),
       {"Claim # :1 (PAID) C:\\CLAIMS\\A.837", "Caf\xC3\xA9 12\xE2\x82\xAC ((nested)) \\", "a)b(c", "RIGHT",
        "NEXT"}},
      // An empty page stays a page of its own.
      {pageOf("", 0, {}), {}},
      // A family of its own and a size; texts out of order on the page are
      // still placed by their own positions.
      {pageOf("Courier New", 10, {{700, 72, "LOWER", false}, {740, 72, "UPPER", true}}), {"UPPER", "LOWER"}},
      {pageOf("Arial", 12, {{700, 100, "Sans Serif", false}}), {"Sans Serif"}},
      {pageOf("Times New Roman", 12, {{700, 100, "Serif", true}}), {"Serif"}},
  };
  qvtest::TempDir dir;
  const std::filesystem::path file = dir / "pages.pdf";
  std::string bytes;
  {
    std::unique_ptr<PdfPageStream> stream = openPdfFileStream([&](std::string_view b) { bytes.append(b); });
    for (const Case& c : cases) stream->page(c.page);
    std::string error;
    ASSERT_TRUE(stream->finish(error)) << error;
  }
  qvtest::writeFile(file, bytes);
  EXPECT_EQ(bytes.compare(0, 9, "%PDF-1.4\n"), 0);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
  expectCrossReferenceExact(bytes);

  EXPECT_EQ(infoField(file, "Title"), "X12 Report");
  EXPECT_EQ(infoField(file, "Pages"), "5");
  EXPECT_EQ(infoField(file, "Page size"), "612 x 792 pts (letter)");
  for (std::size_t p = 0; p < cases.size(); ++p)
    EXPECT_EQ(pageLines(file, static_cast<int>(p + 1)), cases[p].lines) << "page " << p + 1;
  // Where the first page's texts stand: each word's left edge and its
  // distance down from the first line, as pdftotext measures them.
  const std::string boxes = commandOutput("pdftotext -bbox -f 1 -l 1 '" + file.string() + "' -");
  auto wordAt = [&](const std::string& word) {
    const std::size_t at = boxes.find(">" + word + "</word>");
    const std::size_t open = boxes.rfind("<word ", at);
    if (at == std::string::npos || open == std::string::npos) return std::pair{-1.0, -1.0};
    const std::string tag = boxes.substr(open, at - open);
    auto attribute = [&](const std::string& name) {
      return std::stod(tag.substr(tag.find(name + "=\"") + name.size() + 2));
    };
    return std::pair{attribute("xMin"), attribute("yMax")};
  };
  const auto [claimX, claimY] = wordAt("Claim");
  for (const auto& [word, x, below] : {std::tuple{"Claim", 20.0, 0.0}, std::tuple{"((nested))", 0.0, 12.0},
                                       std::tuple{"a)b(c", 20.0, 36.0}, std::tuple{"RIGHT", 300.0, 50.0},
                                       std::tuple{"NEXT", 300.0, 62.0}}) {
    const auto [wordX, wordY] = wordAt(word);
    if (x > 0) {
      EXPECT_NEAR(wordX, x, 0.01) << word;
    }
    EXPECT_NEAR(wordY - claimY, below, 0.01) << word;
  }
  // Only standard fonts, none embedded, each with the Windows encoding.
  const std::string fonts = commandOutput("pdffonts '" + file.string() + "'");
  for (const char* font : {"Courier ", "Courier-Bold", "Helvetica ", "Times-Bold"})
    EXPECT_NE(fonts.find(font), std::string::npos) << font << "\n" << fonts;
  EXPECT_EQ(fonts.find(" yes "), std::string::npos) << fonts;  // nothing embedded
  // A byte below 0x20 goes in as an octal escape, so no reader takes a CR
  // in a text for a line end.
  std::string control;
  {
    std::unique_ptr<PdfPageStream> stream = openPdfFileStream([&](std::string_view b) { control.append(b); });
    stream->page(pageOf("", 0, {{700, 20, std::string("A\rB\x01", 4), false}}));
    std::string error;
    ASSERT_TRUE(stream->finish(error));
  }
  EXPECT_NE(control.find("(A\\015B\\001) Tj"), std::string::npos);
  expectCrossReferenceExact(control);
}

TEST(PdfWriter, StandardFontForEachFamily) {
  struct Case {
    const char* family;
    bool bold;
    const char* font;
  };
  for (const Case& c : {Case{"", false, "Courier"}, Case{"", true, "Courier-Bold"},
                        Case{"Courier New", false, "Courier"}, Case{"Liberation Mono", true, "Courier-Bold"},
                        Case{"Consolas", false, "Courier"}, Case{"Arial", false, "Helvetica"},
                        Case{"DejaVu Sans", true, "Helvetica-Bold"}, Case{"Microsoft Sans Serif", false, "Helvetica"},
                        Case{"Times New Roman", false, "Times-Roman"}, Case{"Liberation Serif", true, "Times-Bold"}})
    EXPECT_EQ(standardPdfFont(c.family, c.bold), c.font) << c.family << (c.bold ? " bold" : "");
}

// A whole document replaces an older file only when written whole; into a
// folder that does not exist it fails with a reason and leaves nothing.
TEST(PdfWriter, AWholeDocumentReplacesTheFileOrLeavesItAlone) {
  if (!hasTool("pdftotext") || !hasTool("pdfinfo")) GTEST_SKIP() << "poppler's tools are missing";
  qvtest::TempDir dir;
  const std::filesystem::path file = dir / "claim.pdf";
  qvtest::writeFile(file, "OLD");
  PdfDocument pdf;
  pdf.placeText(700, 20, "CLAIM 1", true);
  pdf.newPage();
  pdf.placeText(700, 20, "CLAIM 2", false);
  std::string error;
  ASSERT_TRUE(writePdfDocument(file, pdf, error)) << error;
  EXPECT_EQ(pageLines(file, 1), std::vector<std::string>{"CLAIM 1"});
  EXPECT_EQ(pageLines(file, 2), std::vector<std::string>{"CLAIM 2"});
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), file);  // no temporary file left

  // No pages: one blank page, as every written file has a page.
  ASSERT_TRUE(writePdfDocument(file, PdfDocument{}, error)) << error;
  EXPECT_EQ(infoField(file, "Pages"), "1");

  const std::filesystem::path nowhere = dir / "missing" / "claim.pdf";
  EXPECT_FALSE(writePdfDocument(nowhere, pdf, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace

namespace qv::listings {
namespace {

// The bytes of a document drawn through a sink: a few pages added whole
// (prepared ahead or not), then a page drawn in place.
std::string streamedBytes(bool prepareAhead) {
  std::string bytes;
  std::unique_ptr<PdfPageStream> stream = openPdfFileStream([&](std::string_view b) { bytes.append(b); });
  PdfDocument doc(*stream);
  std::vector<PdfPage> added = {pageOf("", 8, {{700, 36, "CLAIM ONE", true}, {688, 36, "LINE (A)", false}}),
                                pageOf("", 8, {{700, 36, "CLAIM TWO", false}})};
  if (prepareAhead)
    for (PdfPage& page : added) preparePdfContent(page);
  doc.addPages(std::move(added));
  doc.newPage();
  doc.placeText(700, 36, "SEGMENTS", false);
  doc.finish();
  std::string error;
  EXPECT_TRUE(stream->finish(error)) << error;
  return bytes;
}

// Pages prepared on the report's threads give the file a page drawn in place
// gives, and a page drawn after them never takes a prepared page's content.
TEST(PdfWriter, PagesPreparedAheadWriteTheSameFile) {
  const std::string plain = streamedBytes(false);
  EXPECT_EQ(streamedBytes(true), plain);
  EXPECT_NE(plain.find("(SEGMENTS) Tj"), std::string::npos);
  EXPECT_EQ(plain.find("(CLAIM TWO) Tj"), plain.rfind("(CLAIM TWO) Tj"));
}

}  // namespace
}  // namespace qv::listings
