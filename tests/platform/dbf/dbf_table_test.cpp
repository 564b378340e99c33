/*
 * Tests of DbfTable's own table files: it creates and reopens tables, compares the bytes with the
 * gold fixture, and checks that the header count and file size agree with the records written.
 * When python3-dbfread is installed, the same files are read back through dbftest::dbfreadDump and
 * compared with dbftest::expectedDump. Other tests pin down how a table moves between records and
 * which inputs it refuses: bad field lists, damaged or locked files and read-only files. The last
 * two tests follow buffered appends, and whole-record appends, until they reach the file and the
 * NTX index.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <utility>

#include "dbf_checks.h"
#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;
using dbftest::ExpectedRecord;
using dbftest::padded;

namespace {

// A failed create is recorded as a non-fatal expectation that carries the engine's message, and
// the null pointer is still returned, so callers that go on to use it must check it first.
std::unique_ptr<DbfTable> createTable(const std::filesystem::path& file, const std::vector<FieldInfo>& fields) {
  DbfStatus status;
  auto table = DbfTable::create(file, fields, status);
  EXPECT_TRUE(table) << status.message;
  return table;
}

// Same pattern as createTable, for opening an existing file.
std::unique_ptr<DbfTable> openTable(const std::filesystem::path& file) {
  DbfStatus status;
  auto table = DbfTable::open(file, status);
  EXPECT_TRUE(table) << status.message;
  return table;
}

void expectDbfreadSees(const std::filesystem::path& file, const std::vector<FieldInfo>& fields,
                       const std::vector<ExpectedRecord>& records) {
  // GTEST_SKIP returns only from this helper and marks the test skipped. Any lines the caller runs
  // after this call still execute, as they do in the wide-table test.
  if (!dbftest::haveDbfread()) GTEST_SKIP() << "python3-dbfread not installed";
  EXPECT_EQ(dbftest::dbfreadDump(file), dbftest::expectedDump(fields, records));
}

// Header count and file size agree with the records written.
void expectConsistentFile(const std::filesystem::path& file, uint32_t records) {
  std::string bytes = qvtest::readFile(file);
  ASSERT_GE(bytes.size(), 32u);
  // Layout read here: bytes 4-7 hold the record count (little-endian 32-bit), bytes 8-9 the header
  // length and bytes 10-11 the record length, which includes one deletion-flag byte.
  uint32_t count = readLe32(&bytes[4]);
  uint32_t headerLength = readLe16(&bytes[8]), recordLength = readLe16(&bytes[10]);
  EXPECT_EQ(count, records);
  // The file must hold the header, exactly the counted records and one 0x1A end byte. For example,
  // 5000 records of 21 bytes give headerLength + 105000 + 1.
  EXPECT_EQ(bytes.size(), headerLength + size_t(records) * recordLength + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
}

}  // namespace

TEST(DbfTable, WritesTheGoldTableLayout) {
  qvtest::TempDir dir;
  auto table = createTable(dir / "gold.dbf", {{"NAME", 'C', 10, 0}});
  for (const char* name : {"CHARLIE", "ALICE", "BOB"}) {
    ASSERT_TRUE(table->appendBlank());
    // The lower-case "name" still finds field NAME; the reopen test at "claimid" relies on the
    // same case-blind lookup.
    ASSERT_TRUE(table->put("name", name));
  }
  table->close();
  std::string ours = qvtest::readFile(dir / "gold.dbf");
  std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf"));
  // The sizes are asserted first, so the bytes patched below exist in both strings.
  ASSERT_EQ(ours.size(), gold.size());
  // Our tables carry today's date (bytes 1-3) and the cp1252 code-page mark
  // (byte 29); everything else is the reference file.
  EXPECT_EQ(ours[29], '\x03');
  // The date bytes and the code-page byte are copied from the reference, so the hex comparison
  // covers every other byte. Hex output also makes a mismatch readable.
  for (size_t i : {1u, 2u, 3u, 29u}) ours[i] = gold[i];
  EXPECT_EQ(dbftest::hex(ours), dbftest::hex(gold));
  expectDbfreadSees(dir / "gold.dbf", {{"NAME", 'C', 10, 0}},
                    {{{"CHARLIE   "}}, {{"ALICE     "}}, {{"BOB       "}}});
}

TEST(DbfTable, ReadsTheGoldTable) {
  auto table = openTable(qvtest::fixture("platform/dbf/gold.dbf"));
  ASSERT_TRUE(table);
  // The alias is the file's stem: gold.dbf gives "gold".
  EXPECT_EQ(table->alias(), "gold");
  ASSERT_EQ(table->fieldCount(), 1);
  EXPECT_EQ(table->field(1).name, "NAME");
  EXPECT_EQ(table->field(1).width, 10);
  EXPECT_EQ(table->recordCount(), 3);
  std::vector<std::string> names;
  // Values come back padded with blanks to the field width, not trimmed.
  for (table->goTop(); !table->eof(); table->skip()) names.push_back(table->get("NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"CHARLIE   ", "ALICE     ", "BOB       "}));
}

TEST(DbfTable, PositionsLikeAWorkArea) {
  qvtest::TempDir dir;
  auto table = createTable(dir / "t.dbf", {{"A", 'C', 3, 0}});
  // An empty table counts as being at both ends, with recNo one past its zero records.
  EXPECT_TRUE(table->eof());
  EXPECT_TRUE(table->bof());
  EXPECT_EQ(table->recNo(), 1);
  for (const char* v : {"one", "two", "six"}) {
    table->appendBlank();
    table->put(1, v);
  }
  struct Step {
    const char* what;
    std::function<void(DbfTable&)> move;
    int64_t recNo;
    bool eof, bof;
    std::string value;
  };
  // Rules shown by the steps: skipping past the end parks at recNo count+1 (here 4) with eof set.
  // Skipping before the top clamps at 1 with bof set. A goTo outside 1..count returns false and
  // parks at count+1 as well.
  std::vector<Step> steps = {
      {"top", [](DbfTable& t) { t.goTop(); }, 1, false, false, "one"},
      {"skip 2", [](DbfTable& t) { t.skip(2); }, 3, false, false, "six"},
      {"skip past end", [](DbfTable& t) { t.skip(); }, 4, true, false, ""},
      {"skip back from end", [](DbfTable& t) { t.skip(-1); }, 3, false, false, "six"},
      {"skip before top", [](DbfTable& t) { t.skip(-5); }, 1, false, true, "one"},
      {"bottom", [](DbfTable& t) { t.goBottom(); }, 3, false, false, "six"},
      {"goto 2", [](DbfTable& t) { EXPECT_TRUE(t.goTo(2)); }, 2, false, false, "two"},
      {"goto 9", [](DbfTable& t) { EXPECT_FALSE(t.goTo(9)); }, 4, true, false, ""},
      {"goto 0", [](DbfTable& t) { EXPECT_FALSE(t.goTo(0)); }, 4, true, false, ""},
  };
  for (const auto& step : steps) {
    step.move(*table);
    EXPECT_EQ(table->recNo(), step.recNo) << step.what;
    EXPECT_EQ(table->eof(), step.eof) << step.what;
    EXPECT_EQ(table->bof(), step.bof) << step.what;
    EXPECT_EQ(table->get(1), step.value) << step.what;
  }
  // With no current record, put has nothing to write into and reports failure.
  EXPECT_FALSE(table->put(1, "x")) << "no record at end";
}

TEST(DbfTable, KeepsValuesAcrossCloseAndReopen) {
  qvtest::TempDir dir;
  std::vector<FieldInfo> fields = {{"CLAIMID", 'C', 8, 0}, {"AMOUNT", 'N', 8, 2}, {"SERVED", 'D', 8, 0},
                                   {"PAID", 'L', 1, 0}, {"NOTE", 'C', 255, 0}, {"LONGTEXT", 'C', 300, 0}};
  auto table = createTable(dir / "claims.dbf", fields);
  std::string note(255, 'n'), longText = std::string(299, 'x') + "y";
  table->appendBlank();
  EXPECT_TRUE(table->put("CLAIMID", "A1"));
  EXPECT_TRUE(table->put("AMOUNT", "-3.25"));
  // 2024 is a leap year, so the 29th is accepted here, while the 30th is refused below.
  EXPECT_TRUE(table->put("SERVED", "20240229"));
  EXPECT_TRUE(table->put("PAID", "T"));
  // 255 'n' characters plus "cut" is cut to the 255-character width, and put still returns true.
  EXPECT_TRUE(table->put("NOTE", note + "cut"));
  EXPECT_TRUE(table->put("LONGTEXT", longText));
  table->appendBlank();
  // Too long for the 8-character CLAIMID field: stored as "B2 too l", with no error.
  EXPECT_TRUE(table->put(1, "B2 too long for the field"));
  EXPECT_TRUE(table->markDeleted());
  // Values another tool could not read are refused, not stored.
  EXPECT_FALSE(table->put("SERVED", "20240230"));
  // Each refused value leaves the field blank, as the record-2 checks after reopen show.
  EXPECT_FALSE(table->put("AMOUNT", "12abc"));
  EXPECT_FALSE(table->put("PAID", "maybe"));
  table->close();

  auto again = openTable(dir / "claims.dbf");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->fieldCount(), 6);
  EXPECT_EQ(again->field(5).width, 255);
  EXPECT_EQ(again->field(6).width, 300);
  EXPECT_EQ(again->field(2).decimals, 2);
  again->goTop();
  EXPECT_EQ(again->get("claimid"), "A1      ");
  // Numeric values are right-aligned in their width: "-3.25" in 8 characters becomes "   -3.25".
  EXPECT_EQ(again->get("AMOUNT"), "   -3.25");
  EXPECT_EQ(again->get("SERVED"), "20240229");
  EXPECT_EQ(again->get("PAID"), "T");
  EXPECT_EQ(again->get("NOTE"), note);
  EXPECT_EQ(again->get("LONGTEXT"), longText);
  EXPECT_FALSE(again->deleted());
  again->skip();
  EXPECT_EQ(again->get(1), "B2 too l");
  EXPECT_TRUE(again->deleted());
  // A date never given a value reads as 8 blanks.
  EXPECT_EQ(again->get(3), "        ");
  again->close();
  expectConsistentFile(dir / "claims.dbf", 2);
  expectDbfreadSees(dir / "claims.dbf", fields,
                    {{{"A1      ", "   -3.25", "20240229", "T", note, longText}},
                     {{"B2 too l", "        ", "        ", " ", std::string(255, ' '), std::string(300, ' ')}, true}});
}

TEST(DbfTable, CutsLongNamesAndKeepsEqualNames) {
  qvtest::TempDir dir;
  std::vector<FieldInfo> fields = {{"PATIENTLASTNAME", 'C', 5, 0}, {"patientlastx", 'C', 5, 0}, {"ID", 'C', 2, 0}};
  auto table = createTable(dir / "names.dbf", fields);
  // Names are cut to 10 characters, so both long names become PATIENTLAS. Both fields are kept,
  // and a lookup by that name finds the first one.
  EXPECT_EQ(table->field(1).name, "PATIENTLAS");
  EXPECT_EQ(table->field(2).name, "PATIENTLAS");
  EXPECT_EQ(table->fieldNumber("patientlas"), 1);
  table->appendBlank();
  table->put(1, "first");
  table->put(2, "secnd");
  table->put("ID", "7");
  table->close();
  expectDbfreadSees(dir / "names.dbf",
                    {{"PATIENTLAS", 'C', 5, 0}, {"PATIENTLAS", 'C', 5, 0}, {"ID", 'C', 2, 0}},
                    {{{"first", "secnd", "7 "}}});
}

TEST(DbfTable, HoldsAThousandAndTwentyFourFields) {
  qvtest::TempDir dir;
  std::vector<FieldInfo> fields;
  for (int i = 1; i <= kDbfMaxFields; ++i) {
    char name[11];
    // "F_" plus six digits is 8 characters, which fits both the buffer and the 10-character name
    // limit.
    std::snprintf(name, sizeof name, "F_%06d", i);
    fields.push_back({name, 'C', 3, 0});
  }
  auto table = createTable(dir / "wide.dbf", fields);
  table->appendBlank();
  ExpectedRecord record;
  for (int i = 1; i <= kDbfMaxFields; ++i) {
    // i % 1000 keeps every value within the 3-character width.
    table->put(i, std::to_string(i % 1000));
    record.values.push_back(padded(std::to_string(i % 1000), 3));
  }
  table->close();
  expectDbfreadSees(dir / "wide.dbf", fields, {record});

  fields.push_back({"ONEMORE", 'C', 1, 0});
  DbfStatus status;
  // One field over kDbfMaxFields is refused as Invalid, and no table is created.
  EXPECT_FALSE(DbfTable::create(dir / "wider.dbf", fields, status));
  EXPECT_EQ(status.error, DbfError::Invalid);
}

TEST(DbfTable, RefusesBadFieldLists) {
  qvtest::TempDir dir;
  struct Case {
    const char* what;
    std::vector<FieldInfo> fields;
  };
  std::vector<Case> cases = {
      {"no fields", {}},
      {"zero width", {{"A", 'C', 0, 0}}},
      {"unknown type", {{"A", 'X', 4, 0}}},
      {"numeric too wide", {{"A", 'N', 20, 0}}},
      {"record over 65535 bytes", {{"A", 'C', 65535, 0}, {"B", 'C', 10, 0}}},
  };
  for (const auto& c : cases) {
    DbfStatus status;
    EXPECT_FALSE(DbfTable::create(dir / "bad.dbf", c.fields, status)) << c.what;
    EXPECT_EQ(status.error, DbfError::Invalid) << c.what;
    EXPECT_FALSE(status.message.empty()) << c.what;
  }
}

TEST(DbfTable, KeepsTheFileConsistentAtEveryFlush) {
  qvtest::TempDir dir;
  auto table = createTable(dir / "log.dbf", {{"LINE", 'C', 20, 0}});
  // A table with zero records is already a complete file: a header plus the end byte.
  expectConsistentFile(dir / "log.dbf", 0);
  for (int i = 1; i <= 5000; ++i) {
    table->appendBlank();
    table->put(1, "line " + std::to_string(i));
  }
  ASSERT_TRUE(table->flush());
  expectConsistentFile(dir / "log.dbf", 5000);
  // A changed old record reaches the file at the next flush.
  table->goTo(10);
  table->put(1, "changed");
  // Moving off record 10 before flushing. The change must still be written by the flush that
  // follows.
  table->goTo(11);
  ASSERT_TRUE(table->flush());
  std::string bytes = qvtest::readFile(dir / "log.dbf");
  // Record 10 starts at header + 9 * 21, since each record is 1 flag byte plus 20 characters. The
  // leading blank is the not-deleted flag.
  EXPECT_EQ(bytes.substr(readLe16(&bytes[8]) + 9 * 21, 21), " changed             ");
  table->close();
  expectConsistentFile(dir / "log.dbf", 5000);
}

TEST(DbfTable, ToleratesAMissingEndOfFileByte) {
  qvtest::TempDir dir;
  std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf"));
  gold.pop_back();
  qvtest::writeFile(dir / "noeof.dbf", gold);
  auto table = openTable(dir / "noeof.dbf");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->recordCount(), 3);
  table->appendBlank();
  table->put(1, "DAVE");
  table->close();
  // After an append and close, the count is 4 and the 0x1A end byte is back.
  expectConsistentFile(dir / "noeof.dbf", 4);
}

TEST(DbfTable, ReportsMissingLockedAndDamagedFiles) {
  qvtest::TempDir dir;
  const std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf"));
  auto damaged = [&](std::function<void(std::string&)> change) {
    std::string bytes = gold;
    change(bytes);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    DbfError error;
  };
  std::vector<Case> cases = {
      {"empty file", "", DbfError::NotDbf},
      {"text file", "CLAIMID,NAME\r\nA1,BOB\r\n", DbfError::NotDbf},
      {"header cut short", gold.substr(0, 20), DbfError::Truncated},
      {"field list cut short", gold.substr(0, 50), DbfError::Truncated},
      {"last record missing", gold.substr(0, 66 + 2 * 11), DbfError::Truncated},
      {"count too high", damaged([](std::string& b) { b[4] = 9; }), DbfError::Truncated},
      {"huge count", damaged([](std::string& b) { b[7] = '\x7F'; }), DbfError::Truncated},
      {"header length too small", damaged([](std::string& b) { b[8] = 10; }), DbfError::Corrupt},
      {"record shorter than fields", damaged([](std::string& b) { b[10] = 5; }), DbfError::Corrupt},
      {"no field terminator", damaged([](std::string& b) { b[64] = 'X'; }), DbfError::Corrupt},
      {"zero-width field", damaged([](std::string& b) { b[48] = 0; }), DbfError::Corrupt},
  };
  for (const auto& c : cases) {
    qvtest::writeFile(dir / "bad.dbf", c.bytes);
    DbfStatus status;
    EXPECT_FALSE(DbfTable::open(dir / "bad.dbf", status)) << c.what;
    EXPECT_EQ(status.error, c.error) << c.what << ": " << status.message;
    // Every error message names the file.
    EXPECT_NE(status.message.find("bad.dbf"), std::string::npos) << c.what;
  }

  DbfStatus status;
  EXPECT_FALSE(DbfTable::open(dir / "absent.dbf", status));
  EXPECT_EQ(status.error, DbfError::Missing);

  qvtest::writeFile(dir / "busy.dbf", gold);
  auto first = openTable(dir / "busy.dbf");
  ASSERT_TRUE(first);
  // The first table still holds the file, so a second open in the same process is refused as
  // Locked.
  EXPECT_FALSE(DbfTable::open(dir / "busy.dbf", status));
  EXPECT_EQ(status.error, DbfError::Locked);
  EXPECT_NE(status.message.find("locked"), std::string::npos);
  // Creating over a table in use must not empty it.
  EXPECT_FALSE(DbfTable::create(dir / "busy.dbf", {{"X", 'C', 1, 0}}, status));
  EXPECT_EQ(status.error, DbfError::Locked);
  first->close();
  // The refused create left the table's bytes untouched.
  EXPECT_EQ(qvtest::readFile(dir / "busy.dbf"), gold);
  EXPECT_TRUE(openTable(dir / "busy.dbf"));
}

TEST(DbfTable, OpensOtherFieldTypesAsText) {
  // A hand-made dBase III table with a memo file flag and N, D, L, M fields.
  std::string bytes(32, '\0');
  bytes[0] = '\x83';
  bytes[1] = 124, bytes[2] = 1, bytes[3] = 15;
  // Byte 4 is the record count: one record.
  bytes[4] = 1;
  auto descriptor = [](const char* name, char type, int width, int decimals) {
    std::string d(32, '\0');
    std::memcpy(&d[0], name, std::strlen(name));
    d[11] = type;
    d[16] = char(width);
    d[17] = char(decimals);
    return d;
  };
  bytes += descriptor("AMT", 'N', 8, 2) + descriptor("BORN", 'D', 8, 0) + descriptor("OK", 'L', 1, 0) +
           descriptor("MEMO", 'M', 10, 0) + "\x0D";
  // The header length is 32 + 4 * 32 + 1 terminator = 161 bytes.
  writeLe16(&bytes[8], uint16_t(bytes.size()));
  // The record length is the flag byte plus the four field widths: 28.
  writeLe16(&bytes[10], 1 + 8 + 8 + 1 + 10);
  bytes += std::string(" ") + "   12.50" + "19700102" + "T" + "         1" + "\x1A";
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "typed.dbf", bytes);
  auto table = openTable(dir / "typed.dbf");
  ASSERT_TRUE(table);
  std::vector<std::pair<char, std::string>> seen;
  for (int i = 1; i <= table->fieldCount(); ++i) seen.emplace_back(table->field(i).type, table->get(i));
  // Every field type, including M, is returned as its stored characters without conversion.
  EXPECT_EQ(seen, (std::vector<std::pair<char, std::string>>{
                      {'N', "   12.50"}, {'D', "19700102"}, {'L', "T"}, {'M', "         1"}}));
}

TEST(DbfTable, OpensAReadOnlyFileForReading) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  qvtest::TempDir dir;
  qvtest::writeFile(dir / "ro.dbf", qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf")));
  // Only the owner's read bit is left, so the open must fall back to read-only instead of failing.
  std::filesystem::permissions(dir / "ro.dbf", std::filesystem::perms::owner_read);
  auto table = openTable(dir / "ro.dbf");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->readOnly());
  EXPECT_EQ(table->get(1), "CHARLIE   ");
  // Writes are refused, and the error kind tells why.
  EXPECT_FALSE(table->appendBlank());
  EXPECT_EQ(table->lastErrorKind(), DbfError::ReadOnly);
}

TEST(DbfTable, AppendedRecordsReachTheFileWithOrWithoutValues) {
  // An appended record joins the buffered ones when the position moves, at
  // a seek and at close: also one that was never given a value, one left
  // for another record and come back to, and one changed after its key
  // went into the index.
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "with an NTX index" : "without an index");
    qvtest::TempDir dir;
    const std::vector<FieldInfo> fields = {{"NAME", 'C', 4, 0}};
    auto table = createTable(dir / "t.dbf", fields);
    if (indexed) {
      ASSERT_TRUE(table->createIndex(IndexKind::Ntx, dir / "t.ntx", "NAME")) << table->lastError();
    }
    ASSERT_TRUE(table->appendBlank());  // 1: never given a value
    ASSERT_TRUE(table->appendBlank());  // 2
    ASSERT_TRUE(table->put(1, "BB"));
    ASSERT_TRUE(table->goTo(1));
    // Record 1 was never given a value, so it reads as blanks of the field width.
    EXPECT_EQ(table->get(1), "    ");
    ASSERT_TRUE(table->goTo(2));
    EXPECT_EQ(table->get(1), "BB  ");
    ASSERT_TRUE(table->put(1, "CC"));  // changed after it was first written
    ASSERT_TRUE(table->appendBlank());  // 3
    ASSERT_TRUE(table->put(1, "AA"));
    if (indexed) {
      EXPECT_TRUE(table->seek("CC"));
      EXPECT_EQ(table->recNo(), 2);
      // The index holds only the record's latest key: after the change to CC, BB is gone.
      EXPECT_FALSE(table->seek("BB"));
    }
    ASSERT_TRUE(table->appendBlank());  // 4: never given a value, closed at once
    table->close();
    // Record 4 was appended and closed without a put, yet it is still counted and written.
    expectConsistentFile(dir / "t.dbf", 4);
    auto again = openTable(dir / "t.dbf");
    ASSERT_TRUE(again);
    std::vector<std::string> names;
    for (again->goTop(); !again->eof(); again->skip()) names.push_back(again->get(1));
    EXPECT_EQ(names, (std::vector<std::string>{"    ", "CC  ", "AA  ", "    "}));
    EXPECT_TRUE(again->takeNotices().empty());
    if (indexed) {
      ASSERT_TRUE(again->openIndex(IndexKind::Ntx, dir / "t.ntx")) << again->lastError();
      EXPECT_TRUE(again->seek("AA"));
      EXPECT_EQ(again->recNo(), 3);
      // No notices means the reopened index needed no repair.
      EXPECT_TRUE(again->takeNotices().empty()) << "the index agrees with its table";
    }
  }
}

TEST(DbfTable, RecordsAppendedWholeAreTheRecordsAppendedFieldByField) {
  // Whole records added at once land where appendBlank() and put() would
  // put them: between records buffered before and after them, under the
  // right count, and with an index each under its key.
  const std::vector<FieldInfo> fields = {{"NAME", 'C', 4, 0}, {"CITY", 'C', 3, 0}};
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "with an NTX index" : "without an index");
    qvtest::TempDir dir;
    auto byFields = createTable(dir / "f.dbf", fields);
    auto whole = createTable(dir / "w.dbf", fields);
    if (indexed) {
      ASSERT_TRUE(whole->createIndex(IndexKind::Ntx, dir / "w.ntx", "NAME")) << whole->lastError();
    }
    const std::vector<std::pair<const char*, const char*>> rows = {{"AA", "X"}, {"BB", "YY"}, {"CC", ""}, {"DD", "Z"}};
    for (const auto& [name, city] : rows) {
      ASSERT_TRUE(byFields->appendBlank());
      ASSERT_TRUE(byFields->put(1, name));
      ASSERT_TRUE(byFields->put(2, city));
    }
    // 8 bytes per record: 1 flag byte, 4 for NAME and 3 for CITY.
    ASSERT_EQ(whole->recordLength(), 8u);
    ASSERT_TRUE(whole->appendBlank());  // record 1 still buffered when the whole ones come
    ASSERT_TRUE(whole->put(1, "AA"));
    ASSERT_TRUE(whole->put(2, "X"));
    // 16 bytes are two whole 8-byte records, each starting with its blank flag byte. They land
    // after buffered record 1, and the position moves to the last one.
    ASSERT_TRUE(whole->appendRecords(" BB  YY  CC     "));
    EXPECT_EQ(whole->recNo(), 3);
    EXPECT_EQ(whole->get(1), "CC  ");
    // 6 bytes are not a multiple of 8, so nothing is appended and the position stays at 3.
    EXPECT_FALSE(whole->appendRecords(" DD  Z")) << "a record cut short";
    EXPECT_EQ(whole->recNo(), 3);
    ASSERT_TRUE(whole->appendRecords(" DD  Z  "));
    byFields->close();
    whole->close();
    expectConsistentFile(dir / "w.dbf", 4);
    std::string a = qvtest::readFile(dir / "f.dbf"), b = qvtest::readFile(dir / "w.dbf");
    // Both ways of appending must produce byte-identical files.
    EXPECT_EQ(a, b);
    if (indexed) {
      auto again = openTable(dir / "w.dbf");
      ASSERT_TRUE(again->openIndex(IndexKind::Ntx, dir / "w.ntx")) << again->lastError();
      EXPECT_TRUE(again->seek("CC"));
      EXPECT_EQ(again->recNo(), 3);
      EXPECT_TRUE(again->takeNotices().empty()) << "the index agrees with its table";
    }
  }
}
