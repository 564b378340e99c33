#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dbf/dbf_table.h"
#include "test_support.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Writes a table of three records with a structural CDX index on NAME.
void writeIndexedTable(const fs::path& file) {
  DbfStatus status;
  auto table = DbfTable::create(file, {{"NAME", 'C', 8}, {"AMOUNT", 'N', 8, 2}}, status);
  ASSERT_TRUE(table) << status.message;
  for (const char* name : {"CAROL", "ALICE", "BOB"}) {
    table->appendBlank();
    table->put("NAME", name);
    table->put("AMOUNT", "    1.50");
  }
  ASSERT_TRUE(table->createIndex(IndexKind::Cdx, file.parent_path() / (file.stem().string() + ".cdx"), "NAME"));
  table->close();
}

struct FileState {
  std::string bytes;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const fs::path& file) { return {qvtest::readFile(file), fs::last_write_time(file)}; }

TEST(DbfReadOnly, LeavesAnUncountedTailAndAStaleIndexAsTheyAre) {
  qvtest::TempDir dir;
  const fs::path table = dir / "t.dbf", index = dir / "t.cdx";
  writeIndexedTable(table);
  // A write cut short: a record past the header's count, and the index
  // marked as being changed.
  std::string bytes = qvtest::readFile(table);
  bytes.pop_back();  // the 0x1A
  bytes += " DAVE       2.00";
  qvtest::writeFile(table, bytes);
  std::string indexBytes = qvtest::readFile(index);
  indexBytes[8] = 'X';
  qvtest::writeFile(index, indexBytes);
  const FileState tableBefore = stateOf(table), indexBefore = stateOf(index);

  DbfStatus status;
  auto reader = DbfTable::openReadOnly(table, status);
  ASSERT_TRUE(reader) << status.message;
  EXPECT_TRUE(reader->readOnly());
  EXPECT_FALSE(reader->hasIndex());
  EXPECT_EQ(reader->recordCount(), 3);
  ASSERT_TRUE(reader->goTo(3));
  EXPECT_EQ(reader->get("NAME"), "BOB     ");
  EXPECT_FALSE(reader->appendBlank());
  EXPECT_FALSE(reader->put("NAME", "EVE"));
  EXPECT_TRUE(reader->takeNotices().empty());
  reader->close();
  EXPECT_EQ(stateOf(table), tableBefore);
  EXPECT_EQ(stateOf(index), indexBefore);
}

TEST(DbfReadOnly, SharedWithReadersNotWithWriters) {
  qvtest::TempDir dir;
  const fs::path table = dir / "t.dbf";
  writeIndexedTable(table);
  DbfStatus status;
  auto first = DbfTable::openReadOnly(table, status);
  auto second = DbfTable::openReadOnly(table, status);
  ASSERT_TRUE(first && second) << status.message;
  // A run cannot take the table while it is viewed...
  DbfStatus writer;
  EXPECT_FALSE(DbfTable::open(table, writer));
  EXPECT_EQ(writer.error, DbfError::Locked);
  first.reset();
  second.reset();
  // ...and a table a run holds is "in use" for the viewer.
  auto run = DbfTable::open(table, writer);
  ASSERT_TRUE(run) << writer.message;
  DbfStatus viewer;
  EXPECT_FALSE(DbfTable::openReadOnly(table, viewer));
  EXPECT_EQ(viewer.error, DbfError::Locked);
  EXPECT_NE(viewer.message.find("in use"), std::string::npos) << viewer.message;
}

}  // namespace
