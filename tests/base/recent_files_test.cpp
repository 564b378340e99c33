/*
 * Exercises the recent-files store kept in a per-product .mru profile: the append entry point, the
 * RecentFileList class that keeps entries newest first, the readers by array and by key, and the
 * drop-down items. InTempFolder pairs a temporary folder with a switch of the current folder, so a
 * profile that is found by product code alone is created in the test's own folder. Its helpers
 * read and seed keys directly through the profile functions, which lets a test set up a file
 * without going through the code under test.
 */
#include <gtest/gtest.h>

#include "platform/ini/profile.h"
#include "base/entry_points.h"
#include "base/recent_files.h"
#include "test_support.h"

namespace {

const std::string kCode = "V7K2P612";

struct InTempFolder {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  std::filesystem::path mru() const { return dir / "V7K2P612.mru"; }
  std::string get(const std::string& section, int key) const {
    return qv::profileGet(mru(), section, std::to_string(key));
  }
  void fill(const std::string& section, const std::vector<std::pair<int, std::string>>& keys) const {
    for (const auto& [k, v] : keys) qv::profileSet(mru(), section, std::to_string(k), v);
  }
};

}  // namespace

TEST(RecentFiles, AppendWritesAtFirstEmptyKeyUnlessAStoredValueBeginsWithIt) {
  InTempFolder f;
  // Blanks around the name are trimmed before it is stored, and the missing file is created with
  // CR LF line ends.
  qv::CTLD61200E(kCode, "  A.X12  ", "Viewer-Files");
  EXPECT_EQ(qvtest::readFile(f.mru()), "[Viewer-Files]\r\n1=A.X12\r\n");
  f.fill("Database-Files", {{1, "B.X12"}, {2, "A.X12.BAK"}});
  // A.X12 is not added because the stored A.X12.BAK begins with it, so key 3 stays empty; C.X12
  // matches nothing and goes to key 3, the first empty key.
  qv::CTLD61200E(kCode, "A.X12", "Database-Files");
  EXPECT_EQ(f.get("Database-Files", 3), "");
  qv::CTLD61200E(kCode, "C.X12", "Database-Files");
  EXPECT_EQ(f.get("Database-Files", 3), "C.X12");
}

TEST(RecentFiles, AppendWithAllTwentyOneKeysTakenWritesNothingButTheListStillAccepts) {
  InTempFolder f;
  // With keys 1 to 21 filled, the append finds no empty key and leaves the section at 21 keys.
  for (int k = 1; k <= 21; ++k) f.fill("Viewer-Files", {{k, "f" + std::to_string(k)}});
  qv::CTLD61200E(kCode, "new", "Viewer-Files");
  EXPECT_EQ(qv::profileKeys(f.mru(), "Viewer-Files").size(), 21u);
  qv::RecentFileList list(kCode, "Viewer-Files");
  // The list takes the name where the append would not: it goes first and every older entry moves
  // down one key, so f21 goes from key 21 to key 22.
  qv::CTLD61200B(list, "new");
  auto entries = list.entries();
  EXPECT_EQ(entries.size(), 22u);
  EXPECT_EQ(entries.front(), "new");
  EXPECT_EQ(f.get("Viewer-Files", 22), "f21");
}

TEST(RecentFiles, ListPutsNewEntriesFirstKeepsListedOnesAndDropsThe26th) {
  InTempFolder f;
  qv::RecentFileList list(kCode, "Viewer-Files");
  // After 26 adds, f1, the oldest, has been dropped, leaving 25 entries from f26 down to f2.
  for (int i = 1; i <= 26; ++i) list.add("f" + std::to_string(i));
  auto entries = list.entries();
  ASSERT_EQ(entries.size(), 25u);
  EXPECT_EQ(entries.front(), "f26");
  EXPECT_EQ(entries.back(), "f2");
  list.add("f10");  // already listed: keeps its place
  EXPECT_EQ(list.entries(), entries);
  // An empty name leaves the list as it was.
  qv::CTLD61200B(list, "");
  EXPECT_EQ(list.entries(), entries);
  // Clearing empties the list and removes its section, so the file has no sections left.
  EXPECT_TRUE(list.clear());
  EXPECT_TRUE(list.entries().empty());
  EXPECT_TRUE(qv::profileSections(f.mru()).empty());
}

TEST(RecentFiles, ListReadsKeysInOrderSkippingGaps) {
  InTempFolder f;
  // Keys are seeded out of order and with a gap; the list reads them by key number, skips the
  // absent key 2 and does not pick up key 30.
  f.fill("ODBC-Table", {{3, "c"}, {1, "a"}, {30, "beyond"}});
  EXPECT_EQ(qv::RecentFileList(kCode, "ODBC-Table").entries(), (std::vector<std::string>{"a", "c"}));
}

TEST(RecentFiles, ArrayAndKeyReaders) {
  InTempFolder f;
  f.fill("Viewer-Files", {{3, "c.x12"}});
  // Only key 3 is set, so the array has three elements; the first holds an empty string while the
  // second holds no value, and a section with no keys still yields one element.
  auto arr = qv::CTLD61200H(kCode, "Viewer-Files");
  ASSERT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[0], std::optional<std::string>(""));
  EXPECT_FALSE(arr[1].has_value());
  EXPECT_EQ(arr[2], std::optional<std::string>("c.x12"));
  EXPECT_EQ(qv::CTLD61200H(kCode, "Empty").size(), 1u);
  EXPECT_EQ(qv::CTLD61200I(kCode, "Viewer-Files", 3), "c.x12");
  EXPECT_EQ(qv::CTLD61200I(kCode, "Viewer-Files", 1), "");
}

TEST(RecentFiles, DropDownShowsKeysOneToTwenty) {
  InTempFolder f;
  f.fill("Viewer-Files", {{1, "a"}, {3, "c"}, {20, "t"}, {21, "u"}});
  // Each item is paired with its key number; key 21 is left out, and the absent key 2 gives no
  // item.
  auto items = qv::recentDropDownItems(kCode, "Viewer-Files");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], (std::pair<int, std::string>{3, "c"}));
  EXPECT_EQ(items[2], (std::pair<int, std::string>{20, "t"}));
}

TEST(RecentFiles, PasswordsAreNeverWrittenAndIgnoredWhenFound) {
  InTempFolder f;
  // Neither the append nor the list's add writes the password section, so no file is created; a
  // value seeded directly is read back as empty, and the section name is matched in any case.
  qv::CTLD61200E(kCode, "hunter2", "ODBC-Password");
  qv::RecentFileList(kCode, "ODBC-Password").add("hunter2");
  EXPECT_FALSE(std::filesystem::exists(f.mru()));
  f.fill("ODBC-Password", {{1, "old-secret"}});
  EXPECT_EQ(qv::CTLD61200I(kCode, "ODBC-Password", 1), "");
  EXPECT_EQ(qv::CTLD61200H(kCode, "odbc-password").size(), 1u);
  EXPECT_TRUE(qv::RecentFileList(kCode, "ODBC-Password").entries().empty());
}

TEST(RecentFiles, FileIsFoundIgnoringCase) {
  InTempFolder f;
  // The file is written with a lower-case stem and an upper-case extension, and the reader still
  // finds it.
  qvtest::writeFile(f.dir / "v7k2p612.MRU", "[Viewer-Files]\r\n1=x.x12\r\n");
  EXPECT_EQ(qv::CTLD61200I(kCode, "Viewer-Files", 1), "x.x12");
}
