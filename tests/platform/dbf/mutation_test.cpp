// Damaged DBF tables and NTX/CDX indexes: cut short or with bytes changed at
// fixed-seed random places, every file opens with an error or reads and
// seeks without a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;

namespace {

// Reads every record and field and seeks a few keys when an index is open.
void readEverything(DbfTable& table) {
  table.goTop();
  for (int64_t guard = 0; !table.eof() && guard <= table.recordCount(); ++guard) {
    for (int f = 1; f <= table.fieldCount(); ++f) (void)table.get(f);
    (void)table.deleted();
    table.skip();
  }
  table.goBottom();
  table.skip(-1);
  table.goTo(table.recordCount() + 5);
  if (table.hasIndex())
    for (const char* key : {"", "A", "N150", "ZZZZ", "\xff"}) {
      (void)table.seek(key, false);
      (void)table.seek(key, true);
    }
}

// Bytes changed at random places: the first bytes of the file (the header)
// more often than the rest.
std::vector<std::string> byteMutants(const std::string& bytes, std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x20, 0x0D, 0x1A};
  std::vector<std::string> out;
  for (std::size_t n = 0; n < bytes.size(); n += n < 80 ? 1 : 97) out.push_back(bytes.substr(0, n));
  for (int i = 0; i < count; ++i) {
    std::string m = bytes;
    for (int edits = 1 + int(rng() % 3); edits > 0; --edits) {
      std::size_t at = rng() % 2 ? rng() % std::min<std::size_t>(bytes.size(), 64) : rng() % bytes.size();
      m[at] = char(rng() % 3 ? values[rng() % 8] : rng() % 256);
    }
    out.push_back(std::move(m));
  }
  return out;
}

// A damaged table opens with an error or reads; one that opens for writing
// takes a record and opens again with it. The gold table's mutants, and a
// table with bytes past its last record and a production-index flag but no
// index (found by fuzzing).
TEST(DbfMutation, DamagedTablesOpenWithAnErrorOrReadAndTakeARecord) {
  qvtest::TempDir dir;
  std::vector<std::string> tables = byteMutants(qvtest::readFile(qvtest::fixture("platform/dbf/gold.dbf")), 3, 400);
  tables.push_back(qvtest::readFile(qvtest::fixture("platform/dbf/appended_damaged.dbf")));
  std::size_t opened = 0, appended = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE("table " + std::to_string(i));
    qvtest::writeFile(dir / "m.dbf", tables[i]);
    DbfStatus status;
    auto table = DbfTable::open(dir / "m.dbf", status);
    if (!table) {
      EXPECT_FALSE(status.message.empty());
      continue;
    }
    ++opened;
    readEverything(*table);
    const std::int64_t before = table->recordCount();
    const bool added = !table->readOnly() && table->fieldCount() > 0 && table->appendBlank();
    if (added) (void)table->put(1, "FUZZ");  // a damaged field type may refuse the text
    table->close();
    auto again = DbfTable::open(dir / "m.dbf", status);
    ASSERT_TRUE(again) << status.message;
    if (added) {
      ++appended;
      EXPECT_EQ(again->recordCount(), before + 1);
    }
    readEverything(*again);
  }
  // Changes to record bytes leave a readable table.
  EXPECT_GT(opened, 0u);
  EXPECT_GT(appended, 0u);
}

// Indexes of several pages, so that page links can be damaged too.
TEST(DbfMutation, DamagedIndexesAreRefusedOrSearched) {
  qvtest::TempDir dir;
  for (IndexKind kind : {IndexKind::Ntx, IndexKind::Cdx}) {
    const std::string ext = kind == IndexKind::Ntx ? ".ntx" : ".cdx";
    SCOPED_TRACE(ext);
    {
      DbfStatus status;
      auto table = DbfTable::create(dir / "t.dbf", {{"NAME", 'C', 10, 0}}, status);
      ASSERT_TRUE(table) << status.message;
      for (int i = 0; i < 300; ++i) {
        table->appendBlank();
        table->put(1, "N" + std::to_string((i * 7919) % 1000));
      }
      ASSERT_TRUE(table->createIndex(kind, dir / ("i" + ext), "NAME"));
      table->close();
    }
    const std::string index = qvtest::readFile(dir / ("i" + ext));
    const std::vector<std::string> mutants = byteMutants(index, kind == IndexKind::Ntx ? 11 : 13, 300);
    std::size_t opened = 0;
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      SCOPED_TRACE("mutant " + std::to_string(i));
      qvtest::writeFile(dir / ("m" + ext), mutants[i]);
      DbfStatus status;
      auto table = DbfTable::open(dir / "t.dbf", status);
      ASSERT_TRUE(table) << status.message;
      if (!table->openIndex(kind, dir / ("m" + ext))) {
        EXPECT_FALSE(table->lastError().empty());
        continue;
      }
      ++opened;
      readEverything(*table);
      table->appendBlank();
      table->put(1, "N500");
      table->close();
    }
    // Changes inside keys and unused page bytes leave a usable index.
    EXPECT_GT(opened, 0u);
  }
}

}  // namespace
