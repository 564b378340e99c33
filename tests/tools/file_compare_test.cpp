/*
 * Tests the comparison of X12 files position by position. A helper builds interchanges from
 * segment texts with any delimiters, line ending or trailing text, and the tests compare pairs of
 * such files through the text report. Identical content written with other delimiters, CR LF
 * breaks, a byte-order mark or blanks around values must report nothing. Other tests cover the
 * per-position comparison lines, the piece helpers, segment texts read in any order from small and
 * large files, and a file with no ISA.
 */
#include "tools/file_compare.h"

#include <gtest/gtest.h>

#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The ISA whose '*' separators, sub-element separator and terminator the interchange helper
// replaces.
const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

// An interchange of the segments (written with "*" and ":"), with the
// delimiters swapped for element, sub-element and terminator, each segment
// followed by after.
std::string interchange(const std::vector<std::string>& segments, char element = '*', char sub = ':',
                        char terminator = '~', const std::string& after = "") {
  std::string isa = kIsa;
  for (char& c : isa)
    if (c == '*') c = element;
  // The ISA is fixed width, so the sub-element separator and the terminator sit at positions 104
  // and 105.
  isa[104] = sub;
  isa[105] = terminator;
  std::string out = isa + after;
  // Each segment is taken by value, so the replacements leave the caller's list unchanged.
  for (std::string segment : segments) {
    for (char& c : segment) {
      if (c == '*') c = element;
      else if (c == ':') c = sub;
    }
    out += segment + terminator + after;
  }
  return out;
}

// Six segments after the ISA, ending at SE with no GE or IEA.
const std::vector<std::string> kSegments = {"GS*HC*S*R", "ST*837*0001", "NM1*IL*1*DOE*JOHN", "CLM*A1*100***11:B:1",
                                            "SV1*HC:99213:25*100", "SE*5*0001"};

// The file names are fixed, so each case uses its own TempDir.
std::string compare(const qvtest::TempDir& dir, const std::string& base, const std::string& compared) {
  qvtest::writeFile(dir / "base.x12", base);
  qvtest::writeFile(dir / "compared.x12", compared);
  return qv::compareReport(qv::compareFiles(dir / "base.x12", dir / "compared.x12"));
}

TEST(FileCompare, ReportsByCase) {
  std::vector<std::string> extra = kSegments;
  // The REF goes in before CLM, shifting every later segment by one position.
  extra.insert(extra.begin() + 3, "REF*EA*X");
  std::vector<std::string> changed = kSegments;
  changed[3] = "CLM*A1*150***11:B:1";
  std::vector<std::string> abc = kSegments;
  abc[2] = "NM1*IL*1*DOEX*JOHN";
  std::vector<std::string> fewer = kSegments;
  fewer[2] = "NM1*IL*1*DOE";
  std::vector<std::string> padded = kSegments;
  padded[2] = "NM1* IL *1*DOE\t*JOHN";
  std::vector<std::string> longer = kSegments;
  longer.push_back("GE*1*1");
  longer.push_back("IEA*1*000000001");
  struct Case {
    const char* what;
    std::string base, compared, report;
  };
  // The report compares position by position. Inserting REF gives "CLM - REF" at position 3, each
  // later pair off by one, and finally " - SE" where the base has no segment left. Value labels
  // count the segment id as piece 1: CLM*A1*100 puts 100 in CLM3. A count mismatch is labelled at
  // the smaller count, 4 here, and at 2 in the next test.
  const Case cases[] = {
      {"identical", interchange(kSegments), interchange(kSegments), ""},
      {"other delimiters", interchange(kSegments), interchange(kSegments, '|', '>', '!'), ""},
      {"CR LF against none", interchange(kSegments, '*', ':', '~', "\r\n"), interchange(kSegments), ""},
      {"byte-order mark against none", "\xEF\xBB\xBF" + interchange(kSegments), interchange(kSegments), ""},
      {"blanks around values", interchange(kSegments), interchange(padded), ""},
      {"a value differs", interchange(kSegments), interchange(changed), "CLM3 Source 100 Comparison 150\r\n"},
      {"AB against ABC", interchange(kSegments), interchange(abc), "NM14 Source DOE Comparison DOEX\r\n"},
      {"element counts off", interchange(kSegments), interchange(fewer),
       "NM14 Element Count is Off - Source:5 - Comparison:4\r\n"},
      {"a segment inserted", interchange(kSegments), interchange(extra),
       "Missing Segment CLM - REF\r\nMissing Segment SV1 - CLM\r\nMissing Segment SE - SV1\r\n"
       "Missing Segment  - SE\r\n"},
      {"longer compared file", interchange(kSegments), interchange(longer),
       "Missing Segment  - GE\r\nMissing Segment  - IEA\r\n"},
      {"longer base file", interchange(longer), interchange(kSegments),
       "Missing Segment GE - \r\nMissing Segment IEA - \r\n"},
  };
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  for (const Case& c : cases) {
    qvtest::TempDir dir;
    EXPECT_EQ(compare(dir, c.base, c.compared), c.report) << c.what;
  }
  EXPECT_TRUE(ui.promptsOf("alert").empty());
}

TEST(FileCompare, ComparisonLinesOfAPosition) {
  const auto base = qv::SegmentList::fromTexts({"CLM*A1*100", "NM1*IL", "N3*A"}, {});
  const auto compared = qv::SegmentList::fromTexts({"CLM*A1*150", "NM1*IL*1", "N4*A"}, {});
  const qv::CompareResult result = qv::compareSegmentLists(base, compared);
  // Where the pieces match, each piece is listed as Match, and a difference takes a Source line
  // and a Comparison line. Where the counts differ there is one line, and where the ids differ
  // there is none.
  EXPECT_EQ(qv::comparisonLines(result, 0),
            (std::vector<std::string>{"CLM1 Match CLM", "CLM2 Match A1", "CLM3 Source 100", "Comparison 150"}));
  EXPECT_EQ(qv::comparisonLines(result, 1), std::vector<std::string>{"Element Counts Off"});
  EXPECT_TRUE(qv::comparisonLines(result, 2).empty());
  EXPECT_EQ(qv::compareReport(result),
            "CLM3 Source 100 Comparison 150\r\nNM12 Element Count is Off - Source:2 - Comparison:3\r\n"
            "Missing Segment N3 - N4\r\n");
}

TEST(FileCompare, PieceAndComponentHelpers) {
  // Pieces are numbered from 1, the segment id being piece 1; a piece past the end is empty.
  EXPECT_EQ(qv::pieceOf("NM1*IL*1", '*', 1), "NM1");
  EXPECT_EQ(qv::pieceOf("NM1*IL*1", '*', 3), "1");
  EXPECT_EQ(qv::pieceOf("NM1*IL*1", '*', 4), "");
  EXPECT_EQ(qv::subSeparatorCount("HC:99213:25", ':'), 2);
  // Only separators before the last byte are counted, so "A:" counts none.
  EXPECT_EQ(qv::subSeparatorCount("A:", ':'), 0);  // before the last byte only
  // This gives the component that ends at the second separator.
  EXPECT_EQ(qv::componentEndingAt("HC:99213:25", ':', 2), "99213");
}

// The texts of a file's segments are the same whatever order they are read
// in: forward, backward, again, in a file smaller than one read window and
// in one larger, whose last window ends at the file's end.
TEST(FileCompare, SegmentTextsInAnyOrder) {
  qvtest::TempDir dir;
  // The 1 MiB fill, split over two NTE segments, makes the file larger than one read window.
  for (const std::size_t fill : {std::size_t(0), std::size_t(1) << 20}) {
    SCOPED_TRACE("fill " + std::to_string(fill));
    std::vector<std::string> segments = {"GS*HC*S*R", "ST*837*0001", "NTE*ADD*" + std::string(fill / 2, 'A'),
                                         "NTE*ADD*" + std::string(fill / 2, 'B'), "NM1*IL*1*DOE", "SE*5*0001"};
    const std::string file = interchange(segments);
    qvtest::writeFile(dir / "f.x12", file);
    const std::shared_ptr<qv::SegmentList> list = qv::SegmentList::read(dir / "f.x12");
    // The list counts the ISA as well as the given segments.
    ASSERT_EQ(list->size(), segments.size() + 1);
    // The ISA text has no terminator, and placing it at index 0 makes the indexes match the
    // list's.
    segments.insert(segments.begin(), kIsa.substr(0, kIsa.size() - 1));
    // The order reads backward, repeats indexes and returns to 0.
    const std::size_t order[] = {6, 0, 5, 6, 1, 4, 4, 2, 3, 0, 6};
    for (std::size_t i : order) {
      EXPECT_EQ(list->text(i), segments[i]) << "segment " << i;
      // The id is the text before the first '*', "ISA" for the first segment.
      EXPECT_EQ(list->id(i), segments[i].substr(0, segments[i].find('*'))) << "segment " << i;
    }
  }
}

TEST(FileCompare, UnusableFileGivesAnEmptySideAndItsError) {
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "good.x12", interchange({"ST*837*1", "SE*1*1"}));
  qvtest::writeFile(dir / "bad.x12", "no interchange here");
  // The file with no ISA becomes an empty side and raises one alert. The report then lists each of
  // the three base segments (ISA, ST and SE) as missing on the compared side.
  const qv::CompareResult result = qv::compareFiles(dir / "good.x12", dir / "bad.x12");
  EXPECT_EQ(result.compared->size(), 0u);
  EXPECT_EQ(result.base->size(), 3u);
  ASSERT_EQ(ui.promptsOf("alert").size(), 1u);
  EXPECT_EQ(ui.promptsOf("alert")[0].text, "<ERROR> No ISA segment found");
  EXPECT_EQ(qv::compareReport(result), "Missing Segment ISA - \r\nMissing Segment ST - \r\nMissing Segment SE - \r\n");
}

}  // namespace
