// NTX and CDX indexes: the reference files, seeks, upkeep on append and put,
// reopening, the independent index reader, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dbf_checks.h"
#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;

namespace {

// Maps the kind to the extension that the tests add to base names. Any kind other than Ntx gets
// ".cdx".
const char* extensionOf(IndexKind kind) { return kind == IndexKind::Ntx ? ".ntx" : ".cdx"; }

// Creates a table with one character field NAME, 10 wide by default, and appends one record per
// name in order, so record n holds names[n-1].
std::unique_ptr<DbfTable> tableOfNames(const std::filesystem::path& file, const std::vector<std::string>& names,
                                       int width = 10) {
  DbfStatus status;
  auto table = DbfTable::create(file, {{"NAME", 'C', width, 0}}, status);
  EXPECT_TRUE(table) << status.message;
  for (const auto& name : names) {
    // Each record is appended blank and then given its name. Once an index exists, this is the
    // path that index upkeep on append and put has to follow.
    table->appendBlank();
    table->put(1, name);
  }
  return table;
}

// Opens an existing table and attaches the given index. Failures are only non-fatal expectations,
// so callers still check the returned pointer with ASSERT_TRUE.
std::unique_ptr<DbfTable> openWithIndex(const std::filesystem::path& file, IndexKind kind,
                                        const std::filesystem::path& index) {
  DbfStatus status;
  auto table = DbfTable::open(file, status);
  EXPECT_TRUE(table) << status.message;
  if (table) {
    EXPECT_TRUE(table->openIndex(kind, index)) << table->lastError();
  }
  return table;
}

// Parameterised fixture: each TEST_P below runs once for NTX and once for CDX.
class IndexKinds : public ::testing::TestWithParam<IndexKind> {};

}  // namespace

// The name generator gives readable suffixes "Ntx" and "Cdx" instead of parameter numbers.
INSTANTIATE_TEST_SUITE_P(Dbf, IndexKinds, ::testing::Values(IndexKind::Ntx, IndexKind::Cdx),
                         [](const auto& kind) { return std::string(kind.param == IndexKind::Ntx ? "Ntx" : "Cdx"); });

// The whole file is compared byte for byte; the hex form makes a mismatch readable in the failure
// output.
TEST(NtxIndex, ReproducesTheGoldIndex) {
  qvtest::TempDir dir;
  auto table = tableOfNames(dir / "gold.dbf", {"CHARLIE", "ALICE", "BOB"});
  ASSERT_TRUE(table->createIndex(IndexKind::Ntx, dir / "gold", "NAME")) << table->lastError();
  // The index file is read only after close(), so the comparison sees the file as the table leaves
  // it.
  table->close();
  EXPECT_EQ(dbftest::hex(qvtest::readFile(dir / "gold.ntx")),
            dbftest::hex(qvtest::readFile(qvtest::fixture("platform/dbf/gold.ntx"))));
}

TEST(CdxIndex, ReproducesTheGoldIndexAndMarksTheTable) {
  qvtest::TempDir dir;
  auto table = tableOfNames(dir / "goldc.dbf", {"CHARLIE", "ALICE", "BOB"});
  ASSERT_TRUE(table->createIndex(IndexKind::Cdx, dir / "goldc", "NAME")) << table->lastError();
  table->close();
  std::string ours = qvtest::readFile(dir / "goldc.cdx");
  std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/goldc.cdx"));
  // The sizes are asserted first, so a length mismatch stops the test before the hex dumps are
  // compared.
  ASSERT_EQ(ours.size(), gold.size());
  // Bytes 0x10-0x17 and 0x610-0x613 are optional (page-size notes of one
  // writer); the reference file has them zero, as we write them.
  EXPECT_EQ(dbftest::hex(ours), dbftest::hex(gold));
  std::string dbf = qvtest::readFile(dir / "goldc.dbf");
  // Byte 28 of the table header must read 1 after a CDX is created.
  // StructuralIndexOpensWithTheTable depends on this to get the index without calling openIndex.
  EXPECT_EQ(dbf[28], '\x01') << "structural index flag";
}

TEST(NtxIndex, SplitsPagesLikeTheReferenceWriter) {
  // Keys K0001..K0051 appended one by one: leaf 0x800 holds K0001-K0025,
  // root 0xC00 holds K0026 (record 26), leaf 0x400 holds K0027-K0051.
  qvtest::TempDir dir;
  // The index is created on an empty table, so every key below reaches it through upkeep on append
  // and put, one at a time.
  auto table = tableOfNames(dir / "k.dbf", {});
  ASSERT_TRUE(table->createIndex(IndexKind::Ntx, dir / "k.ntx", "NAME"));
  for (int i = 1; i <= 51; ++i) {
    char key[6];
    // "K%04d" pads to four digits, so 7 becomes "K0007". The six-byte buffer holds the five
    // characters plus the terminator.
    std::snprintf(key, sizeof key, "K%04d", i);
    table->appendBlank();
    table->put(1, key);
  }
  table->close();
  std::string ntx = qvtest::readFile(dir / "k.ntx");
  // Four 1024-byte pages: the header at 0 plus the three pages named above.
  ASSERT_EQ(ntx.size(), 4u * 1024);
  // Reads the i-th slot offset, a little-endian 16-bit value after the page's 2-byte key count. At
  // that offset in the page it then reads the child page offset, the record number and the first
  // five key bytes.
  auto keyAt = [&](uint32_t page, size_t i) {
    uint16_t slot = readLe16(&ntx[page + 2 + 2 * i]);
    return std::make_tuple(readLe32(&ntx[page + slot]), readLe32(&ntx[page + slot + 4]),
                           ntx.substr(page + slot + 8, 5));
  };
  // Header offset 4 holds the offset of the root page.
  EXPECT_EQ(readLe32(&ntx[4]), 0xC00u);
  EXPECT_EQ(readLe16(&ntx[0xC00]), 1);
  EXPECT_EQ(keyAt(0xC00, 0), std::make_tuple(0x800u, 26u, std::string("K0026")));
  // The root counts one key, but slot 1 still carries a page link: the right child that holds the
  // larger keys.
  EXPECT_EQ(std::get<0>(keyAt(0xC00, 1)), 0x400u);
  EXPECT_EQ(readLe16(&ntx[0x800]), 25);
  // Leaf entries carry child page 0.
  EXPECT_EQ(keyAt(0x800, 0), std::make_tuple(0u, 1u, std::string("K0001")));
  EXPECT_EQ(keyAt(0x800, 24), std::make_tuple(0u, 25u, std::string("K0025")));
  EXPECT_EQ(readLe16(&ntx[0x400]), 25);
  EXPECT_EQ(keyAt(0x400, 0), std::make_tuple(0u, 27u, std::string("K0027")));
  EXPECT_EQ(keyAt(0x400, 24), std::make_tuple(0u, 51u, std::string("K0051")));
}

// The reference table and index are copied into the temp dir, so opening them and any writes touch
// only the copies.
TEST_P(IndexKinds, SeeksExactAndPartialKeys) {
  qvtest::TempDir dir;
  std::string gold = qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf"));
  std::string ext = extensionOf(GetParam());
  // The CDX fixture has another base name, but it is copied as "gold" + ext so both kinds use the
  // same paths.
  std::string indexName = GetParam() == IndexKind::Ntx ? "gold.ntx" : "goldc.cdx";
  qvtest::writeFile(dir / "gold.dbf", gold);
  qvtest::writeFile(dir / ("gold" + ext), qvtest::readFile(qvtest::fixture("platform/dbf/" + indexName)));
  auto table = openWithIndex(dir / "gold.dbf", GetParam(), dir / ("gold" + ext));
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->hasIndex());
  struct Case {
    std::string key;
    bool exact;
    bool found;
    int64_t record;
  };
  // In the reference table, record 1 is CHARLIE, 2 is ALICE and 3 is BOB, so 4 is one past the
  // last record and is what recNo reports at eof. A non-exact "B" matches BOB, but an exact "B"
  // does not. "BA" fails because the next key, BOB, does not start with it. A non-exact empty key
  // lands on the smallest key, ALICE at record 2.
  std::vector<Case> cases = {
      {"BOB", false, true, 3},     {"B", false, true, 3},        {"BA", false, false, 4},
      {"BOB", true, true, 3},      {"B", true, false, 4},        {"ALICE", true, true, 2},
      {"CHARLIE", true, true, 1},  {"ZZ", false, false, 4},      {"", false, true, 2},
      {"CHARLIE   X", true, true, 1},  // cut to the key size
      {"BOB ", false, true, 3},    // trailing blanks count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table->seek(c.key, c.exact), c.found) << "\"" << c.key << "\" exact " << c.exact;
    EXPECT_EQ(table->recNo(), c.record) << "\"" << c.key << "\"";
    EXPECT_EQ(table->eof(), !c.found) << "\"" << c.key << "\"";
  }
}

TEST_P(IndexKinds, FindsEveryKeyAfterManyRandomAppendsAndReopen) {
  qvtest::TempDir dir;
  const std::string ext = extensionOf(GetParam());
  auto table = tableOfNames(dir / "big.dbf", {}, 12);
  ASSERT_TRUE(table->createIndex(GetParam(), dir / ("big" + ext), "NAME"));
  // A fixed seed makes the key sequence, and so the tree shape, the same on every run.
  std::mt19937 random(20240115);
  std::vector<std::string> keys;
  const int total = 100000;
  for (int i = 0; i < total; ++i) {
    // Many duplicates, shared prefixes and blank tails, to stress both layouts.
    std::string key = "K" + std::to_string(random() % 60000);
    // Every seventh key gets a suffix, as in "K123-45", so some keys extend a shorter one. The
    // longest possible, "K59999-999", is 10 characters and fits the 12-wide field.
    if (i % 7 == 0) key += "-" + std::to_string(random() % 1000);
    keys.push_back(key);
    ASSERT_TRUE(table->appendBlank());
    ASSERT_TRUE(table->put(1, key));
  }
  table->close();

  auto again = openWithIndex(dir / "big.dbf", GetParam(), dir / ("big" + ext));
  ASSERT_TRUE(again);
  ASSERT_EQ(again->recordCount(), total);
  // The first record of each key, as the index keeps equal keys in record order.
  std::map<std::string, int64_t> first;
  // emplace ignores a key that is already present, so first[key] keeps the lowest record number
  // that carries it.
  for (size_t i = 0; i < keys.size(); ++i) first.emplace(keys[i], static_cast<int64_t>(i + 1));
  int missing = 0;
  for (const auto& [key, record] : first) {
    // Misses are counted rather than asserted per key, so tens of thousands of keys give at most
    // one failure message.
    if (!again->seek(key, true) || again->recNo() != record) ++missing;
  }
  EXPECT_EQ(missing, 0);
  // Every stored key starts with K, so this seek fails under either exactness.
  EXPECT_FALSE(again->seek("NOSUCHKEY"));
  // Partial keys land on the smallest matching key.
  ASSERT_TRUE(again->seek("K1", false));
  // get returns the padded field value, so only its first two characters are compared.
  EXPECT_EQ(again->get(1).substr(0, 2), "K1");
  // The test expects the index order to agree with std::string order for these keys. Padding with
  // blanks keeps "K1" before "K1-5" in both orders.
  EXPECT_EQ(again->recNo(), first.lower_bound("K1")->second);
}

TEST_P(IndexKinds, FollowsChangedKeys) {
  qvtest::TempDir dir;
  const std::string ext = extensionOf(GetParam());
  auto table = tableOfNames(dir / "t.dbf", {"ALICE", "BOB", "CAROL"});
  ASSERT_TRUE(table->createIndex(GetParam(), dir / ("t" + ext), "NAME"));
  // The seek makes BOB's record 2 current, so the put changes that record's key.
  ASSERT_TRUE(table->seek("BOB"));
  ASSERT_TRUE(table->put(1, "ZED"));
  table->goTop();
  EXPECT_FALSE(table->seek("BOB"));
  EXPECT_TRUE(table->seek("ZED"));
  // ZED is still record 2: put moved the index entry, not the record.
  EXPECT_EQ(table->recNo(), 2);
  // A record appended and then given its key is found under that key only.
  table->appendBlank();
  table->put(1, "ANNA");
  EXPECT_TRUE(table->seek("ANNA"));
  EXPECT_EQ(table->recNo(), 4);
  EXPECT_FALSE(table->seek(""));  // no blank key was left behind
  table->close();
  auto again = openWithIndex(dir / "t.dbf", GetParam(), dir / ("t" + ext));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->seek("ZED"));
  EXPECT_FALSE(again->seek("BOB"));
  EXPECT_TRUE(again->seek("ANNA"));
}

TEST_P(IndexKinds, ManyChangedKeysKeepTheTreeSound) {
  qvtest::TempDir dir;
  const std::string ext = extensionOf(GetParam());
  std::vector<std::string> names;
  // Record r holds "N" followed by r-1, so record 1 is N0 and record 3000 is N2999.
  for (int i = 0; i < 3000; ++i) names.push_back("N" + std::to_string(i));
  auto table = tableOfNames(dir / "t.dbf", names);
  ASSERT_TRUE(table->createIndex(GetParam(), dir / ("t" + ext), "NAME"));
  // Rename most records, emptying whole pages on the way.
  for (int r = 1; r <= 2900; ++r) {
    table->goTo(r);
    // Every R key sorts after every N key, so each rename deletes an entry from the N range and
    // inserts one in the R range.
    table->put(1, "R" + std::to_string(r));
  }
  table->close();
  auto again = openWithIndex(dir / "t.dbf", GetParam(), dir / ("t" + ext));
  ASSERT_TRUE(again);
  int wrong = 0;
  for (int r = 1; r <= 3000; ++r) {
    // Records 2901 to 3000 keep their original names, N2900 to N2999.
    std::string key = r <= 2900 ? "R" + std::to_string(r) : "N" + std::to_string(r - 1);
    if (!again->seek(key) || again->recNo() != r) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // N5 belonged to record 6, which became R6, so no entry for it may remain.
  EXPECT_FALSE(again->seek("N5"));
}

TEST_P(IndexKinds, IndexDumpListsOurKeys) {
  if (!dbftest::haveIndexDump()) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) not installed";
  qvtest::TempDir dir;
  const std::string ext = extensionOf(GetParam());
  std::vector<std::string> names;
  std::mt19937 random(7);
  // Random P names can repeat, which tests how equal keys are ordered.
  for (int i = 0; i < 2000; ++i) names.push_back("P" + std::to_string(random() % 100000));
  auto table = tableOfNames(dir / "t.dbf", names);
  ASSERT_TRUE(table->createIndex(GetParam(), dir / ("t" + ext), "NAME"));
  for (int i = 0; i < 500; ++i) {  // and some kept up on append
    names.push_back("Q" + std::to_string(random() % 100000));
    table->appendBlank();
    table->put(1, names.back());
  }
  table->close();
  std::vector<std::pair<std::string, size_t>> ordered;
  for (size_t i = 0; i < names.size(); ++i) ordered.emplace_back(names[i], i + 1);
  // Plain string comparison gives byte order, so "P10" comes before "P9". stable_sort keeps
  // duplicates in record order, the order the index keeps equal keys in.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string expected;
  for (const auto& [name, record] : ordered) expected += name + " " + std::to_string(record) + "\n";
  EXPECT_EQ(dbftest::indexDumpKeys(dir / ("t" + ext), GetParam()), expected);
}

TEST_P(IndexKinds, RefusesDamagedIndexFiles) {
  qvtest::TempDir dir;
  const std::string ext = extensionOf(GetParam());
  const std::string gold =
      qvtest::readFile(qvtest::fixture(GetParam() == IndexKind::Ntx ? "platform/dbf/gold.ntx" : "platform/dbf/goldc.cdx"));
  qvtest::writeFile(dir / "gold.dbf", qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf")));
  // Returns the reference bytes with one byte replaced.
  auto changed = [&](size_t at, char value) {
    std::string b = gold;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    DbfError error;
  };
  // Cases shared by both formats: an empty file and an all-0x01 file report NotDbf, and a file cut
  // 100 bytes short reports Truncated.
  std::vector<Case> cases = {
      {"empty", "", DbfError::NotDbf},
      {"cut in the middle of a page", gold.substr(0, gold.size() - 100), DbfError::Truncated},
      {"wrong kind of file", std::string(gold.size(), '\x01'), DbfError::NotDbf},
  };
  if (GetParam() == IndexKind::Ntx) {
    cases.push_back({"root outside the file", changed(5, 0x40), DbfError::Corrupt});
    cases.push_back({"FOR condition", changed(0, 7), DbfError::Unsupported});
    cases.push_back({"key count too big", changed(0x400, 60), DbfError::Corrupt});
    cases.push_back({"key of another field", changed(22, 'X'), DbfError::Unsupported});
  } else {
    cases.push_back({"tag root outside the file", changed(0x601, 0x40), DbfError::Corrupt});
    cases.push_back({"collation", changed(0x600 + 494, 'G'), DbfError::Unsupported});
    cases.push_back({"leaf entry bytes", changed(0xA00 + 23, 0), DbfError::Corrupt});
    cases.push_back({"two tags", changed(0x402, 2), DbfError::Unsupported});
  }
  // Each case overwrites the index file and opens a fresh table. The test expects refusal with the
  // listed error kind and no index attached afterwards.
  for (const auto& c : cases) {
    qvtest::writeFile(dir / ("gold" + ext), c.bytes);
    DbfStatus status;
    auto table = DbfTable::open(dir / "gold.dbf", status);
    ASSERT_TRUE(table) << status.message;
    EXPECT_FALSE(table->openIndex(GetParam(), dir / ("gold" + ext))) << c.what;
    EXPECT_EQ(table->lastErrorKind(), c.error) << c.what << ": " << table->lastError();
    EXPECT_FALSE(table->hasIndex()) << c.what;
  }
}

TEST(CdxIndex, StructuralIndexOpensWithTheTable) {
  qvtest::TempDir dir;
  auto table = tableOfNames(dir / "claims.dbf", {"B", "A"});
  // The field is named in lower case and creation must still succeed, so the field lookup accepts
  // it.
  ASSERT_TRUE(table->createIndex(IndexKind::Cdx, dir / "claims", "name"));
  table->close();
  DbfStatus status;
  auto again = DbfTable::open(dir / "claims.dbf", status);
  ASSERT_TRUE(again);
  // No openIndex is called: the table flag set when the CDX was created brings the index in with
  // the table.
  ASSERT_TRUE(again->hasIndex());
  // The append and put go through the index that opened with the table; the third open confirms
  // they reached the CDX by finding C at record 3.
  again->appendBlank();
  again->put(1, "C");
  again->close();
  auto third = openWithIndex(dir / "claims.dbf", IndexKind::Cdx, dir / "claims.cdx");
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->seek("C"));
  EXPECT_EQ(third->recNo(), 3);
  third->close();

  // A structural index that cannot be kept up to date: readable, not writable.
  std::string cdx = qvtest::readFile(dir / "claims.cdx");
  cdx[0x600 + 494] = 'G';  // a collation we do not write
  qvtest::writeFile(dir / "claims.cdx", cdx);
  // With a collation the code does not write, the table still opens and reads, without an index.
  // Append and put fail with Unsupported, and the last check shows the index bytes are left as
  // they were.
  auto blocked = DbfTable::open(dir / "claims.dbf", status);
  ASSERT_TRUE(blocked) << status.message;
  EXPECT_FALSE(blocked->hasIndex());
  // get returns the stored value padded with blanks to the field's width of 10.
  EXPECT_EQ(blocked->get(1), "B         ");
  EXPECT_FALSE(blocked->appendBlank());
  EXPECT_FALSE(blocked->put(1, "X"));
  EXPECT_EQ(blocked->lastErrorKind(), DbfError::Unsupported);
  blocked->close();
  EXPECT_EQ(qvtest::readFile(dir / "claims.cdx"), cdx);
}

TEST(DbfIndex, RefusesKeysTheFormatsCannotHold) {
  qvtest::TempDir dir;
  DbfStatus status;
  auto table = DbfTable::create(dir / "t.dbf", {{"WIDE", 'C', 255, 0}, {"AMT", 'N', 8, 2}}, status);
  ASSERT_TRUE(table);
  // A 255-wide field is refused as a CDX key with Invalid but accepted by NTX at the end. For NTX,
  // the numeric AMT field and an unknown name are both refused, and seek fails while no index is
  // open.
  EXPECT_FALSE(table->createIndex(IndexKind::Cdx, dir / "t.cdx", "WIDE"));
  EXPECT_EQ(table->lastErrorKind(), DbfError::Invalid);
  EXPECT_FALSE(table->createIndex(IndexKind::Ntx, dir / "t.ntx", "AMT"));
  EXPECT_FALSE(table->createIndex(IndexKind::Ntx, dir / "t.ntx", "NOSUCH"));
  EXPECT_FALSE(table->seek("X"));
  EXPECT_TRUE(table->createIndex(IndexKind::Ntx, dir / "t.ntx", "WIDE")) << table->lastError();
}

TEST(DbfIndex, SecondOpenOfAnIndexReportsLocked) {
  qvtest::TempDir dir;
  auto table = tableOfNames(dir / "t.dbf", {"A"});
  ASSERT_TRUE(table->createIndex(IndexKind::Ntx, dir / "t.ntx", "NAME"));
  // The second table is a copy under another name, so only the shared t.ntx, still held by the
  // first table, can cause the refusal.
  qvtest::writeFile(dir / "u.dbf", qvtest::readFile(dir / "t.dbf"));
  DbfStatus status;
  auto other = DbfTable::open(dir / "u.dbf", status);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->openIndex(IndexKind::Ntx, dir / "t.ntx"));
  EXPECT_EQ(other->lastErrorKind(), DbfError::Locked);
}
