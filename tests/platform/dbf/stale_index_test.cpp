// An index that does not describe its table (kept beside a table restored
// from a backup, older than the table, a record changed behind its back, or
// deleted) is rebuilt from the table with a notice instead of skipping or
// doubling records.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

const char* extensionOf(IndexKind kind) { return kind == IndexKind::Ntx ? ".ntx" : ".cdx"; }

class StaleIndex : public ::testing::TestWithParam<IndexKind> {
 protected:
  void SetUp() override {
    index = dir / (std::string("byclaim") + extensionOf(GetParam()));  // not structural: opened by name
  }
  // Creates claims.dbf with one key per record and its index.
  void makeTable(const std::vector<std::string>& keys) {
    DbfStatus status;
    auto table = DbfTable::create(table_, {{"CLAIMID", 'C', 8, 0}, {"AMOUNT", 'C', 6, 0}}, status);
    ASSERT_TRUE(table) << status.message;
    ASSERT_TRUE(table->createIndex(GetParam(), index, "CLAIMID")) << table->lastError();
    append(*table, keys);
    table->close();
  }
  void append(DbfTable& table, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
      ASSERT_TRUE(table.appendBlank()) << table.lastError();
      table.put(1, key);
    }
  }
  std::unique_ptr<DbfTable> openWithIndex() {
    DbfStatus status;
    auto table = DbfTable::open(table_, status);
    EXPECT_TRUE(table) << status.message;
    if (table) {
      EXPECT_TRUE(table->openIndex(GetParam(), index)) << table->lastError();
    }
    return table;
  }
  // Every key is found at its own record and a key never stored is not.
  void expectSeeks(DbfTable& table, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].empty()) continue;
      SCOPED_TRACE(keys[i]);
      ASSERT_TRUE(table.seek(keys[i])) << table.lastError();
      EXPECT_EQ(table.recNo(), int64_t(i) + 1);
    }
    EXPECT_FALSE(table.seek("NEVER"));
  }
  static bool mentions(const std::vector<std::string>& notices, const std::string& text) {
    for (const auto& n : notices)
      if (n.find(text) != std::string::npos) return true;
    return false;
  }

  qvtest::TempDir dir;
  fs::path table_ = dir / "claims.dbf";
  fs::path index;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Dbf, StaleIndex, ::testing::Values(IndexKind::Ntx, IndexKind::Cdx),
                         [](const auto& kind) { return std::string(kind.param == IndexKind::Ntx ? "Ntx" : "Cdx"); });

// The table comes back from a backup (fewer records, or as many with other
// keys) beside the index of the newer table, or the index from an older
// copy sits beside the grown table. Each is caught when the index opens.
TEST_P(StaleIndex, AnIndexOfAnotherStateOfTheTableIsRebuiltWhenOpened) {
  struct Case {
    const char* name;
    std::vector<std::string> backup, later;  // table at the backup, records added after it
    bool restoreTable;                       // true: old table, new index; false: old index, new table
    const char* why;
  };
  const std::vector<Case> cases = {
      {"table from a backup", {"A1", "A2"}, {"B1", "B2", "B3"}, true, "lists record 3 of a table of 2 records"},
      {"older index", {"A1", "A2", "A3"}, {"B1", "B2"}, false, "lists 3 entries for a table of 5 records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable(c.backup);
    fs::copy_file(table_, dir / "backup.dbf", fs::copy_options::overwrite_existing);
    fs::copy_file(index, dir / "backup.idx", fs::copy_options::overwrite_existing);
    {
      auto table = openWithIndex();
      append(*table, c.later);
    }
    if (c.restoreTable)
      fs::copy_file(dir / "backup.dbf", table_, fs::copy_options::overwrite_existing);
    else
      fs::copy_file(dir / "backup.idx", index, fs::copy_options::overwrite_existing);
    auto table = openWithIndex();
    const auto notices = table->takeNotices();
    EXPECT_TRUE(mentions(notices, c.why)) << (notices.empty() ? "no notice" : notices[0]);
    EXPECT_TRUE(mentions(notices, "rebuilt from the")) << (notices.empty() ? "no notice" : notices[0]);
    std::vector<std::string> now = c.backup;
    if (!c.restoreTable) now.insert(now.end(), c.later.begin(), c.later.end());
    expectSeeks(*table, now);
    if (c.restoreTable) {
      EXPECT_FALSE(table->seek("B1")) << "a key only the newer table held";
    }
    EXPECT_TRUE(table->takeNotices().empty());
  }
}

// A record changed without the index (another program, a restored copy of
// the same size): the first seek that lands on it finds another key there,
// and the index is rebuilt before the answer is given.
TEST_P(StaleIndex, ASeekLandingOnAnotherKeyRebuildsTheIndex) {
  struct Case {
    const char* name;
    std::string storedKey;  // what record 2 holds after the change
    const char* why;
  };
  const std::vector<Case> cases = {
      {"blank key", "", "names record 2 for key \"C2\", which holds \"\""},
      {"other key", "C9", "names record 2 for key \"C2\", which holds \"C9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable({"C1", "C2", "C3"});
    {
      DbfStatus status;
      auto table = DbfTable::open(table_, status);  // without its index
      ASSERT_TRUE(table && table->goTo(2));
      table->put(1, c.storedKey);
    }
    auto table = openWithIndex();
    EXPECT_TRUE(table->takeNotices().empty()) << "the first and last records still agree";
    EXPECT_FALSE(table->seek("C2")) << "record 2 no longer holds C2";
    const auto notices = table->takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.why), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("rebuilt from the 3 records"), std::string::npos) << notices[0];
    expectSeeks(*table, {"C1", c.storedKey, "C3"});
    // A record added now is found, and the rebuilt index opens clean.
    append(*table, {"C2"});
    table.reset();
    table = openWithIndex();
    EXPECT_TRUE(table->takeNotices().empty());
    expectSeeks(*table, {"C1", c.storedKey, "C3", "C2"});
  }
}

TEST_P(StaleIndex, AMissingIndexIsRecreatedWithANotice) {
  makeTable({"D1", "D2", "D3"});
  fs::remove(index);
  DbfStatus status;
  auto table = DbfTable::open(table_, status);
  ASSERT_TRUE(table) << status.message;
  ASSERT_TRUE(table->openOrRecreateIndex(GetParam(), index, "CLAIMID")) << table->lastError();
  const auto notices = table->takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("was missing: recreated from the 3 records"), std::string::npos) << notices[0];
  expectSeeks(*table, {"D1", "D2", "D3"});
  table.reset();
  // An existing index is simply opened.
  table = DbfTable::open(table_, status);
  ASSERT_TRUE(table->openOrRecreateIndex(GetParam(), index, "CLAIMID")) << table->lastError();
  EXPECT_TRUE(table->takeNotices().empty());
  expectSeeks(*table, {"D1", "D2", "D3"});
}

// The structural index of a table is opened with it; deleting it is not
// passed over in silence.
TEST(StaleStructuralIndex, AMissingStructuralIndexIsNoticed) {
  qvtest::TempDir dir;
  DbfStatus status;
  {
    auto table = DbfTable::create(dir / "s.dbf", {{"CLAIMID", 'C', 8, 0}}, status);
    ASSERT_TRUE(table);
    table->appendBlank();
    table->put(1, "S1");
    ASSERT_TRUE(table->createIndex(IndexKind::Cdx, dir / "s.cdx", "CLAIMID"));
  }
  fs::remove(dir / "s.cdx");
  auto table = DbfTable::open(dir / "s.dbf", status);
  ASSERT_TRUE(table) << status.message;
  const auto notices = table->takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("s.cdx of table"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("is missing"), std::string::npos) << notices[0];
  ASSERT_TRUE(table->openOrRecreateIndex(IndexKind::Cdx, dir / "s.cdx", "CLAIMID")) << table->lastError();
  EXPECT_TRUE(table->seek("S1"));
}
