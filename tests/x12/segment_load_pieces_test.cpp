// The load cut into pieces on several threads builds the table a walk from
// the first byte on one thread builds: every column of every row, on every
// fixture and shared sample and on small files whose cuts are awkward.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "x12/delimiters.h"
#include "x12/segment_table.h"

namespace qv {
namespace {

// Every column of every row, the row's key and the table's flags, one
// line a row.
std::vector<std::string> everyColumn(const SegmentTable& t) {
  std::vector<std::string> lines;
  lines.push_back("rows " + std::to_string(t.rowCount()) + (t.endsInsideSegment() ? " ends inside" : ""));
  for (std::size_t k = 1; k <= t.rowCount(); ++k) {
    std::string line = std::to_string(t.row(k).key);
    for (int c = 1; c <= 13; ++c) line += '|' + t.column(k, c);
    lines.push_back(std::move(line));
  }
  return lines;
}

struct LoadArgs {
  std::string bytes;
  Delimiters delimiters;
  std::size_t rowCount = 0;
  std::size_t startOffset = 0;
  std::size_t endOffset = 0;
};

LoadArgs argsFor(std::string bytes) {
  LoadArgs a;
  InterchangeStart start = locateInterchange(bytes);
  a.delimiters = start.delimiters;
  a.startOffset = start.isaOffset.value_or(0);
  a.rowCount = countTerminators(bytes, a.delimiters.terminator);
  a.bytes = std::move(bytes);
  return a;
}

SegmentTable load(const LoadArgs& a, const LoadSplit& split, std::vector<int>* told = nullptr) {
  SegmentTable t;
  LoadProgress progress;
  if (told) progress = [told](int percent) { told->push_back(percent); };
  loadSegmentTable(t, a.bytes, a.rowCount, a.delimiters, standardLoopList(), a.startOffset, a.endOffset, progress,
                   split);
  return t;
}

// The whole file as one piece on the calling thread, against pieces of
// each size given on four threads.
void expectSameInPieces(const LoadArgs& a, const std::vector<std::size_t>& pieceSizes) {
  const std::vector<std::string> whole = everyColumn(load(a, {a.bytes.size() + 1, 1}));
  for (std::size_t size : pieceSizes) {
    SCOPED_TRACE("pieces of " + std::to_string(size) + " bytes");
    std::vector<int> told;
    SegmentTable pieces = load(a, {size, 4}, &told);
    ASSERT_EQ(everyColumn(pieces), whole);
    // The meter only rises and ends full.
    for (std::size_t i = 1; i < told.size(); ++i) EXPECT_LT(told[i - 1], told[i]);
    const std::size_t end = a.endOffset > 0 && a.endOffset < a.bytes.size() ? a.endOffset : a.bytes.size();
    if (a.startOffset < end) {
      ASSERT_FALSE(told.empty());
      EXPECT_EQ(told.back(), 100);
    }
    // Numbering the loaded rows again gives the numbers the load gave.
    numberClaims(pieces);
    EXPECT_EQ(everyColumn(pieces), whole);
  }
}

// Every small piece size, so a cut falls after every byte, and a few
// around the ISA's length.
std::vector<std::size_t> smallPieceSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t s = 1; s <= 24; ++s) sizes.push_back(s);
  for (std::size_t s : {31u, 50u, 64u, 105u, 106u, 107u, 108u, 128u, 200u}) sizes.push_back(s);
  return sizes;
}

TEST(SegmentLoadPieces, EveryFixtureLoadsTheSameInPieces) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(qvtest::fixture("x12"))) {
    SCOPED_TRACE(entry.path().string());
    expectSameInPieces(argsFor(qvtest::readFile(entry.path())), {1, 2, 3, 5, 8, 13, 64, 106, 107, 500, 4096});
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(SegmentLoadPieces, EverySharedSampleLoadsTheSameInPieces) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "shared samples absent";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(qvtest::sharedDir() / "samples" / "x12")) {
    if (!entry.is_regular_file() || entry.path().extension() == ".tsv" || entry.path().extension() == ".md") continue;
    LoadArgs a = argsFor(qvtest::readFile(entry.path()));
    if (a.bytes.empty()) continue;
    SCOPED_TRACE(entry.path().string());
    expectSameInPieces(a, {1, 7, 97, 4096});
    ++files;
  }
  EXPECT_GT(files, 50);
}

// An ISA with the delimiters given (terminator, element, sub-element).
std::string isa(char t, char e, char s) {
  std::string v = "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1200*^*00501*000000001*0*P*";
  for (char& c : v)
    if (c == '*') c = e;
  return v + s + t;
}

std::string withDelimiters(std::string text, char t, char e) {
  for (char& c : text) {
    if (c == '~') c = t;
    else if (c == '*') c = e;
  }
  return text;
}

const char* const kClaims837 =
    "GS*HC*S*R*20240115*1200*1*X*005010X222A1~ST*837*0001~BHT*0019*00*1~NM1*41*2*SUBMITTER~PER*IC*X~"
    "NM1*40*2*RECEIVER~HL*1**20*1~PRV*BI*PXC*1~NM1*85*2*BILLING, INC~N3*1 MAIN~N4*TOWN*ST*12345~"
    "HL*2*1*22*0~SBR*P*18~NM1*IL*1*DOE~NM1*PR*2*PAYER~CLM*A1*100~HI*ABK:R05~LX*1~SV1*HC:99213*100~"
    "DTP*472*D8*20240101~HL*3**20*1~PRV*PT*PXC*2~HL*4*3*22*0~PAT*19~SBR*S*18~CLM*A2*50~LX*2~SV1*HC:1*50~"
    "SE*24*0001~GE*1*1~";
const char* const kRemit835 =
    "GS*HP*S*R*20240115*1200*2*X*005010X221A1~ST*835*0002~BPR*I*150*C~TRN*1*CHK1~N1*PR*PAYER~N3*1 WAY~"
    "CLP*A1*1*100*80~NM1*QC*1*DOE~SVC*HC:99213*100*80~DTM*472*20240101~CLP*A2*1*50*50~DTP*472*D8*1~"
    "PLB*1*20241231*CV:X*10~SE*14*0002~GE*1*2~";

struct SmallFile {
  const char* name;
  std::string bytes;
};

std::vector<SmallFile> awkwardFiles() {
  const std::string claims = isa('~', '*', ':') + kClaims837 + "IEA*1*000000001~";
  return {
      {"one claim file", claims},
      {"a line break after each terminator", [&] {
         std::string s;
         for (char c : claims) s += c == '~' ? std::string("~\r\n") : std::string(1, c);
         return s;
       }()},
      {"line breaks as terminators", isa('\n', '*', ':') + withDelimiters(kClaims837, '\n', '*') + "IEA*1*1\n"},
      {"CR as terminator, CR LF line ends",
       [] {
         std::string s = isa('\r', '*', ':') + withDelimiters(kClaims837, '\r', '*') + "IEA*1*1\r";
         std::string out;
         for (char c : s) out += c == '\r' ? std::string("\r\n") : std::string(1, c);
         return out;
       }()},
      {"ends inside a segment", claims.substr(0, claims.size() - 6)},
      {"ends after its last terminator with filler", claims + "\r\n \x1a"},
      {"two interchanges with other delimiters",
       claims + isa('!', '|', '^') + withDelimiters(kRemit835, '!', '|') + "IEA|1|2!"},
      {"835 after 837", claims + isa('~', '*', ':') + kRemit835 + "IEA*1*2~"},
      {"commas in the data", isa('~', '*', ':') + "GS*HP,X*S~ST*835*1~CLP*A,1*1~CLP*A2~,~SE*1~GE*1~IEA*1~"},
      {"commas as element separators", isa('~', ',', ':') + "GS,HP~ST,835,1~CLP,A1~CLP,A2~SE,1~IEA,1~"},
      {"comma as terminator", isa(',', '*', ':') + "GS*HP,ST*835*1,CLP*A1,CLP*A2,SE*1,IEA*1,"},
      {"an ISA alone", isa('~', '*', ':')},
      {"no terminator", "ISA*00*NOTHING TO CUT"},
      {"empty", ""},
      {"bytes before the ISA", "JUNK~MORE~" + claims},
  };
}

TEST(SegmentLoadPieces, AwkwardFilesLoadTheSameWhereverTheyAreCut) {
  for (const SmallFile& f : awkwardFiles()) {
    SCOPED_TRACE(f.name);
    LoadArgs a = argsFor(f.bytes);
    expectSameInPieces(a, smallPieceSizes());
  }
}

// The loader's own limits (rows, start and end of the bytes loaded) hold
// in pieces as they do in one.
TEST(SegmentLoadPieces, RowLimitAndByteRangeHoldInPieces) {
  const std::string claims = isa('~', '*', ':') + kClaims837 + "IEA*1*000000001~" + isa('~', '*', ':') + kRemit835;
  struct Case {
    const char* name;
    std::size_t rowCount, startOffset, endOffset;
  };
  const std::size_t second = claims.find("ISA", 3);
  const Case cases[] = {
      {"fewer rows than segments", 9, 0, 0},
      {"no rows", 0, 0, 0},
      {"more rows than segments", 500, 0, 0},
      {"from the second interchange", 500, second, 0},
      {"up to inside a segment", 500, 0, second + 40},
      {"a range ending on a terminator", 500, 106, second},
      {"a start beyond the end", 500, claims.size() + 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadArgs a = argsFor(claims);
    a.rowCount = c.rowCount;
    a.startOffset = c.startOffset;
    a.endOffset = c.endOffset;
    expectSameInPieces(a, {1, 2, 5, 17, 64, 300});
  }
}

// The claim starts and envelope counts, read from the columns row by row.
ClaimStartIndex claimStartsByColumns(const SegmentTable& t, int column) {
  ClaimStartIndex index;
  int wanted = 1;
  for (std::size_t k = 1; k < t.rowCount(); ++k) {
    if (t.column(k, column) != std::to_string(wanted)) continue;
    if (wanted == 1)
      index.starts[0] = k;
    else
      index.starts.push_back(k);
    ++wanted;
  }
  return index;
}

// A table of more rows than one pass over a table takes on one thread:
// interchanges of two 835 sets and an 837 set each, with claims of several
// lengths, so the numbering restarts on both sides of the cuts.
TEST(SegmentLoadPieces, PassesOverALargeTableMatchARowByRowReading) {
  std::string bytes;
  for (int i = 0; i < 110; ++i) {
    bytes += isa('~', '*', ':') + "GS*HP*S*R~ST*835*1~N1*PR*P~";
    for (int c = 0; c < 500 + i; ++c) {
      bytes += "CLP*C" + std::to_string(c) + "*1~";
      for (int line = 0; line < c % 4; ++line) bytes += "SVC*1~";
    }
    bytes += "SE*1~ST*835*2~";
    for (int c = 0; c < 300; ++c) bytes += "CLP*D~DTM*1~";
    bytes += "SE*1~ST*837*3~HL*1**20*1~";
    for (int c = 0; c < 200; ++c) bytes += "HL*" + std::to_string(c + 2) + "*1*22*0~SBR*P~CLM*X*1~LX*1~SV1*1~";
    bytes += "SE*1~GE*1~IEA*1*1~";
  }
  LoadArgs a = argsFor(bytes);
  SegmentTable whole = load(a, {bytes.size() + 1, 1});
  ASSERT_GT(whole.rowCount(), std::size_t{300000});
  SegmentTable renumbered = load(a, {});
  numberClaims(renumbered);
  EXPECT_EQ(everyColumn(renumbered), everyColumn(whole));
  const std::pair<ClaimNumbering, int> numberings[] = {
      {ClaimNumbering::Set, 8}, {ClaimNumbering::File, 10}, {ClaimNumbering::Interchange, 11}};
  for (const auto& [numbering, column] : numberings) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(findClaimStarts(whole, numbering).starts, claimStartsByColumns(whole, column).starts);
  }
  EnvelopeRows byColumn;
  for (std::size_t k = 1; k < whole.rowCount(); ++k) {
    byColumn.interchanges += whole.column(k, 1) == "ISA";
    byColumn.sets += whole.column(k, 1) == "ST";
  }
  const EnvelopeRows counted = countEnvelopeRows(whole);
  EXPECT_EQ(counted.interchanges, byColumn.interchanges);
  EXPECT_EQ(counted.sets, byColumn.sets);
}

}  // namespace
}  // namespace qv
