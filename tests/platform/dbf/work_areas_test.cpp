/*
 * Tests a numbered set of table slots: use puts a table in a slot and selects it, with 0 taking
 * the lowest free slot; select changes which table current returns; an alias is the file name
 * without extension, looked up ignoring case. Putting a table in an occupied slot, close and
 * closeAll close the table there, so its file can be opened exclusively again. workAreas returns
 * one program-wide set.
 */
#include <gtest/gtest.h>

#include "platform/dbf/dbf_table.h"
#include "platform/dbf/work_areas.h"
#include "test_support.h"

using namespace qv;

namespace {

// Uses EXPECT instead of ASSERT because gtest allows ASSERT only in functions returning void.
std::unique_ptr<DbfTable> newTable(const std::filesystem::path& file) {
  DbfStatus status;
  auto table = DbfTable::create(file, {{"A", 'C', 1, 0}}, status);
  EXPECT_TRUE(table) << status.message;
  return table;
}

}  // namespace

TEST(WorkAreas, NumbersAliasesAndCloseAll) {
  qvtest::TempDir dir;
  WorkAreas areas;
  EXPECT_EQ(areas.selected(), 1);
  EXPECT_EQ(areas.current(), nullptr);
  EXPECT_EQ(areas.use(1, newTable(dir / "kvt00x.dbf")), 1);
  // Area 1 is already taken, so 0 resolves to 2, and use selects the area it fills.
  EXPECT_EQ(areas.use(0, newTable(dir / "claims.dbf")), 2) << "0 takes the lowest free area";
  EXPECT_EQ(areas.selected(), 2);
  EXPECT_EQ(areas.current()->alias(), "claims");
  EXPECT_EQ(areas.numberOf("KVT00X"), 1);
  EXPECT_EQ(areas.area("Claims"), areas.area(2));
  areas.select(1);
  EXPECT_EQ(areas.current()->alias(), "kvt00x");
  // With no table to place, use answers 0 instead of an area number.
  EXPECT_EQ(areas.use(0, nullptr), 0);

  // Using an occupied area closes the table that was there, so it can be
  // opened again (an exclusive open would otherwise fail).
  areas.use(1, newTable(dir / "other.dbf"));
  DbfStatus status;
  // Succeeds only because reusing area 1 closed the kvt00x table that held it open.
  EXPECT_TRUE(DbfTable::open(dir / "kvt00x.dbf", status)) << status.message;

  areas.closeAll();
  EXPECT_EQ(areas.openCount(), 0);
  EXPECT_TRUE(DbfTable::open(dir / "claims.dbf", status)) << status.message;
}

TEST(WorkAreas, TheProgramHasOneSet) {
  qvtest::TempDir dir;
  // The set outlives this test, so area 3 is closed again at the end to leave it empty for other
  // tests.
  workAreas().use(3, newTable(dir / "t.dbf"));
  EXPECT_EQ(workAreas().area("t"), workAreas().area(3));
  workAreas().close(3);
  EXPECT_EQ(workAreas().area(3), nullptr);
}
