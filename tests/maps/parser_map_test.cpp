/*
 * Tests the map reader, its line and column rules, the field table built from it, the key and
 * qualifier predicates, script paths, error reporting, kept readings and writing. parseMap and
 * readParserMap turn text into a ParserMap. Its lines vector keeps every line in order, each with
 * its kind and an index into fields, segments or screens. Typed views such as keyField, version
 * and envelope hold the decided values. placeMapFields moves field columns into a
 * ParserFieldTable, while appendMapLine, replaceMapLine and mapFileBytes must keep lines and views
 * in step, so that reading written bytes gives back an equal map.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "maps/entry_points.h"
#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Parses the text under a fixed name and records a test failure if an error is reported. It still
// returns the map so the caller's checks run.
qv::ParserMap parsed(std::string_view text) {
  qv::ParserMapResult r = qv::parseMap(text, "test.cfg");
  EXPECT_TRUE(r.ok()) << r.error;
  return r.map;
}

std::vector<std::string> fieldNames(const qv::ParserMap& map) {
  std::vector<std::string> names;
  for (const auto& f : map.fields) names.emplace_back(f.fieldName());
  return names;
}

// Turns a braced list into a vector of views so splitSegmentElements results can be compared with
// ==. The views point at string literals, which outlive the call.
std::vector<std::string_view> elements(std::initializer_list<std::string_view> list) { return list; }

}  // namespace

// ---------------------------------------------------------------------------
// Line rules

TEST(ParserMapLines, EveryLineEndAndAnUnterminatedLastLineRead) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"CR LF", "KEYFIELD=CLM\r\nFIELD=A,1\r\nFIELD=B,2\r\n"},
      {"CR LF and 0x1A", "KEYFIELD=CLM\r\nFIELD=A,1\r\nFIELD=B,2\r\n\x1A"},
      {"LF only", "KEYFIELD=CLM\nFIELD=A,1\nFIELD=B,2\n"},
      {"CR only", "KEYFIELD=CLM\rFIELD=A,1\rFIELD=B,2\r"},
      {"no final line end", "KEYFIELD=CLM\r\nFIELD=A,1\r\nFIELD=B,2"},
      {"LF, no final line end", "KEYFIELD=CLM\nFIELD=A,1\nFIELD=B,2"},
      {"vertical tabs dropped", "KEY\vFIELD=CLM\r\nFIELD=A,1\v\r\n\vFIELD=B,2\r\n"},
      {"blanks and tabs around lines", "  KEYFIELD=CLM \r\n\tFIELD=A,1\t\r\n FIELD=B,2 \r\n"},
  };
  // Each variant must give the same two fields, width and key. So line ends, a final end-of-file
  // byte, vertical tabs (KEY\vFIELD reads as KEYFIELD) and blanks or tabs around a line never
  // change what is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qv::ParserMap map = parsed(c.text);
    EXPECT_EQ(fieldNames(map), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(map.fields.size(), 2u);
    EXPECT_EQ(map.fields[1].fieldWidth(), "2");
    EXPECT_EQ(map.keyField.value, "CLM");
    EXPECT_TRUE(map.keyField.given);
  }
}

// Each CR, LF or CR LF pair ends exactly one line. CR CR leaves an empty line between A and B,
// while LF CR ends two lines. A final line end adds no empty line after it.
TEST(ParserMapLines, EachLineEndEndsOneLineWhateverTheMix) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\rB\n\nC\r\n\r\nD", {"A", "", "B", "", "C", "", "D"}},
      {"\n\rX\r", {"", "", "X"}},
      {"X\r\n\n", {"X", ""}},
      {"X", {"X"}},
      {"\r\nX\n\r", {"", "X", ""}},
  };
  for (const Case& c : cases) {
    qv::ParserMapResult r = qv::parseMap(c.text, "m.cfg");
    ASSERT_TRUE(r.ok()) << r.error;
    std::vector<std::string> texts;
    for (const qv::MapLine& line : r.map.lines) texts.emplace_back(line.text);
    EXPECT_EQ(texts, c.lines) << c.text;
  }
}

// Keywords before = match without case and after leading blanks. Envelope keys such as ISA06 and
// ST3 match only in upper case at the very first column. The keyword must be followed directly by
// =, so FIELD SUBID, FIELDS=X and a leading asterisk all give Other.
TEST(ParserMapLines, KeywordRecognition) {
  struct Case {
    std::string line;
    qv::MapLineKind kind;
  } cases[] = {
      {"FIELD=SUBID,16", qv::MapLineKind::Field},
      {"field=subid,16", qv::MapLineKind::Field},
      {"  Field=SubId", qv::MapLineKind::Field},
      {"KEYFIELD=CLM", qv::MapLineKind::KeyRecord},
      {"keyheaderfield=hl,,,20", qv::MapLineKind::KeyHeader},
      {"KEYDOCFIELD=ST", qv::MapLineKind::KeyDocument},
      {"KEYLINEFIELD=SV1", qv::MapLineKind::KeyLine},
      {"KEYTRAILERFIELD=SE", qv::MapLineKind::KeyTrailer},
      {"X12TRANSACTIONTYPE=837P", qv::MapLineKind::TransactionType},
      {"Version=4010", qv::MapLineKind::Version},
      {"SEGMENT=2,NM1", qv::MapLineKind::Segment},
      {"screen=1,a", qv::MapLineKind::Screen},
      {"ISA06=SENDER", qv::MapLineKind::Envelope},
      {"ST3=005010X222A1", qv::MapLineKind::Envelope},
      // Envelope keys only at the very start of the line as written, in upper case.
      {" ISA06=SENDER", qv::MapLineKind::Other},
      {"isa06=SENDER", qv::MapLineKind::Other},
      {"*FIELD=COMMENTED,1", qv::MapLineKind::Other},
      {"FIELD SUBID", qv::MapLineKind::Other},
      {"FIELDS=X", qv::MapLineKind::Other},
      {"", qv::MapLineKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::mapLineKind(c.line), c.kind) << c.line;
}

// Values of key, type and version lines are upper-cased, while FIELD=, SEGMENT= and SCREEN= rows
// keep their text as written.
TEST(ParserMapLines, KeyValuesUpperCasedFieldRowsKeepCase) {
  qv::ParserMap map = parsed(
      "x12transactiontype=837i\r\nversion=5010\r\nkeyfield=hl,,,22\r\n"
      "field=SubLName,35,nm1,il,2,3\r\nsegment=2,Nm1:SubLName,il\r\nscreen=1,Subscriber\r\n");
  EXPECT_EQ(map.transactionType, "837I");
  EXPECT_EQ(map.version, "5010");
  EXPECT_EQ(map.keyField.value, "HL,,,22");
  ASSERT_EQ(map.fields.size(), 1u);
  EXPECT_EQ(map.fields[0].fieldName(), "SubLName");
  EXPECT_EQ(map.fields[0].segment(), "nm1");
  EXPECT_EQ(map.fields[0].segmentQualifier(), "il");
  ASSERT_EQ(map.segments.size(), 1u);
  EXPECT_EQ(map.segments[0].segmentId(), "Nm1");
  ASSERT_EQ(map.screens.size(), 1u);
  EXPECT_EQ(map.screens[0].slots, (std::vector<std::string>{"1", "Subscriber"}));
}

TEST(ParserMapLines, EveryLineKeptInOrder) {
  // Every line is kept, including comments, blank lines and repeated keys. item indexes the line
  // within its own kind, so FIELD=B, the second field line, has item 1.
  qv::ParserMap map = parsed("* header\r\n\r\nFIELD=A\r\nnonsense\r\nKEYFIELD=CLM\r\nKEYFIELD=CLP\r\nFIELD=B\r\n");
  ASSERT_EQ(map.lines.size(), 7u);
  EXPECT_EQ(map.lines[0].text, "* header");
  EXPECT_EQ(map.lines[1].text, "");
  EXPECT_EQ(map.lines[3].kind, qv::MapLineKind::Other);
  EXPECT_EQ(map.lines[4].kind, qv::MapLineKind::KeyRecord);
  EXPECT_EQ(map.lines[5].kind, qv::MapLineKind::KeyRecord);
  EXPECT_EQ(map.lines[6].kind, qv::MapLineKind::Field);
  EXPECT_EQ(map.lines[6].item, 1u);
}

// ---------------------------------------------------------------------------
// First-wins and last-wins

TEST(ParserMapRepeats, KeysLastWinsEnvelopeFirstWins) {
  // Repeated key, type and version lines keep the last value, but each envelope key keeps its
  // first. mapEnvelopeSetting reads a key never given as empty text, while the optional field
  // holds no value.
  qv::ParserMap map = parsed(
      "X12TRANSACTIONTYPE=835\r\nX12TRANSACTIONTYPE=837P\r\n"
      "VERSION=4010\r\nVERSION=5010\r\n"
      "KEYFIELD=CLM\r\nKEYFIELD=HL,,,22\r\n"
      "KEYHEADERFIELD=HL,,,20\r\nKEYHEADERFIELD=HL,,,19\r\n"
      "KEYLINEFIELD=SV1\r\nKEYLINEFIELD=SV2\r\n"
      "KEYTRAILERFIELD=SE\r\nKEYTRAILERFIELD=LX\r\n"
      "KEYDOCFIELD=BHT\r\nKEYDOCFIELD=ST\r\n"
      "ISA06=FIRSTSENDER\r\nISA06=SECONDSENDER\r\n"
      "ISA13=\r\nISA13=123456789\r\n"
      "GS8=005010X222A1\r\n");
  EXPECT_EQ(map.transactionType, "837P");
  EXPECT_EQ(map.version, "5010");
  EXPECT_EQ(map.keyField.entries, (std::vector<std::string>{"HL", "", "", "22"}));
  EXPECT_EQ(map.keyHeaderField.value, "HL,,,19");
  EXPECT_EQ(map.keyLineField.value, "SV2");
  EXPECT_EQ(map.keyTrailerField.value, "LX");
  EXPECT_EQ(map.keyDocField.value, "ST");
  EXPECT_EQ(map.envelope.isa06, std::optional<std::string>("FIRSTSENDER"));
  // An empty first setting still wins.
  EXPECT_EQ(map.envelope.isa13, std::optional<std::string>(""));
  EXPECT_EQ(qv::mapEnvelopeSetting(map.envelope, "GS8="), "005010X222A1");
  EXPECT_EQ(qv::mapEnvelopeSetting(map.envelope, "ISA05="), "");
  EXPECT_FALSE(map.envelope.isa05.has_value());
  // Every occurrence is kept as a line for readers with their own rules.
  int keyLines = 0;
  for (const auto& l : map.lines) keyLines += l.kind == qv::MapLineKind::KeyRecord;
  EXPECT_EQ(keyLines, 2);
}

TEST(ParserMapRepeats, FirstOccurrenceForReadersThatWantIt) {
  // firstMapLineValue returns the text after = on the first line of a kind, or the whole line for
  // Other, and no value when no such line exists. The keyHeaderField view still holds the last
  // value.
  qv::ParserMap map = parsed("* c\r\nKeyHeaderField=HL,,,20\r\nKEYHEADERFIELD=HL,,,19\r\nISA08=RECV\r\n");
  EXPECT_EQ(qv::firstMapLineValue(map, qv::MapLineKind::KeyHeader), std::optional<std::string>("HL,,,20"));
  EXPECT_EQ(qv::firstMapLineValue(map, qv::MapLineKind::Envelope), std::optional<std::string>("RECV"));
  EXPECT_EQ(qv::firstMapLineValue(map, qv::MapLineKind::Other), std::optional<std::string>("* c"));
  EXPECT_FALSE(qv::firstMapLineValue(map, qv::MapLineKind::Version).has_value());
  EXPECT_EQ(map.keyHeaderField.value, "HL,,,19");
}

TEST(ParserMapRepeats, EnvelopeValueKeepsTheLineAsWritten) {
  // Envelope values keep trailing blanks, unlike trimmed lines elsewhere.
  qv::ParserMap map = parsed("ISA06=Sender Id  \r\nST2=0001\r\n");
  EXPECT_EQ(map.envelope.isa06, std::optional<std::string>("Sender Id  "));
  EXPECT_EQ(map.envelope.st2, std::optional<std::string>("0001"));
}

TEST(ParserMapKeys, KeyListsAndCounts) {
  // Entries are cut at every comma and empty ones are kept, so HL,,,20 has four entries and 20
  // sits at index 3.
  qv::ParserMap map = parsed("KEYHEADERFIELD=HL,,,20\r\nKEYFIELD=CLM\r\n");
  EXPECT_EQ(map.keyHeaderField.entries, (std::vector<std::string>{"HL", "", "", "20"}));
  EXPECT_EQ(map.keyHeaderField.entryCount(), 4u);
  EXPECT_EQ(map.keyField.entryCount(), 1u);
  // A key the map does not give: a one-entry list of empty text, counted 0.
  EXPECT_FALSE(map.keyLineField.given);
  EXPECT_EQ(map.keyLineField.entries, (std::vector<std::string>{""}));
  EXPECT_EQ(map.keyLineField.entryCount(), 0u);
  EXPECT_EQ(qv::splitKeyList(""), (std::vector<std::string>{""}));
  EXPECT_EQ(qv::splitKeyList("HL,"), (std::vector<std::string>{"HL", ""}));
}

// ---------------------------------------------------------------------------
// FIELD= columns and numbers

TEST(ParserMapFields, ColumnsByPosition) {
  // Columns are counted by position from 1. A FIELD= line with more than 19 columns keeps only the
  // first 19, and an empty FIELD= still has one empty column. The numeric accessors read the same
  // text through mapColumnNumber.
  qv::ParserMap map = parsed(
      "FIELD=SUBID,16,NM1,IL,2,9\r\n"
      "FIELD=REFID,30,REF,EI:SY,2,2,\r\n"
      "FIELD=N,1,SV2,,,2,3,COND,2,4,1,Desc,5,6,codes.scr,SV2,0450,2,TOGGLE,EXTRA20,EXTRA21\r\n"
      "FIELD=\r\n");
  ASSERT_EQ(map.fields.size(), 4u);
  const qv::ParserMapField& subid = map.fields[0];
  EXPECT_EQ(subid.fieldName(), "SUBID");
  EXPECT_EQ(subid.width(), 16);
  EXPECT_EQ(subid.segment(), "NM1");
  EXPECT_EQ(subid.segmentQualifier(), "IL");
  EXPECT_EQ(subid.qualifierPositionNumber(), 2);
  EXPECT_EQ(subid.elementPositionNumber(), 9);
  EXPECT_EQ(subid.subelementPosition(), "");
  EXPECT_EQ(subid.columnCount(), 6);

  // A trailing comma: an empty last column, the same as leaving it out.
  EXPECT_EQ(map.fields[1].columnCount(), 7);
  EXPECT_EQ(map.fields[1].subelementPosition(), "");
  EXPECT_EQ(map.fields[1].subelementPositionNumber(), 0);

  // Column 19 holds TOGGLE; EXTRA20 and EXTRA21 are dropped.
  const qv::ParserMapField& full = map.fields[2];
  const char* expected[] = {"N", "1", "SV2", "", "", "2", "3", "COND", "2", "4",
                            "1", "Desc", "5", "6", "codes.scr", "SV2", "0450", "2", "TOGGLE"};
  for (int c = 1; c <= 19; ++c) EXPECT_EQ(qv::parserMapFieldColumn(full, c), expected[c - 1]) << "column " << c;
  // Columns beyond 19 are ignored.
  EXPECT_EQ(full.columnCount(), 19);
  EXPECT_EQ(qv::parserMapFieldColumn(full, 20), "");
  EXPECT_EQ(full.occurrenceNumber(), 2);
  EXPECT_EQ(full.levelNumber(), 4);
  EXPECT_EQ(full.serviceLineNumberValue(), 1);
  EXPECT_EQ(full.dataStartingPositionNumber(), 5);
  EXPECT_EQ(full.dataLengthNumber(), 6);
  EXPECT_EQ(full.previousQualifierPositionNumber(), 2);

  EXPECT_EQ(map.fields[3].fieldName(), "");
  EXPECT_EQ(map.fields[3].columnCount(), 1);
}

// mapColumnNumber skips leading blanks and tabs, then reads digits up to the first non-digit. A
// sign counts as a non-digit and gives 0, and values past the int range are clamped to 2147483647.
TEST(ParserMapFields, NumericColumnsTakeLeadingDigits) {
  struct Case {
    std::string text;
    int number;
  } cases[] = {
      {"", 0},          {"0", 0},   {"12", 12},   {"12AB", 12}, {"AB", 0},
      {" 7", 7},        {"\t3", 3}, {"3 4", 3},   {"-3", 0},    {"+3", 0},
      {"007", 7},       {"1.5", 1}, {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::mapColumnNumber(c.text), c.number) << "'" << c.text << "'";
}

// Labels are indexed 1 to 19 like the columns and compared as exact text. Any index outside that
// range gives empty text.
TEST(ParserMapFields, LabelsOfTheMapLog) {
  EXPECT_EQ(qv::parserMapFieldLabel(1), "Field Name");
  EXPECT_EQ(qv::parserMapFieldLabel(2), "Field width");
  EXPECT_EQ(qv::parserMapFieldLabel(9), "Occurence");
  EXPECT_EQ(qv::parserMapFieldLabel(13), "Data Starting Position Within the Field");
  EXPECT_EQ(qv::parserMapFieldLabel(18), "Previous Segment Qualifier Position");
  EXPECT_EQ(qv::parserMapFieldLabel(19), "Toggle Off Field");
  EXPECT_EQ(qv::parserMapFieldLabel(0), "");
  EXPECT_EQ(qv::parserMapFieldLabel(20), "");
}

// ---------------------------------------------------------------------------
// SEGMENT= and SCREEN= rows

TEST(ParserMapTemplates, SegmentSlots) {
  // A SEGMENT= row's first slot is the output level and its second the segment id, with a required
  // field name after a colon. elements holds the slots after those two, so slot(5) is elements[2],
  // and any slot past the end reads empty.
  qv::ParserMap map = parsed(
      "SEGMENT=2,NM1:PAYERNAME,PR,2,$PAYERNAME\r\n"
      "SEGMENT=1,BHT,0019,00\r\n"
      "SEGMENT=3\r\n");
  ASSERT_EQ(map.segments.size(), 3u);
  const qv::SegmentTemplate& nm1 = map.segments[0];
  EXPECT_EQ(nm1.outputLevel(), 2);
  EXPECT_EQ(nm1.segmentId(), "NM1");
  EXPECT_EQ(nm1.requiredField(), "PAYERNAME");
  EXPECT_EQ(nm1.elements, (std::vector<std::string>{"PR", "2", "$PAYERNAME"}));
  EXPECT_EQ(nm1.slot(5), "$PAYERNAME");
  EXPECT_EQ(nm1.slot(6), "");
  EXPECT_EQ(map.segments[1].segmentId(), "BHT");
  EXPECT_EQ(map.segments[1].requiredField(), "");
  EXPECT_EQ(map.segments[2].outputLevel(), 3);
  EXPECT_EQ(map.segments[2].segmentId(), "");
}

TEST(ParserMapTemplates, RowsStopAtThirtySlots) {
  // slots holds 32 values, but rows keep at most 30 slots. So the segment keeps 28 elements after
  // its level and id, and the screen keeps 30 slots ending at "30".
  std::string slots = "1,ID";
  for (int i = 3; i <= 32; ++i) slots += "," + std::to_string(i);
  qv::ParserMap map = parsed("SEGMENT=" + slots + "\r\nSCREEN=" + slots + "\r\n");
  ASSERT_EQ(map.segments.size(), 1u);
  EXPECT_EQ(map.segments[0].elements.size(), 28u);
  EXPECT_EQ(map.segments[0].slot(30), "30");
  ASSERT_EQ(map.screens.size(), 1u);
  EXPECT_EQ(map.screens[0].slots.size(), 30u);
  EXPECT_EQ(map.screens[0].slots.back(), "30");
}

// ---------------------------------------------------------------------------
// Placement into the engine's field table

TEST(ParserFieldTablePlacement, MapColumnsGoToTheirTableColumns) {
  // placeMapFields writes map columns 1 to 14 into table columns 1 to 14 and leaves 15 and 16
  // empty. It puts map column 15 in 17, sets column 18 to a counter starting at "0", and places
  // map columns 16 to 19 in 19 to 22.
  qv::ParserMap map = parsed(
      "FIELD=C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,C12,C13,C14,C15,C16,C17,C18,C19\r\n"
      "FIELD=SHORT,5,CLM\r\n");
  qv::ParserFieldTable table = qv::placeMapFields(map);
  ASSERT_EQ(table.rows.size(), 2u);
  // expected is indexed by table column, so entry 0 is never read.
  const char* expected[23] = {nullptr, "C1",  "C2",  "C3",  "C4",  "C5",  "C6",  "C7",
                              "C8",    "C9",  "C10", "C11", "C12", "C13", "C14", "",
                              "",      "C15", "0",   "C16", "C17", "C18", "C19"};
  for (int c = 1; c <= 22; ++c)
    EXPECT_EQ(qv::fieldTableColumnText(table.rows[0], c), expected[c]) << "table column " << c;
  // Columns a FIELD= line did not give are empty text; the counter is 0.
  for (int c = 4; c <= 22; ++c)
    EXPECT_EQ(qv::fieldTableColumnText(table.rows[1], c), c == 18 ? "0" : "") << "table column " << c;
  // Table column numbers outside 1 to 22 read as empty text.
  EXPECT_EQ(qv::fieldTableColumnText(table.rows[1], 0), "");
  EXPECT_EQ(qv::fieldTableColumnText(table.rows[1], 23), "");

  // placement maps a map column to its table column. Map columns outside 1 to 19 give 0.
  const int placement[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19, 20, 21, 22};
  for (int m = 1; m <= 19; ++m) EXPECT_EQ(qv::fieldTableColumnOfMapColumn(m), placement[m]) << "map column " << m;
  EXPECT_EQ(qv::fieldTableColumnOfMapColumn(20), 0);

  // nameList and segmentList hold each row's field name and segment in row order. CTL61100AB
  // returns one of them by FieldTableList, and any other value gives an empty list.
  EXPECT_EQ(table.nameList, (std::vector<std::string>{"C1", "SHORT"}));
  EXPECT_EQ(table.segmentList, (std::vector<std::string>{"C3", "CLM"}));
  EXPECT_EQ(qv::CTL61100AB(table, qv::FieldTableList::Names), table.nameList);
  EXPECT_EQ(qv::CTL61100AB(table, qv::FieldTableList::Segments), table.segmentList);
  EXPECT_TRUE(qv::CTL61100AB(table, static_cast<qv::FieldTableList>(3)).empty());
}

TEST(ParserFieldTablePlacement, MapWithoutFieldsGivesEmptyTable) {
  qv::ParserFieldTable table = qv::placeMapFields(parsed("KEYFIELD=CLM\r\n"));
  EXPECT_TRUE(table.rows.empty());
  EXPECT_TRUE(table.nameList.empty());
}

// Rows are kept in blocks of 64: a map of 150 rows spans three blocks, and
// every row must keep its place, through reading, copying and placing.
TEST(ParserFieldTablePlacement, LongMapKeepsEveryRowInPlace) {
  // Segments cycle through seven names, so a row shifted to the wrong place shows as a mismatch.
  std::string text = "KEYFIELD=CLM\r\n";
  for (int i = 0; i < 150; ++i) text += "FIELD=N" + std::to_string(i) + ",5,S" + std::to_string(i % 7) + "\r\n";
  const qv::ParserMap map = parsed(text);
  ASSERT_EQ(map.fields.size(), 150u);
  const qv::ParserFieldTable table = qv::placeMapFields(map);
  ASSERT_EQ(table.rows.size(), 150u);
  for (std::size_t i = 0; i < 150; ++i) {
    const std::string name = "N" + std::to_string(i);
    EXPECT_EQ(map.fields[i].fieldName(), name);
    // lines[i + 1] skips the KEYFIELD= line, and each field line's item equals its field index.
    EXPECT_EQ(map.lines[i + 1].item, i);
    EXPECT_EQ(table.rows[i].fieldName(), name);
    EXPECT_EQ(table.rows[i].segment(), "S" + std::to_string(i % 7));
    EXPECT_EQ(table.nameList[i], name);
  }
  EXPECT_EQ(map.fields.back().fieldName(), "N149");
  EXPECT_EQ(std::distance(map.fields.begin(), map.fields.end()), 150);

  // Changing one width in row 130, past the first two blocks, must make the copy differ, so
  // comparison reaches the later blocks.
  qv::ParserMap copy = map;
  EXPECT_EQ(copy, map);
  copy.fields[130].setFieldWidth("6");
  EXPECT_NE(copy, map);

  // Rows put in the middle and taken off the end, as a table repeats a
  // service line block.
  qv::RowBlocks<int> rows;
  for (int i = 0; i < 130; ++i) rows.push_back(i);
  const std::vector<int> added{-1, -2};
  rows.insert(rows.begin() + 64, added.begin(), added.end());
  ASSERT_EQ(rows.size(), 132u);
  EXPECT_EQ(rows[63], 63);
  EXPECT_EQ(rows[64], -1);
  EXPECT_EQ(rows[65], -2);
  EXPECT_EQ(rows[66], 64);
  EXPECT_EQ(rows.back(), 129);
  rows.resize(64);
  EXPECT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows.back(), 63);
  rows.resize(66);
  EXPECT_EQ(rows[65], 0);
}

// ---------------------------------------------------------------------------
// Key-list and qualifier predicates

TEST(ParserMapPredicates, HeaderKey) {
  // Each case pairs a key list with a segment already split into elements, element 0 being the id.
  // Key entry i is checked against element i.
  struct Case {
    std::string key;
    std::vector<std::string_view> segment;
    bool matches;
  } cases[] = {
      {"HL,,,20", {"HL", "1", "", "20", "1"}, true},
      {"HL,,,20", {"HL", "2", "1", "22", "0"}, false},
      {"HL,,,20", {"NM1", "85"}, false},
      {"HL", {"HL", "9", "", "22"}, true},
      // Further entries all empty: never matches.
      {"HL,,", {"HL", "1"}, false},
      // The last non-empty entry decides.
      {"HL,1,,22", {"HL", "9", "", "22"}, true},
      {"HL,1,,22", {"HL", "1", "", "20"}, false},
      // An empty element satisfies any entry; a missing one counts as empty.
      {"HL,,,20", {"HL", "1"}, true},
      // The entry must begin with the segment's text.
      {"HL,,,20", {"HL", "1", "", "2"}, true},
      {"HL,,,2", {"HL", "1", "", "20"}, false},
      // An empty segment satisfies every key, also a key not given.
      {"", {""}, true},
      {"HL,,,20", {""}, true},
  };
  // Failures print the key and the segment id, since a segment's other elements vary from case to
  // case.
  for (const Case& c : cases) {
    EXPECT_EQ(qv::headerKeyMatches(qv::splitKeyList(c.key), c.segment), c.matches)
        << c.key << " / " << c.segment[0];
  }
}

TEST(ParserMapPredicates, RecordKeyAdvancesAndIdOnlyKeys) {
  // recordKeyAdvances returns a count, not a flag. A matching id-only key gives 1, HL,3,,22 on its
  // segment gives 2 where HL,,,22 gives 1, and a mismatch or a key of only empty entries gives 0.
  // An empty segment gives 1 even for an empty key, while an empty key gives 0 for CLM.
  struct Case {
    std::string key;
    std::vector<std::string_view> segment;
    int advances;
  } cases[] = {
      {"HL,,,22", {"HL", "3", "2", "22", "0"}, 1},
      {"HL,,,22", {"HL", "2", "1", "20", "1"}, 0},
      {"CLM", {"CLM", "A1", "100"}, 1},
      {"CLM", {"CLP", "A1"}, 0},
      {"HL,,,", {"HL", "1"}, 0},
      {"HL,3,,22", {"HL", "3", "2", "22"}, 2},
      {"", {"CLM"}, 0},
      {"", {""}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::recordKeyAdvances(qv::splitKeyList(c.key), c.segment), c.advances) << c.key;

  // Line and trailer keys: only the segment id decides.
  const std::vector<std::string> line = qv::splitKeyList("SV1,HC");
  EXPECT_TRUE(qv::keySegmentIdMatches(line, "SV1"));
  EXPECT_FALSE(qv::keySegmentIdMatches(line, "SV2"));
  EXPECT_TRUE(qv::keySegmentIdMatches(line, "SV"));
  EXPECT_TRUE(qv::keySegmentIdMatches({}, ""));
}

TEST(ParserMapPredicates, QualifierValues) {
  // CTL61100V accepts an element that begins with any colon-separated qualifier, compared with
  // case. An empty qualifier or an empty alternative after the colon accepts anything, while an
  // empty element fails a non-empty qualifier.
  struct Case {
    std::string_view element, qualifier;
    bool accepted;
  } cases[] = {
      {"EI", "EI:SY", true},  {"SY", "EI:SY", true}, {"XX", "EI:SY", false}, {"EIN", "EI", true},
      {"E", "EI", false},     {"", "EI", false},     {"ANY", "EI:", true},   {"ANY", "", true},
      {"IL", "il", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::CTL61100V(c.element, c.qualifier), c.accepted) << c.element << " / " << c.qualifier;
}

TEST(ParserMapPredicates, SegmentElements) {
  // Splitting keeps empty elements between separators, and empty input gives one empty element,
  // never an empty list.
  EXPECT_EQ(qv::splitSegmentElements("NM1*IL*1**A", '*'), elements({"NM1", "IL", "1", "", "A"}));
  EXPECT_EQ(qv::splitSegmentElements("", '*'), elements({""}));
}

// ---------------------------------------------------------------------------
// Function-column scripts

TEST(ParserMapScripts, OnlyRelativePathsWithoutParentSteps) {
  // isSafeScriptPath accepts trimmed relative paths with either kind of slash. It rejects empty or
  // blank text, absolute paths, paths starting with a backslash, and drive paths, even
  // drive-relative ones. Any .. step is rejected, while .. inside a name such as a..b is allowed.
  struct Case {
    std::string_view path;
    bool safe;
  } cases[] = {
      {"codes.scr", true},          {"scripts/codes.scr", true},   {"scripts\\codes.scr", true},
      {"  codes.scr ", true},       {"./codes.scr", true},         {"a..b.scr", true},
      {"", false},                  {"   ", false},                {"/etc/passwd", false},
      {"\\server\\share\\x", false}, {"C:\\maps\\x.scr", false},   {"c:x.scr", false},
      {"../x.scr", false},          {"a/../../x.scr", false},      {"a\\..\\x.scr", false},
      {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::isSafeScriptPath(c.path), c.safe) << "'" << c.path << "'";

  // isUserDefFunction matches USERDEF.DLL without case after leading blanks, with anything allowed
  // after it. A shorter name fails.
  EXPECT_TRUE(qv::isUserDefFunction("USERDEF.DLL,Fn"));
  EXPECT_TRUE(qv::isUserDefFunction(" userdef.dll"));
  EXPECT_FALSE(qv::isUserDefFunction("USERDEF.DL"));
}

TEST(ParserMapScripts, ScriptFileFoundRelativeToItsFolder) {
  // functionScriptPath finds the script beneath the given folder, matching each path part without
  // case and taking backslashes as separators. It gives no value for a missing file, a
  // user-defined function, empty text or a folder. A parent step or an absolute path gives no
  // value either, even when it points inside the folder.
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "Scripts/Codes.scr", "CSVTABLE codes.csv\r\n");
  qvtest::writeFile(dir / "secret.scr", "x");
  auto found = qv::functionScriptPath("scripts\\codes.scr", dir.path());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, dir / "Scripts/Codes.scr");
  EXPECT_FALSE(qv::functionScriptPath("missing.scr", dir.path()));
  EXPECT_FALSE(qv::functionScriptPath("USERDEF.DLL", dir.path()));
  EXPECT_FALSE(qv::functionScriptPath("", dir.path()));
  EXPECT_FALSE(qv::functionScriptPath("Scripts", dir.path()));  // a folder
  EXPECT_FALSE(qv::functionScriptPath("Scripts/../secret.scr", dir.path()));
  EXPECT_FALSE(qv::functionScriptPath((dir / "secret.scr").string(), dir.path()));
}

// ---------------------------------------------------------------------------
// Errors

TEST(ParserMapErrors, MissingEmptyAndUnreadableMaps) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "empty.cfg", "");
  qvtest::writeFile(dir / "eof.cfg", "\x1A");
  qvtest::writeFile(dir / "blank.cfg", "\r\n  \r\n\t\n");
  fs::create_directory(dir / "folder.cfg");
  // Each failure has its own status and an error text ending with the path. A file holding only
  // the end-of-file byte, or only blank lines, counts as empty.
  struct Case {
    std::string name;
    qv::MapReadStatus status;
    std::string error;
  } cases[] = {
      {"none.cfg", qv::MapReadStatus::Missing, "Mapping Error : Map file not found : "},
      {"empty.cfg", qv::MapReadStatus::Empty, "Mapping Error : Map file is empty : "},
      {"eof.cfg", qv::MapReadStatus::Empty, "Mapping Error : Map file is empty : "},
      {"blank.cfg", qv::MapReadStatus::Empty, "Mapping Error : Map file is empty : "},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / c.name;
    qv::ParserMapResult r = qv::readParserMap(path);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.error, c.error + path.string());
    EXPECT_TRUE(r.map.fields.empty());
  }
  // A folder exists but cannot be read as a file. The system's reason follows in parentheses, so
  // only the prefix is compared.
  qv::ParserMapResult folder = qv::readParserMap(dir / "folder.cfg");
  EXPECT_EQ(folder.status, qv::MapReadStatus::Unreadable);
  EXPECT_EQ(folder.error.rfind("Mapping Error : Map file could not be read : " + (dir / "folder.cfg").string() + " (", 0), 0u)
      << folder.error;

  // An empty path is Missing with its own message, not a not-found error for an empty name.
  qv::ParserMapResult noName = qv::readParserMap("");
  EXPECT_EQ(noName.status, qv::MapReadStatus::Missing);
  EXPECT_EQ(noName.error, "Mapping Error : No map file given");

  // parseMap names a nameless source as (no name) in its error.
  qv::ParserMapResult bytes = qv::parseMap("", "");
  EXPECT_EQ(bytes.error, "Mapping Error : Map file is empty : (no name)");
  // kMapMissingOrEmptyLogText is compared as exact text, including its leading blank.
  EXPECT_EQ(qv::kMapMissingOrEmptyLogText, " Mapping Error : .CFG Missing or Empty.");
}

TEST(ParserMapErrors, MapWithoutFieldsIsNotAnError) {
  // A map with no FIELD= lines still parses, and its one comment line is kept.
  qv::ParserMapResult r = qv::parseMap("* only a comment\r\n", "x.cfg");
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.map.fields.empty());
  EXPECT_EQ(r.map.lines.size(), 1u);
}

TEST(ParserMapFiles, NameFoundIgnoringCaseAndBackslashes) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "Maps/837I.cfg", "FIELD=A,1\r\n\x1A");
  // Each part of the path matches without case, with backslashes taken as separators. r.path holds
  // the name as it is on disk. byteCount is 11 here: the nine characters of FIELD=A,1 and CR LF,
  // without the end-of-file byte.
  qv::ParserMapResult r = qv::readParserMap(dir.path().string() + "\\maps\\837i.CFG");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.path, dir / "Maps/837I.cfg");
  EXPECT_EQ(fieldNames(r.map), (std::vector<std::string>{"A"}));
  EXPECT_EQ(r.map.byteCount, 11u);
}

// A run reads its map once per file: a map whose file changed between two
// reads (even to the same size) is the new one, and the same bytes under
// another name answer with that name.
TEST(ParserMapFiles, EveryReadGivesTheFileAsItIsNow) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "a.cfg", "FIELD=A,1\r\n");
  // Rewriting a.cfg to the same size must still give the new field B.
  EXPECT_EQ(fieldNames(qv::readParserMap(dir / "a.cfg").map), (std::vector<std::string>{"A"}));
  qvtest::writeFile(dir / "a.cfg", "FIELD=B,1\r\n");
  EXPECT_EQ(fieldNames(qv::readParserMap(dir / "a.cfg").map), (std::vector<std::string>{"B"}));
  qvtest::writeFile(dir / "b.cfg", "FIELD=B,1\r\n");
  qv::ParserMapResult b = qv::readParserMap(dir / "b.cfg");
  EXPECT_EQ(b.path, dir / "b.cfg");
  EXPECT_EQ(fieldNames(b.map), (std::vector<std::string>{"B"}));
  // Both empty files report their own names, so an error is never reused across names.
  for (const char* name : {"one.cfg", "two.cfg"}) {
    qvtest::writeFile(dir / name, "\r\n");
    EXPECT_EQ(qv::readParserMap(dir / name).error, "Mapping Error : Map file is empty : " + (dir / name).string());
  }
}

// A caller that only reads a map shares the kept reading: the same file
// read again is the same object, a changed file a new one, and a reading a
// caller holds never changes under it.
TEST(ParserMapFiles, KeptReadingIsSharedUntilTheFileChanges) {
  qvtest::TempDir dir;
  // Clears readings kept by earlier tests, so first is read from disk.
  qv::forgetReadParserMaps();
  qvtest::writeFile(dir / "a.cfg", "FIELD=A,1\r\n");
  const std::shared_ptr<const qv::ParserMapResult> first = qv::readKeptParserMap(dir / "a.cfg");
  ASSERT_TRUE(first->ok()) << first->error;
  EXPECT_EQ(first->path, dir / "a.cfg");
  // A second kept read of an unchanged file returns the same object, and a plain readParserMap
  // gives an equal map.
  EXPECT_EQ(qv::readKeptParserMap(dir / "a.cfg").get(), first.get());
  EXPECT_EQ(qv::readParserMap(dir / "a.cfg").map, first->map);

  qvtest::writeFile(dir / "a.cfg", "FIELD=B,1\r\n");
  const std::shared_ptr<const qv::ParserMapResult> changed = qv::readKeptParserMap(dir / "a.cfg");
  EXPECT_NE(changed.get(), first.get());
  EXPECT_EQ(fieldNames(changed->map), (std::vector<std::string>{"B"}));
  // first still shows A after the file changed, since a reading once handed out is never updated.
  EXPECT_EQ(fieldNames(first->map), (std::vector<std::string>{"A"}));

  // Failures are kept readings too, with the same status and text readParserMap gives.
  const std::shared_ptr<const qv::ParserMapResult> missing = qv::readKeptParserMap(dir / "none.cfg");
  EXPECT_EQ(missing->status, qv::MapReadStatus::Missing);
  EXPECT_EQ(missing->error, "Mapping Error : Map file not found : " + (dir / "none.cfg").string());
  EXPECT_EQ(qv::readKeptParserMap("")->error, "Mapping Error : No map file given");
}

// ---------------------------------------------------------------------------
// Writing

TEST(ParserMapWriter, BuiltMapMatchesHandWrittenFile) {
  // Builds a map line by line through appendMapLine, using fieldLineText and segmentLineText for
  // built rows. mapFileBytes and the file on disk must both equal the hand-written fixture.
  qv::ParserMap map;
  for (const char* line : {"********** Vexa Software   Parser Map", "********** Generated :01/02/24 10:11:12",
                           "********* File Name : 837I.cfg", "", "X12TRANSACTIONTYPE=837I", "VERSION=5010",
                           "KEYHEADERFIELD=HL,,,20", "KEYFIELD=HL,,,22", "KEYLINEFIELD=SV2"})
    qv::appendMapLine(map, line);

  // Setters fill columns by name; fieldLineText writes the set columns back as one FIELD= line.
  qv::ParserMapField sublname;
  sublname.setFieldName("SUBLNAME");
  sublname.setFieldWidth("35");
  sublname.setSegment("NM1");
  sublname.setSegmentQualifier("IL");
  sublname.setQualifierPosition("2");
  sublname.setElementPosition("3");
  sublname.setFieldDescription("Subscriber Last Name");
  qv::appendMapLine(map, qv::fieldLineText(sublname));
  qv::appendMapLine(map, "FIELD=SUBID,16,NM1,IL,2,9");
  qv::appendMapLine(map, "FIELD=REFID,30,REF,EI:SY,2,2");
  qv::ParserMapField revcode;
  revcode.setFieldName("REVCODE1");
  revcode.setFieldWidth("10");
  revcode.setSegment("SV2");
  revcode.setElementPosition("1");
  revcode.setServiceLineNumber("1");
  qv::appendMapLine(map, qv::fieldLineText(revcode));
  qv::appendMapLine(map, "FIELD=PROCCODE1,10,SV2,,,2,2,,,4,1,,,,codes.scr,SV2,0450,2,REVCODE1");
  // level and segment are the first two slots of the written SEGMENT= line; elements follow them.
  qv::SegmentTemplate nm1;
  nm1.level = "2";
  nm1.segment = "NM1:SUBLNAME";
  nm1.elements = {"IL", "1", "$SUBLNAME"};
  qv::appendMapLine(map, qv::segmentLineText(nm1));
  qv::appendMapLine(map, "SCREEN=1,Subscriber,SUBLNAME");

  const std::string golden = qvtest::readFile(qvtest::fixture("maps/written_837i.cfg"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(qv::mapFileBytes(map), golden);

  qvtest::TempDir dir;
  std::string error;
  // writeParserMap reports failure through its return value and fills error; on success the file
  // holds the same bytes as mapFileBytes.
  ASSERT_TRUE(qv::writeParserMap(dir / "837I.cfg", map, error)) << error;
  EXPECT_EQ(qvtest::readFile(dir / "837I.cfg"), golden);
}

TEST(ParserMapWriter, HandWrittenFileDecodes) {
  // Reads the fixture back: 16 lines, five fields in file order, and PROCCODE1's function and
  // toggle columns.
  qv::ParserMapResult r = qv::readParserMap(qvtest::fixture("maps/written_837i.cfg"));
  ASSERT_TRUE(r.ok()) << r.error;
  const qv::ParserMap& map = r.map;
  EXPECT_EQ(map.lines.size(), 16u);
  EXPECT_EQ(map.transactionType, "837I");
  EXPECT_EQ(map.version, "5010");
  EXPECT_EQ(fieldNames(map), (std::vector<std::string>{"SUBLNAME", "SUBID", "REFID", "REVCODE1", "PROCCODE1"}));
  EXPECT_EQ(map.fields[0].fieldDescription(), "Subscriber Last Name");
  EXPECT_EQ(map.fields[4].function(), "codes.scr");
  EXPECT_EQ(map.fields[4].toggleOffField(), "REVCODE1");
  EXPECT_EQ(map.segments.size(), 1u);
  EXPECT_EQ(map.screens.size(), 1u);
  EXPECT_EQ(map.keyLineField.entries, (std::vector<std::string>{"SV2"}));
}

TEST(ParserMapWriter, RoundTripReadWriteRead) {
  // Reading, writing and reading again gives an equal map. byteCount is copied over first, because
  // the rewritten bytes can differ in length from the file. Writing the second map must give the
  // same bytes again.
  for (const char* name : {"maps/written_837i.cfg", "maps/lf_only_835.cfg"}) {
    SCOPED_TRACE(name);
    qv::ParserMapResult first = qv::readParserMap(qvtest::fixture(name));
    ASSERT_TRUE(first.ok()) << first.error;
    const std::string written = qv::mapFileBytes(first.map);
    qv::ParserMapResult second = qv::parseMap(written, name);
    ASSERT_TRUE(second.ok());
    second.map.byteCount = first.map.byteCount;
    EXPECT_EQ(second.map, first.map);
    EXPECT_EQ(qv::mapFileBytes(second.map), written);
  }
  // A map saved with LF line ends and no final line end is written with
  // CR LF after every line and the end-of-file byte.
  qv::ParserMapResult lf = qv::readParserMap(qvtest::fixture("maps/lf_only_835.cfg"));
  ASSERT_TRUE(lf.ok());
  EXPECT_EQ(fieldNames(lf.map), (std::vector<std::string>{"CLAIMID", "PAYERNAME"}));
  EXPECT_EQ(qv::mapFileBytes(lf.map),
            "* saved by a Linux editor\r\nX12TRANSACTIONTYPE=835\r\nKEYFIELD=CLP\r\n"
            "FIELD=CLAIMID,38,CLP,,,1\r\nFIELD=PAYERNAME,60,N1,PR,2,2\r\n\x1A");
}

TEST(ParserMapWriter, ReplacedLineUpdatesViewsAndBytes) {
  // replaceMapLine swaps the text at a line index and updates the typed views to match.
  qv::ParserMap map = parsed("KEYFIELD=CLM\r\nFIELD=SUBID,16,NM1,IL,2,9\r\nFIELD=PATID,16,NM1,QC,2,9\r\n");
  qv::replaceMapLine(map, 1, "FIELD=SUBID,20,NM1,IL,2,9");
  qv::replaceMapLine(map, 0, "KEYFIELD=HL,,,22");
  EXPECT_EQ(map.fields[0].width(), 20);
  EXPECT_EQ(map.fields.size(), 2u);
  EXPECT_EQ(map.keyField.value, "HL,,,22");
  EXPECT_EQ(qv::mapFileBytes(map),
            "KEYFIELD=HL,,,22\r\nFIELD=SUBID,20,NM1,IL,2,9\r\nFIELD=PATID,16,NM1,QC,2,9\r\n\x1A");
  // A FIELD= line replaced by a comment drops out of fields.
  qv::replaceMapLine(map, 2, "* dropped");
  EXPECT_EQ(fieldNames(map), (std::vector<std::string>{"SUBID"}));
  // An index past the last line changes neither the lines nor the views.
  qv::replaceMapLine(map, 9, "FIELD=IGNORED");  // beyond the last line: nothing
  EXPECT_EQ(map.lines.size(), 3u);
}

// Bytes handed over read as the same bytes viewed: the end-of-file byte,
// vertical tabs, a text short enough to live inside its string, no map.
TEST(ParserMapReader, HandedOverBytesReadAsViewedBytes) {
  // parseOwnedMap takes the bytes by move. Each text must give the same status, error, map and
  // written bytes as parseMap on a copy, including a one-line blank text that parses as empty.
  for (const std::string text : {"KEYFIELD=CLM\r\nFIELD=A,1\r\n\x1A", "FIELD=A\v,1\r\nVERSION=5010", "x\x1A", " \r\n"}) {
    const qv::ParserMapResult viewed = qv::parseMap(text, "m.cfg");
    std::string handed = text;
    const qv::ParserMapResult kept = qv::parseOwnedMap(std::move(handed), "m.cfg");
    EXPECT_EQ(kept.status, viewed.status) << text;
    EXPECT_EQ(kept.error, viewed.error) << text;
    EXPECT_EQ(kept.map, viewed.map) << text;
    EXPECT_EQ(qv::mapFileBytes(kept.map), qv::mapFileBytes(viewed.map)) << text;
  }
}

// Copies of a map changed on their own: each keeps its lines, whether the
// lines were read, appended or replaced, and whether the original lives on.
TEST(ParserMapWriter, CopiesChangeOnTheirOwn) {
  const std::string readBytes = "KEYFIELD=CLM\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n\x1A";
  auto original = std::make_unique<qv::ParserMap>(parsed(readBytes));
  qv::appendMapLine(*original, "* first");
  // copy is taken after * first, so it has that line but not * second, and later changes to either
  // map do not reach the other.
  qv::ParserMap copy = *original;
  qv::appendMapLine(copy, "FIELD=COPYID,16,NM1,QC,2,9");
  qv::appendMapLine(*original, "* second");
  qv::replaceMapLine(copy, 0, "KEYFIELD=HL");
  EXPECT_EQ(qv::mapFileBytes(*original), "KEYFIELD=CLM\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n* first\r\n* second\r\n\x1A");
  const std::string copyBytes = "KEYFIELD=HL\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n* first\r\nFIELD=COPYID,16,NM1,QC,2,9\r\n\x1A";
  EXPECT_EQ(qv::mapFileBytes(copy), copyBytes);
  // Destroying the original and appending 200 long lines to the copy must leave its first four
  // lines intact; resize(4) then drops the appended ones.
  original.reset();
  for (int i = 0; i < 200; ++i) qv::appendMapLine(copy, "* more text to fill a new block of the kept text");
  copy.lines.resize(4);
  EXPECT_EQ(qv::mapFileBytes(copy), copyBytes);
  // The copy's fields must equal a fresh parse of its bytes, whatever was appended or dropped
  // before.
  EXPECT_EQ(copy.fields, parsed(copyBytes).fields);
}

// Where a row's columns begin and end: an empty row, a last comma, the
// 19th column with and without text after it, in a line of usual length
// and in one longer than a few hundred bytes.
TEST(ParserMapReader, FieldColumnsCutAtTheirCommas) {
  // nineteen holds 19 columns: A, then 17 empty ones, then S.
  const std::string nineteen = "A,,,,,,,,,,,,,,,,,,S";
  const std::string longText(300, 'L');
  struct Case {
    std::string text;
    int count;
    std::string first, last;  // columns 1 and count
  } cases[] = {
      {"", 1, "", ""},
      {"A", 1, "A", "A"},
      {",", 2, "", ""},
      {"A,1,", 3, "A", ""},
      {nineteen, 19, "A", "S"},
      {nineteen + ",", 19, "A", "S"},
      {nineteen + " \t,T,U", 19, "A", "S"},
      {nineteen + "X Y \t", 19, "A", "SX Y"},
      {longText + ",1,", 3, longText, ""},
      {"A,,,,,,,,,,,,,,,,,," + longText + " \t,T", 19, "A", longText},
  };
  // Past column 19, text is dropped at the next comma, and blanks and tabs before that comma are
  // trimmed. Text with no comma stays in column 19 with its trailing blanks trimmed, giving SX Y.
  // Every column past the count reads empty.
  for (const Case& c : cases) {
    const qv::ParserMapField field = qv::parseFieldColumns(c.text);
    EXPECT_EQ(field.columnCount(), c.count) << c.text;
    EXPECT_EQ(field.fieldName(), c.first) << c.text;
    EXPECT_EQ(qv::parserMapFieldColumn(field, c.count), c.last) << c.text;
    for (int k = c.count + 1; k <= qv::kParserMapFieldColumns; ++k)
      EXPECT_EQ(qv::parserMapFieldColumn(field, k), "") << c.text << " column " << k;
  }
  // A default view counts as one empty column, like empty text.
  EXPECT_EQ(qv::parseFieldColumns(std::string_view()).columnCount(), 1);
}

// A field keeps its columns in one text, inside the field while short and
// on the heap when long: a column changed, copied or moved must leave every
// other column as it was, whichever side of that bound the text is on.
TEST(ParserMapFieldColumns, ChangedCopiedAndMovedFieldsKeepEveryColumn) {
  const std::string longText(300, 'L');
  const std::string rowText = "SUBLNAME,35,NM1,IL,2,3,,COND1,1,2,1,Subscriber Last Name,,,codes.scr,HL,22,3,OFF";
  // Each case sets one column on a short row, or after column 8 has been made 300 bytes long. It
  // then checks every column on the field, a copy, an assigned field and a moved one.
  struct Case {
    std::string name;
    qv::ParserMapField::Column column;
    std::string text;
  } cases[] = {
      {"short for short", qv::ParserMapField::Column::Segment, "CLM"},
      {"first column", qv::ParserMapField::Column::FieldName, "SUBLNAME2"},
      {"last column", qv::ParserMapField::Column::ToggleOffField, ""},
      {"short grows long", qv::ParserMapField::Column::FieldDescription, longText},
      {"emptied", qv::ParserMapField::Column::FieldDescription, ""},
  };
  for (const Case& c : cases) {
    for (const bool startLong : {false, true}) {
      qv::ParserMapField field = qv::parseFieldColumns(rowText);
      std::array<std::string, 19> expected;
      for (int k = 1; k <= 19; ++k) expected[static_cast<std::size_t>(k - 1)] = qv::parserMapFieldColumn(field, k);
      if (startLong) {
        field.setConditionField(longText);
        // expected[7] is column 8, the condition field, which holds COND1 in rowText.
        expected[7] = longText;
      }
      field.setColumn(c.column, c.text);
      // Column values start at zero with FieldName, so a Column casts straight to the zero-based
      // index of expected.
      expected[static_cast<std::size_t>(c.column)] = c.text;
      const std::string label = c.name + (startLong ? " (long row)" : "");
      const qv::ParserMapField copy = field;
      qv::ParserMapField assigned = qv::parseFieldColumns("X");
      assigned = field;
      qv::ParserMapField moveSource = field;
      const qv::ParserMapField moved = std::move(moveSource);
      for (const qv::ParserMapField* f : std::initializer_list<const qv::ParserMapField*>{&field, &copy, &assigned, &moved}) {
        for (int k = 1; k <= 19; ++k)
          EXPECT_EQ(qv::parserMapFieldColumn(*f, k), expected[static_cast<std::size_t>(k - 1)]) << label << " column " << k;
        EXPECT_EQ(f->columnCount(), 19) << label;
        EXPECT_EQ(*f, field) << label;
      }
    }
  }
  // A column set from a view into the same field's text.
  qv::ParserMapField field = qv::parseFieldColumns(rowText);
  // The value passed is a view into the same field's text, so setFieldName must cope with its
  // source lying in the buffer it rewrites.
  field.setFieldName(field.fieldDescription());
  EXPECT_EQ(field.fieldName(), "Subscriber Last Name");
  EXPECT_EQ(field.fieldDescription(), "Subscriber Last Name");
  EXPECT_EQ(field.segment(), "NM1");
  // Equal columns compare equal however they were written; any column or
  // the column count tells two fields apart.
  qv::ParserMapField built;
  built.setFieldName("A");
  built.setSegment("NM1");
  // setColumnCount fixes the column count directly, so built compares equal to a parsed row with
  // three columns. A trailing comma or a column in another place makes the fields differ.
  built.setColumnCount(3);
  EXPECT_EQ(built, qv::parseFieldColumns("A,,NM1"));
  EXPECT_NE(built, qv::parseFieldColumns("A,,NM2"));
  EXPECT_NE(built, qv::parseFieldColumns("A,,NM1,"));
  EXPECT_NE(built, qv::parseFieldColumns("A,NM1,"));
}

TEST(ParserMapWriter, FieldLineKeepsColumnsGiven) {
  // fieldLineText writes as many columns as the field counts and keeps empty trailing ones, so
  // setting the toggle column on a built field brings all 19.
  EXPECT_EQ(qv::fieldLineText(qv::parseFieldColumns("SUBLNAME,,,,,,,,")), "FIELD=SUBLNAME,,,,,,,,");
  EXPECT_EQ(qv::fieldLineText(qv::parseFieldColumns("A,1,")), "FIELD=A,1,");
  qv::ParserMapField onlyToggle;
  onlyToggle.setFieldName("T");
  onlyToggle.setToggleOffField("X");
  EXPECT_EQ(qv::fieldLineText(onlyToggle), "FIELD=T,,,,,,,,,,,,,,,,,,X");
}

// A row is read the same from the map and from its own written line, even
// when its line has columns past the last one and blanks ending the last.
TEST(ParserMapWriter, RowReadsTheSameFromItsWrittenLine) {
  // These rows have columns past 19, blanks and tabs in the last column, and a padded width. Each
  // must give an equal field when its written line is read again.
  const char* rows[] = {
      "FIELD=PROC2,10,SVC,,,1,2,CLAIMIVAMT,10,AMT,,,2,,CLAIMID,,,,\t,,CLAIMID,,,2",
      "FIELD=A,1,SVC,,,,,,,,,,,,,,,,OFF  ,EXTRA",
      "FIELD=B,2,CLP,,,1,,,,,,,,,,,,,\t ",
      "FIELD=C, 3 ,CLP,,,1",
  };
  for (const char* row : rows) {
    const qv::ParserMap map = parsed(std::string(row) + "\r\n");
    ASSERT_EQ(map.fields.size(), 1u) << row;
    const qv::ParserMap again = parsed(qv::fieldLineText(map.fields[0]) + "\r\n");
    ASSERT_EQ(again.fields.size(), 1u) << row;
    EXPECT_EQ(again.fields[0], map.fields[0]) << row;
  }
  // A SEGMENT= row keeps 30 slots; the 30th cut from a longer line.
  std::string manyElements;
  for (int n = 0; n < 27; ++n) manyElements += ",$E" + std::to_string(n);
  // Both long rows reach 30 slots. The first ends in a blank 30th slot and drops $EXTRA. The
  // second ends in $LAST with a trailing blank and an extra empty slot after it.
  for (const std::string& row : {"SEGMENT=1,BPR" + manyElements + ", \t,$EXTRA", "SEGMENT=1,BPR" + manyElements + ",$LAST ,",
                                 std::string("SEGMENT=2,DTM,232 , $D "), std::string("SEGMENT= ,"),
                                 std::string("SEGMENT=2\t,")}) {
    const qv::ParserMap map = parsed(row + "\r\n");
    ASSERT_EQ(map.segments.size(), 1u) << row;
    const qv::ParserMap again = parsed(qv::segmentLineText(map.segments[0]) + "\r\n");
    ASSERT_EQ(again.segments.size(), 1u) << row;
    EXPECT_EQ(again.segments[0], map.segments[0]) << row;
  }
  // Trailing blanks before the cut are trimmed from the 30th slot and from column 19. A width
  // padded inside its commas keeps its blanks.
  EXPECT_EQ(parsed("SEGMENT=1,BPR" + manyElements + ",$LAST ,\r\n").segments[0].elements.back(), "$LAST");
  EXPECT_EQ(parsed("FIELD=A,1,SVC,,,,,,,,,,,,,,,,OFF  ,EXTRA\r\n").fields[0].toggleOffField(), "OFF");
  EXPECT_EQ(parsed("FIELD=C, 3 ,CLP,,,1\r\n").fields[0].fieldWidth(), " 3 ");
}

TEST(ParserMapWriter, UnwritablePathReportsError) {
  // A path through folders that do not exist fails. The error starts with the path and ends with a
  // reason in parentheses, so only the prefix is compared.
  qvtest::TempDir dir;
  qv::ParserMap map = parsed("FIELD=A\r\n");
  std::string error;
  const fs::path path = dir / "no/such/folder/x.cfg";
  EXPECT_FALSE(qv::writeParserMap(path, map, error));
  EXPECT_EQ(error.rfind("Map file could not be written : " + path.string() + " (", 0), 0u) << error;
}
