// Loading X12 files into the SegmentTable: ids, texts, levels, loop tags,
// claim numbers, HL/CLP positions and the claim start index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x12/delimiters.h"
#include "x12/entry_points.h"
#include "test_support.h"
#include "x12/segment_table.h"
#include "x12/table_cuts.h"

namespace qv {
namespace {

SegmentTable loadFixture(const std::string& name) {
  auto path = qvtest::fixture("x12/" + name);
  std::string bytes = qvtest::readFile(path);
  InterchangeStart start = locateInterchange(bytes);
  EXPECT_TRUE(start.ok()) << start.error;
  std::vector<std::string> alerts;
  SegmentTable table = loadX12File(path, start.delimiters, *start.isaOffset, &alerts);
  EXPECT_TRUE(alerts.empty());
  return table;
}

// One expected row: id, level, loop tag, columns 8, 10, 11, 12 ("" = empty).
struct Expected {
  const char* id;
  const char* level;
  const char* tag;
  const char* setClaim;
  const char* fileClaim;
  const char* interchangeClaim;
  const char* hl20;
};

void expectRows(const SegmentTable& table, const std::vector<Expected>& rows) {
  ASSERT_EQ(table.rowCount(), rows.size());
  for (std::size_t k = 1; k <= rows.size(); ++k) {
    const Expected& e = rows[k - 1];
    SCOPED_TRACE("row " + std::to_string(k));
    EXPECT_EQ(table.column(k, 1), e.id);
    EXPECT_EQ(table.column(k, 3), e.level);
    EXPECT_EQ(table.column(k, 4), e.tag);
    EXPECT_EQ(table.column(k, 8), e.setClaim);
    EXPECT_EQ(table.column(k, 10), e.fileClaim);
    EXPECT_EQ(table.column(k, 11), e.interchangeClaim);
    EXPECT_EQ(table.column(k, 12), e.hl20);
    EXPECT_EQ(table.column(k, 7), "");
  }
}

const char* const H = "---------";

TEST(SegmentTableLoad, ProfessionalClaimFileWithTwoSubscribers) {
  SegmentTable t = loadFixture("837p_two_claims.x12");
  expectRows(t, {
                    {"ISA", "1", "", "", "", "", "0"},
                    {"GS", "2", "", "", "", "", "0"},
                    {"ST", "3", "", "", "", "", "0"},
                    {"BHT", "4", "", "", "", "", "0"},
                    {"NM1", "4", "1000A", "", "", "", "0"},
                    {"PER", "4", "1000A", "", "", "", "0"},
                    {"NM1", "4", "1000B", "", "", "", "0"},
                    {"HL", "4", H, "", "", "", "1"},
                    {"PRV", "4", "1000B", "", "", "", "1"},
                    {"NM1", "4", "2010AA", "", "", "", "1"},
                    {"N3", "4", "2010AA", "", "", "", "1"},
                    {"N4", "4", "2010AA", "", "", "", "1"},
                    {"REF", "4", "", "", "", "", "1"},
                    {"HL", "4", "2000B", "1", "1", "1", "1"},
                    {"SBR", "6", "2000B", "1", "1", "1", "1"},
                    {"NM1", "6", "2010BA", "1", "1", "1", "1"},
                    {"DMG", "6", "2010BA", "1", "1", "1", "1"},
                    {"NM1", "6", "2010BB", "1", "1", "1", "1"},
                    {"CLM", "8", "2300", "1", "1", "1", "1"},
                    {"HI", "8", "2300", "1", "1", "1", "1"},
                    {"LX", "9", "2400", "1", "1", "1", "1"},
                    {"SV1", "9", "2400", "1", "1", "1", "1"},
                    {"DTP", "9", "2400", "1", "1", "1", "1"},
                    {"HL", "9", "2000B", "2", "2", "2", "1"},
                    {"SBR", "6", "2000B", "2", "2", "2", "1"},
                    {"NM1", "6", "2010BA", "2", "2", "2", "1"},
                    {"NM1", "6", "2010BB", "2", "2", "2", "1"},
                    {"CLM", "8", "2300", "2", "2", "2", "1"},
                    {"LX", "9", "2400", "2", "2", "2", "1"},
                    {"SV1", "9", "2400", "2", "2", "2", "1"},
                    {"DTP", "9", "2400", "2", "2", "2", "1"},
                    {"SE", "3", "", "2", "2", "2", "1"},
                    {"GE", "2", "", "2", "2", "2", "1"},
                    {"IEA", "1", "", "", "", "", ""},
                });
  // Byte positions of the HL rows only.
  EXPECT_EQ(t.column(8, 9), "372");
  EXPECT_EQ(t.column(14, 9), "526");
  EXPECT_EQ(t.column(24, 9), "792");
  EXPECT_EQ(t.column(19, 9), "");
  // CR LF after every terminator stays at the start of the next text.
  EXPECT_EQ(t.text(1).substr(0, 4), "ISA*");
  EXPECT_EQ(t.text(2), "\r\nGS*HC*SUBMITTER01*RECEIVER01*20240115*1230*101*X*005010X222A1");
  // A comma in a value becomes a blank.
  EXPECT_EQ(t.text(26), "\r\nNM1*IL*1*ROE*MARY ANN***MI*MEM777");
  // Column 13: terminator, element separator, sub-element separator.
  EXPECT_EQ(t.column(5, 13), "~*:");
  EXPECT_EQ(t.delimiters().repetition, '^');
  EXPECT_FALSE(t.endsInsideSegment());

  ClaimStartIndex byFile = CTL70200C(t, ClaimNumbering::File);
  EXPECT_EQ(byFile.starts, (std::vector<std::size_t>{14, 24}));
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Set).starts, (std::vector<std::size_t>{14, 24}));
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Interchange).starts, (std::vector<std::size_t>{14, 24}));
  EXPECT_EQ(CTL70200AN(t, HlLevel::InformationSource), 1u);
  EXPECT_EQ(CTL70200AN(t, HlLevel::Subscriber), 2u);
}

TEST(SegmentTableLoad, RemittanceClaimsOpenAtClp) {
  SegmentTable t = loadFixture("835_two_claims.x12");
  expectRows(t, {
                    {"ISA", "1", "", "", "", "", "0"},     {"GS", "2", "", "", "", "", "0"},
                    {"ST", "3", "", "", "", "", "0"},      {"BPR", "", "", "", "", "", "0"},
                    {"TRN", "", "", "", "", "", "0"},      {"DTM", "", "", "", "", "", "0"},
                    {"N1", "", "", "", "", "", "0"},       {"N3", "3", "", "", "", "", "0"},
                    {"N4", "3", "", "", "", "", "0"},      {"PER", "3", "", "", "", "", "0"},
                    {"N1", "", "", "", "", "", "0"},       {"LX", "9", "2400", "", "", "", "0"},
                    {"CLP", "9", "", "1", "1", "1", "0"},  {"NM1", "9", "", "1", "1", "1", "0"},
                    {"DTM", "", "", "1", "1", "1", "0"},   {"SVC", "9", "", "1", "1", "1", "0"},
                    {"DTM", "", "", "1", "1", "1", "0"},   {"CAS", "", "", "1", "1", "1", "0"},
                    {"CAS", "", "", "1", "1", "1", "0"},   {"REF", "9", "", "1", "1", "1", "0"},
                    {"AMT", "", "", "1", "1", "1", "0"},   {"CLP", "9", "", "2", "2", "2", "0"},
                    {"NM1", "9", "", "2", "2", "2", "0"},  {"SVC", "9", "", "2", "2", "2", "0"},
                    {"DTM", "", "", "2", "2", "2", "0"},   {"SE", "3", "", "2", "2", "2", "0"},
                    {"GE", "2", "", "2", "2", "2", "0"},   {"IEA", "1", "", "", "", "", ""},
                });
  EXPECT_EQ(t.column(13, 9), "415");
  EXPECT_EQ(t.column(22, 9), "635");
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::File).starts, (std::vector<std::size_t>{13, 22}));
}

TEST(SegmentTableLoad, AcknowledgementWithOwnDelimitersCountsIk3AndIk4) {
  SegmentTable t = loadFixture("999_rejects_claim.x12");
  ASSERT_EQ(t.rowCount(), 13u);
  EXPECT_EQ(t.column(1, 13), "~|:");
  EXPECT_EQ(t.id(6), "IK3");
  EXPECT_EQ(t.column(5, 8), "");
  EXPECT_EQ(t.column(6, 8), "1");
  EXPECT_EQ(t.column(7, 8), "1");
  EXPECT_EQ(t.column(8, 8), "2");
  EXPECT_EQ(t.column(12, 8), "2");
  EXPECT_EQ(t.column(13, 8), "");
  // The last line ends with LF after the terminator: no extra row.
  EXPECT_FALSE(t.endsInsideSegment());
}

TEST(SegmentTableLoad, TwoInterchangesNumberFileOnAndInterchangeAfresh) {
  SegmentTable t = loadFixture("two_interchanges.x12");
  ASSERT_EQ(t.rowCount(), 28u);
  struct Row {
    std::size_t k;
    const char *set, *file, *inter;
  };
  for (const Row& r : std::vector<Row>{{8, "", "", ""},
                                       {9, "1", "1", "1"},
                                       {13, "1", "1", "1"},
                                       {14, "", "", ""},
                                       {21, "", "", ""},
                                       {22, "1", "2", "1"},
                                       {24, "2", "3", "2"},
                                       {27, "2", "3", "2"},
                                       {28, "", "", ""}}) {
    SCOPED_TRACE(r.k);
    EXPECT_EQ(t.column(r.k, 8), r.set);
    EXPECT_EQ(t.column(r.k, 10), r.file);
    EXPECT_EQ(t.column(r.k, 11), r.inter);
  }
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::File).starts, (std::vector<std::size_t>{9, 22, 24}));
  // By set number only the first claim 1 is found, then 2 is reached only at row 24.
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Set).starts, (std::vector<std::size_t>{9, 24}));
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Interchange).starts, (std::vector<std::size_t>{9, 24}));
  // The file has no line breaks after the last terminator and is one piece.
  EXPECT_EQ(t.id(28), "IEA");
}

TEST(SegmentTableLoad, SeveralBillingProvidersWithAsManySubscribersNumberTheHl20) {
  SegmentTable t = loadFixture("two_sets.x12");
  ASSERT_EQ(t.rowCount(), 24u);
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::File).starts, (std::vector<std::size_t>{6, 16}));
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Set).starts, (std::vector<std::size_t>{6}));
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::Interchange).starts, (std::vector<std::size_t>{6, 16}));
  EXPECT_EQ(t.column(5, 12), "0");
  EXPECT_EQ(t.column(6, 12), "1");
  EXPECT_EQ(t.column(13, 8), "");  // second ST: set counter starts again
  EXPECT_EQ(t.column(15, 12), "1");
  EXPECT_EQ(t.column(16, 12), "2");
  EXPECT_EQ(t.column(16, 10), "2");
  EXPECT_EQ(t.column(16, 8), "1");
}

// Small tables built from text, for the rules that need no envelope.
SegmentTable loadText(std::string text, Delimiters d = {}) {
  SegmentTable t;
  std::size_t count = countTerminators(text, d.terminator);
  loadSegmentTable(t, std::move(text), count, d, CTL70200AC());
  return t;
}

TEST(SegmentTableLoad, LoopTagRulesAroundHl) {
  struct Case {
    const char* text;
    std::vector<std::string> tags;
  };
  const std::vector<Case> cases = {
      {"HL*1**20*1~PRV*PT*ZZ~IEA~", {"2000A", "2000A", ""}},
      {"HL*1**20*1~NM1*85*2~IEA~", {H, "2010AA", ""}},
      {"NM1*41*2~HL*1**20*1~PRV*BI*ZZ~IEA~", {"1000A", H, "1000A", ""}},
      {"HL*2*1*22~PAT*19~IEA~", {"2000B", "2000B", ""}},
      {"CLM*1~SBR*P~PRV*PT~DTP*472~IEA~", {"2300", "", "2300", "2300", ""}},
      {"REF*1C*X~N3*A~LX*1~SV2*0450~IEA~", {"2010AA", "2010AA", "2400", "2400", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SegmentTable t = loadText(c.text);
    ASSERT_EQ(t.rowCount(), c.tags.size());
    for (std::size_t k = 1; k <= t.rowCount(); ++k) EXPECT_EQ(t.column(k, 4), c.tags[k - 1]) << k;
  }
}

TEST(SegmentTableLoad, StcIsNoStRowAndHasNoLevel) {
  SegmentTable t = loadText("ST*277*1~HL*1**22~STC*A1:20~HL*2**22~SE*4*1~IEA~");
  EXPECT_EQ(t.column(3, 3), "");
  EXPECT_EQ(t.column(3, 8), "1");  // STC did not reset the set counter
  EXPECT_EQ(t.column(4, 8), "2");
}

TEST(SegmentTableLoad, RowsWithoutSeparatorAndUnterminatedTail) {
  SegmentTable t = loadText("ISA*1~\r\nJUNK~\r\nIEA*1\r\n");
  ASSERT_EQ(t.rowCount(), 3u);
  EXPECT_EQ(t.id(2), "");
  EXPECT_EQ(t.text(2), "\r\nJUNK");
  EXPECT_EQ(t.id(3), "IEA");
  EXPECT_EQ(t.text(3), "\r\nIEA*1\r\n");
  EXPECT_TRUE(t.endsInsideSegment());

  // Line breaks and a final end-of-file byte after the last terminator are no segment.
  SegmentTable clean = loadText("ISA*1~\r\nIEA*1~\r\n\x1a");
  EXPECT_EQ(clean.rowCount(), 2u);
  EXPECT_FALSE(clean.endsInsideSegment());
}

TEST(SegmentTableLoad, StartOffsetSkipsBytesBeforeTheInterchange) {
  SegmentTable t;
  std::string text = "\xEF\xBB\xBFISA*1~GS*2~IEA*1~";
  loadSegmentTable(t, text, countTerminators(text, '~'), Delimiters{}, CTL70200AC(), 3);
  ASSERT_EQ(t.rowCount(), 3u);
  EXPECT_EQ(t.text(1), "ISA*1");
}

TEST(SegmentTableFile, MissingFileAndCounting) {
  qvtest::TempDir dir;
  std::vector<std::string> alerts;
  EXPECT_EQ(CTL70200AY(dir / "none.x12"), "");
  EXPECT_EQ(CTL70200I(dir / "none.x12", '~'), 0u);
  SegmentTable t;
  CTL70200B(dir / "none.x12", t, 2, Delimiters{}, CTL70200AC(), 0, 0, &alerts);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], (dir / "none.x12").string() + " File Not Found (1)");
  EXPECT_EQ(t.rowCount(), 2u);
  EXPECT_EQ(t.column(1, 1), "");

  qvtest::writeFile(dir / "a.x12", "A~B~C~");
  EXPECT_EQ(CTL70200I(dir / "a.x12", '~'), 3u);
}

TEST(SegmentTableFile, LoopListHas39IdsAndAnEmptyLastSlot) {
  LoopList l = CTL70200AC();
  ASSERT_EQ(l.size(), 40u);
  EXPECT_EQ(l[0], "1000A");
  EXPECT_EQ(l[15], "2310B");
  EXPECT_EQ(l[16], "2310B");
  EXPECT_EQ(l[21], "2330A");
  EXPECT_EQ(l[28], "2330H");
  EXPECT_EQ(l[29], "2400");
  EXPECT_EQ(l[36], "2420G");
  EXPECT_EQ(l[38], "2440");
  EXPECT_EQ(l[39], "");
}

TEST(SegmentTableFile, TableWithoutClaimsGivesStartIndexOne) {
  SegmentTable t = loadText("ST*834*1~INS*Y~SE*2*1~IEA~");
  EXPECT_EQ(CTL70200C(t, ClaimNumbering::File).starts, (std::vector<std::size_t>{1}));
  EXPECT_EQ(t.column(2, 8), "");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SegmentTableLoad, ProgressRisesToAHundredAndRowsStayCompact) {
  // Some thousands of segments: the meter hears of each percent at most once
  // and ends at 100.
  std::string bytes =
      "ISA*00*          *00*          *ZZ*A              *ZZ*B              *240115*1230*^*00501*000000001*0*T*:~"
      "GS*HC*A*B*20240115*1230*1*X*005010X222A1~ST*837*0001~";
  for (int i = 0; i < 5000; ++i) bytes += "NTE*ADD*LINE " + std::to_string(i) + "~";
  bytes += "SE*5002*0001~GE*1*1~IEA*1*000000001~";
  std::vector<int> seen;
  SegmentTable t;
  const Delimiters d{'~', '*', ':', '^'};
  loadSegmentTable(t, bytes, countTerminators(bytes, '~'), d, standardLoopList(), 0, 0,
                   [&](int percent) { seen.push_back(percent); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  EXPECT_LE(seen.size(), 102u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  ASSERT_EQ(t.rowCount(), 5006u);
  EXPECT_EQ(t.id(5003), "NTE");
  EXPECT_EQ(t.text(5003), "NTE*ADD*LINE 4999");
  // A row costs 12 bytes beside the file's own bytes; its claim numbers are
  // kept once for the whole run of rows that share them.
  EXPECT_EQ(sizeof(StoredSegmentRow), 12u);
  EXPECT_LT(t.rowBytes(), 5006u * 13u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The id every reader of a loaded table finds: the text before the first
// element separator, blanks, tabs, CR and LF around it dropped, any other
// byte kept; "" without a separator. The plain ids at a row's start and the
// ones with something odd near them must read alike.
TEST(SegmentIds, TheTextBeforeTheSeparatorWithoutTheBlanksAroundIt) {
  struct Case {
    const char* text;
    char separator;
    const char* id;
  };
  const Case cases[] = {
      {"ST*837*0001", '*', "ST"},     {"NM1*85*2", '*', "NM1"},      {"\r\nCLM*A1*10", '*', "CLM"},
      {"\nHL*1**20*1", '*', "HL"},    {"\n\r\nSE|12|0001", '|', "SE"}, {" ST*837", '*', "ST"},
      {"\tNM1*85", '*', "NM1"},       {"NM1 *85", '*', "NM1"},        {"N 1*85", '*', "N 1"},
      {"A B*C", '*', "A B"},          {"\fST*837", '*', "\fST"},      {"\r\n\fST*837", '*', "\fST"},
      {"ST1A*2", '*', "ST1A"},        {"*AB*CD", '*', ""},            {"A*B*C", '*', "A"},
      {"AB**", '*', "AB"},            {"A**B", '*', "A"},             {"ST*", '*', "ST"},
      {"IEA", '*', ""},               {"", '*', ""},                  {"\r\n", '*', ""},
      {"NM1*85", '|', ""},            {" \r\n N4 *X", '*', "N4"},     {"\r\n*", '*', ""},
      {"AB\r*C", '*', "AB"},          {"ABC\n*D", '*', "ABC"},        {"REF~EI", '~', "REF"},
  };
  for (const Case& c : cases) EXPECT_EQ(segmentIdOfText(c.text, c.separator), c.id) << '"' << c.text << '"';
}

// A loaded row keeps where its id lies in its text; every way of asking for
// the id (the row, the id alone, a copy of the row in another table, the
// table read with another separator) gives what the text itself gives.
TEST(SegmentIds, LoadedRowsGiveTheIdOfTheirText) {
  struct Case {
    std::string text;
    const char* id;      // with '*' as separator
    const char* idPipe;  // with '|'
  };
  const std::string manyBreaks(31, '\n');  // more line breaks than a row keeps before its id
  const std::vector<Case> cases = {
      {"ST*837*0001", "ST", ""},         {"\r\nCLM*A1*10", "CLM", ""},      {" \r\n N4 *X", "N4", ""},
      {"\fST*837", "\fST", ""},          {"IEA", "", ""},                    {"*AB", "", ""},
      {"ABCDEFG*1", "ABCDEFG", ""},      {"ABCDEFGH*1", "ABCDEFGH", ""},     {"A B*C", "A B", ""},
      {std::string(30, ' ') + "AB*1", "AB", ""},                           {manyBreaks + "HL*1", "HL", ""},
      {"AB|C*D", "AB|C", "AB"},          {"\r\nNM1|85*X", "NM1|85", "NM1"}, {"SE*2*1", "SE", ""},
  };
  std::string bytes;
  for (const Case& c : cases) bytes += c.text + "~";
  SegmentTable t;
  loadSegmentTable(t, bytes, countTerminators(bytes, '~'), Delimiters{'~', '*', ':', '^'}, standardLoopList());
  ASSERT_EQ(t.rowCount(), cases.size());
  SegmentTable copy = t.emptyCopy();
  for (std::size_t k = 1; k <= cases.size(); ++k) copy.appendPackedRow(t.packedRow(k));
  for (std::size_t k = 1; k <= cases.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    EXPECT_EQ(t.id(k), cases[k - 1].id);
    EXPECT_EQ(t.row(k).id, cases[k - 1].id);
    EXPECT_EQ(copy.id(k), cases[k - 1].id);
  }
  copy.setDelimiters(Delimiters{'~', '|', ':', '^'});
  for (std::size_t k = 1; k <= cases.size(); ++k) EXPECT_EQ(copy.id(k), cases[k - 1].idPipe) << "row " << k;
  // The loaded table itself still reads with '*'.
  EXPECT_EQ(t.id(12), "AB|C");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Claim numbers are kept once per run of rows: every row must read what a
// plain list of one entry per row holds, across the blocks the runs are
// found by, after rows are added one by one and after single rows are set.
TEST(ClaimRunsStore, EveryRowReadsAsAPlainListWhateverTheRunsAndBlocks) {
  auto numbers = [](int v) { return ClaimNumbers{v, v + 100, v + 200, v % 3}; };
  ClaimRuns runs;
  std::vector<ClaimNumbers> plain;
  // Runs ending just before, on and after the edges of blocks of 64 rows;
  // two neighbours with equal numbers (7, 7) read as one run.
  const int runLengths[][2] = {{1, 1}, {63, 2}, {64, 3}, {65, 4}, {1, 5}, {130, 6}, {2, 7}, {3, 7}, {1, 8}, {64, 9}};
  for (const auto& [length, value] : runLengths)
    for (int i = 0; i < length; ++i) {
      runs.push(numbers(value));
      plain.push_back(numbers(value));
    }
  auto expectSame = [&](const std::string& step) {
    ASSERT_EQ(runs.rowCount(), plain.size()) << step;
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(runs.at(i), plain[i]) << step << ", row " << i;
  };
  expectSame("pushed");
  EXPECT_EQ(runs.runs().size(), 9u);
  // Single rows set: the first and last rows, a run's first and last rows,
  // rows on block edges, a one-row run given its neighbours' numbers (three
  // runs become one) and a row set to what it holds already.
  const std::size_t last = plain.size() - 1;
  const std::pair<std::size_t, int> sets[] = {{0, 40}, {last, 41}, {64, 42}, {127, 43}, {128, 44},
                                              {192, 45}, {193, 4}, {100, 3}, {64, 3}, {last - 1, 9}};
  for (const auto& [row, value] : sets) {
    runs.set(row, numbers(value));
    plain[row] = numbers(value);
    expectSame("row " + std::to_string(row) + " set to " + std::to_string(value));
  }
  // Runs laid in from pieces, neighbours equal across a piece's edge.
  runs.assignRuns({{0, numbers(1)}, {70, numbers(1)}, {70 + 64, numbers(2)}, {200, numbers(3)}}, 260);
  plain.assign(260, numbers(3));
  std::fill(plain.begin(), plain.begin() + 134, numbers(1));
  std::fill(plain.begin() + 134, plain.begin() + 200, numbers(2));
  expectSame("assigned");
  EXPECT_EQ(runs.runs().size(), 3u);
}

// One segment (or `repeat` alike) with its columns 8, 10, 11 and 12 worked
// out by hand ("" for none).
struct NumberedSegment {
  std::string text;
  int repeat;
  const char* set;
  const char* file;
  const char* interchange;
  const char* hl20;
};

std::vector<NumberedSegment> expand(const std::vector<NumberedSegment>& segments) {
  std::vector<NumberedSegment> rows;
  for (const NumberedSegment& s : segments)
    for (int i = 0; i < s.repeat; ++i) rows.push_back(s);
  return rows;
}

void expectNumbers(const SegmentTable& t, const std::vector<NumberedSegment>& rows, const std::string& what) {
  ASSERT_EQ(t.rowCount(), rows.size()) << what;
  for (std::size_t k = 1; k <= rows.size(); ++k) {
    const NumberedSegment& e = rows[k - 1];
    SCOPED_TRACE(what + ", row " + std::to_string(k) + " " + e.text);
    EXPECT_EQ(t.text(k), e.text);
    EXPECT_EQ(t.column(k, 8), e.set);
    EXPECT_EQ(t.column(k, 10), e.file);
    EXPECT_EQ(t.column(k, 11), e.interchange);
    EXPECT_EQ(t.column(k, 12), e.hl20);
    const SegmentRow row = t.row(k);
    EXPECT_EQ(std::to_string(row.setClaim), *e.set ? std::string(e.set) : "-1");
    EXPECT_EQ(std::to_string(t.packedRow(k).hl20Count), *e.hl20 ? std::string(e.hl20) : "-1");
  }
}

// Two 837 sets in one interchange, claims long enough to run across the
// blocks the numbers are found by: the numbers change at HL, ST and the
// closing IEA, and stay the same through NTE, SE and GE.
const std::string kIsa =
    "ISA*00*          *00*          *ZZ*A              *ZZ*B              *240115*1230*^*00501*000000001*0*T*:";
const std::vector<NumberedSegment> kTwoSets = {
    {kIsa, 1, "", "", "", "0"},
    {"GS*HC*A*B*20240115*1230*1*X*005010X222A1", 1, "", "", "", "0"},
    {"ST*837*0001", 1, "", "", "", "0"},
    {"BHT*0019*00*1*20240115*1230*CH", 1, "", "", "", "0"},
    {"HL*1**20*1", 1, "", "", "", "1"},
    {"NM1*85*2*CLINIC A", 1, "", "", "", "1"},
    {"HL*2*1*22*0", 1, "1", "1", "1", "1"},
    {"CLM*A1*10", 1, "1", "1", "1", "1"},
    {"NTE*ADD*A", 70, "1", "1", "1", "1"},
    {"SE*75*0001", 1, "1", "1", "1", "1"},
    {"ST*837*0002", 1, "", "", "", "1"},
    {"BHT*0019*00*2*20240115*1230*CH", 1, "", "", "", "1"},
    {"HL*1**20*1", 1, "", "", "", "2"},
    {"NM1*85*2*CLINIC B", 1, "", "", "", "2"},
    {"HL*2*1*22*0", 1, "1", "2", "2", "2"},
    {"CLM*B1*20", 1, "1", "2", "2", "2"},
    {"NTE*ADD*B", 3, "1", "2", "2", "2"},
    {"HL*3*1*22*0", 1, "2", "3", "3", "2"},
    {"CLM*B2*30", 1, "2", "3", "3", "2"},
    {"NTE*ADD*C", 60, "2", "3", "3", "2"},
    {"SE*71*0002", 1, "2", "3", "3", "2"},
    {"GE*2*1", 1, "2", "3", "3", "2"},
    {"IEA*1*000000001", 1, "", "", "", ""},
};

SegmentTable loadTwoSets(const LoadSplit& split) {
  std::string bytes;
  for (const NumberedSegment& s : expand(kTwoSets)) bytes += s.text + "~";
  SegmentTable t;
  loadSegmentTable(t, bytes, countTerminators(bytes, '~'), Delimiters{'~', '*', ':', '^'}, standardLoopList(), 0, 0,
                   {}, split);
  return t;
}

TEST(ClaimRunsStore, NumbersChangeAtHlStAndIeaThroughLoadsSetsAndMerges) {
  const std::vector<NumberedSegment> rows = expand(kTwoSets);
  expectNumbers(loadTwoSets({}), rows, "whole");
  // Cut into small pieces on three threads: runs meet at the pieces' edges.
  SegmentTable t = loadTwoSets(LoadSplit{97, 3});
  expectNumbers(t, rows, "pieces");
  // Claim 1 of set 1 starts at row 7, set 2's claims at 84 and 89.
  EXPECT_EQ(findClaimStarts(t, ClaimNumbering::File).starts, (std::vector<std::size_t>{7, 84, 89}));
  EXPECT_EQ(findClaimStarts(t, ClaimNumbering::Set).starts, (std::vector<std::size_t>{7, 89}));

  // Single rows renumbered: inside a long run, at a run's first row, the
  // row after a block edge; their neighbours keep their numbers.
  std::vector<NumberedSegment> changed = rows;
  const std::pair<std::size_t, const char*> sets[] = {{40, "9"}, {7, "8"}, {65, "7"}, {79, "6"}};
  for (const auto& [k, value] : sets) {
    const ClaimNumbers before = t.claimNumbers(k);
    t.setClaimNumbers(k, std::stoi(value), std::stoi(value), std::stoi(value));
    changed[k - 1].set = changed[k - 1].file = changed[k - 1].interchange = value;
    EXPECT_EQ(t.claimNumbers(k).hl20Count, before.hl20Count);
  }
  expectNumbers(t, changed, "rows set");

  // The sets merged: set 2's heading rows (ST, BHT) go, its billing
  // provider stays, its claims take 2 and 3 in column 8 and keep 10 and
  // 11; the closing IEA takes the last claim's numbers.
  const std::vector<NumberedSegment> merged = expand({
      {kIsa, 1, "", "", "", "0"},
      {"GS*HC*A*B*20240115*1230*1*X*005010X222A1", 1, "", "", "", "0"},
      {"ST*837*0001", 1, "", "", "", "0"},
      {"BHT*0019*00*1*20240115*1230*CH", 1, "", "", "", "0"},
      {"HL*1**20*1", 1, "", "", "", "1"},
      {"NM1*85*2*CLINIC A", 1, "", "", "", "1"},
      {"HL*2*1*22*0", 1, "1", "1", "1", "1"},
      {"CLM*A1*10", 1, "1", "1", "1", "1"},
      {"NTE*ADD*A", 70, "1", "1", "1", "1"},
      {"SE*75*0001", 1, "1", "1", "1", "1"},
      {"HL*1**20*1", 1, "", "", "", "2"},
      {"NM1*85*2*CLINIC B", 1, "", "", "", "2"},
      {"HL*2*1*22*0", 1, "2", "2", "2", "2"},
      {"CLM*B1*20", 1, "2", "2", "2", "2"},
      {"NTE*ADD*B", 3, "2", "2", "2", "2"},
      {"HL*3*1*22*0", 1, "3", "3", "3", "2"},
      {"CLM*B2*30", 1, "3", "3", "3", "2"},
      {"NTE*ADD*C", 60, "3", "3", "3", "2"},
      {"SE*71*0002", 1, "3", "3", "3", "2"},
      {"GE*2*1", 1, "3", "3", "3", "2"},
      {"IEA*1*000000001", 1, "3", "3", "3", ""},
  });
  SegmentTable whole = loadTwoSets(LoadSplit{97, 3});
  expectNumbers(mergeSets(whole, 2), merged, "merged copy");
  expectNumbers(whole, rows, "source of the copy");
  mergeSetsInPlace(whole, 2);
  expectNumbers(whole, merged, "merged in place");

  // Set 2 cut out with the ISA and GS: its claims numbered again from 1
  // in all three columns ("0" before the first), the HL*20 count kept.
  const SegmentTable second = transactionSetTable(loadTwoSets({}), 2);
  const std::vector<NumberedSegment> cut = expand({
      {kIsa, 1, "", "", "", "0"},
      {"GS*HC*A*B*20240115*1230*1*X*005010X222A1", 1, "", "", "", "0"},
      {"ST*837*0002", 1, "0", "0", "0", "1"},
      {"BHT*0019*00*2*20240115*1230*CH", 1, "0", "0", "0", "1"},
      {"HL*1**20*1", 1, "0", "0", "0", "2"},
      {"NM1*85*2*CLINIC B", 1, "0", "0", "0", "2"},
      {"HL*2*1*22*0", 1, "1", "1", "1", "2"},
      {"CLM*B1*20", 1, "1", "1", "1", "2"},
      {"NTE*ADD*B", 3, "1", "1", "1", "2"},
      {"HL*3*1*22*0", 1, "2", "2", "2", "2"},
      {"CLM*B2*30", 1, "2", "2", "2", "2"},
      {"NTE*ADD*C", 60, "2", "2", "2", "2"},
      {"SE*71*0002", 1, "2", "2", "2", "2"},
      {"GE*2*1", 1, "2", "2", "2", "2"},
      {"IEA*1*000000001", 1, "2", "2", "2", ""},
  });
  expectNumbers(second, cut, "set 2");
}

}  // namespace
}  // namespace qv
